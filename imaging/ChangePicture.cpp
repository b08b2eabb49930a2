/*
 * Draws what differs between two versions of a region as coloured marks over a dimmed grey picture
 * of version A. Pixel values are palette indices that also carry a rank: the greys take the low
 * indices, CellChange picks an index for each cell of a changed block, and DrawBlock keeps the one
 * that ChangeWeight ranks highest. InstallChangeTable gives the indices their colours, so the
 * index ranges, the weights and the table must change together.
 */
#include "imaging/ChangePicture.h"

#include "geodata/GeoGrid.h"
#include "geodata/RegionDiff.h"
#include "geodata/ValueCounts.h"
#include "imaging/DibImage.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr int SIZE = CGeoGrid::GRID_SIZE;
constexpr int BLOCK = CGeoGrid::BLOCK_SIZE;
constexpr int STRONGEST = CHANGE_STRENGTHS - 1;
// Above any strength: a changed kind, or a whole region added or removed.
constexpr int MARK_WEIGHT = 1000;

struct Colour
{
    int red;
    int green;
    int blue;
};

// The weakest and strongest colour of the two ramps. Even the weakest stands clear of the greys.
constexpr Colour RAISED_WEAK{150, 70, 60};
constexpr Colour RAISED_STRONG{255, 32, 16};
constexpr Colour LOWERED_WEAK{60, 80, 150};
constexpr Colour LOWERED_STRONG{24, 112, 255};
constexpr Colour KIND_CHANGED{255, 220, 0};
constexpr Colour REGION_ADDED{40, 200, 60};
constexpr Colour REGION_REMOVED{170, 60, 200};

// The grey picture's value, halved, shows as this grey: its contrast cut to 5/8 around the middle.
constexpr int DimmedGrey(int half)
{
    // Multiplied before dividing to keep the precision: 0 shows as 48, 64 as 128 and 127 as 48 +
    // 158 = 206.
    return 48 + half * 5 / 4;
}

RGBQUAD Entry(const Colour& c)
{
    return {static_cast<BYTE>(c.blue), static_cast<BYTE>(c.green), static_cast<BYTE>(c.red), 0};
}

RGBQUAD RampEntry(const Colour& weak, const Colour& strong, int strength)
{
    // Strength 0 gives the weak colour and STRONGEST exactly the strong one, as the product is
    // formed before the division.
    const auto mix = [strength](int from, int to)
    { return from + (to - from) * strength / STRONGEST; };
    return Entry(
        {mix(weak.red, strong.red), mix(weak.green, strong.green), mix(weak.blue, strong.blue)});
}

// How strongly a change of `by` shows, among changes of at most `most`.
int Strength(int by, int most)
{
    const int size = std::abs(by);
    // Also keeps log1p(most) from being a zero divisor when `most` is 0.
    if (most <= 1 || size >= most)
        return STRONGEST;
    // Logarithmic, so small changes stay distinct beside a huge one: 9 among at most 99 gives ln
    // 10 / ln 100, half of the ramp.
    const double share = std::log1p(size) / std::log1p(most);
    return std::clamp(static_cast<int>(std::lround(share * STRONGEST)), 0, STRONGEST);
}

bool OnBlockBorder(int x, int y)
{
    const int dx = x % BLOCK;
    const int dy = y % BLOCK;
    return dx == 0 || dy == 0 || dx == BLOCK - 1 || dy == BLOCK - 1;
}

// What one cell of a changed block shows, or 0 for no change.
struct CellChange
{
    const CGeoGrid& a;
    const CValueCounts& countsA;
    const CGeoGrid& b;
    const CValueCounts& countsB;
    int layer;
    int most;

    BYTE At(int x, int y, bool kindChanged) const
    {
        // A changed kind marks just the rim of the block, leaving the inner cells to show their
        // changes in height.
        if (kindChanged && OnBlockBorder(x, y))
            return CHANGE_KIND;
        if (layer < 0)
            return 0;
        const std::size_t cell = static_cast<std::size_t>(y) * SIZE + static_cast<std::size_t>(x);
        const bool hasA = countsA.Values(a, static_cast<int>(cell)) > layer;
        const bool hasB = countsB.Values(b, static_cast<int>(cell)) > layer;
        // A value that appears or disappears has no difference to measure, so it takes the full
        // strength.
        if (hasA != hasB)
            return static_cast<BYTE>((hasB ? CHANGE_RAISED : CHANGE_LOWERED) + STRONGEST);
        // The shorts are subtracted as int, so a jump from -32768 to 32767 gives 65535 without
        // wrapping.
        const int by = hasA ? b.m_height[layer][cell] - a.m_height[layer][cell] : 0;
        if (by == 0)
            return 0;
        return static_cast<BYTE>((by > 0 ? CHANGE_RAISED : CHANGE_LOWERED) + Strength(by, most));
    }
};

