#pragma once

#include "base/Types.h"
#include "geodata/AnonymousMemory.h"
#include "geodata/GeoGrid.h"

// How many values the loaded file holds for each cell, beside a grid, which keeps none: 2 for a
// cell of a flat block, 1 for a complex one, a multi-layer cell's count (kept as MOST when it is
// larger). Layer k of a cell holds one of the file's values exactly when k < its count; above,
// the grid's 0 is no value. A load that fills the counts writes all of them, so they need no
// clearing between loads; a failed load leaves 0 in the cells it did not reach. The counts lie
// in a mapping of their own that costs memory only where a load writes.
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

    // Every count 0.
    void Clear();
    // Zeros rows y0..y1-1, handing back the pages that lie wholly inside.
    void ZeroRows(int y0, int y1);
    // Block records, in file order, that the last load that filled the counts may have left
    // counts in; from there on every count is 0.
    int GetWrittenRecords() const { return m_nWrittenRecords; }
    void SetWrittenRecords(int records) { m_nWrittenRecords = records; }

private:
    // Made before the array that refers into it.
    CAnonymousMemory m_memory;
    int m_nWrittenRecords = 0;

public:
    // The count of cell (x, y) is m_count[y * GRID_SIZE + x], as the grid's arrays.
    BYTE (&m_count)[CGeoGrid::CELL_COUNT];
};
