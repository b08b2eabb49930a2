#pragma once

#include "platform/Types.h"

// Styles of the program's frame and view windows, with the window system's values. (The dialog
// and control styles of the resource templates are in res/WindowStyles.h.)
enum : DWORD
{
    WS_HSCROLL = 0x00100000,
    WS_VSCROLL = 0x00200000,
    WS_EX_CLIENTEDGE = 0x00000200,
    CBRS_BOTTOM = 0x00008200, // aligned at the bottom, with a border at its top
};

// What a window is created with; PreCreateWindow may change it first.
struct CREATESTRUCT
{
    DWORD style = 0;
    DWORD dwExStyle = 0;
};
