/*
 * Talks to the X server directly through xcb, outside Qt, to look at and steer windows of other
 * processes. The constructor connects to the default display and keeps the raw connection and the
 * first screen's root. If the connection fails, c_ stays null and connected() reports false. Of
 * the methods, only find checks c_, so callers must test connected() first. Lookups read EWMH
 * properties of the root and of the window. Minimising and closing are client messages sent to the
 * root for the window manager to carry out.
 */
#include "xwindows.h"

#include <cstring>

namespace browsertest {

using platform::xcb::atom;
using platform::xcb::Owned;

XWindows::XWindows() {
    connection_.reset(xcb_connect(nullptr, nullptr));
    if (!connection_ || xcb_connection_has_error(connection_.get()))
        return;
    c_ = connection_.get();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

// Asks for up to 65536 units of the property (the length counts 4-byte units) and returns the raw
// bytes, or an empty array when there is no reply; an absent property gives a zero-length value.
QByteArray XWindows::property(xcb_window_t window, const char* name, xcb_atom_t type) {
    Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, atom(c_, name), type, 0, 1 << 16), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

xcb_window_t XWindows::find(const QString& title) {
    if (!c_)
        return 0;
    const QByteArray list = property(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    const xcb_atom_t utf8 = atom(c_, "UTF8_STRING");
    // _NET_CLIENT_LIST is an array of 32-bit window ids. For example, 12 bytes give three windows,
    // and a trailing partial id is ignored.
    for (qsizetype at = 0; at + 4 <= list.size(); at += 4) {
        xcb_window_t window;
        std::memcpy(&window, list.constData() + at, 4);
        if (QString::fromUtf8(property(window, "_NET_WM_NAME", utf8)) == title)
            return window;
    }
    return 0;
}

QRect XWindows::frame(xcb_window_t window) {
    // The window manager's frame is the ancestor that is a child of the root.
    xcb_window_t top = window;
    for (;;) {
        Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, top), nullptr));
        // The climb also stops when the tree query fails or there is no parent, and then the
        // window measured is the last one reached.
        if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    Owned<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, top), nullptr));
    if (!g)
        return {};
    // Width and height add the border on both sides. x and y are relative to the parent, which is
    // the root once the climb has reached it.
    return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

bool XWindows::minimized(xcb_window_t window) {
    const QByteArray states = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    const xcb_atom_t hidden = atom(c_, "_NET_WM_STATE_HIDDEN");
    // _NET_WM_STATE is a list of 32-bit atoms, read four bytes at a time just like the client
    // list.
    for (qsizetype at = 0; at + 4 <= states.size(); at += 4) {
        xcb_atom_t state;
        std::memcpy(&state, states.constData() + at, 4);
        if (state == hidden)
            return true;
    }
    return false;
}

void XWindows::sendToRoot(xcb_window_t window, const char* message, uint32_t d0, uint32_t d1) {
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c_, message);
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    // Sent to the root with both substructure masks, so the window manager receives it. The flush
    // pushes the request out at once, because no reply is awaited that would send it.
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
}

void XWindows::minimize(xcb_window_t window) {
    constexpr uint32_t kIconicState = 3;
    sendToRoot(window, "WM_CHANGE_STATE", kIconicState);
}

void XWindows::close(xcb_window_t window) {
    constexpr uint32_t kSourcePager = 2;
    sendToRoot(window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, kSourcePager);
}

QImage XWindows::grab(const QRect& rect) {
    Owned<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr));
    // The reply must hold 4 bytes per pixel: for a 640x360 rectangle that is 921600 bytes, and
    // anything shorter gives a null image. copy() detaches the pixels from the reply buffer, which
    // is freed when image goes out of scope.
    if (!image || xcb_get_image_data_length(image.get()) < rect.width() * rect.height() * 4)
        return {};
    // A 24-bit screen hands out 32-bit pixels, blue first.
    return QImage(xcb_get_image_data(image.get()), rect.width(), rect.height(), rect.width() * 4,
                  QImage::Format_RGB32)
        .copy();
}

} // namespace browsertest
