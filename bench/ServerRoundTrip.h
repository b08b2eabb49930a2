#pragma once

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>

// One round trip on the toolkit's own connection to the X server: the server has then handled
// every request sent before it, so what a window's last paint sent is on the screen. Nothing on
// platforms other than xcb.
inline void ServerRoundTrip()
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers as X11 too, with no connection when it has no display.
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
