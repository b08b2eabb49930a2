#pragma once

#include "imaging/WorldStyle.h"
#include "platform/Types.h"

#include <array>
#include <vector>

class CGeoGrid;

// One region's part of a world's picture at a zoom of 1 to 64 (a power of two): 2048 / zoom
// pixels square, pixel (c, r) showing cell (c * zoom, r * zoom) as the region's own picture shows
// it. A relief shading also keeps the heights of the two outermost rows and columns on every
// side, from which the world shades the cells along the region's border with its neighbours'
// heights.
//
// The pixels come from the region pictures of imaging (BuildLayerPicture, CHillshade) at the
// nearest zoom they make, sampled further for a coarser zoom: the one place where the world meets
// the picture modes.
class CRegionTile
{
public:
    static constexpr int MAX_ZOOM = 64;
    // Rows and columns 0, 1, 2046 and 2047.
    static constexpr int EDGE_LINES = 4;

    static bool IsZoom(int zoom);

    // The tile of a loaded grid that has the style's layer (or any layer, for the block kinds),
    // with the heights of the cells it shows when keepHeights is set and it shows a layer.
    // Raises std::bad_alloc when there is no memory for it, std::invalid_argument for another
    // zoom.
    CRegionTile(const CGeoGrid& grid, const WorldStyle& style, int zoom, bool keepHeights = false);

    int GetSize() const { return m_size; }
    // Top row first, GetSize() pixels a row.
    const BYTE* GetPixels() const { return m_pixels.data(); }
    bool HasEdges() const { return !m_rows.empty(); }
    // The height of a cell on one of the edge lines: its row or its column is 0, 1, 2046 or 2047.
    short EdgeHeight(int x, int y) const;
    bool HasHeights() const { return !m_heights.empty(); }
    // The height of the cell that pixel (c, r) shows.
    short HeightAt(int c, int r) const
    {
        return m_heights[static_cast<std::size_t>(r) * m_size + c];
    }
    // Gives up the pixels once they are in the world's picture; the edges and heights stay.
    void DropPixels();

private:
    void KeepEdges(const short* heights);
    void KeepHeights(const short* heights, int zoom);

    int m_size;
    std::vector<BYTE> m_pixels;
    std::vector<short> m_heights;
    // EDGE_LINES rows, then EDGE_LINES columns, of 2048 heights each.
    std::vector<short> m_rows;
    std::vector<short> m_columns;
};
