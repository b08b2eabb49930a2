/*
 * Checks a requested bitmap size, then allocates the section and its zeroed pixels without
 * throwing, so that a refused size and exhausted memory both come back as null.
 */
#include "imaging/DibSection.h"

#include <climits>
#include <cstdlib>
#include <new>

namespace
{
constexpr int SUPPORTED_BITS_PER_PIXEL = 8;

bool IsPossibleSize(int width, int height, int bitsPerPixel)
{
    // INT_MIN is refused because std::abs has no int result for it.
    if (bitsPerPixel != SUPPORTED_BITS_PER_PIXEL || width <= 0 || height == 0 || height == INT_MIN)
        return false;
    // Keeps width * bitsPerPixel + 31 in RowBytes within an int: at 8 bits the widest row is
    // 268435452 pixels.
    if (width > (INT_MAX - 31) / bitsPerPixel)
        return false;
    const long long bytes =
        static_cast<long long>(CDibSection::RowBytes(width, bitsPerPixel)) * std::abs(height);
    return bytes <= INT_MAX;
}
} // namespace

std::unique_ptr<CDibSection> CDibSection::Create(int width, int height, int bitsPerPixel)
{
    if (!IsPossibleSize(width, height, bitsPerPixel))
        return nullptr;
    const std::size_t bytes =
        static_cast<std::size_t>(RowBytes(width, bitsPerPixel)) * std::abs(height);
    std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes]());
    if (!pixels)
        return nullptr;
    std::unique_ptr<CDibSection> section(new (std::nothrow) CDibSection);
    if (!section)
        return nullptr;
    section->width = width;
    section->height = height;
    section->bitsPerPixel = bitsPerPixel;
    section->pixels = std::move(pixels);
    return section;
}
