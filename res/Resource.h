#pragma once

#include "platform/Types.h"

// The numbers by which the program addresses its resources, commands and status panes, with the
// framework's standard names for the framework's own ids.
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

    // The framework's commands.
    ID_SEPARATOR = 0,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_STATUS_BAR = 59393,

    // The framework's window ids and strings.
    AFX_IDW_STATUS_BAR = 59393,
    AFX_IDS_APP_TITLE = 57344,
    AFX_IDS_IDLEMESSAGE = 57345,

    // Prompts of the system menu's items.
    AFX_IDS_SCSIZE = 61184,
    AFX_IDS_SCMOVE = 61185,
    AFX_IDS_SCMINIMIZE = 61186,
    AFX_IDS_SCMAXIMIZE = 61187,
    AFX_IDS_SCCLOSE = 61190,
    AFX_IDS_SCRESTORE = 61202,
};
