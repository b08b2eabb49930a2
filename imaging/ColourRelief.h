#pragma once

#include "imaging/RgbQuad.h"

class CDibImage;

// Fills 256 entries with the hypsometric tint spread over lo..hi: deep blue at lo, through light
// blue, green and brown to white at hi. Entries below lo keep the tint of lo, those above hi
// that of hi; lo 0 and hi 255 spread it over the whole table. lo must lie below hi.
void MakeReliefTint(RGBQUAD* entries, int lo, int hi);

// Installs the tint as the picture's colour table: spread over the picture's own value range
// when enhanced is set, over the whole table otherwise. A picture of a single value gets the
// whole table, as the grey table of the enhanced view does.
void InstallReliefTable(CDibImage& image, bool enhanced);
