#include "imaging/LayerRenderer.h"

#include "base/ProgressScope.h"
#include "geodata/GeoGrid.h"
#include "imaging/HeightSource.h"
#include "imaging/MulDiv.h"
#include "imaging/PictureModes.h"

#include <algorithm>
#include <cstddef>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;

// The pixel formulas, written so that every step fits in 16 bits and a row becomes a few
// vector instructions.

constexpr BYTE KindPixel(BYTE kind)
{
    return static_cast<BYTE>((kind * 64 + 64) % 256);
}

// (h + 32768) >> 8.
constexpr BYTE BiasedHighByte(short h)
{
    return static_cast<BYTE>((h >> 8) + 128);
}

// StretchHeightWindow(h + 32768) >> 8. For d = h + 16385 the window's rounded quotient is 2d
// below the middle and 2d - 1 from it on, so the high byte is (d - [h >= 0]) >> 7, that is
// 128 + (e >> 7) with e = h, plus 1 when h is negative, saturated to a byte.
constexpr BYTE StretchedHighByte(short h)
{
    const short e = static_cast<short>(h - (h >> 15));
    const short high = static_cast<short>((e >> 7) + 128);
    return static_cast<BYTE>(std::min<short>(std::max<short>(high, 0), 255));
}

// The height without its sign bit, high byte: 0..127.
constexpr BYTE UnsignedHighByte(short h)
{
    return static_cast<BYTE>((static_cast<WORD>(h) & 0x7FFF) >> 8);
}

// LayerCellPixel, inlined where a walk over cells takes it.
constexpr BYTE CellPixel(int layer, BYTE kind, short h)
{
    if (layer == 0)
        return kind == BLOCK_FLAT ? StretchedHighByte(h) : BiasedHighByte(h);
    return kind == BLOCK_FLAT ? 0 : UnsignedHighByte(h);
}

// Flat 64, complex 128, multi-layer 192.
template <int Zoom> void FillKindRow(const BYTE* kind, BYTE* out)
{
    for (BYTE* const end = out + GRID / Zoom; out != end; ++out, kind += Zoom)
        *out = KindPixel(*kind);
}

// Flat cells through the stretched window, the others by their biased height's high byte.
template <int Zoom> void FillGroundRow(const short* height, const BYTE* kind, BYTE* out)
{
    for (BYTE* const end = out + GRID / Zoom; out != end; ++out, height += Zoom, kind += Zoom)
    {
        const short h = *height;
        *out = *kind == BLOCK_FLAT ? StretchedHighByte(h) : BiasedHighByte(h);
    }
}

// Flat cells black, the others by their height without its sign bit.
template <int Zoom> void FillUpperRow(const short* height, const BYTE* kind, BYTE* out)
{
    for (BYTE* const end = out + GRID / Zoom; out != end; ++out, height += Zoom, kind += Zoom)
    {
        const BYTE value = UnsignedHighByte(*height);
        *out = *kind == BLOCK_FLAT ? 0 : value;
    }
}

template <int Zoom>
void RenderRows(const HeightSource& source, BYTE* topRow, int pitch, CProgressScope& progress)
{
    const int layer = source.layer;
    for (int y = 0; y < GRID; y += Zoom)
    {
        progress.SetPercent(y / static_cast<double>(GRID) * 100.0);
        BYTE* const row = topRow + static_cast<std::ptrdiff_t>(y / Zoom) * pitch;
        const BYTE* const kind = source.kinds + y * GRID;
        if (layer == RENDER_BLOCK_KINDS)
            FillKindRow<Zoom>(kind, row);
        else if (layer == 0)
            FillGroundRow<Zoom>(source.heights + y * GRID, kind, row);
        else
            FillUpperRow<Zoom>(source.heights + y * GRID, kind, row);
    }
}
} // namespace

WORD StretchHeightWindow(int v)
{
    int s = MulDiv(0xFFFF, v - 0x3FFF, 0x8000);
    if (s > 0xFFFF)
        s = 0xFFFF;
    if (s < 0)
        s = 0;
    return static_cast<WORD>(s);
}

BYTE LayerCellPixel(int layer, BYTE kind, short h)
{
    return CellPixel(layer, kind, h);
}

void RenderLayer(const HeightSource& source, int zoom, BYTE* topRow, int pitch,
                 CProgressScope& progress)
{
    WithPictureZoom(zoom, [&]<int Zoom>() { RenderRows<Zoom>(source, topRow, pitch, progress); });
}

void RenderCells(const short* heights, const BYTE* kinds, int layer, int step, int count, BYTE* out)
{
    for (int i = 0; i < count; ++i, kinds += step)
    {
        if (layer == RENDER_BLOCK_KINDS)
            out[i] = KindPixel(*kinds);
        else
            out[i] = CellPixel(layer, *kinds, heights[i * step]);
    }
}
