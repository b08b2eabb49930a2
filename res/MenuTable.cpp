/*
 * Lays out the main menu as nested constant tables: items form pop-ups, and the pop-ups form the
 * menu that the lookup hands out for the main frame's id. Each command item carries the id of its
 * command, the same number that the accelerator and string tables use. The tables last as long as
 * the program, so the spans stay valid.
 */
#include "res/MenuTable.h"

#include "res/Resource.h"

namespace
{

// Sets the last field to false; the recent-file placeholder needs true there and is therefore
// written out in full.
constexpr MenuItem Item(const char* text, UINT id)
{
    return {MenuItem::Command, text, id, false};
}

constexpr MenuItem SEPARATOR = {MenuItem::Separator, nullptr, 0, false};

// The placeholder gives way to the recent-file list once the list has entries.
constexpr MenuItem RECENT_FILES_PLACEHOLDER = {MenuItem::Command, "Recent files", ID_FILE_MRU_FILE1,
                                               true};

// In a text, & marks the letter that picks the item, and the part after the tab is the shortcut to
// show. That part binds no key: Ctrl+O works through res/AcceleratorTable.cpp, so a key changed
// there must be changed here too.
constexpr MenuItem FILE_ITEMS[] = {
    Item("&Open...\tCtrl+O", ID_FILE_OPEN),
    Item("Open &World...\tCtrl+Shift+O", ID_FILE_OPEN_WORLD),
    Item("Export layer &Raw...", ID_FILE_EXPORT_RAW),
    Item("Export &Picture...\tCtrl+E", ID_FILE_EXPORT_PICTURE),
    Item("Re&load\tF5", ID_FILE_RELOAD),
    Item("Co&mpare with...", ID_FILE_COMPARE),
    SEPARATOR,
    RECENT_FILES_PLACEHOLDER,
    SEPARATOR,
    Item("&Exit\tAlt+F4", ID_APP_EXIT),
};

constexpr MenuItem LAYERS_ITEMS[] = {
    Item("Layer &0\tNum 0", ID_LAYER_0),
    Item("Layer &1\tNum 1", ID_LAYER_1),
    Item("Layer &2\tNum 2", ID_LAYER_2),
    Item("Layer &3\tNum 3", ID_LAYER_3),
    Item("Layer &4\tNum 4", ID_LAYER_4),
    Item("Layer &5\tNum 5", ID_LAYER_5),
    Item("Layer &6\tNum 6", ID_LAYER_6),
    Item("Layer &7\tNum 7", ID_LAYER_7),
    SEPARATOR,
    Item("&BlockType", ID_LAYER_BLOCKTYPE),
};

// The letters marked with & differ within a pop-up: the cell inspector takes l because Colour
// relief already has C.
constexpr MenuItem DISPLAY_ITEMS[] = {
    Item("Zoom &in\tNum+", ID_DISPLAY_ZOOMIN),
    Item("Zoom &out\tNum-", ID_DISPLAY_ZOOMOUT),
    Item("&Magnify\tCtrl+Shift+Num+", ID_DISPLAY_MAGNIFY),
    Item("&Actual size\tCtrl+Num/", ID_DISPLAY_ACTUAL_SIZE),
    SEPARATOR,
    Item("&Enhanced view", ID_DISPLAY_ENHANCED),
    SEPARATOR,
    Item("&Relief shading", ID_DISPLAY_RELIEF_SHADING),
    Item("&Colour relief", ID_DISPLAY_COLOUR_RELIEF),
    SEPARATOR,
    Item("&Status bar", ID_VIEW_STATUS_BAR),
    Item("Ce&ll inspector", ID_VIEW_CELL_PANEL),
    Item("&Histogram", ID_VIEW_HISTOGRAM),
    Item("&Go to cell...\tCtrl+G", ID_DISPLAY_GOTO_CELL),
    SEPARATOR,
    Item("Ne&xt change\tF8", ID_VIEW_NEXT_CHANGE),
    Item("Pre&vious change\tShift+F8", ID_VIEW_PREVIOUS_CHANGE),
};

constexpr MenuItem WORLD_ITEMS[] = {
    Item("&North\tAlt+Up", ID_WORLD_NORTH),
    Item("&South\tAlt+Down", ID_WORLD_SOUTH),
    Item("&West\tAlt+Left", ID_WORLD_WEST),
    Item("&East\tAlt+Right", ID_WORLD_EAST),
};

constexpr MenuItem HELP_ITEMS[] = {
    Item("&About...", ID_APP_ABOUT),
};

constexpr MenuPopup MAIN_MENU[] = {
    {"&File", FILE_ITEMS},   {"&Layers", LAYERS_ITEMS}, {"&Display", DISPLAY_ITEMS},
    {"&World", WORLD_ITEMS}, {"&Help", HELP_ITEMS},
};

} // namespace

std::span<const MenuPopup> LoadResourceMenu(UINT id)
{
    if (id == IDR_MAINFRAME)
        return MAIN_MENU;
    return {};
}
