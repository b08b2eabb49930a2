/*
 * Converts an indexed picture to 32-bit Qt images, either whole or as a clipped rectangle drawn
 * through a painter. Both entry points read the colour table from the section selected into the
 * device context, turn it into a QRgb lookup and convert row by row. Each GetDC is paired with one
 * ReleaseDC after the branch, so a new early return between them would break the pairing.
 */
#include "imaging/DibDC.h"
#include "imaging/DibImage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstddef>

namespace
{
// A rectangle of the picture and where its top-left lands on the target.
struct BlitRect
{
    int x, y, w, h, srcX, srcY;
};

// Cuts the source rectangle to the picture and moves the target corner along with it.
BlitRect ClipToPicture(BlitRect r, int width, int height)
{
    const int left = std::max(r.srcX, 0);
    const int top = std::max(r.srcY, 0);
    // The sum is formed in 64 bits because srcX + w can pass the int range before it is cut to the
    // width.
    const int right = static_cast<int>(std::min<long long>(1LL * r.srcX + r.w, width));
    const int bottom = static_cast<int>(std::min<long long>(1LL * r.srcY + r.h, height));
    // With x 100, srcX -10, w 50 and a picture 30 wide, left is 0 and right is 30, so 30 pixels
    // land at x 110.
    return {r.x + left - r.srcX,
            r.y + top - r.srcY,
            std::max(right - left, 0),
            std::max(bottom - top, 0),
            left,
            top};
}

void MakeColorLookup(const RGBQUAD* colors, QRgb* lookup)
{
    for (int i = 0; i < CDibSection::COLOR_COUNT; ++i)
        lookup[i] = qRgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue);
}

// The rectangle in screen colours, rows from the top down.
QImage ConvertRect(const BYTE* topRow, int pitch, const BlitRect& r, const QRgb* lookup)
{
    QImage out(r.w, r.h, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const std::ptrdiff_t outPitch = out.bytesPerLine();
    BYTE* outRow = out.bits();
    for (int row = 0; row < r.h; ++row, outRow += outPitch)
    {
        // The pitch is signed, so a bottom-up picture is walked backwards through memory from its
        // top row.
        const BYTE* src = topRow + static_cast<std::ptrdiff_t>(r.srcY + row) * pitch + r.srcX;
        QRgb* dst = reinterpret_cast<QRgb*>(outRow);
        for (QRgb* const end = dst + r.w; dst != end; ++dst, ++src)
            *dst = lookup[*src];
    }
    return out;
}
} // namespace

QImage CDibImage::ToScreenImage() const
{
    const CDibDC* dc = GetDC();
    QImage converted;
    if (dc->selected)
    {
        QRgb lookup[CDibSection::COLOR_COUNT];
        MakeColorLookup(dc->selected->colors, lookup);
        converted = ConvertRect(m_bits, m_pitch, {0, 0, m_width, m_height, 0, 0}, lookup);
    }
    ReleaseDC();
    return converted;
}

bool CDibImage::BlitTo(QPainter& painter, int x, int y, int w, int h, int srcX, int srcY) const
{
    const CDibDC* dc = GetDC();
    bool copied = false;
    if (dc->selected)
    {
        const BlitRect r = ClipToPicture({x, y, w, h, srcX, srcY}, m_width, m_height);
        QRgb lookup[CDibSection::COLOR_COUNT];
        MakeColorLookup(dc->selected->colors, lookup);
        const QImage converted = ConvertRect(m_bits, m_pitch, r, lookup);
        // An empty rectangle also gives a null image, so the size tells "nothing to draw", which
        // succeeds, from a failed allocation.
        copied = r.w == 0 || r.h == 0 || !converted.isNull();
        if (!converted.isNull())
            painter.drawImage(r.x, r.y, converted);
    }
    ReleaseDC();
    return copied;
}
