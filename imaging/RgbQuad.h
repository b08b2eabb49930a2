#pragma once

#include "base/Types.h"

// One colour-table entry of an indexed picture, in its stored byte order.
struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
