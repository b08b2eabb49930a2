/*
 * Keeps one BYTE per grid cell in an anonymous mapping that Clear zeroes.
 */
#include "geodata/ValueCounts.h"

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
}
