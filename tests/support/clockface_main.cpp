// clockface X Y WIDTH HEIGHT
//
// Shows the wall clock as a clock face (tests/support/clockface.h) in an
// undecorated window kept above the others, exactly at X,Y with the given
// size, redrawn every 2 ms. Each code is drawn into a pixmap and shown with a
// single copy to the window, so a screen copy never sees half of one code.
// Prints "ready" once a copy of the screen (on XWayland, of the window)
// shows the window's first code exactly as renderClockFace() draws it. Runs
// until SIGTERM, SIGINT or SIGHUP, or until its standard input (a pipe or a
// terminal) is closed; exits 1 when the window cannot be placed or shown, or
// the display goes away.

#include "platform/desktop/xcbhandles.h"
#include "tests/support/clockface.h"

#include <QImage>
#include <QRect>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::xcb::Connection;
using platform::xcb::Owned;
using testsupport::clockFaceWhiteCells;
using testsupport::ClockSpan;
using testsupport::readClockSpan;
using testsupport::renderClockFace;
using testsupport::wallClockMs;

constexpr int redrawMicroseconds = 2000;
constexpr qint64 placeTimeoutMs = 10000;

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) {
    stopSignal = signal;
}

// A server-side object (window, pixmap, graphics context) freed with the
// request that frees it while the connection is still open.
class ServerObject {
public:
    using Free = xcb_void_cookie_t (*)(xcb_connection_t*, uint32_t);
    ServerObject(xcb_connection_t* c, uint32_t id, Free free) : c_(c), id_(id), free_(free) {}
    ~ServerObject() { free_(c_, id_); }
    ServerObject(const ServerObject&) = delete;
    ServerObject& operator=(const ServerObject&) = delete;
    uint32_t id() const { return id_; }

private:
    xcb_connection_t* c_;
    uint32_t id_;
    Free free_;
};

using platform::xcb::replyOf;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "clockface: %s\n", what);
    std::exit(1);
}

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<int> number(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < -32768 || value > 32767)
        return std::nullopt;
    return int(value);
}

void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type, int format,
                 const void* data, uint32_t count) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, name, type, uint8_t(format), count, data);
}

