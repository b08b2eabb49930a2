#include "geodata/ValueCounts.h"

#include <cstddef>

namespace
{

using Counts = BYTE[CGeoGrid::CELL_COUNT];

} // namespace

CValueCounts::CValueCounts()
    : m_memory(sizeof(Counts)), m_count(*static_cast<Counts*>(m_memory.Data()))
{
}

void CValueCounts::Clear()
{
    m_memory.Zero();
    m_nWrittenRecords = 0;
}

void CValueCounts::ZeroRows(int y0, int y1)
{
    constexpr std::size_t ROW = CGeoGrid::GRID_SIZE;
    m_memory.Zero(y0 * ROW, (y1 - y0) * ROW);
}
