/*
 * Formats the status bar's pane texts from a view scale or a cell record. Both entry points take
 * an optional and fill every pane with DASH when it is empty. They keep no state, so the caller
 * passes the shown layer each time.
 */
#include "docview/StatusPanes.h"

#include "geodata/GeoGrid.h"

#include <string_view>

namespace StatusPanes
{
namespace
{

// The zoom pane's texts above 100 %, each within the width of the pane's sample " 100 % ".
constexpr struct
{
    int nMagnify;
    const char* lpszText;
} MAGNIFIED_ZOOM_TEXTS[] = {
    {2, " 200 % "},
    {4, " 400 % "},
    {8, " 800 % "},
    {16, "1600 %"},
};

std::string ZoomText(const ViewScale& scale)
{
    // Integer division drops the fraction: a divisor of 8 gives 100 / 8 = 12, shown as " 12 % ".
    if (scale.nMagnify <= 1)
        return " " + std::to_string(100 / scale.nZoom) + " % ";
    for (const auto& entry : MAGNIFIED_ZOOM_TEXTS)
    {
        if (entry.nMagnify == scale.nMagnify)
            return entry.lpszText;
    }
    // A magnification missing from the table, 3 for example, has no text.
    return DASH;
}

std::string Padded(std::string_view text)
{
    return " " + std::string(text) + " ";
}

} // namespace

ViewTexts ForView(const std::optional<ViewScale>& scale)
{
    if (!scale)
        return {DASH, DASH};
    const std::string side = std::to_string(CGeoGrid::GRID_SIZE);
    return {ZoomText(*scale), Padded(side + " x " + side)};
}

CellTexts ForCell(const std::optional<CellRecord>& record, int nShownLayer)
{
    if (!record)
        return {DASH, DASH, DASH};
    CellTexts texts;
    // The range test covers the block-kind map too, whose negative selection must not index
    // heights.
    texts.cursor = Padded(std::to_string(record->x) + ",  " + std::to_string(record->y));
    // The height pane has no blank after the hex word.
    texts.height = nShownLayer >= 0 && nShownLayer < record->layers
                       ? " " + FormatHeight(record->heights[nShownLayer])
                       : DASH;
    texts.block = Padded(std::string("0x") + BlockKindWord(record->kind));
    return texts;
}

} // namespace StatusPanes
