#pragma once

#include "platform/AfxRes.h"

// The numbers by which the program addresses its resources, commands and status panes; the
// framework's own ids come with platform/AfxRes.h.
//
// Images compiled in with Qt's resource system (library res_qt, res/ResourceFiles.h):
//   ":/res/icon128-64.png"  icon IDR_MAINFRAME, 64 x 64
//   ":/res/icon128-32.png"  icon IDR_MAINFRAME, 32 x 32
//   ":/res/bitmap132.bmp"   bitmap IDB_ABOUT, 600 x 250, 8 bits per pixel, bottom-up
enum : UINT
{
    // Resources: menu, accelerators, icon and template string share the main frame's number.
    IDR_MAINFRAME = 128,
    IDD_PROGRESS = 130,
    IDB_ABOUT = 132,
    // The cell inspector's keys, beside the main frame's table.
    IDR_CELL_PANEL = 133,
    // The picture export's key, beside the main frame's table.
    IDR_EXPORT_PICTURE = 142,
    // The keys of the daily commands (magnify, go to cell, reload, scrolling to the ends).
    IDR_VIEW_KEYS = 136,
    // The keys of a comparison, beside the main frame's table.
    IDR_COMPARE = 140,
    // The world's keys, beside the main frame's table.
    IDR_WORLD = 134,

    // Controls of the progress dialog.
    IDC_PROGRESS_BAR = 1000,
    IDC_PROGRESS_TEXT = 1001,

    // The program's commands and status indicators.
    ID_DISPLAY_ENHANCED = 32772,
    ID_LAYER_0 = 32773,
    ID_LAYER_1 = 32774,
    ID_LAYER_2 = 32775,
    ID_LAYER_3 = 32776,
    ID_LAYER_4 = 32777,
    ID_LAYER_5 = 32778,
    ID_LAYER_6 = 32779,
    ID_LAYER_7 = 32780,
    ID_LAYER_BLOCKTYPE = 32781,
    ID_DISPLAY_ZOOMIN = 32782,
    ID_DISPLAY_ZOOMOUT = 32783,
    ID_INDICATOR_ZOOM = 32784,
    ID_INDICATOR_CURSOR = 32785,
    ID_INDICATOR_HEIGHT = 32786,
    ID_INDICATOR_SIZE = 32787,
    ID_INDICATOR_BLOCK = 32788,
    ID_FILE_EXPORT_RAW = 32789,

    // Commands beyond the original's.
    ID_DISPLAY_RELIEF_SHADING = 32790,
    ID_DISPLAY_COLOUR_RELIEF = 32791,
    ID_VIEW_CELL_PANEL = 32792,
    ID_EDIT_COPY_CELL = 32793,
    ID_FILE_EXPORT_PICTURE = 32850,

    // Magnification, going to a cell, the histogram, reloading and scrolling to the ends.
    ID_DISPLAY_MAGNIFY = 32830,
    ID_DISPLAY_ACTUAL_SIZE = 32831,
    ID_DISPLAY_GOTO_CELL = 32832,
    ID_VIEW_HISTOGRAM = 32833,
    ID_FILE_RELOAD = 32834,
    ID_VIEW_SCROLL_START = 32835,
    ID_VIEW_SCROLL_END = 32836,
    ID_FILE_COMPARE = 32820,
    ID_VIEW_NEXT_CHANGE = 32821,
    ID_VIEW_PREVIOUS_CHANGE = 32822,
    // A world compared with another version of its folder: the prompt of the world window's
    // Compare with... and the conflict it reports.
    ID_WORLD_COMPARE = 32823,
    IDS_WORLD_SAME_PLACE = 32824,
    // The world: a folder of regions in a window of its own, and steps to a region's neighbours.
    ID_FILE_OPEN_WORLD = 32800,
    ID_WORLD_NORTH = 32801,
    ID_WORLD_SOUTH = 32802,
    ID_WORLD_WEST = 32803,
    ID_WORLD_EAST = 32804,
    IDS_WORLD_EMPTY = 32805,
};
