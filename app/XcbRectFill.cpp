/*
 * Fills rectangles straight into a widget's X11 window, past Qt's painting. For checks that the
 * window allows this and returns null if not; otherwise it makes an object with a graphics context
 * of its own, which each Fill recolours and the destructor frees. The connection is Qt's and is
 * only borrowed, so the object must go before it.
 */
#include "app/XcbRectFill.h"

#include <QColor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>

namespace
{

xcb_connection_t* ConnectionOf(const QWidget& window)
{
    // Null on other platforms, and for a widget without a native window; internalWinId, unlike
    // winId, does not create one.
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && window.windowHandle() && window.internalWinId() ? x11->connection() : nullptr;
}

// The visual's type from the connection's setup, which the client has already.
const xcb_visualtype_t* FindVisual(xcb_connection_t* connection, xcb_visualid_t id)
{
    // The result points into the setup data, which belongs to the connection and must not be
    // freed.
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screen.rem; xcb_screen_next(&screen))
        for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen.data);
             depth.rem; xcb_depth_next(&depth))
            for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data);
                 visual.rem; xcb_visualtype_next(&visual))
                if (visual.data->visual_id == id)
                    return visual.data;
    return nullptr;
}

// An 8-bit channel value in the bits of `mask`.
std::uint32_t InMask(int value, std::uint32_t mask)
{
    // A zero mask has 32 trailing zeros, and a shift by 32 is undefined.
    if (mask == 0)
        return 0;
    // Mask 0xF800 has 5 bits from bit 11 up: 200 becomes 200 >> 3 = 25, then 25 << 11 = 0xC800.
    const int bits = std::popcount(mask);
    const std::uint32_t scaled = bits <= 8 ? static_cast<std::uint32_t>(value) >> (8 - bits)
                                           : static_cast<std::uint32_t>(value) << (bits - 8);
    return (scaled << std::countr_zero(mask)) & mask;
}

} // namespace

std::unique_ptr<CXcbRectFill> CXcbRectFill::For(const QWidget& window)
{
    xcb_connection_t* connection = ConnectionOf(window);
    // Fill passes widget coordinates on as device pixels, which holds only at a ratio of 1.
    if (!connection || window.devicePixelRatioF() != 1.0)
        return nullptr;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    // Waits for the server's answer, which is null on an error and otherwise the caller's to free.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return nullptr;
    const xcb_visualtype_t* visual = FindVisual(connection, attributes->visual);
    std::free(attributes);
    // PixelOf builds pixels from channel masks, as a true-colour visual takes them.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return nullptr;
    return std::unique_ptr<CXcbRectFill>(new CXcbRectFill(
        connection, id, {visual->red_mask, visual->green_mask, visual->blue_mask}));
}

CXcbRectFill::CXcbRectFill(xcb_connection_t* connection, std::uint32_t window,
                           const ChannelMasks& masks)
    : m_connection(connection), m_window(window), m_gc(xcb_generate_id(connection)), m_masks(masks)
{
    xcb_create_gc(m_connection, m_gc, m_window, 0, nullptr);
}

CXcbRectFill::~CXcbRectFill()
{
    xcb_free_gc(m_connection, m_gc);
}

void CXcbRectFill::Fill(const QRect& rect, const QColor& colour)
{
    const std::uint32_t pixel = PixelOf(colour);
    xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &pixel);
    // The protocol has 16-bit coordinates, so the rectangle must fit them.
    const xcb_rectangle_t area{
        static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
        static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())};
    xcb_poly_fill_rectangle(m_connection, m_window, m_gc, 1, &area);
    // Without the flush the request could stay in the client's buffer.
    xcb_flush(m_connection);
}

std::uint32_t CXcbRectFill::PixelOf(const QColor& colour) const
{
    const QColor rgb = colour.toRgb();
    // Masks 0xFF0000, 0xFF00 and 0xFF turn 16, 32, 48 into 0x102030; alpha is ignored.
    return InMask(rgb.red(), m_masks.red) | InMask(rgb.green(), m_masks.green) |
           InMask(rgb.blue(), m_masks.blue);
}
