/*
 * Maps ids to the program's fixed texts: command prompts, sample texts for the status panes,
 * messages and the main frame's template string. The lookup walks one constant table from the top
 * and hands back the text of the matching row. Command ids double as string ids, so a prompt is
 * found under the number of its command. The texts are literals that last as long as the program,
 * so callers may keep the pointer and must not free it.
 */
#include "res/StringTable.h"

#include "res/Resource.h"

#include <algorithm>
#include <iterator>

namespace
{

// One row of the table. A text may hold several parts, and splitting them is left to the caller,
// since the lookup returns it whole.
struct ResourceString
{
    UINT id;
    const char* text;
};

// Shared by the sixteen recent-file ids; each needs a row of its own because the lookup matches
// single ids, not ranges.
constexpr const char* RECENT_FILE_PROMPT = "Open this document";

// The rows need no order. In a command's text the prompt comes before the newline and a short name
// after it. The template string has seven fields held apart by six newlines, and the second field
// is empty: without its newline, ".dat" would become the fourth field instead of the fifth. The
// blanks around a pane's sample text add to the width it asks for. %1 and %2 are places for the
// caller to fill in.
constexpr ResourceString STRINGS[] = {
    // The document template's seven fields.
    {IDR_MAINFRAME, "Kaldris ][ GeoData viewer\n"
                    "\n"
                    "Velmora\n"
                    "Velmora Files (*.dat)\n"
                    ".dat\n"
                    "Velmora.Document\n"
                    "Velmora.Document"},
    {ID_LAYER_0, "Display leyer 0 datas"},
    {ID_LAYER_1, "Display leyer 1 datas"},
    {ID_LAYER_2, "Display leyer 2 datas"},
    {ID_LAYER_3, "Display leyer 3 datas"},
    {ID_LAYER_4, "Display leyer 4 datas"},
    {ID_LAYER_5, "Display leyer 5 datas"},
    {ID_LAYER_6, "Display leyer 6 datas"},
    {ID_LAYER_7, "Display leyer 7 datas"},
    // The sample texts that size the status panes.
    {ID_INDICATOR_ZOOM, " 100 % "},
    {ID_INDICATOR_CURSOR, " 9999, 9999 "},
    {ID_INDICATOR_HEIGHT, " -99999 [0x9999] "},
    {ID_INDICATOR_SIZE, " 9999 x 9999 "},
    {ID_INDICATOR_BLOCK, " 0x99+99 "},
    {AFX_IDS_APP_TITLE, "Kaldris ][ GeoData viewer"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_MRU_FILE1 + 0, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 1, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 2, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 3, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 4, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 5, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 6, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 7, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 8, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 9, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 10, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 11, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 12, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 13, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_FILE1 + 14, RECENT_FILE_PROMPT},
    {ID_FILE_MRU_LAST, RECENT_FILE_PROMPT},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application\nQuit"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle status bar"},
    {ID_DISPLAY_RELIEF_SHADING, "Shade the layer's relief as the sun lights it\nRelief shading"},
    {ID_DISPLAY_COLOUR_RELIEF, "Colour the layer by its heights\nColour relief"},
    {ID_VIEW_CELL_PANEL,
     "Show or hide the values of the cell under the pointer\nToggle cell inspector"},
    {ID_EDIT_COPY_CELL, "Copy the pinned cell's values as one line of text\nCopy cell"},
    {ID_FILE_EXPORT_PICTURE, "Save the whole picture as shown as a PNG file\nExport picture"},
    {ID_DISPLAY_MAGNIFY, "Show each cell larger, up to 16 by 16 pixels\nMagnify"},
    {ID_DISPLAY_ACTUAL_SIZE, "Show one pixel for each cell\nActual size"},
    {ID_DISPLAY_GOTO_CELL, "Centre the view on a cell given by its column and row\nGo to cell"},
    {ID_VIEW_HISTOGRAM,
     "Show or hide the histogram of the shown layer's heights\nToggle histogram"},
    {ID_FILE_RELOAD, "Read the open file again from the disk\nReload"},
    {ID_VIEW_SCROLL_START, "Scroll to the picture's top-left corner\nScroll to start"},
    {ID_VIEW_SCROLL_END, "Scroll to the picture's bottom-right corner\nScroll to end"},
    {ID_FILE_COMPARE,
     "Show what changed from the open file to another version of it, or end the comparison\n"
     "Compare with"},
    {ID_VIEW_NEXT_CHANGE, "Scroll to the next changed block\nNext change"},
    {ID_VIEW_PREVIOUS_CHANGE, "Scroll to the previous changed block\nPrevious change"},
    {ID_WORLD_COMPARE,
     "Show what changed from this world to another version of its folder, or end the "
     "comparison\nCompare with"},
    {IDS_WORLD_SAME_PLACE, "%1 and %2 are the same region."},
    {ID_FILE_OPEN_WORLD, "Show a folder of regions as one world\nOpen world"},
    {ID_WORLD_NORTH, "Open the region to the north of this one\nNorth"},
    {ID_WORLD_SOUTH, "Open the region to the south of this one\nSouth"},
    {ID_WORLD_WEST, "Open the region to the west of this one\nWest"},
    {ID_WORLD_EAST, "Open the region to the east of this one\nEast"},
    {IDS_WORLD_EMPTY, "%1 holds no region file named X_Y.dat."},
    {AFX_IDS_SCSIZE, "Change the window size"},
    {AFX_IDS_SCMOVE, "Change the window position"},
    {AFX_IDS_SCMINIMIZE, "Reduce the window to an icon"},
    {AFX_IDS_SCMAXIMIZE, "Enlarge the window to full size"},
    {AFX_IDS_SCCLOSE, "Close the active window and prompts to save the documents"},
    {AFX_IDS_SCRESTORE, "Restore the window to normal size"},
};

} // namespace

// Not every command has a row: ID_DISPLAY_ZOOMIN and ID_LAYER_BLOCKTYPE give null, so check the
// result before using it as a string.
const char* LoadResourceString(UINT id)
{
    // ID_LAYER_0, 32773, fails on the first row, 128, and matches the second. If an id stood in
    // two rows, the upper one would win.
    const auto found = std::find_if(std::begin(STRINGS), std::end(STRINGS),
                                    [id](const ResourceString& s) { return s.id == id; });
    return found != std::end(STRINGS) ? found->text : nullptr;
}
