#pragma once

#include "geodata/CellRecord.h"

#include <optional>
#include <string>

// The status bar's texts, exactly as its panes show them; a pane with nothing to show shows
// DASH. The cell's own texts (its height, its block's word) come from its CellRecord, as the
// Cell inspector's do.
namespace StatusPanes
{

inline constexpr const char* DASH = " - ";

// The zoom pane, " 50 % " (100 / zoom) or the magnified " 400 % ", and the size pane,
// " 2048 x 2048 ".
struct ViewTexts
{
    std::string zoom;
    std::string size;
};

// How the view shows the grid; none while it shows nothing.
struct ViewScale
{
    // The zoom divisor, 1, 2, 4 or 8, and the screen pixels a side of a cell, 1 to 16.
    int nZoom = 1;
    int nMagnify = 1;
};

ViewTexts ForView(const std::optional<ViewScale>& scale);

// The cursor pane " 12,  34 ", the height pane " -5 [0xFFFB]" of the shown layer (a dash for
// the block-kind map) and the block pane " 0x4000 ".
struct CellTexts
{
    std::string cursor;
    std::string height;
    std::string block;
};

// The texts of the cell of record, which is none outside the grid or without a grid.
CellTexts ForCell(const std::optional<CellRecord>& record, int nShownLayer);

} // namespace StatusPanes