int LargestChange(const CRegionDiff& diff, int layer)
{
    if (layer < 0)
        return 0;
    // A fall is zero or negative, hence the minus: a rise of 12 and a fall of -30 give 30, one
    // scale for both ramps.
    return std::max(diff.GetLayer(layer).rise.change, -diff.GetLayer(layer).fall.change);
}

void DrawBlock(CDibImage& image, const CellChange& change, bool kindChanged, int bx, int by,
               int zoom)
{
    for (int y = by * BLOCK; y < (by + 1) * BLOCK; ++y)
    {
        BYTE* const row =
            image.GetBits() + static_cast<std::ptrdiff_t>(y / zoom) * image.GetPitch();
        for (int x = bx * BLOCK; x < (bx + 1) * BLOCK; ++x)
        {
            const BYTE pixel = change.At(x, y, kindChanged);
            // At a zoom above 1 several cells share a pixel, so the heaviest wins; on a tie the
            // one drawn first stays. An unchanged cell weighs 0 and leaves the grey alone.
            if (ChangeWeight(pixel) > ChangeWeight(row[x / zoom]))
                row[x / zoom] = pixel;
        }
    }
}
} // namespace

int ChangeWeight(BYTE pixel)
{
    if (pixel < CHANGE_RAISED || pixel == CHANGE_NO_REGION)
        return 0;
    // Counted from the start of its own ramp, so a rise and a fall of equal strength weigh the
    // same, and even the weakest outweighs a grey.
    if (pixel < CHANGE_LOWERED)
        return 1 + pixel - CHANGE_RAISED;
    if (pixel < CHANGE_KIND)
        return 1 + pixel - CHANGE_LOWERED;
    return MARK_WEIGHT;
}

void InstallChangeTable(CDibImage& image)
{
    RGBQUAD table[CDibSection::COLOR_COUNT] = {};
    for (int half = 0; half < CHANGE_RAISED; ++half)
    {
        const int grey = DimmedGrey(half);
        table[half] = Entry({grey, grey, grey});
    }
    for (int strength = 0; strength < CHANGE_STRENGTHS; ++strength)
    {
        table[CHANGE_RAISED + strength] = RampEntry(RAISED_WEAK, RAISED_STRONG, strength);
        table[CHANGE_LOWERED + strength] = RampEntry(LOWERED_WEAK, LOWERED_STRONG, strength);
    }
    table[CHANGE_KIND] = Entry(KIND_CHANGED);
    table[CHANGE_REGION_ADDED] = Entry(REGION_ADDED);
    table[CHANGE_REGION_REMOVED] = Entry(REGION_REMOVED);
    image.SetColorTable(0, CDibSection::COLOR_COUNT, table);
}

bool BuildDimmedGreyPicture(CDibImage& image, const CGeoGrid& grid, int layer, int zoom)
{
    if (!BuildLayerPicture(image, HeightSource::Of(grid, layer), zoom, false))
        return false;
    // Halving brings the greys into 0..127, which must lie below CHANGE_RAISED for ChangeWeight to
    // rank them 0.
    for (int r = 0; r < image.GetHeight(); ++r)
    {
        BYTE* const row = image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch();
        for (int c = 0; c < image.GetWidth(); ++c)
            row[c] = static_cast<BYTE>(row[c] >> 1);
    }
    InstallChangeTable(image);
    return true;
}

bool BuildChangePicture(CDibImage& image, const CGeoGrid& a, const CValueCounts& countsA,
                        const CGeoGrid& b, const CValueCounts& countsB, const CRegionDiff& diff,
                        int layer, int zoom)
{
    if (!BuildDimmedGreyPicture(image, a, layer, zoom))
        return false;
    // `diff` must come from these same grids in this order, since its largest change scales the
    // differences measured here.
    const CellChange change{a, countsA, b, countsB, layer, LargestChange(diff, layer)};
    for (int by = 0; by < CGeoGrid::BLOCKS_PER_SIDE; ++by)
        for (int bx = 0; bx < CGeoGrid::BLOCKS_PER_SIDE; ++bx)
            if (diff.IsBlockChanged(bx, by))
                DrawBlock(image, change, diff.IsKindChanged(bx, by), bx, by, zoom);
    return true;
}
