#pragma once

#include "base/Types.h"

#include <QFrame>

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

// The frame of a window's client area in Qt's terms: the framework's client edge is the
// two-pixel sunken edge, dark on top and left and light on bottom and right.
constexpr int ClientEdgeFrameStyle(DWORD dwExStyle)
{
    return (dwExStyle & WS_EX_CLIENTEDGE) ? QFrame::WinPanel | QFrame::Sunken : QFrame::NoFrame;
}
