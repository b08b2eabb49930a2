/*
 * Hands out pointers into the grid and counts, copying no cells, so both must outlive the result.
 */
#include "imaging/HeightSource.h"

#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/LayerRenderer.h"

#include <stdexcept>

HeightSource HeightSource::Of(const CGeoGrid& grid, int selection, const CValueCounts* counts)
{
    if (selection < RENDER_BLOCK_KINDS || selection >= CGeoGrid::MAX_LAYERS)
        throw std::invalid_argument("no layer of that number");
    // A negative selection must not index m_height.
    return {selection >= 0 ? grid.m_height[selection] : nullptr, grid.m_kind,
            counts ? counts->m_count : nullptr, selection};
}
