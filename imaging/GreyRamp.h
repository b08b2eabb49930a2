#pragma once

#include "imaging/RgbQuad.h"

// Fills 256 grey entries that stretch lo..hi onto black..white: entry i is
// MulDiv(255, i - lo, hi - lo), cut to its low 8 bits with nothing clamped, so entries outside
// lo..hi wrap. lo 0 and hi 255 give the plain ramp, entry i = i.
void MakeGreyRamp(RGBQUAD* entries, int lo, int hi);
