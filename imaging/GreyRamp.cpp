/*
 * Builds a grey colour table by scaling each index's distance from lo.
 */
#include "imaging/GreyRamp.h"

#include "imaging/MulDiv.h"

void MakeGreyRamp(RGBQUAD* entries, int lo, int hi)
{
    for (int i = 0; i < 256; ++i)
    {
        const BYTE grey = static_cast<BYTE>(MulDiv(255, i - lo, hi - lo));
        entries[i] = RGBQUAD{grey, grey, grey, 0};
    }
}
