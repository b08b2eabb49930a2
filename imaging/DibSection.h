#pragma once

#include "imaging/RgbQuad.h"

#include <memory>

// The pixel buffer and colour table that a CDibImage owns: the bitmap behind the picture.
// The height keeps the sign it was made with: above 0 the rows are stored bottom-up, below 0
// top-down.
struct CDibSection
{
    static constexpr int COLOR_COUNT = 256;

    // A zeroed picture with an all-zero colour table, or null when the size is not one that a
    // picture can have (8 bits per pixel, width above 0, height not 0, the pixel memory within
    // a signed 32-bit byte count) or the memory is not there.
    static std::unique_ptr<CDibSection> Create(int width, int height, int bitsPerPixel);

    // Bytes per stored row: rows are padded to a multiple of four bytes.
    static constexpr int RowBytes(int width, int bitsPerPixel)
    {
        return (width * bitsPerPixel + 31) / 32 * 4;
    }

    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::unique_ptr<BYTE[]> pixels;
    RGBQUAD colors[COLOR_COUNT] = {};
};
