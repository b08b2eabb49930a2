#include "geodata/CellRecord.h"

#include <cstdio>
#include <iterator>

namespace
{

constexpr const char* KIND_NAMES[] = {"flat", "complex", "multi-layer"};

bool IsInsideGrid(int x, int y)
{
    return x >= 0 && x < CGeoGrid::GRID_SIZE && y >= 0 && y < CGeoGrid::GRID_SIZE;
}

int MultiLayerValues(const CellRecord& record)
{
    int values = record.layers;
    while (values > 0 && record.heights[values - 1] == 0)
        --values;
    return values;
}

// What the grid alone tells of the cell's values.
int ValuesOf(const CellRecord& record)
{
    switch (record.kind)
    {
    case BLOCK_FLAT:
        return CValueCounts::FLAT_VALUES;
    case BLOCK_COMPLEX:
        return CValueCounts::COMPLEX_VALUES;
    default:
        return MultiLayerValues(record);
    }
}

// A height as the status bar shows it: decimal, then the 16-bit word in hex, "-5 [0xFFFB]".
std::string FormatHeight(short height)
{
    char szText[24];
    std::snprintf(szText, sizeof szText, "%i [0x%04X]", height,
                  static_cast<unsigned>(static_cast<WORD>(height)));
    return szText;
}

} // namespace

std::optional<CellRecord> ReadCellRecord(const CGeoGrid& grid, int x, int y,
                                         const CValueCounts* counts)
{
    if (grid.IsEmpty() || !IsInsideGrid(x, y))
        return std::nullopt;
    const int nCell = y * CGeoGrid::GRID_SIZE + x;
    CellRecord record;
    record.x = x;
    record.y = y;
    record.blockX = x / CGeoGrid::BLOCK_SIZE;
    record.blockY = y / CGeoGrid::BLOCK_SIZE;
    record.kind = grid.m_kind[nCell];
    record.layers = grid.GetLayerCount();
    for (int k = 0; k < record.layers; ++k)
        record.heights[k] = grid.m_height[k][nCell];
    record.values = counts ? counts->m_count[nCell] : ValuesOf(record);
    return record;
}

const char* BlockKindName(BYTE kind)
{
    return kind < std::size(KIND_NAMES) ? KIND_NAMES[kind] : KIND_NAMES[BLOCK_MULTILAYER];
}

std::string FormatCellLine(const CellRecord& record, int nShownLayer)
{
    char szText[96];
    std::snprintf(szText, sizeof szText, "Cell %i, %i; block %i, %i, %s; %i value%s", record.x,
                  record.y, record.blockX, record.blockY, BlockKindName(record.kind), record.values,
                  record.values == 1 ? "" : "s");
    std::string line = szText;
    for (int k = 0; k < record.layers; ++k)
    {
        line += "; layer " + std::to_string(k);
        if (k == nShownLayer)
            line += " (shown)";
        line += ": " + FormatHeight(record.heights[k]);
    }
    return line;
}
