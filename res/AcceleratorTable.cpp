/*
 * Holds the keyboard shortcuts as constant tables that pair a key and its modifiers with a command
 * id, and finds a table by its resource id. The keys are split over several tables, so one id
 * yields only part of them. The spans handed out point into these arrays, which last as long as
 * the program.
 */
#include "res/AcceleratorTable.h"

#include "res/Resource.h"

namespace
{

// FVIRTKEY makes the key a virtual-key code; 'O' works as one because a letter key's code equals
// its capital letter.
constexpr BYTE PLAIN = FVIRTKEY | FNOINVERT;
constexpr BYTE CTRL = FVIRTKEY | FNOINVERT | FCONTROL;
constexpr BYTE CTRL_SHIFT = CTRL | FSHIFT;
constexpr BYTE SHIFT = FVIRTKEY | FNOINVERT | FSHIFT;

// FSHIFT alone separates Ctrl with keypad plus, which zooms in here, from the entry in VIEW_KEYS
// that magnifies.
constexpr ACCEL MAIN_FRAME[] = {
    {CTRL, 'O', ID_FILE_OPEN},
    {CTRL, VK_ADD, ID_DISPLAY_ZOOMIN},
    {CTRL, VK_SUBTRACT, ID_DISPLAY_ZOOMOUT},
    {PLAIN, VK_ADD, ID_DISPLAY_ZOOMIN},
    {PLAIN, VK_SUBTRACT, ID_DISPLAY_ZOOMOUT},
    {PLAIN, VK_NUMPAD0, ID_LAYER_0},
    {PLAIN, VK_NUMPAD1, ID_LAYER_1},
    {PLAIN, VK_NUMPAD2, ID_LAYER_2},
    {PLAIN, VK_NUMPAD3, ID_LAYER_3},
    {PLAIN, VK_NUMPAD4, ID_LAYER_4},
    {PLAIN, VK_NUMPAD5, ID_LAYER_5},
    {PLAIN, VK_NUMPAD6, ID_LAYER_6},
    {PLAIN, VK_NUMPAD7, ID_LAYER_7},
};

constexpr BYTE ALT = FVIRTKEY | FNOINVERT | FALT;

// Keys of our own, kept apart from the main frame's original table.
constexpr ACCEL WORLD[] = {
    {CTRL_SHIFT, 'O', ID_FILE_OPEN_WORLD}, {ALT, VK_UP, ID_WORLD_NORTH},
    {ALT, VK_DOWN, ID_WORLD_SOUTH},        {ALT, VK_LEFT, ID_WORLD_WEST},
    {ALT, VK_RIGHT, ID_WORLD_EAST},
};

constexpr ACCEL CELL_PANEL[] = {
    {CTRL, 'C', ID_EDIT_COPY_CELL},
};

constexpr ACCEL EXPORT_PICTURE[] = {
    {CTRL, 'E', ID_FILE_EXPORT_PICTURE},
};

constexpr ACCEL VIEW_KEYS[] = {
    {CTRL_SHIFT, VK_ADD, ID_DISPLAY_MAGNIFY}, {CTRL, VK_DIVIDE, ID_DISPLAY_ACTUAL_SIZE},
    {CTRL, 'G', ID_DISPLAY_GOTO_CELL},        {PLAIN, VK_F5, ID_FILE_RELOAD},
    {PLAIN, VK_HOME, ID_VIEW_SCROLL_START},   {PLAIN, VK_END, ID_VIEW_SCROLL_END},
};

// The jumps between the changes of a comparison.
constexpr ACCEL COMPARE[] = {
    {PLAIN, VK_F8, ID_VIEW_NEXT_CHANGE},
    {SHIFT, VK_F8, ID_VIEW_PREVIOUS_CHANGE},
};

// Every table by its id.
constexpr struct
{
    UINT id;
    std::span<const ACCEL> entries;
} TABLES[] = {
    {IDR_MAINFRAME, MAIN_FRAME}, {IDR_CELL_PANEL, CELL_PANEL}, {IDR_EXPORT_PICTURE, EXPORT_PICTURE},
    {IDR_VIEW_KEYS, VIEW_KEYS},  {IDR_COMPARE, COMPARE},       {IDR_WORLD, WORLD},
};

} // namespace

std::span<const ACCEL> LoadResourceAccelerators(UINT id)
{
    // The first match wins, so a second row with the same id would never be reached.
    for (const auto& table : TABLES)
    {
        if (table.id == id)
            return table.entries;
    }
    return {};
}
