#pragma once
// Owning handles for xcb: a connection, and the malloc'ed replies and errors.

#include <xcb/xcb.h>

#include <QByteArray>

#include <cstdlib>
#include <memory>

namespace platform::xcb {

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

// A reply, with the error (if any) freed: a window that vanished gives none.
template <typename Reply, typename Cookie, typename Fn>
Owned<Reply> replyOf(xcb_connection_t* c, Cookie cookie, Fn fn) {
    xcb_generic_error_t* error = nullptr;
    Owned<Reply> reply(fn(c, cookie, &error));
    std::free(error);
    return reply;
}

// The atom of `name`, or XCB_ATOM_NONE.
inline xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
    Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace platform::xcb
