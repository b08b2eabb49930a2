/*
 * Bakes a tinted picture's colours, darkened by a grey shading picture, into RGB pixels in one
 * pass over both pictures.
 */
#include "imaging/LitTint.h"

#include "imaging/DibImage.h"
#include "imaging/DibSection.h"
#include "imaging/RgbImage.h"

#include <cstddef>

namespace
{
BYTE Lit(BYTE channel, BYTE shade)
{
    // The 127 rounds to nearest: channel 200 under shade 128 gives 25727 / 255 = 100, and shade
    // 255 returns the channel unchanged.
    return static_cast<BYTE>((channel * shade + 127) / 255);
}
} // namespace

bool LightTint(const CDibImage& tinted, const CDibImage& shade, CRgbImage& out)
{
    const int width = tinted.GetWidth();
    const int height = tinted.GetHeight();
    const bool sameSize = out.GetWidth() == width && out.GetHeight() == height;
    if (tinted.IsNull() || shade.IsNull() || shade.GetWidth() != width ||
        shade.GetHeight() != height || (!sameSize && !out.Create(width, height)))
    {
        out.Destroy();
        return false;
    }
    RGBQUAD tint[CDibSection::COLOR_COUNT];
    tinted.GetColorTable(0, CDibSection::COLOR_COUNT, tint);
    for (int r = 0; r < height; ++r)
    {
        const BYTE* level = tinted.GetBits() + static_cast<std::ptrdiff_t>(r) * tinted.GetPitch();
        const BYTE* grey = shade.GetBits() + static_cast<std::ptrdiff_t>(r) * shade.GetPitch();
        BYTE* row = out.GetRow(r);
        // The loop ends only on equality and steps by 3, so it relies on rows of exactly 3 * width
        // bytes without padding.
        for (BYTE* const end = row + out.GetPitch(); row != end; row += 3, ++level, ++grey)
        {
            const RGBQUAD& colour = tint[*level];
            row[0] = Lit(colour.rgbRed, *grey);
            row[1] = Lit(colour.rgbGreen, *grey);
            row[2] = Lit(colour.rgbBlue, *grey);
        }
    }
    return true;
}