class ClockWindow {
public:
    ClockWindow(xcb_connection_t* c, const xcb_screen_t* screen, const Placement& where)
        : c_(c), root_(screen->root), where_(where),
          window_(c, xcb_generate_id(c), xcb_destroy_window),
          pixmap_(c, xcb_generate_id(c), xcb_free_pixmap),
          white_(c, xcb_generate_id(c), xcb_free_gc), black_(c, xcb_generate_id(c), xcb_free_gc) {
        // No background: the server never clears the window to a colour of
        // its own between two codes.
        const uint32_t windowValues[] = {XCB_BACK_PIXMAP_NONE, 0,
                                         XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_.id(), root_, int16_t(where.x),
                          int16_t(where.y), uint16_t(where.width), uint16_t(where.height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK,
                          windowValues);
        xcb_create_pixmap(c, screen->root_depth, pixmap_.id(), window_.id(), uint16_t(where.width),
                          uint16_t(where.height));
        const uint32_t whiteValues[] = {screen->white_pixel, 0};
        xcb_create_gc(c, white_.id(), pixmap_.id(), XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                      whiteValues);
        const uint32_t blackValues[] = {screen->black_pixel, 0};
        xcb_create_gc(c, black_.id(), pixmap_.id(), XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                      blackValues);
        describeToWindowManager();
    }

    // Draws the code of `ms` into the pixmap and shows it in one copy.
    void show(qint64 ms) {
        const QSize size(where_.width, where_.height);
        const xcb_rectangle_t whole{0, 0, uint16_t(where_.width), uint16_t(where_.height)};
        xcb_poly_fill_rectangle(c_, pixmap_.id(), black_.id(), 1, &whole);
        const QVector<QRect> cells = clockFaceWhiteCells(ms, size);
        QVector<xcb_rectangle_t> rectangles;
        rectangles.reserve(cells.size());
        for (const QRect& r : cells)
            rectangles.append(
                {int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        xcb_poly_fill_rectangle(c_, pixmap_.id(), white_.id(), uint32_t(rectangles.size()),
                                rectangles.constData());
        xcb_copy_area(c_, pixmap_.id(), window_.id(), black_.id(), 0, 0, 0, 0,
                      uint16_t(where_.width), uint16_t(where_.height));
    }

    void map() { xcb_map_window(c_, window_.id()); }

    // Where the window is on the root window; empty while it is not viewable.
    QRect onScreen() {
        auto attributes = replyOf<xcb_get_window_attributes_reply_t>(
            c_, xcb_get_window_attributes(c_, window_.id()), xcb_get_window_attributes_reply);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return {};
        auto geometry = replyOf<xcb_get_geometry_reply_t>(c_, xcb_get_geometry(c_, window_.id()),
                                                          xcb_get_geometry_reply);
        auto at = replyOf<xcb_translate_coordinates_reply_t>(
            c_, xcb_translate_coordinates(c_, window_.id(), root_, 0, 0),
            xcb_translate_coordinates_reply);
        if (!geometry || !at)
            return {};
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }

    QRect wanted() const { return QRect(where_.x, where_.y, where_.width, where_.height); }

    // Asks (again) for the wanted place and size, as a window manager that
    // moved the window takes it from its client.
    void askForPlace() {
        const uint32_t values[] = {uint32_t(where_.x), uint32_t(where_.y), uint32_t(where_.width),
                                   uint32_t(where_.height)};
        xcb_configure_window(c_, window_.id(),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }

    // What a copy of the screen shows where the window should be. The X
    // server of a Wayland desktop (XWayland) keeps no picture of its root
    // window and refuses to read it, but keeps each window's own picture,
    // which the desktop shows as it is: there the window is copied into a
    // pixmap, which is read.
    QImage screenCopy() {
        const auto read = [&](xcb_drawable_t from, int left, int top) {
            return replyOf<xcb_get_image_reply_t>(
                c_,
                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, from, int16_t(left), int16_t(top),
                              uint16_t(where_.width), uint16_t(where_.height), ~0u),
                xcb_get_image_reply);
        };
        auto image = read(root_, where_.x, where_.y);
        if (!image) {
            const ServerObject copied(c_, xcb_generate_id(c_), xcb_free_pixmap);
            xcb_create_pixmap(c_, 24, copied.id(), window_.id(), uint16_t(where_.width),
                              uint16_t(where_.height));
            xcb_copy_area(c_, window_.id(), copied.id(), black_.id(), 0, 0, 0, 0,
                          uint16_t(where_.width), uint16_t(where_.height));
            image = read(copied.id(), 0, 0);
        }
        const qsizetype bytes = qsizetype(where_.width) * where_.height * 4;
        if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) != bytes)
            return {};
        QImage copy(where_.width, where_.height, QImage::Format_RGB32);
        const uint8_t* data = xcb_get_image_data(image.get());
        for (int y = 0; y < where_.height; ++y)
            std::memcpy(copy.scanLine(y), data + qsizetype(y) * where_.width * 4,
                        size_t(where_.width) * 4);
        return copy;
    }

private:
    xcb_atom_t atom(const char* name) { return platform::xcb::atom(c_, QByteArray(name)); }

    void describeToWindowManager() {
        const xcb_window_t w = window_.id();
        static const char title[] = "clockface";
        setProperty(c_, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title, sizeof title - 1);
        setProperty(c_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, title, sizeof title - 1);
        static const char windowClass[] = "clockface\0Clockface";
        setProperty(c_, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, windowClass, sizeof windowClass);

        // Placed and sized by the program, at a size that cannot change.
        enum : uint32_t {
            USPosition = 1,
            USSize = 2,
            PPosition = 4,
            PSize = 8,
            PMinSize = 16,
            PMaxSize = 32,
            PWinGravity = 512
        };
        uint32_t normalHints[18] = {};
        normalHints[0] =
            USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
        normalHints[1] = uint32_t(where_.x);
        normalHints[2] = uint32_t(where_.y);
        normalHints[3] = normalHints[5] = normalHints[7] = uint32_t(where_.width);
        normalHints[4] = normalHints[6] = normalHints[8] = uint32_t(where_.height);
        normalHints[17] = XCB_GRAVITY_STATIC;
        setProperty(c_, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, normalHints, 18);

        // Never takes the keyboard focus from the programs under test.
        const uint32_t wmHints[9] = {1 /* InputHint */, 0 /* input: no */};
        setProperty(c_, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, wmHints, 9);

        // No decorations.
        const uint32_t motifHints[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
        const xcb_atom_t motif = atom("_MOTIF_WM_HINTS");
        setProperty(c_, w, motif, motif, 32, motifHints, 5);

        // Above the other windows, left out of task bars and pagers.
        const xcb_atom_t states[] = {atom("_NET_WM_STATE_ABOVE"),
                                     atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                     atom("_NET_WM_STATE_SKIP_PAGER")};
        setProperty(c_, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, states, 3);
        const uint32_t pid = uint32_t(getpid());
        setProperty(c_, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, &pid, 1);
        const uint32_t bypassCompositor = 1;
        setProperty(c_, w, atom("_NET_WM_BYPASS_COMPOSITOR"), XCB_ATOM_CARDINAL, 32,
                    &bypassCompositor, 1);
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    Placement where_;
    ServerObject window_;
    ServerObject pixmap_;
    ServerObject white_;
    ServerObject black_;
};

// Waits until all requests sent so far have been carried out.
bool roundTrip(xcb_connection_t* c) {
    return bool(
        replyOf<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus(c), xcb_get_input_focus_reply));
}

void dropEvents(xcb_connection_t* c) {
    while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    }
}

// Whether the standard input is something that can be closed under us (a
// pipe, a socket, a terminal) rather than, say, /dev/null.
bool watchStandardInput() {
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0)
        return false;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || isatty(STDIN_FILENO);
}

