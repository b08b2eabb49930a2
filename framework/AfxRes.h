#pragma once

#include "base/Types.h"

// The framework's standard ids: its commands, windows and strings, by their standard names.
enum : UINT
{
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
