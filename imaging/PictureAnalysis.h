#pragma once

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

// Installs the grey table of the enhanced view: stretched to the picture's own value range
// when enhanced is set, the plain ramp otherwise. A picture of a single value gets the plain
// ramp, since a range of nothing stretches to no grey at all.
void InstallGreyTable(CDibImage& image, bool enhanced);
