#include "imaging/ColourRelief.h"

#include "base/ProgressScope.h"
#include "geodata/GeoGrid.h"
#include "imaging/DibImage.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"
#include "imaging/MulDiv.h"
#include "imaging/PictureModes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace ColourRelief
{
namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;

// A colour of the tint at a position of its span, in hundredths; between two stops the colour
// runs linearly from one to the other.
struct TintStop
{
    int at;
    BYTE red;
    BYTE green;
    BYTE blue;
};

constexpr TintStop s_tint[] = {
    {0, 0, 0, 96},        // deep water
    {25, 64, 160, 224},   // shallows
    {30, 32, 128, 48},    // lowland green
    {50, 160, 184, 80},   // upland
    {70, 144, 96, 48},    // brown hills
    {85, 112, 80, 64},    // bare rock
    {100, 255, 255, 255}, // snow
};

constexpr int LAST_LEVEL = LEVELS - 1;

// A channel at level of the span between two stops, in exact integers: the stops lie at
// lower.at and upper.at hundredths of LAST_LEVEL, so with everything times 100 * LAST_LEVEL
// the blend is from + (to - from) * (100 level - LAST_LEVEL lower.at) / (LAST_LEVEL (upper.at -
// lower.at)), rounded half up.
BYTE Blend(BYTE from, BYTE to, int level, const TintStop& lower, const TintStop& upper)
{
    const int span = LAST_LEVEL * (upper.at - lower.at);
    const int offset = 100 * level - LAST_LEVEL * lower.at;
    return static_cast<BYTE>(MulDiv(to - from, offset, span) + from);
}

RGBQUAD TintAt(int level)
{
    const TintStop* upper =
        std::find_if(std::begin(s_tint) + 1, std::end(s_tint) - 1,
                     [level](const TintStop& stop) { return 100 * level <= LAST_LEVEL * stop.at; });
    const TintStop& lower = upper[-1];
    return RGBQUAD{Blend(lower.blue, upper->blue, level, lower, *upper),
                   Blend(lower.green, upper->green, level, lower, *upper),
                   Blend(lower.red, upper->red, level, lower, *upper), 0};
}

// Whether cell i holds a height, as HeightSource::HoldsHeight, without a branch.
template <bool Counted> bool Holds(const HeightSource& source, int i)
{
    if constexpr (Counted)
        return HeightSource::HoldsCountedHeight(source.kinds[i], source.counts[i], source.layer);
    return source.layer == 0 || source.kinds[i] != BLOCK_FLAT;
}

template <int Zoom, bool Counted>
void FillLevels(const HeightSource& source, const BYTE* levels, CDibImage& image,
                CProgressScope& progress)
{
    // A local copy of the source, which the stores of the levels (bytes, which may alias
    // anything) cannot change, so that its arrays and layer stay in registers.
    const HeightSource cells = source;
    for (int y = 0; y < GRID; y += Zoom)
    {
        progress.SetPercent(y / static_cast<double>(GRID) * 100.0);
        BYTE* out = image.GetBits() + static_cast<std::ptrdiff_t>(y / Zoom) * image.GetPitch();
        for (int i = y * GRID, end = i + GRID; i != end; i += Zoom, ++out)
        {
            const BYTE level = levels[cells.heights[i] - LOWEST_HEIGHT];
            *out = Holds<Counted>(cells, i) ? level : NO_HEIGHT;
        }
    }
}

template <int Zoom>
void FillLevels(const HeightSource& source, const BYTE* levels, CDibImage& image,
                CProgressScope& progress)
{
    if (source.counts)
        FillLevels<Zoom, true>(source, levels, image, progress);
    else
        FillLevels<Zoom, false>(source, levels, image, progress);
}

// The smallest and largest held height of every zoom-th cell of every zoom-th row, the cells
// without one read as heights beyond both ends, so that a row is a straight walk.
template <bool Counted> ValueRange HeldRange(const HeightSource& source, int zoom)
{
    int lo = HEIGHT_COUNT;
    int hi = LOWEST_HEIGHT - 1;
    for (int y = 0; y < GRID; y += zoom)
        for (int i = y * GRID, end = i + GRID; i < end; i += zoom)
        {
            const bool holds = Holds<Counted>(source, i);
            const int h = source.heights[i];
            lo = std::min(lo, holds ? h : HEIGHT_COUNT);
            hi = std::max(hi, holds ? h : LOWEST_HEIGHT - 1);
        }
    return {lo, hi};
}

} // namespace

void MakeTint(RGBQUAD* entries)
{
    for (int level = 0; level < LEVELS; ++level)
        entries[level] = TintAt(level);
    entries[NO_HEIGHT] = RGBQUAD{0, 0, 0, 0};
}

std::optional<ValueRange> ShownHeights(const HeightSource& source, int zoom)
{
    const ValueRange range =
        source.counts ? HeldRange<true>(source, zoom) : HeldRange<false>(source, zoom);
    if (range.lo > range.hi)
        return std::nullopt;
    return range;
}

void Widen(std::optional<ValueRange>& range, const std::optional<ValueRange>& by)
{
    if (by)
        range = range ? ValueRange{std::min(range->lo, by->lo), std::max(range->hi, by->hi)} : by;
}

ValueRange SpannedHeights(const std::optional<ValueRange>& layer,
                          const std::optional<ValueRange>& shown, bool enhanced)
{
    if (enhanced && shown && shown->lo < shown->hi)
        return *shown;
    return layer.value_or(ValueRange{0, 0});
}

BYTE LevelOf(int h, const ValueRange& heights)
{
    if (heights.lo >= heights.hi || h <= heights.lo)
        return 0;
    if (h >= heights.hi)
        return LAST_LEVEL;
    return static_cast<BYTE>(MulDiv(h - heights.lo, LAST_LEVEL, heights.hi - heights.lo));
}

void MakeLevels(BYTE* levels, const ValueRange& heights)
{
    for (int i = 0; i < HEIGHT_COUNT; ++i)
        levels[i] = LevelOf(i + LOWEST_HEIGHT, heights);
}

bool BuildPicture(CDibImage& image, const HeightSource& source, int zoom, const ValueRange& heights)
{
    if (!MakeZoomPicture(image, zoom))
        return false;
    RGBQUAD table[CDibSection::COLOR_COUNT];
    MakeTint(table);
    image.SetColorTable(0, CDibSection::COLOR_COUNT, table);
    std::array<BYTE, HEIGHT_COUNT> levels;
    MakeLevels(levels.data(), heights);
    CProgressScope progress("Create layer bitmap ...");
    WithPictureZoom(zoom,
                    [&]<int Zoom>() { FillLevels<Zoom>(source, levels.data(), image, progress); });
    return true;
}
} // namespace ColourRelief
