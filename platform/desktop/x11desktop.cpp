/*
 * Queries and steers an X desktop over its own xcb connection, made to the default display and
 * screen when the object is created. Window facts come from properties an EWMH window manager
 * keeps on the root and on client windows, with atoms looked up once and cached. Changes are
 * mostly sent as client messages to the root for the window manager to carry out; opacity is set
 * as a property and the pointer moved through XTEST. Every public method checks ok() first and
 * returns an empty or false result without a working connection.
 */
#include "platform/desktop/x11desktop.h"

#include "platform/desktop/xcbhandles.h"

#include <algorithm>
#include <xcb/randr.h>
#include <xcb/xtest.h>

#include <QHash>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

using xcb::Connection;
using xcb::Owned;

using xcb::replyOf;

constexpr uint32_t kTitleUnits = 2000; // 32-bit units: 8000 bytes of UTF-8

} // namespace

class X11Desktop::Private {
public:
    Connection connection;
    xcb_window_t root = XCB_NONE;
    QRect rootRect;
    // Atoms by name; each name costs one server round trip the first time only.
    QHash<QByteArray, xcb_atom_t> atoms;
    // randr holds an answer only once randrChecked is set; checkRandr sets both on its first call.
    bool randrChecked = false;
    bool randr = false;

    xcb_connection_t* c() const { return connection.get(); }

    xcb_atom_t atom(const char* name) {
        const QByteArray key(name);
        auto it = atoms.constFind(key);
        if (it != atoms.constEnd())
            return *it;
        const xcb_atom_t a = xcb::atom(c(), key);
        atoms.insert(key, a);
        return a;
    }

