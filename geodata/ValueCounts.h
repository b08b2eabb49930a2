#pragma once

#include "base/Types.h"
#include "geodata/AnonymousMemory.h"
#include "geodata/GeoGrid.h"

// How many values the loaded file holds for each cell, beside a grid, which keeps none: 2 for a
// cell of a flat block, 1 for a complex one, a multi-layer cell's count (kept as MOST when it is
// larger). Layer k of a cell holds one of the file's values exactly when k < its count; above,
// the grid's 0 is no value. Only a multi-layer cell's count is kept: the other cells hold what
// their kind in the grid says, and their bytes are left as they are, so that the counts cost
// memory only where a file has multi-layer blocks. A cell that a failed load did not reach reads
// as the grid has it: a flat cell of two zeros. The counts lie in a mapping of their own.
class CValueCounts
{
public:
    static constexpr int MOST = 255;
    static constexpr BYTE FLAT_VALUES = 2;
    static constexpr BYTE COMPLEX_VALUES = 1;

    // Raises std::bad_alloc when the system has no memory for the mapping.
    CValueCounts();
    CValueCounts(const CValueCounts&) = delete;
    CValueCounts& operator=(const CValueCounts&) = delete;

    // How many values a cell of block kind `kind` holds whose kept count is `count`.
    static constexpr int Values(BYTE kind, BYTE count)
    {
        return kind == BLOCK_MULTILAYER ? count : kind == BLOCK_FLAT ? FLAT_VALUES : COMPLEX_VALUES;
    }
    // The same for cell `cell` of `grid`, the grid that was loaded with these counts; none in a
    // grid that holds nothing.
    int Values(const CGeoGrid& grid, int cell) const
    {
        return grid.IsEmpty() ? 0 : Values(grid.m_kind[cell], m_count[cell]);
    }

    // Every kept count 0, the memory handed back.
    void Clear();

private:
    // Made before the array that refers into it.
    CAnonymousMemory m_memory;

public:
    // The kept count of cell (x, y) is m_count[y * GRID_SIZE + x], as the grid's arrays: only
    // that of a multi-layer cell is its count (Values).
    BYTE (&m_count)[CGeoGrid::CELL_COUNT];
};
