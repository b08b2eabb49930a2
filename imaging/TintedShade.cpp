/*
 * Combines a colour-mapped picture with a grey one of the same size, pixel by pixel, into a 32-bit
 * image.
 */
#include "imaging/TintedShade.h"

#include "imaging/DibImage.h"

#include <cstddef>

namespace
{
int Lit(BYTE channel, BYTE shade)
{
    // Adding 127 rounds the quotient to the nearest value: channel 100 under shade 129 gives 13027
    // / 255 = 51, where plain division would give 50.
    return (channel * shade + 127) / 255;
}

QRgb LitColour(const RGBQUAD& colour, BYTE shade)
{
    return qRgb(Lit(colour.rgbRed, shade), Lit(colour.rgbGreen, shade), Lit(colour.rgbBlue, shade));
}

bool SameSize(const CDibImage& a, const CDibImage& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}
} // namespace

QImage ShadeTintedPicture(const CDibImage& tinted, const CDibImage& shade)
{
    if (tinted.IsNull() || shade.IsNull() || !SameSize(tinted, shade))
        return {};
    const int width = tinted.GetWidth();
    const int height = tinted.GetHeight();
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    RGBQUAD colours[CDibSection::COLOR_COUNT];
    tinted.GetColorTable(0, CDibSection::COLOR_COUNT, colours);
    for (int r = 0; r < height; ++r)
    {
        // Each picture's row is found with its own pitch, so the two may be stored in opposite row
        // orders and still line up.
        const BYTE* value = tinted.GetBits() + static_cast<std::ptrdiff_t>(r) * tinted.GetPitch();
        const BYTE* grey = shade.GetBits() + static_cast<std::ptrdiff_t>(r) * shade.GetPitch();
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(r));
        for (QRgb* const end = dst + width; dst != end; ++dst, ++value, ++grey)
            *dst = LitColour(colours[*value], *grey);
    }
    return out;
}
