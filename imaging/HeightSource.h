#pragma once

#include "base/Types.h"
#include "geodata/GeoGrid.h"

class CValueCounts;

// What a picture of heights is made from: one region's 2048 x 2048 cells, row 0 north at the top,
// as plain arrays that a grid, a world's region or a computed layer (a difference of two files)
// can all hand over. Cell (x, y) is element y * 2048 + x of each array.
struct HeightSource
{
    // Heights of the shown layer; unused for the block-kind map.
    const short* heights = nullptr;
    // The block kind of every cell.
    const BYTE* kinds = nullptr;
    // The kept counts of CValueCounts (those of multi-layer cells), or null when not known: a
    // cell then holds a value wherever its block kind gives the layer one.
    const BYTE* counts = nullptr;
    // 0..7, the formulas of that layer, or RENDER_BLOCK_KINDS for the block-kind map.
    int layer = 0;

    // The grid's layer (0..7) or its block-kind map (RENDER_BLOCK_KINDS), with the counts of its
    // load when given. Throws std::invalid_argument for another selection.
    static HeightSource Of(const CGeoGrid& grid, int selection,
                           const CValueCounts* counts = nullptr);

    bool IsHeightLayer() const { return layer >= 0; }
    // Whether cell i shows a height of the layer: layer 0 of every block that holds a value
    // there, the upper layers of complex and multi-layer cells that hold one (a flat block's
    // second value is no height).
    bool HoldsHeight(int i) const
    {
        if (kinds[i] == BLOCK_FLAT && layer > 0)
            return false;
        return !counts || HoldsCountedHeight(kinds[i], counts[i], layer);
    }
    // The same for a cell of block kind `kind` and kept count `count`, without a branch, so that
    // walks over many cells are vectorised: a multi-layer cell below its count, any other in
    // layer 0.
    static bool HoldsCountedHeight(BYTE kind, BYTE count, int layer)
    {
        const bool multiLayer = kind == BLOCK_MULTILAYER;
        return (multiLayer & (count > layer)) | (!multiLayer & (layer == 0));
    }
};
