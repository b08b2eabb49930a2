#pragma once

#include "imaging/RgbQuad.h"

class CDibImage;

// The smallest and largest pixel value of a picture.
struct ValueRange
{
    int lo;
    int hi;
};

// Reads every pixel of an 8-bit picture once, row by row, reporting each row's start as a
// percentage. A null picture gives lo 255 and hi 0.
ValueRange AnalysePicture(const CDibImage& image);

// Fills 256 colour-table entries that spread a scale over lo..hi (MakeGreyRamp).
using MakeColorTable = void (*)(RGBQUAD* entries, int lo, int hi);

// Installs the table that make builds: stretched to the picture's own value range when
// enhanced is set, over the whole table otherwise. A picture of a single value gets the whole
// table, since a range of nothing stretches to no colour at all. Returns the values that the
// table spreads over.
ValueRange InstallStretchedTable(CDibImage& image, bool enhanced, MakeColorTable make);

// Installs the grey table of the enhanced view: stretched to the picture's own value range
// when enhanced is set, the plain ramp otherwise. A picture of a single value gets the plain
// ramp, since a range of nothing stretches to no grey at all.
// Returns the values that the table spreads over.
ValueRange InstallGreyTable(CDibImage& image, bool enhanced);
