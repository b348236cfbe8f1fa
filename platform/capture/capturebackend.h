#pragma once
// Where the pictures of the screen come from. A capture back-end makes the
// three things that read the screen: the screen source of the recordings,
// the source of the still picture, and the screen copier the motion search
// and the region markers compare. The filters, the search and the markers
// reach the screen only through it, so a desktop that gives its pictures
// another way needs one back-end class more and no change to them.
//
// One back-end serves the whole process. The program chooses it at start
// (chooseCaptureBackend) and hands it over once (useCaptureBackend); from
// then on captureBackend() answers it. The filter registry makes its filters
// by name, with no caller to hand a back-end to them, which is why this one
// process-wide value exists: it is set once and never changes afterwards.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

typedef struct _GstBin GstBin;
typedef struct _GstElement GstElement;

namespace platform::capture {

// Results of a screen copy, as the motion search reports them.
inline constexpr int kScreenCopyOk = 0;
inline constexpr int kScreenCopyNoContext = 1;  // no display
inline constexpr int kScreenCopyNoImage = 3;    // no image memory
inline constexpr int kScreenCopyFailed = 4;     // the server refused the copy
inline constexpr int kScreenCopyUnreadable = 5; // pixels in a form this code does not read

// Copies of an area of the screen as 32-bit frames, bytes blue, green, red
// and one unused, rows bottom-up: the form the motion search compares. Use
// an object from one thread at a time.
class ScreenCopier {
public:
    virtual ~ScreenCopier() = default;

    // Copies `area` (screen coordinates, inside the screen) into `bottomUp`,
    // which holds area.width() x area.height() pixels. The parts of the
    // `masked` rectangles (screen coordinates) inside the area are written
    // as 0. Returns kScreenCopyOk, or why there is no copy.
    virtual int copy(const QRect& area, std::uint32_t* bottomUp,
                     const QVector<QRect>& masked = {}) = 0;
};

// Steps every copier takes on the pixels it got.
// Packed top-down rows of 32-bit pixels, `w` x `h`, into bottom-up rows.
void flipRows(const std::uint8_t* topDown, int w, int h, std::uint32_t* bottomUp);
// Writes 0 over the parts of the `masked` rectangles inside `area`, in a
// bottom-up copy of `area`.
void blankMasked(const QRect& area, std::uint32_t* bottomUp, const QVector<QRect>& masked);

// What a screen source records.
struct ScreenSourceSettings {
    // Screen coordinates. Empty: the area set before stays (the whole screen
    // when none was).
    QRect area;
    // A window followed instead of the area (CaptureFeature::WindowCapture);
    // 0: the area.
    std::uint64_t window = 0;
    int framesPerSecond = 15;
    bool pointer = true; // the pointer drawn into the pictures
};

// The screen source of a recording: elements a back-end added to a filter's
// bin, linked among themselves. The elements stay in the bin when the object
// goes.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // The last element: its "src" pad gives raw pictures at the rate asked.
    virtual GstElement* output() const = 0;
    // Sets what is recorded. Comes again on every change of a setting, while
    // the graph is stopped.
    virtual void apply(const ScreenSourceSettings& settings) = 0;
};

// A screen source set up for the still picture: `area` with the pointer, at
// `framesPerSecond`. Its last element; nullptr without a source.
GstElement* stillOutput(ScreenSource* source, const QRect& area, int framesPerSecond);

// What a back-end may be unable to do.
enum class CaptureFeature {
    WindowList,    // other programs' windows and their frames can be read
    WindowCapture, // a window can be recorded by its id, following it
    ScreenCopies,  // makeCopier() gives a copier
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    // A short name for traces: "X11".
    virtual QString name() const = 0;
    virtual bool supports(CaptureFeature feature) const = 0;

    // The GStreamer element factories the screen and still sources are made
    // of. A filter whose factories are missing is left out of the registry.
    virtual QStringList elementFactories() const = 0;

    // Adds the elements of a screen source to `bin`; nullptr when one cannot
    // be made or linked (the bin is dropped by the caller then).
    virtual std::unique_ptr<ScreenSource> makeScreenSource(GstBin* bin) = 0;

    // Adds the elements of the still picture's source to `bin`: `area`
    // (screen coordinates; empty: the whole screen) with the pointer, at
    // `framesPerSecond`. Returns the last element, whose "src" pad gives the
    // pictures; nullptr when one cannot be made or linked.
    virtual GstElement* makeStillSource(GstBin* bin, const QRect& area, int framesPerSecond) = 0;

    // A copier of screen areas; nullptr without CaptureFeature::ScreenCopies.
    // Each copier may be used on a thread of its own.
    virtual std::unique_ptr<ScreenCopier> makeCopier() = 0;

    // Gets the screen ready for a screen source with the pointer drawn in
    // (`pointer`) or left out, without holding up the caller: a desktop may
    // first ask its user which screen to share, which takes as long as the
    // user does. `ready` is then called once on the application's thread
    // with a hold that keeps the screen ready until it is let go of; a
    // source made meanwhile reads the screen at once. When the desktop
    // refuses, `ready` is called all the same, and making the source fails
    // with failureText(). Call from the application's thread. At once here:
    // a back-end that asks nobody has nothing to wait for.
    using ScreenHold = std::shared_ptr<void>;
    virtual void prepare(bool pointer, std::function<void(ScreenHold)> ready) {
        (void)pointer;
        ready({});
    }

    // Why the last source or copier could not be made, as the user reads it
    // (the desktop refused to share the screen, say); empty when nothing
    // failed or the back-end has nothing to add to the caller's own words.
    virtual QString failureText() const { return {}; }
};

// The kinds of desktop session the choice tells apart.
enum class SessionKind {
    X11,     // an X server and no Wayland compositor
    Wayland, // a Wayland compositor (its programs may still have an X server)
    None,    // neither: no screen to record
};

// The session these environment values describe (XDG_SESSION_TYPE,
// WAYLAND_DISPLAY, DISPLAY).
SessionKind sessionKind(const QString& sessionType, const QString& waylandDisplay,
                        const QString& display);
// The session of this process's environment.
SessionKind currentSessionKind();

// The kind of back-end a switch asks for (the environment's PELLORA_CAPTURE,
// the recorder's -capture): "x11" or "wayland" in any case force that kind;
// an empty switch leaves `session`. `known` (when given) says whether the
// switch was empty or one of the two; any other word leaves `session` too.
SessionKind forcedSessionKind(const QString& switchValue, SessionKind session,
                              bool* known = nullptr);
// The session of this process, or what its PELLORA_CAPTURE asks for.
SessionKind currentCaptureKind();

// What the program gives the back-end it chooses.
struct CaptureOptions {
    // The file a Wayland desktop's permission to share the screen again
    // (its restore token) is kept in; asked each time a screen is shared,
    // so it may name a folder known only later. Empty or unset: not kept,
    // and the desktop may ask the user every time.
    std::function<QString()> restoreTokenFile;
};

// The back-end for a session: the one place a back-end is chosen. A new
// back-end is chosen here for the sessions it serves.
std::unique_ptr<CaptureBackend> chooseCaptureBackend(SessionKind session,
                                                     const CaptureOptions& options = {});

// Hands the process its back-end, at start and once: false, and `backend`
// dropped, when one is in use already. Any thread.
bool useCaptureBackend(std::unique_ptr<CaptureBackend> backend);

// The back-end of the process: the one handed over at start. A process that
// hands none over (a tool, a test) gets chooseCaptureBackend()'s for
// currentCaptureKind() on first use. Never changes once answered. Any thread.
CaptureBackend& captureBackend();

} // namespace platform::capture
