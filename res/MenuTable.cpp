#include "res/MenuTable.h"

#include "res/Resource.h"

namespace
{

constexpr MenuItem Item(const char* text, UINT id)
{
    return {MenuItem::Command, text, id, false};
}

constexpr MenuItem kSeparator = {MenuItem::Separator, nullptr, 0, false};

// The placeholder gives way to the recent-file list once the list has entries.
constexpr MenuItem kRecentFilesPlaceholder = {MenuItem::Command, "Recent files", ID_FILE_MRU_FILE1,
                                              true};

constexpr MenuItem kFileItems[] = {
    Item("&Open...\tCtrl+O", ID_FILE_OPEN),
    Item("Export layer &Raw...", ID_FILE_EXPORT_RAW),
    kSeparator,
    kRecentFilesPlaceholder,
    kSeparator,
    Item("&Exit\tAlt+F4", ID_APP_EXIT),
};

constexpr MenuItem kLayersItems[] = {
    Item("Layer &0\tNum 0", ID_LAYER_0),
    Item("Layer &1\tNum 1", ID_LAYER_1),
    Item("Layer &2\tNum 2", ID_LAYER_2),
    Item("Layer &3\tNum 3", ID_LAYER_3),
    Item("Layer &4\tNum 4", ID_LAYER_4),
    Item("Layer &5\tNum 5", ID_LAYER_5),
    Item("Layer &6\tNum 6", ID_LAYER_6),
    Item("Layer &7\tNum 7", ID_LAYER_7),
    kSeparator,
    Item("&BlockType", ID_LAYER_BLOCKTYPE),
};

constexpr MenuItem kDisplayItems[] = {
    Item("Zoom &in\tNum+", ID_DISPLAY_ZOOMIN),
    Item("Zoom &out\tNum-", ID_DISPLAY_ZOOMOUT),
    kSeparator,
    Item("&Enhanced view", ID_DISPLAY_ENHANCED),
    kSeparator,
    Item("&Status bar", ID_VIEW_STATUS_BAR),
};

constexpr MenuItem kHelpItems[] = {
    Item("&About...", ID_APP_ABOUT),
};

constexpr MenuPopup kMainMenu[] = {
    {"&File", kFileItems},
    {"&Layers", kLayersItems},
    {"&Display", kDisplayItems},
    {"&Help", kHelpItems},
};

} // namespace

std::span<const MenuPopup> LoadResourceMenu(UINT id)
{
    if (id == IDR_MAINFRAME)
        return kMainMenu;
    return {};
}
