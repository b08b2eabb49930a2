#pragma once

#include "base/Types.h"

// The window scroll bars' record and codes, with the framework's values.
struct SCROLLINFO
{
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

enum : UINT
{
    SIF_RANGE = 0x01,
    SIF_PAGE = 0x02,
    SIF_POS = 0x04,
    SIF_TRACKPOS = 0x10,
    SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS,
};

enum : int
{
    SB_HORZ = 0,
    SB_VERT = 1,
};

// Scroll codes; the vertical names share the horizontal values.
enum : UINT
{
    SB_LINELEFT = 0,
    SB_LINEUP = 0,
    SB_LINERIGHT = 1,
    SB_LINEDOWN = 1,
    SB_PAGELEFT = 2,
    SB_PAGEUP = 2,
    SB_PAGERIGHT = 3,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_LEFT = 6,
    SB_TOP = 6,
    SB_RIGHT = 7,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
