#pragma once

#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Everything the grid knows of one cell, for the cell inspector: where it lies, the block it
// came from, and its height in every layer of the grid.
struct CellRecord
{
    int x = 0;
    int y = 0;
    int blockX = 0;
    int blockY = 0;
    BYTE kind = BLOCK_FLAT;
    // How many values the file holds for the cell, from the load's counts. Without them it is 2
    // in a flat block, 1 in a complex one, and in a multi-layer one the layers up to its last
    // non-zero height: the grid alone cannot tell a trailing height 0 from no value.
    int values = 0;
    // The grid's layer count; heights[0 .. layers - 1] are the cell's.
    int layers = 0;
    std::array<short, CGeoGrid::MAX_LAYERS> heights{};

    bool operator==(const CellRecord&) const = default;
};

// The record of cell (x, y); none for an empty grid or a cell outside it. `counts`, when given,
// are those of the load that filled the grid.
std::optional<CellRecord> ReadCellRecord(const CGeoGrid& grid, int x, int y,
                                         const CValueCounts* counts = nullptr);

// "flat", "complex" or "multi-layer".
const char* BlockKindName(BYTE kind);

// A block kind as the block-type word of the file, byte by byte in file order: "0000", "4000"
// or "40+00" (a multi-layer block's word lies above 0x0040).
const char* BlockKindWord(BYTE kind);

// A height as a 16-bit word in hex, "0xFFFB"; and with its decimal value first, "-5 [0xFFFB]".
std::string FormatHeightWord(short height);
std::string FormatHeight(short height);

// The record as one line of text, layer nShownLayer marked (none when it is not a layer):
// "Cell 12, 34; block 1, 4, complex; 1 value; layer 0 (shown): 7 [0x0007]".
std::string FormatCellLine(const CellRecord& record, int nShownLayer);

// A column and a row, as a user names a cell.
struct CellPlace
{
    int x = 0;
    int y = 0;
    bool operator==(const CellPlace&) const = default;
};

// The cell that text names: "x, y" (or "x y"), or a line of FormatCellLine, whose first two
// numbers are the cell's; blanks around it do not count. None for anything else. The numbers
// are not checked against the grid.
std::optional<CellPlace> ParseCellPlace(std::string_view text);

// From one cell to another: the steps in columns and rows, the straight line between their
// centres in cells, and how much higher the second lies in the shown layer (none for the
// block-kind map).
struct CellMeasure
{
    int dx = 0;
    int dy = 0;
    double distance = 0.0;
    std::optional<int> rise;
    bool operator==(const CellMeasure&) const = default;
};

CellMeasure MeasureCells(const CellRecord& from, const CellRecord& to, int nShownLayer);
