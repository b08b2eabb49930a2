/*
 * Copies one cell out of the grid into a record, writes records as text, and reads a cell's place
 * back from such text. Only ReadCellRecord touches the grid; formatting and measuring work on the
 * copied records, so they do not depend on the grid afterwards. ParseCellPlace relies on the
 * opening words that FormatCellLine writes, so the two must change together.
 */
#include "geodata/CellRecord.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{

constexpr const char* KIND_NAMES[] = {"flat", "complex", "multi-layer"};

// Drops zeros from the top layer down and keeps those below a non-zero height: 5, 0, 7, 0 gives 3,
// and all zeros give 0.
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

bool IsBlank(char c)
{
    // The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void SkipBlanks(std::string_view& text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
}

bool SkipWord(std::string_view& text, std::string_view word)
{
    if (!text.starts_with(word))
        return false;
    text.remove_prefix(word.size());
    return true;
}

// Takes a minus sign but no plus and no leading blank, so callers skip blanks first. A number too
// large for int fails, and text then stays unmoved.
std::optional<int> TakeNumber(std::string_view& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

std::optional<CellRecord> ReadCellRecord(const CGeoGrid& grid, int x, int y,
                                         const CValueCounts* counts)
{
    if (grid.IsEmpty() || !CGeoGrid::Contains(x, y))
        return std::nullopt;
    // Cells lie row by row; the bounds check above keeps this index inside the layers.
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
    record.values = counts ? counts->Values(grid, nCell) : ValuesOf(record);
    return record;
}

const char* BlockKindName(BYTE kind)
{
    // A kind past the table is named multi-layer, matching the default branches of the other
    // switches.
    return kind < std::size(KIND_NAMES) ? KIND_NAMES[kind] : KIND_NAMES[BLOCK_MULTILAYER];
}

const char* BlockKindWord(BYTE kind)
{
    switch (kind)
    {
    case BLOCK_FLAT:
        return "0000";
    case BLOCK_COMPLEX:
        return "4000";
    default:
        return "40+00";
    }
}

std::string FormatHeightWord(short height)
{
    char szText[8];
    // Through WORD first, so that -5 prints as 0xFFFB; widened directly it would be 0xFFFFFFFB,
    // too long for the buffer.
    std::snprintf(szText, sizeof szText, "0x%04X",
                  static_cast<unsigned>(static_cast<WORD>(height)));
    return szText;
}

std::string FormatHeight(short height)
{
    return std::to_string(height) + " [" + FormatHeightWord(height) + "]";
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

std::optional<CellPlace> ParseCellPlace(std::string_view text)
{
    SkipBlanks(text);
    // The copied line: "Cell x, y; block ...".
    const bool bLine = SkipWord(text, "Cell ");
    SkipBlanks(text);
    const std::optional<int> x = TakeNumber(text);
    if (!x)
        return std::nullopt;
    SkipBlanks(text);
    // The comma is optional, so the result is ignored: "12 34" reads like "12, 34".
    SkipWord(text, ",");
    SkipBlanks(text);
    const std::optional<int> y = TakeNumber(text);
    if (!y)
        return std::nullopt;
    SkipBlanks(text);
    // Only text that began with "Cell " may go on after a semicolon: "Cell 12, 34; block 1, 4" is
    // accepted, "12, 34; block" is not.
    if (!text.empty() && !(bLine && text.front() == ';'))
        return std::nullopt;
    return CellPlace{*x, *y};
}

CellMeasure MeasureCells(const CellRecord& from, const CellRecord& to, int nShownLayer)
{
    CellMeasure measure;
    measure.dx = to.x - from.x;
    measure.dy = to.y - from.y;
    measure.distance = std::hypot(measure.dx, measure.dy);
    // Both records are checked, since they may have different layer counts; otherwise the rise
    // stays empty, as it does for a negative layer.
    if (nShownLayer >= 0 && nShownLayer < from.layers && nShownLayer < to.layers)
        measure.rise = to.heights[nShownLayer] - from.heights[nShownLayer];
    return measure;
}
