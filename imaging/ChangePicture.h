#pragma once

#include "base/Types.h"

class CDibImage;
class CGeoGrid;
class CRegionDiff;
class CValueCounts;

// The picture of what changed in one layer between two versions of a region: an 8-bit picture
// whose colour table holds the first version's grey picture of the layer, dimmed, and beside it
// two ramps, raised cells red and lowered ones blue, stronger as the change grows (on a
// logarithmic scale up to the layer's largest change; a value that appears counts as the
// strongest rise, one that disappears as the strongest fall), and yellow on the border of every
// block whose kind changed. At zoom Z a pixel takes the strongest change of its Z x Z cells.

// The picture's values: dimmed greys 0..127, the grey picture's values halved, then the ramps.
enum : BYTE
{
    CHANGE_RAISED = 128,
    CHANGE_STRENGTHS = 48,
    CHANGE_LOWERED = CHANGE_RAISED + CHANGE_STRENGTHS,
    CHANGE_KIND = CHANGE_LOWERED + CHANGE_STRENGTHS,
    // A world's regions that only the second or only the first version has (green, purple), and
    // its places that neither has (black).
    CHANGE_REGION_ADDED,
    CHANGE_REGION_REMOVED,
    CHANGE_NO_REGION = 255,
};

// Whether a pixel shows a change, and how strongly: 0 for a dimmed grey.
int ChangeWeight(BYTE pixel);

// The colour table of every change picture.
void InstallChangeTable(CDibImage& image);

// Builds the change picture of `layer` (0..7, or RENDER_BLOCK_KINDS for the block-kind map with
// only the kind changes marked) at zoom 1, 2, 4 or 8, 2048 / zoom pixels square,
// from the two grids, the counts that their loads filled and their comparison. False, and the
// picture null, when no picture could be made.
bool BuildChangePicture(CDibImage& image, const CGeoGrid& a, const CValueCounts& countsA,
                        const CGeoGrid& b, const CValueCounts& countsB, const CRegionDiff& diff,
                        int layer, int zoom);

// The first version's grey picture of the layer, dimmed, as every change picture shows the cells
// that did not change.
bool BuildDimmedGreyPicture(CDibImage& image, const CGeoGrid& grid, int layer, int zoom);
