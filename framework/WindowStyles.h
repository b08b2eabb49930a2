#pragma once

#include "base/Types.h"

// Window, dialog and control style bits, with the window system's values, as the dialog
// templates spell them.
enum : DWORD
{
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_THICKFRAME = 0x00040000,
    WS_GROUP = 0x00020000,

    DS_SETFONT = 0x00000040,
    DS_FIXEDSYS = 0x00000008,

    SS_LEFT = 0x00000000,
    PBS_SMOOTH = 0x00000001,
};
