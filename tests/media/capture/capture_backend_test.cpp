// The capture back-end without a display: which back-end a session gets and
// that a process keeps the one it got; the steps every screen copier takes
// on its pixels; and the X11 back-end's sources as the recorder's filters
// set them, down to the properties of ximagesrc.
#include "platform/capture/capturebackend.h"
#include "platform/capture/x11backend.h"
#include "platform/media/categories.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "platform/media/stillpicture.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <ostream>
#include <vector>

using namespace platform::capture;
using namespace platform::media;

namespace {

// ---- The choice ---------------------------------------------------------------

struct SessionCase {
    // One row of the session table: the three environment values as plain strings, the kind
    // sessionKind must derive from them, and a name that SCOPED_TRACE prints when the row fails.
    const char* name;
    const char* sessionType; // XDG_SESSION_TYPE
    const char* wayland;     // WAYLAND_DISPLAY
    const char* display;     // DISPLAY
    SessionKind expected;
};

// The rows fix the precedence. A type of x11 wins even with a Wayland display set, as with a
// nested compositor. A type of wayland wins even with no display at all. With no type, or an
// unrecognised one such as tty, a Wayland display is preferred over DISPLAY. Only when nothing
// points at a display is the kind None.
TEST(SessionKindTest, FromTheEnvironmentValues) {
    const SessionCase cases[] = {
        {"X11 session", "x11", "", ":0", SessionKind::X11},
        {"Wayland session with its X server", "wayland", "wayland-0", ":0", SessionKind::Wayland},
        {"Wayland session, type only", "wayland", "", "", SessionKind::Wayland},
        {"no type, Wayland display", "", "wayland-0", ":1", SessionKind::Wayland},
        {"no type, X display", "", "", ":99", SessionKind::X11},
        {"remote shell with an X display", "tty", "", "localhost:10", SessionKind::X11},
        {"compositor nested in an X session", "x11", "wayland-1", ":0", SessionKind::X11},
        {"terminal", "tty", "", "", SessionKind::None},
        {"nothing set", "", "", "", SessionKind::None},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // sessionKind takes the three values as arguments instead of reading the environment, so
        // every row runs without changing the process environment.
        EXPECT_EQ(sessionKind(QString::fromUtf8(c.sessionType), QString::fromUtf8(c.wayland),
                              QString::fromUtf8(c.display)),
                  c.expected);
    }
}

// windows is the expected answer for both WindowList and WindowCapture. factories is compared as
// an ordered list, so a back-end that names the same elements in another order fails.
struct ChoiceCase {
    SessionKind session;
    const char* name;
    bool windows; // WindowList and WindowCapture
    QStringList factories;
};

TEST(CaptureChoice, WaylandThroughItsPortalEverythingElseThroughX11) {
    // Without any screen the X11 back-end reports that there is none. A
    // Wayland desktop shares its screen, not its windows, and shares it
    // through its portal: its X server shows only the programs run on it.
    const ChoiceCase cases[] = {
        {SessionKind::X11, "X11", true, {"ximagesrc", "capsfilter"}},
        {SessionKind::None, "X11", true, {"ximagesrc", "capsfilter"}},
        {SessionKind::Wayland,
         "Wayland",
         false,
         {"pipewiresrc", "videocrop", "videoscale", "videobox", "videorate", "capsfilter"}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call returns a new back-end owned by the caller. The None row shows that a missing
        // session still gets the X11 back-end.
        const std::unique_ptr<CaptureBackend> backend = chooseCaptureBackend(c.session);
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->name(), QLatin1String(c.name));
        EXPECT_EQ(backend->supports(CaptureFeature::WindowList), c.windows);
        EXPECT_EQ(backend->supports(CaptureFeature::WindowCapture), c.windows);
        EXPECT_TRUE(backend->supports(CaptureFeature::ScreenCopies));
        EXPECT_EQ(backend->elementFactories(), c.factories);
        // An empty failure text is expected for every row, including the X11 back-end made with no
        // screen.
        EXPECT_EQ(backend->failureText(), QString());
    }
}

// value is the switch text, session the detected kind, expected the kind forcedSessionKind must
// return, and known whether the switch text is one it recognises.
struct SwitchCase {
    const char* value;
    SessionKind session;
    SessionKind expected;
    bool known;
};

// An empty switch keeps the detected kind and still counts as known. Matching ignores case and
// surrounding spaces, so " Wayland " forces Wayland. An unrecognised value such as pipewire keeps
// the detected kind and reports known as false.
TEST(CaptureChoice, ASwitchForcesEitherBackEnd) {
    const SwitchCase cases[] = {
        {"", SessionKind::Wayland, SessionKind::Wayland, true},
        {"", SessionKind::None, SessionKind::None, true},
        {"x11", SessionKind::Wayland, SessionKind::X11, true},
        {"X11", SessionKind::None, SessionKind::X11, true},
        {"wayland", SessionKind::X11, SessionKind::Wayland, true},
        {" Wayland ", SessionKind::None, SessionKind::Wayland, true},
        {"pipewire", SessionKind::X11, SessionKind::X11, false},
        {"xorg", SessionKind::Wayland, SessionKind::Wayland, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.value);
        // known starts as the opposite of the expected flag, so the check below proves that
        // forcedSessionKind wrote it rather than left it alone.
        bool known = !c.known;
        EXPECT_EQ(forcedSessionKind(QString::fromUtf8(c.value), c.session, &known), c.expected);
        EXPECT_EQ(known, c.known);
    }
}

// captureBackend() picks a back-end from currentCaptureKind() on first use. After that,
// useCaptureBackend refuses both a new back-end and null, returns false, and the same object stays
// in place.
TEST(CaptureChoice, AProcessThatHandsNoneOverKeepsTheOneChosenOnFirstUse) {
    CaptureBackend& first = captureBackend();
    // The names are compared because chooseCaptureBackend makes a separate instance, which can
    // never be the same object as the process's back-end.
    EXPECT_EQ(first.name(), chooseCaptureBackend(currentCaptureKind())->name());
    EXPECT_FALSE(useCaptureBackend(chooseCaptureBackend(SessionKind::X11)));
    EXPECT_FALSE(useCaptureBackend(nullptr));
    EXPECT_EQ(&captureBackend(), &first);
}

// ---- Copier steps -------------------------------------------------------------

// A 4 x 3 area at 10,20; each pixel holds its own coordinates.
const QRect kArea(10, 20, 4, 3);

// Packs y into bits 8 to 15 and x into bits 0 to 7 under a full alpha byte, so every pixel of
// kArea is distinct. For example, (12, 21) gives 0xFF00150C. Coordinates must stay below 256 to
// fit their byte.
std::uint32_t pixelAt(int x, int y) {
    return 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x);
}

