/*
 * Fills rows of bytes from the record layout, either block kinds or a layer's mask.
 */
#include "gdal/LayoutCells.h"

#include "geodata/RecordLayout.h"

namespace
{
constexpr BYTE HOLDS_VALUE = 255;
}

void CLayoutCells::ReadRow(int x, int y, int step, int count, void* out) const
{
    auto* cell = static_cast<BYTE*>(out);
    if (m_layer == KINDS)
        for (int i = 0; i < count; ++i, x += step)
            cell[i] = m_layout->GetCellKind(x, y);
    else
    {
        // The counts land in the caller's buffer and become the mask in place: count 3 marks
        // layers 0 to 2.
        m_layout->ReadValueCounts(x, y, step, count, cell);
        for (BYTE* const end = cell + count; cell != end; ++cell)
            *cell = *cell > m_layer ? HOLDS_VALUE : 0;
    }
}