    // Reads at most `units` 32-bit units from offset 0; a longer value is cut off there.
    Owned<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                             uint32_t units) {
        return replyOf<xcb_get_property_reply_t>(
            c(), xcb_get_property(c(), 0, w, name, type, 0, units), xcb_get_property_reply);
    }

    QVector<uint32_t> cardinals(xcb_window_t w, const char* name, xcb_atom_t type) {
        QVector<uint32_t> values;
        auto reply = property(w, atom(name), type, 4096);
        if (!reply || reply->format != 32)
            return values;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: a list of 3 windows reads as 12 and gives n = 3.
        const int n = xcb_get_property_value_length(reply.get()) / 4;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(data[i]);
        return values;
    }

    // Prefers _NET_WM_NAME and falls back to WM_NAME when it is missing or empty. Text typed
    // UTF8_STRING is decoded as UTF-8, any other type as Latin-1, and the result is cut to 2000
    // characters.
    QString title(xcb_window_t w) {
        for (xcb_atom_t name : {atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            auto reply = property(w, name, XCB_GET_PROPERTY_TYPE_ANY, kTitleUnits);
            if (!reply || xcb_get_property_value_length(reply.get()) <= 0)
                continue;
            const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get());
            const QString text = reply->type == atom("UTF8_STRING")
                                     ? QString::fromUtf8(data, length)
                                     : QString::fromLatin1(data, length);
            return text.left(2000);
        }
        return {};
    }

    // WM_CLASS holds two NUL-terminated strings, instance then class. The class is returned, or
    // the instance when the class is missing or empty: "xterm\0XTerm\0" splits into "xterm",
    // "XTerm" and an empty tail, giving "XTerm".
    QString className(xcb_window_t w) {
        auto reply = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        if (!reply)
            return {};
        const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        const QByteArray bytes(data, length);
        const QList<QByteArray> parts = bytes.split('\0');
        if (parts.size() >= 2 && !parts[1].isEmpty())
            return QString::fromLatin1(parts[1]);
        return parts.isEmpty() ? QString() : QString::fromLatin1(parts[0]);
    }

    // The window's rectangle in root coordinates; empty when it is gone.
    QRect geometry(xcb_window_t w) {
        // The geometry reply is relative to the parent, so the position comes from translating the
        // window's origin to the root; width and height come from the geometry.
        auto geo = replyOf<xcb_get_geometry_reply_t>(c(), xcb_get_geometry(c(), w),
                                                     xcb_get_geometry_reply);
        if (!geo)
            return {};
        auto at = replyOf<xcb_translate_coordinates_reply_t>(
            c(), xcb_translate_coordinates(c(), w, root, 0, 0), xcb_translate_coordinates_reply);
        if (!at)
            return {};
        return QRect(at->dst_x, at->dst_y, geo->width, geo->height);
    }

    bool viewable(xcb_window_t w) {
        auto attributes = replyOf<xcb_get_window_attributes_reply_t>(
            c(), xcb_get_window_attributes(c(), w), xcb_get_window_attributes_reply);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The frame starts as the client's own rectangle. Only top-level windows get the EWMH
    // properties read, frame extents among them.
    DesktopWindowInfo describe(xcb_window_t w, bool topLevel) {
        DesktopWindowInfo info;
        info.id = w;
        info.frame = geometry(w);
        info.title = title(w);
        info.className = className(w);
        info.viewable = viewable(w);
        if (topLevel) {
            const QVector<uint32_t> extents =
                cardinals(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL); // left right top bottom
            // adjust takes left, top, right, bottom: extents 2, 2, 30, 2 on a client at (100,
            // 100), 400 x 300, give a frame at (98, 70), 404 x 332.
            if (extents.size() == 4 && !info.frame.isNull())
                info.frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]),
                                  int(extents[3]));
            for (uint32_t state : cardinals(w, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
                if (state == atom("_NET_WM_STATE_HIDDEN"))
                    info.hidden = true;
                if (state == atom("_NET_WM_STATE_ABOVE"))
                    info.above = true;
            }
            for (uint32_t type : cardinals(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM))
                if (type == atom("_NET_WM_WINDOW_TYPE_DESKTOP"))
                    info.desktopType = true;
            const QVector<uint32_t> pid = cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!pid.isEmpty())
                info.pid = pid.first();
        }
        return info;
    }

    // Depth first: each child is followed at once by its own subtree. Children are described as
    // not top-level, so no EWMH properties are read for them.
    void collect(xcb_window_t w, QVector<DesktopWindowInfo>& out) {
        auto tree =
            replyOf<xcb_query_tree_reply_t>(c(), xcb_query_tree(c(), w), xcb_query_tree_reply);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        // Children come bottom first; the searches want the top first.
        for (int i = n - 1; i >= 0; --i) {
            out.append(describe(children[i], false));
            collect(children[i], out);
        }
    }

    // Needs RandR 1.5, which has GetMonitors. The answer, failure included, is kept for the
    // object's life.
    bool checkRandr() {
        if (randrChecked)
            return randr;
        randrChecked = true;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c(), &xcb_randr_id);
        if (!ext || !ext->present)
            return false;
        auto version = replyOf<xcb_randr_query_version_reply_t>(
            c(), xcb_randr_query_version(c(), 1, 5), xcb_randr_query_version_reply);
        randr = version && (version->major_version > 1 ||
                            (version->major_version == 1 && version->minor_version >= 5));
        return randr;
    }
};

// A failed connection or a missing screen leaves the connection empty, so ok() stays false and no
// reconnection is tried.
X11Desktop::X11Desktop() : d(std::make_unique<Private>()) {
    int screenNumber = 0;
    Connection c(xcb_connect(nullptr, &screenNumber));
    if (!c || xcb_connection_has_error(c.get()))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return;
    d->root = it.data->root;
    // The screen size at connect time; it is not read again.
    d->rootRect = QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
    d->connection = std::move(c);
}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::ok() const {
    // A connection can break after it was made; xcb then reports an error on it.
    return d->connection && !xcb_connection_has_error(d->c());
}

QRect X11Desktop::rootRect() const {
    return d->rootRect;
}

xcb_connection_t* X11Desktop::connection() const {
    return d->c();
}

XWindow X11Desktop::root() const {
    return d->root;
}

