#pragma once

#include "base/Types.h"

#include <atomic>

class CDibImage;
class CProgressScope;
struct HeightSource;

// How a relief is lit and how steep its heights are taken to be, as gdaldem's -az, -alt, -z and
// -s take them: the sun's azimuth in degrees clockwise from the top of the picture (north), its
// altitude in degrees, the factor on every height and the horizontal size of a cell in height
// units. The default azimuth, 315, lights the picture from its upper left. The defaults, a z factor
// of 1 over 32 height units a cell, keep the steepest hillsides of the demo region short of black
// and white while its gentle slopes still show.
struct HillshadeLight
{
    double azimuth = 315.0;
    double altitude = 45.0;
    double zFactor = 1.0;
    double scale = 32.0;
};

// The relief shading of a height layer by Horn's method, as gdaldem hillshade -compute_edges
// shades the layer north up (row 0 north, at the top): grey 1 (in shadow) to 255 (facing the
// sun), pixel for pixel, also along the border.
class CHillshade
{
public:
    explicit CHillshade(const HillshadeLight& light);

    // Builds, or rebuilds in place, the 8-bit picture of the source's shaded height layer at
    // zoom 1, 2, 4 or 8 with the plain grey table: pixel (c, r) shades cell (c * zoom, r * zoom)
    // from its full-resolution neighbours. False, and the picture null, when no picture could be
    // made. Shades on all cores, reporting the progress on the calling thread. Throws
    // std::invalid_argument for another zoom or the block-kind map, std::system_error when a
    // thread cannot be started.
    bool BuildPicture(CDibImage& image, const HeightSource& source, int zoom) const;
    // The grey of a cell from the heights of the 3 x 3 cells around it, window[row][column] with
    // the cell itself at [1][1]: how a cell is shaded whose neighbours lie in other grids.
    BYTE ShadeWindow(const int (&window)[3][3]) const;

private:
    template <int Zoom>
    void ShadeRows(const short* heights, CDibImage& image, CProgressScope& progress) const;
    // Rows first..end-1; counts them into rowsDone and, given progress, reports that count.
    template <int Zoom>
    void ShadeBand(const short* heights, CDibImage& image, int first, int end,
                   std::atomic<int>& rowsDone, CProgressScope* progress) const;
    template <int Zoom> void ShadeRow(const short* heights, int y, BYTE* out) const;
    template <int Zoom> void ShadeInnerCells(const short* mid, BYTE* out, int count) const;
    BYTE ShadeAtBorder(const short* heights, int x, int y) const;
    // The grey of a cell from Horn's two weighted sums of height differences, along the row and
    // down the column.
    BYTE Shade(int rowSum, int columnSum) const;

    float m_sinAltitude;
    float m_rowWeight;
    float m_columnWeight;
    float m_gradientPerSum;
};