// Sleeps until `microseconds` have passed, a stop signal comes or the
// standard input closes; false when it is time to stop.
bool waitOrStop(int microseconds, bool watchInput, const sigset_t& runMask) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const timespec timeout{0, long(microseconds) * 1000};
    const int ready = ppoll(&input, watchInput ? 1 : 0, &timeout, &runMask);
    if (stopSignal)
        return false;
    if (ready > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
        char discard[256];
        const ssize_t n = read(STDIN_FILENO, discard, sizeof discard);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return false;
    }
    return true;
}

} // namespace

// `clockface --read FILE`: the wall clock the first and the last frame of a
// recording of the clock face show, and the frame count.
int readFile(const char* file) {
    const ClockSpan span = readClockSpan(QString::fromLocal8Bit(file), wallClockMs());
    if (span.frames <= 0) {
        std::fprintf(stderr, "clockface: cannot read %s\n", file);
        return 1;
    }
    const auto ms = [](const std::optional<qint64>& v) { return v ? (long long)*v : -1LL; };
    std::printf("frames %d first %lld last %lld\n", span.frames, ms(span.firstMs), ms(span.lastMs));
    return span.firstMs && span.lastMs ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return readFile(argv[2]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: clockface X Y WIDTH HEIGHT\n       clockface --read FILE\n");
        return 2;
    }
    const auto x = number(argv[1]), y = number(argv[2]), width = number(argv[3]),
               height = number(argv[4]);
    if (!x || !y || !width || !height || *width < 24 || *height < 16 || *width > 8192 ||
        *height > 8192) {
        std::fprintf(stderr, "clockface: bad place or size (at least 24x16)\n");
        return 2;
    }

    // The stop signals are taken only while sleeping between two codes.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals, runMask;
    sigemptyset(&stopSignals);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stopSignals, s);
    sigprocmask(SIG_BLOCK, &stopSignals, &runMask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigdelset(&runMask, s);

    int screenNumber = 0;
    Connection connection(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        fail("cannot open the display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        fail("no such screen");
    const xcb_screen_t* screen = screens.data;

    const Placement where{*x, *y, *width, *height};
    ClockWindow window(c, screen, where);
    window.show(wallClockMs());
    window.map();
    xcb_flush(c);

    // Placed where asked (a window manager may need asking again), and a
    // copy of the screen shows the code as drawn.
    const bool watchInput = watchStandardInput();
    const qint64 placeDeadline = wallClockMs() + placeTimeoutMs;
    bool placed = false;
    while (!placed) {
        dropEvents(c);
        const QRect at = window.onScreen();
        if (!at.isEmpty() && at != window.wanted())
            window.askForPlace();
        if (at == window.wanted()) {
            const qint64 ms = wallClockMs();
            window.show(ms);
            const QImage seen = window.screenCopy();
            placed = !seen.isNull() && seen == renderClockFace(ms, at.size());
        }
        if (!placed && wallClockMs() > placeDeadline)
            fail(at == window.wanted() ? "the window does not show its code on screen"
                                       : "the window is not where it was asked to be");
        if (!placed && !waitOrStop(10000, watchInput, runMask))
            return 0;
        if (xcb_connection_has_error(c))
            fail("lost the display");
    }
    std::printf("ready\n");
    std::fflush(stdout);

    while (true) {
        window.show(wallClockMs());
        // The server has shown this code before the next one is sent: codes
        // never queue up behind a busy server and show late.
        if (!roundTrip(c))
            fail("lost the display");
        dropEvents(c);
        if (!waitOrStop(redrawMicroseconds, watchInput, runMask))
            return 0;
    }
}