// _NET_CLIENT_LIST_STACKING runs bottom to top and is walked backwards, so the top window comes
// first. A null frame means the geometry could not be read, and that window is left out.
QVector<DesktopWindowInfo> X11Desktop::topLevelWindows() {
    QVector<DesktopWindowInfo> windows;
    if (!ok())
        return windows;
    const QVector<uint32_t> stacking =
        d->cardinals(d->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        DesktopWindowInfo info = d->describe(*it, true);
        if (!info.frame.isNull())
            windows.append(info);
    }
    return windows;
}

XWindow X11Desktop::activeWindow() {
    if (!ok())
        return 0;
    const QVector<uint32_t> active = d->cardinals(d->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.isEmpty() ? 0 : active.first();
}

DesktopWindowInfo X11Desktop::describe(XWindow window) {
    return ok() ? d->describe(window, true) : DesktopWindowInfo{};
}

// Checks _NET_CLIENT_LIST, the windows the window manager manages; 0 never counts.
bool X11Desktop::isManaged(XWindow window) {
    return ok() && window != 0 &&
           d->cardinals(d->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW).contains(window);
}

QVector<DesktopWindowInfo> X11Desktop::descendants(XWindow window) {
    QVector<DesktopWindowInfo> out;
    if (ok())
        d->collect(window, out);
    return out;
}

// Reads only _NET_WM_PID per client before describing it, and keeps the frames of viewable windows
// not marked hidden, bottom-most first since the list is walked bottom to top.
QVector<QRect> X11Desktop::processWindowFrames(qint64 pid) {
    QVector<QRect> frames;
    if (!ok())
        return frames;
    // Only the windows of the process are described in full.
    for (uint32_t client : d->cardinals(d->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW)) {
        const QVector<uint32_t> owner = d->cardinals(client, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (owner.isEmpty() || qint64(owner.first()) != pid)
            continue;
        const DesktopWindowInfo w = d->describe(client, true);
        if (w.viewable && !w.hidden && !w.frame.isNull())
            frames.append(w.frame);
    }
    return frames;
}

// With RandR 1.5 the active monitors come from GetMonitors, each primary moved to the front.
// Without RandR, or with no monitor reported, the root rectangle is one primary monitor. Otherwise
// the first entry is marked primary whether or not the server named one.
QVector<MonitorInfo> X11Desktop::monitors() {
    QVector<MonitorInfo> list;
    if (!ok())
        return list;
    if (d->checkRandr()) {
        auto reply = replyOf<xcb_randr_get_monitors_reply_t>(
            d->c(), xcb_randr_get_monitors(d->c(), d->root, 1), xcb_randr_get_monitors_reply);
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                MonitorInfo m;
                m.rect = QRect(it.data->x, it.data->y, it.data->width, it.data->height);
                m.primary = it.data->primary;
                if (m.primary)
                    list.prepend(m);
                else
                    list.append(m);
            }
        }
    }
    if (list.isEmpty())
        list.append({d->rootRect, true});
    else
        list.first().primary = true;
    return list;
}

