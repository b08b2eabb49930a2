#pragma once

#include "platform/Types.h"

// One colour-table entry of an indexed picture, in its stored byte order.
struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