// Builds the area top line first, each line left to right, then has flipRows write it
// line-reversed into a second buffer. The destination is pre-filled, so any pixel flipRows leaves
// unwritten shows up as a mismatch. flipRows takes bytes in and 32-bit pixels out, with the width
// and height given in pixels.
std::vector<std::uint32_t> bottomUpCopy() {
    std::vector<std::uint32_t> topDown;
    for (int y = kArea.top(); y <= kArea.bottom(); ++y)
        for (int x = kArea.left(); x <= kArea.right(); ++x)
            topDown.push_back(pixelAt(x, y));
    std::vector<std::uint32_t> bottomUp(topDown.size(), 0xDEADBEEF);
    flipRows(reinterpret_cast<const std::uint8_t*>(topDown.data()), kArea.width(), kArea.height(),
             bottomUp.data());
    return bottomUp;
}

std::uint32_t seenAt(const std::vector<std::uint32_t>& bottomUp, int x, int y) {
    return bottomUp[std::size_t(kArea.bottom() - y) * std::size_t(kArea.width()) +
                    std::size_t(x - kArea.left())];
}

TEST(CopierSteps, RowsTurnBottomUp) {
    const std::vector<std::uint32_t> frame = bottomUpCopy();
    EXPECT_EQ(frame.front(), pixelAt(10, 22)); // the bottom line's first pixel first
    EXPECT_EQ(frame.back(), pixelAt(13, 20));  // the top line's last pixel last
    for (int y = kArea.top(); y <= kArea.bottom(); ++y)
        for (int x = kArea.left(); x <= kArea.right(); ++x)
            EXPECT_EQ(seenAt(frame, x, y), pixelAt(x, y)) << x << "," << y;
}