// _NET_WORKAREA holds x, y, width and height per desktop. On desktop 1 with values 0,0,1920,1080,
// 0,30,1920,1050, i = 4 and the area is (0, 30), 1920 x 1050, clipped to the root. A missing or
// empty area gives the root rectangle.
QRect X11Desktop::workArea() {
    if (!ok())
        return {};
    const QVector<uint32_t> current =
        d->cardinals(d->root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    const QVector<uint32_t> areas = d->cardinals(d->root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    const int desktop = current.isEmpty() ? 0 : int(current.first());
    if (areas.size() >= (desktop + 1) * 4) {
        const qsizetype i = qsizetype(desktop) * 4;
        const QRect area{int(areas[i]), int(areas[i + 1]), int(areas[i + 2]), int(areas[i + 3])};
        if (!area.isEmpty())
            return area.intersected(d->rootRect);
    }
    return d->rootRect;
}

void X11Desktop::sendToWindowManager(XWindow window, const char* type,
                                     std::initializer_list<std::uint32_t> data) {
    // A client message to the root window, as EWMH asks (the last value of
    // the requests used here says "from an application").
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = d->atom(type);
    // A client message carries five 32-bit values; the callers here pass at most five.
    int i = 0;
    for (std::uint32_t v : data)
        event.data.data32[i++] = v;
    // No propagation, and these masks: the message reaches the clients selecting substructure
    // events on the root, which is where the window manager listens.
    xcb_send_event(d->c(), 0, d->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // A round trip: the request has reached the server (and the window
    // manager) before this connection may close.
    xcb::Owned<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(d->c(), xcb_get_input_focus(d->c()), nullptr));
}

bool X11Desktop::setKeepAbove(XWindow window, bool above) {
    if (!ok() || !window)
        return false;
    // Action 1 adds the state, 0 removes it; the second property slot is 0, none.
    sendToWindowManager(window, "_NET_WM_STATE",
                        {above ? 1u : 0u, d->atom("_NET_WM_STATE_ABOVE"), 0, 1});
    return true;
}

bool X11Desktop::setWindowOpacity(XWindow window, double opacity) {
    if (!ok() || !window)
        return false;
    const xcb_atom_t name = d->atom("_NET_WM_WINDOW_OPACITY");
    xcb_void_cookie_t cookie;
    // Opacity 1 or more removes the property; below that it is scaled to the full 32-bit range:
    // 0.5 gives 0x7FFFFFFF, and negative values give 0.
    if (opacity >= 1.0) {
        cookie = xcb_delete_property_checked(d->c(), xcb_window_t(window), name);
    } else {
        const std::uint32_t value = std::uint32_t(std::max(0.0, opacity) * 0xFFFFFFFFu);
        cookie = xcb_change_property_checked(d->c(), XCB_PROP_MODE_REPLACE, xcb_window_t(window),
                                             name, XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    // The checked request waits for the server, so a window that is gone returns false.
    xcb_generic_error_t* error = xcb_request_check(d->c(), cookie);
    const bool done = error == nullptr;
    std::free(error);
    return done;
}

bool X11Desktop::closeWindow(XWindow window) {
    if (!ok() || !window)
        return false;
    // The window manager asks the window's program to close it, as its close box would.
    sendToWindowManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 1});
    return true;
}

bool X11Desktop::activate(XWindow window) {
    if (!ok() || !window)
        return false;
    // Source 2: a pager or task bar asks, which the window manager honours
    // even for a minimised window.
    sendToWindowManager(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
    return true;
}

bool X11Desktop::moveWindow(XWindow window, const QPoint& topLeft) {
    if (!ok() || !window)
        return false;
    // Static gravity would place the client; north-west places the frame.
    // Flags: gravity 1 (north-west), x and y given (bits 8 and 9), source 2.
    const std::uint32_t flags = 1u | (1u << 8) | (1u << 9) | (2u << 12);
    sendToWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                        {flags, std::uint32_t(topLeft.x()), std::uint32_t(topLeft.y()), 0, 0});
    return true;
}

// Returns false when the server lacks XTEST or rejects the fake motion; the point is in root
// coordinates.
bool X11Desktop::movePointer(const QPoint& to) {
    if (!ok())
        return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(d->c(), &xcb_test_id);
    if (!ext || !ext->present)
        return false;
    xcb_generic_error_t* error = xcb_request_check(
        d->c(), xcb_test_fake_input_checked(d->c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, d->root,
                                            int16_t(to.x()), int16_t(to.y()), 0));
    const bool done = error == nullptr;
    std::free(error);
    return done;
}

// The pointer in root coordinates; (0, 0) when there is no connection or the query fails.
QPoint X11Desktop::pointer() {
    if (!ok())
        return {};
    auto reply = replyOf<xcb_query_pointer_reply_t>(d->c(), xcb_query_pointer(d->c(), d->root),
                                                    xcb_query_pointer_reply);
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}

} // namespace platform
