#include "imaging/RegionTile.h"

#include "geodata/GeoGrid.h"
#include "imaging/DibImage.h"
#include "imaging/LayerPicture.h"

#include <cstddef>
#include <new>
#include <stdexcept>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;
// The coarsest zoom that the region pictures make.
constexpr int PICTURE_ZOOM = 8;

// The edge line that holds row or column `cell`, or -1: 0, 1, 2046, 2047 are lines 0 to 3.
int EdgeLine(int cell)
{
    if (cell <= 1)
        return cell;
    if (cell >= GRID - 2)
        return cell - (GRID - 2) + 2;
    return -1;
}
} // namespace

bool CRegionTile::IsZoom(int zoom)
{
    return zoom >= 1 && zoom <= MAX_ZOOM && (zoom & (zoom - 1)) == 0;
}

CRegionTile::CRegionTile(const CGeoGrid& grid, const WorldStyle& style, int zoom, bool keepHeights)
    : m_size(GRID / zoom)
{
    if (!IsZoom(zoom))
        throw std::invalid_argument("no world picture at that zoom");
    const int pictureZoom = zoom < PICTURE_ZOOM ? zoom : PICTURE_ZOOM;
    CDibImage picture;
    const bool made =
        style.hillshade
            ? CHillshade(style.light).BuildPicture(picture, grid, style.layer, pictureZoom)
            : BuildLayerPicture(picture, grid, style.layer, pictureZoom, false);
    if (!made)
        throw std::bad_alloc();
    // Every step-th pixel of every step-th row of the picture shows the cell that this zoom
    // shows.
    const int step = zoom / pictureZoom;
    m_pixels.resize(static_cast<std::size_t>(m_size) * m_size);
    BYTE* out = m_pixels.data();
    for (int r = 0; r < m_size; ++r)
    {
        const BYTE* row =
            picture.GetBits() + static_cast<std::ptrdiff_t>(r) * step * picture.GetPitch();
        for (int c = 0; c < m_size; ++c)
            *out++ = row[c * step];
    }
    if (style.hillshade)
        KeepEdges(grid.m_height[style.layer]);
    if (keepHeights && style.layer >= 0)
        KeepHeights(grid.m_height[style.layer], zoom);
}

void CRegionTile::KeepHeights(const short* heights, int zoom)
{
    m_heights.resize(m_pixels.size());
    short* out = m_heights.data();
    for (int r = 0; r < m_size; ++r)
        for (int c = 0; c < m_size; ++c)
            *out++ = heights[static_cast<std::ptrdiff_t>(r) * zoom * GRID + c * zoom];
}

void CRegionTile::KeepEdges(const short* heights)
{
    static constexpr int lines[EDGE_LINES] = {0, 1, GRID - 2, GRID - 1};
    m_rows.resize(static_cast<std::size_t>(EDGE_LINES) * GRID);
    m_columns.resize(static_cast<std::size_t>(EDGE_LINES) * GRID);
    for (int line = 0; line < EDGE_LINES; ++line)
    {
        const short* row = heights + static_cast<std::ptrdiff_t>(lines[line]) * GRID;
        std::copy(row, row + GRID, m_rows.begin() + static_cast<std::ptrdiff_t>(line) * GRID);
        for (int y = 0; y < GRID; ++y)
            m_columns[static_cast<std::size_t>(line) * GRID + y] =
                heights[static_cast<std::ptrdiff_t>(y) * GRID + lines[line]];
    }
}

short CRegionTile::EdgeHeight(int x, int y) const
{
    const int row = EdgeLine(y);
    if (row >= 0)
        return m_rows[static_cast<std::size_t>(row) * GRID + x];
    return m_columns[static_cast<std::size_t>(EdgeLine(x)) * GRID + y];
}

void CRegionTile::DropPixels()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}