// masked is given in screen coordinates. blanked lists the area's lines from the top, even though
// the buffer it is checked against runs bottom-up.
struct MaskCase {
    const char* name;
    QVector<QRect> masked;  // screen coordinates
    const char* blanked[3]; // the area's lines from the top: '#' blank
};

// Each rectangle is clipped to kArea before its pixels are zeroed, alpha included. For example,
// QRect(8, 18, 4, 3) covers x 8 to 11 and y 18 to 20, so it meets the area only at (10, 20) and
// (11, 20), which gives "##..". Rectangles that start just past the right or bottom edge (x 14, y
// 23) touch nothing.
TEST(CopierSteps, MaskedRectanglesAreBlankInsideTheAreaOnly) {
    const MaskCase cases[] = {
        {"none", {}, {"....", "....", "...."}},
        {"inside", {QRect(11, 21, 2, 1)}, {"....", ".##.", "...."}},
        {"over the top left corner", {QRect(8, 18, 4, 3)}, {"##..", "....", "...."}},
        {"over the bottom right corner", {QRect(13, 22, 5, 5)}, {"....", "....", "...#"}},
        {"beside it",
         {QRect(0, 0, 5, 5), QRect(14, 20, 3, 3), QRect(10, 23, 4, 1)},
         {"....", "....", "...."}},
        {"two", {QRect(10, 20, 4, 1), QRect(12, 22, 1, 1)}, {"####", "....", "..#."}},
        {"all of it", {QRect(0, 0, 100, 100)}, {"####", "####", "####"}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> frame = bottomUpCopy();
        // blankMasked gets the area and the bottom-up buffer, so it must map lines the same way
        // seenAt does, or the rows here would come out mirrored.
        blankMasked(kArea, frame.data(), c.masked);
        for (int line = 0; line < kArea.height(); ++line)
            for (int column = 0; column < kArea.width(); ++column) {
                const int x = kArea.left() + column, y = kArea.top() + line;
                const bool blank = c.blanked[line][column] == '#';
                EXPECT_EQ(seenAt(frame, x, y), blank ? 0u : pixelAt(x, y)) << x << "," << y;
            }
    }
}

// With DISPLAY unset, copy returns kScreenCopyNoContext and leaves the frame untouched, including
// the masked corner, and no shared memory is set up. DISPLAY is saved first and put back at the
// end.
TEST(X11Copier, WithoutADisplayThereIsNoContextAndTheFrameStays) {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const std::unique_ptr<ScreenCopier> copier = X11CaptureBackend().makeCopier();
    ASSERT_NE(copier, nullptr);
    std::vector<std::uint32_t> frame(16, 0xDEADBEEF);
    EXPECT_EQ(copier->copy(QRect(0, 0, 4, 4), frame.data(), {QRect(0, 0, 2, 2)}),
              kScreenCopyNoContext);
    EXPECT_EQ(frame, std::vector<std::uint32_t>(16, 0xDEADBEEF));
    // The cast relies on the X11 back-end's makeCopier returning an X11ScreenCopier.
    EXPECT_FALSE(static_cast<X11ScreenCopier*>(copier.get())->sharedMemory());
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

// ---- The X11 sources as the filters set them ------------------------------------

// What a screen source's ximagesrc and the caps after it are set to.
struct XImageSettings {
    // The ends are inclusive pixel positions, as ximagesrc takes them, and ends of 0 leave
    // ximagesrc on the whole screen. xid, show-pointer and use-damage are read from the element
    // itself. framesPerSecond comes from the caps filter that follows it.
    guint startx = 0, starty = 0, endx = 0, endy = 0;
    guint64 xid = 0;
    bool pointer = true;
    int framesPerSecond = 0;
    bool damage = false;
    // The defaulted equality is what lets EXPECT_EQ compare whole settings at once.
    bool operator==(const XImageSettings&) const = default;
};

// gtest finds this printer by argument-dependent lookup, so failed comparisons print readable
// settings instead of raw bytes.
void PrintTo(const XImageSettings& s, std::ostream* os) {
    *os << "start " << s.startx << "," << s.starty << " end " << s.endx << "," << s.endy << " xid "
        << s.xid << (s.pointer ? " pointer" : " no pointer") << " " << s.framesPerSecond << " fps"
        << (s.damage ? " damage" : "");
}

// Walks only the filter bin's direct children and returns the first one whose factory has the
// given name. The pointer carries no reference of its own, so it is valid only while the bin keeps
// the element. A resync or an error from the iterator ends the walk and returns nullptr.
GstElement* childOf(const FilterPtr& f, const char* factory) {
    GstElement* found = nullptr;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(f->bin()));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* e = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* ef = gst_element_get_factory(e);
        if (ef && g_strcmp0(GST_OBJECT_NAME(ef), factory) == 0)
            found = e;
        // Drops the reference the iterator stored in item before the next element is fetched.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

// When no ximagesrc is found, the test is marked failed and the defaults are returned, so the
// comparison that follows fails too.
XImageSettings xImageSettings(const FilterPtr& f) {
    XImageSettings s;
    GstElement* src = childOf(f, "ximagesrc");
    if (!src) {
        ADD_FAILURE() << "no ximagesrc";
        return s;
    }
    // Boolean properties are written through gboolean, which is an int, so they cannot go straight
    // into the bool fields.
    gboolean pointer = FALSE, damage = FALSE;
    g_object_get(src, "startx", &s.startx, "starty", &s.starty, "endx", &s.endx, "endy", &s.endy,
                 "xid", &s.xid, "show-pointer", &pointer, "use-damage", &damage, nullptr);
    s.pointer = pointer;
    s.damage = damage;
    // The rate is what the caps filter right after the source asks for.
    GstPad* srcPad = gst_element_get_static_pad(src, "src");
    // The peer pad and its parent are both returned with a reference each, and both are released
    // below.
    GstPad* peer = gst_pad_get_peer(srcPad);
    GstElement* rate = peer ? gst_pad_get_parent_element(peer) : nullptr;
    GstCaps* caps = nullptr;
    if (rate)
        g_object_get(rate, "caps", &caps, nullptr);
    int num = 0, den = 1;
    if (caps && !gst_caps_is_empty(caps) &&
        gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate", &num, &den))
        s.framesPerSecond = den ? num / den : 0;
    if (caps)
        gst_caps_unref(caps);
    if (rate)
        gst_object_unref(rate);
    if (peer)
        gst_object_unref(peer);
    gst_object_unref(srcPad);
    return s;
}

struct RegionCase {
    const char* name;
    std::function<void(ScreenCaptureConfig&)> set;
    XImageSettings expected;
};

// SetRegion takes left, top, right and bottom with the right and bottom edges exclusive, so (10,
// 20, 210, 120) reaches ximagesrc as ends 209 and 119. Swapped edges are put in order, and
// negative starts are clamped to 0. A region with no width, such as (5, 5, 5, 9), is ignored.
// Rates above 120 are cut to 120, and a rate of 0 is refused, keeping the previous one.
TEST(X11ScreenSource, RegionAndRateReachXImageSrc) {
    const RegionCase cases[] = {
        {"as made: the whole screen at 15", [](ScreenCaptureConfig&) {}, {0, 0, 0, 0, 0, true, 15}},
        {"region: right and bottom exclusive",
         [](ScreenCaptureConfig& c) { c.SetRegion(10, 20, 210, 120); },
         {10, 20, 209, 119, 0, true, 15}},
        {"edges in any order",
         [](ScreenCaptureConfig& c) { c.SetRegion(210, 120, 10, 20); },
         {10, 20, 209, 119, 0, true, 15}},
        {"off the top left of the screen",
         [](ScreenCaptureConfig& c) { c.SetRegion(-5, -8, 50, 40); },
         {0, 0, 49, 39, 0, true, 15}},
        {"an empty region keeps the one before",
         [](ScreenCaptureConfig& c) {
             c.SetRegion(10, 20, 210, 120);
             c.SetRegion(5, 5, 5, 9);
         },
         {10, 20, 209, 119, 0, true, 15}},
        {"rate", [](ScreenCaptureConfig& c) { c.SetFrameRate(30); }, {0, 0, 0, 0, 0, true, 30}},
        {"rate at most 120",
         [](ScreenCaptureConfig& c) { c.SetFrameRate(500); },
         {0, 0, 0, 0, 0, true, 120}},
        {"a rate of 0 refused",
         [](ScreenCaptureConfig& c) {
             c.SetFrameRate(20);
             EXPECT_EQ(c.SetFrameRate(0), E_INVALIDARG);
         },
         {0, 0, 0, 0, 0, true, 20}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row makes a new filter. The rate rows come after the region rows yet expect the
        // whole screen, so UScreenCapture starts fresh for every instance.
        FilterPtr f = FilterRegistry::instance().createByName(CLSID_VideoInputDeviceCategory,
                                                              "UScreenCapture");
        ASSERT_NE(f, nullptr);
        auto config = f->query<ScreenCaptureConfig>();
        ASSERT_NE(config, nullptr);
        c.set(*config);
        EXPECT_EQ(xImageSettings(f), c.expected);
    }
}

// Setup takes 13 values in the order given below. The cursor value sets show-pointer, and the
// window is used only when hide mode is 1. Unlike UScreenCapture, each new instance starts with
// the settings of the last Setup.
TEST(X11ScreenSource, BackgroundSetupFollowsThePickedWindowAndIsKeptForTheNext) {
    FilterRegistry& registry = FilterRegistry::instance();
    FilterPtr first = registry.createByClass(CLSID_BackgroundScreenSource);
    ASSERT_NE(first, nullptr);
    // Rate, bits, left, top, right, bottom, format, bit rate, 1, cursor, 0,
    // window, hide mode.
    const std::int64_t region[13] = {25, 32, 10, 20, 210, 120, 0, 0, 1, 0, 0, 0x4400007, 0};
    ASSERT_EQ(first->query<BackgroundScreenSetup>()->Setup(region), S_OK);
    // The region (10, 20, 210, 120) becomes ends 209 and 119, cursor 0 means no pointer, and the
    // rate is 25.
    const XImageSettings ofRegion{10, 20, 209, 119, 0, false, 25};
    EXPECT_EQ(xImageSettings(first), ofRegion);

    // A new instance starts where the last set-up left off.
    FilterPtr second = registry.createByClass(CLSID_BackgroundScreenSource);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(xImageSettings(second), ofRegion);

    // In hide mode the picked window itself is captured, whole.
    const std::int64_t window[13] = {25, 32, 10, 20, 210, 120, 0, 0, 1, 1, 0, 0x4400007, 1};
    ASSERT_EQ(second->query<BackgroundScreenSetup>()->Setup(window), S_OK);
    EXPECT_EQ(xImageSettings(second), (XImageSettings{0, 0, 0, 0, 0x4400007, true, 25}));

    // A rate of 0 makes Setup fail with E_INVALIDARG.
    const std::int64_t noRate[13] = {0, 32, 10, 20, 210, 120, 0, 0, 1, 1, 0, 0, 0};
    EXPECT_EQ(second->query<BackgroundScreenSetup>()->Setup(noRate), E_INVALIDARG);
}

struct StillCase {
    const char* name;
    QRect area;
    XImageSettings expected;
};

// The still source reads its area from the provider when the filter is made, and uses a fixed 5
// pictures a second with the pointer shown. QRect(-4, -6, 40, 30) ends at x 35 and y 23, with its
// start clamped to 0. An empty QRect gives the whole screen.
TEST(X11StillSource, AreaAtFivePicturesASecondWithThePointer) {
    const StillCase cases[] = {
        {"area", QRect(10, 20, 200, 100), {10, 20, 209, 119, 0, true, 5}},
        {"whole screen", QRect(), {0, 0, 0, 0, 0, true, 5}},
        {"off the top left of the screen", QRect(-4, -6, 40, 30), {0, 0, 35, 23, 0, true, 5}},
    };
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda captures c by reference, which is only valid during this pass of the loop.
        setStillPictureProvider([&] { return StillPictureJob{c.area, QDir::tempPath()}; });
        FilterPtr f =
            FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory, "ZovOve");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(xImageSettings(f), c.expected);
    }
    // Cleared so that filters made later in the process do not read this provider.
    setStillPictureProvider(nullptr);
}

} // namespace
