#pragma once

#include <QRect>

#include <cstdint>
#include <memory>

class QColor;
class QWidget;
struct xcb_connection_t;

// Fills rectangles of a window straight on the X server, one request each, sent at once: no
// paint through the toolkit's backing store, no shared-memory image, no round trip after the
// first fill, which asks the server once for the window's visual. The backing store keeps what
// the toolkit last painted there.
class CXcbRectFill
{
public:
    // Null unless `window` is shown on an X server in a true-colour visual, one device pixel to a
    // pixel: elsewhere the toolkit paints.
    static std::unique_ptr<CXcbRectFill> For(const QWidget& window);
    ~CXcbRectFill();
    CXcbRectFill(const CXcbRectFill&) = delete;
    CXcbRectFill& operator=(const CXcbRectFill&) = delete;

    // `rect` in the window's coordinates.
    void Fill(const QRect& rect, const QColor& colour);

private:
    struct ChannelMasks
    {
        std::uint32_t red, green, blue;
    };

    CXcbRectFill(xcb_connection_t* connection, std::uint32_t window, const ChannelMasks& masks);
    std::uint32_t PixelOf(const QColor& colour) const;

    xcb_connection_t* m_connection;
    std::uint32_t m_window;
    std::uint32_t m_gc;
    ChannelMasks m_masks;
};
