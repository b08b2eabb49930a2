#pragma once

#include "base/Types.h"
#include "geodata/GeoGrid.h"

#include <span>

// Where a load sends its decoded blocks in place of the grid's layers and kinds: a strip of
// STRIP_WIDTH columns of every row at a time, left to right, once the strip is whole. The grid
// still gets the header and the layer count.
class CGeoGridStripSink
{
public:
    static constexpr int STRIP_BLOCKS = 16;
    static constexpr int STRIP_WIDTH = STRIP_BLOCKS * CGeoGrid::BLOCK_SIZE;
    static constexpr int STRIP_COUNT = CGeoGrid::GRID_SIZE / STRIP_WIDTH;
    using LayerRows = short[CGeoGrid::GRID_SIZE][STRIP_WIDTH];
    using KindRows = BYTE[CGeoGrid::GRID_SIZE][STRIP_WIDTH];

    virtual ~CGeoGridStripSink() = default;

    // Strip number `strip` covers columns strip * STRIP_WIDTH on. `layers` holds every layer that
    // this load has put values in so far; the strips before had no values in a layer that first
    // comes here, so their cells read 0 in it.
    virtual void TakeStrip(int strip, std::span<const LayerRows> layers, const KindRows& kinds) = 0;
    // A sink that needs how many values each cell holds says so, asked once as the load starts:
    // each strip's kept counts then come just before the strip, at the cost of writing them; as
    // CValueCounts', only those of multi-layer cells are counts (CValueCounts::Values).
    virtual bool WantsCounts() const { return false; }
    virtual void TakeCounts(int /*strip*/, const KindRows& /*counts*/) {}
};
