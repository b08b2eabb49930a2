#pragma once

#include "imaging/PictureAnalysis.h"
#include "imaging/RgbQuad.h"

#include <optional>

class CDibImage;
struct HeightSource;

// The colour relief colours heights: a picture's pixel is the level of its cell's height within
// a range of heights, and its colour table the hypsometric tint of those levels, so that one
// height has one colour whatever its block kind.
namespace ColourRelief
{
// Levels 0..LEVELS-1 run from the lowest height of the range to the highest; NO_HEIGHT marks a
// cell that holds no height in the layer.
constexpr int LEVELS = 255;
constexpr BYTE NO_HEIGHT = 255;

// Fills 256 entries: deep blue at level 0, through light blue, green and brown to white at the
// last level, each channel rounded to the nearest; black for NO_HEIGHT.
void MakeTint(RGBQUAD* entries);

// The smallest and largest height that the cells holding one show in every zoom-th cell of
// every zoom-th row (zoom 1: the whole layer), or none when no cell holds a height.
std::optional<ValueRange> ShownHeights(const HeightSource& source, int zoom);

// Widens range to hold by as well (none: nothing to hold), as the ranges of a world's regions
// make the world's.
void Widen(std::optional<ValueRange>& range, const std::optional<ValueRange>& by);

// The heights that the tint spans: those the picture shows in the enhanced view, the layer's
// own otherwise, or when the picture shows fewer than two; {0, 0} when no cell holds one.
ValueRange SpannedHeights(const std::optional<ValueRange>& layer,
                          const std::optional<ValueRange>& shown, bool enhanced);

// The level of height h within heights.lo..heights.hi, rounded, held at the ends beyond them; a
// range of one height puts it at level 0.
BYTE LevelOf(int h, const ValueRange& heights);

// The heights a cell may hold, -32768..32767: a table of levels has an entry for each, at
// h - LOWEST_HEIGHT, so that a cell costs one look-up.
constexpr int HEIGHT_COUNT = 1 << 16;
constexpr int LOWEST_HEIGHT = -(1 << 15);

// Fills the HEIGHT_COUNT entries of levels with the LevelOf of their heights.
void MakeLevels(BYTE* levels, const ValueRange& heights);

// Builds, or rebuilds in place, the 8-bit picture of the source's height layer at zoom 1, 2, 4
// or 8: pixel (c, r) is the level of cell (c * zoom, r * zoom) within heights, the table the
// tint. False, and the picture null, when no picture could be made.
bool BuildPicture(CDibImage& image, const HeightSource& source, int zoom,
                  const ValueRange& heights);
} // namespace ColourRelief
