/*
 * Builds one region's part of a larger picture from strips of cells that have to arrive from left
 * to right. TakeStrip samples every zoom-th cell into pixels, heights or both, widens the height
 * ranges that a tint needs, and shades the cells whose neighbours are at hand. Two columns carried
 * over in m_previous join each strip to the next, which is why the order matters. The region's own
 * border cells stay unshaded here, and the edge lines that KeepEdges stores let EdgeHeight supply
 * this region's heights for them.
 */
#include "imaging/RegionTile.h"

#include "geodata/GeoGrid.h"
#include "imaging/ColourRelief.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerRenderer.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <stdexcept>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;
constexpr int WIDTH = CGeoGridStripSink::STRIP_WIDTH;
// Two lines at each side suffice, since the 3 x 3 window of border row 0 reaches inward only to
// row 1, and that of row 2047 only to 2046.
constexpr int EDGES[CRegionTile::EDGE_LINES] = {0, 1, GRID - 2, GRID - 1};

// The edge line that holds row or column `cell`, or -1: 0, 1, 2046, 2047 are lines 0 to 3.
int EdgeLine(int cell)
{
    if (cell <= 1)
        return cell;
    if (cell >= GRID - 2)
        return cell - (GRID - 2) + 2;
    return -1;
}

bool IsBorder(int cell)
{
    return cell == 0 || cell == GRID - 1;
}

// The heights of a strip whose cells have no value in the layer yet.
const std::vector<short>& NoHeights()
{
    static const std::vector<short> zeros(static_cast<std::size_t>(GRID) * WIDTH);
    return zeros;
}

} // namespace

bool CRegionTile::IsZoom(int zoom)
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4.
    return zoom >= 1 && zoom <= MAX_ZOOM && (zoom & (zoom - 1)) == 0;
}

// The initialisers run before the body can refuse a zoom, so m_size tests it first; a zoom of 0
// would otherwise divide by zero.
CRegionTile::CRegionTile(const WorldStyle& style, int zoom, bool keepHeights)
    : m_style(style), m_zoom(zoom), m_size(IsZoom(zoom) ? GRID / zoom : 0), m_shade(style.light)
{
    if (!IsZoom(zoom))
        throw std::invalid_argument("no world picture at that zoom");
    m_pixels.resize(static_cast<std::size_t>(m_size) * m_size);
    if ((keepHeights && style.layer >= 0) || style.TintsHeights())
        m_heights.resize(m_pixels.size());
    if (style.hillshade && style.litTint)
        m_layerPixels.resize(m_pixels.size());
    if (style.hillshade)
    {
        m_rows.resize(static_cast<std::size_t>(EDGE_LINES) * GRID);
        m_columns.resize(static_cast<std::size_t>(EDGE_LINES) * GRID);
        m_previous.resize(static_cast<std::size_t>(2) * GRID);
    }
}

const short* CRegionTile::StripHeights(std::span<const LayerRows> layers) const
{
    const int layer = m_style.layer;
    if (layer >= 0 && layer < static_cast<int>(layers.size()))
        return &layers[static_cast<std::size_t>(layer)][0][0];
    return NoHeights().data();
}

// The zoom divides a strip's width, so that a strip holds whole columns of pixels.
void CRegionTile::TakeStrip(int strip, std::span<const LayerRows> layers, const KindRows& kinds)
{
    const int x0 = strip * WIDTH;
    const short* heights = StripHeights(layers);
    const int count = WIDTH / m_zoom;
    const int c0 = x0 / m_zoom;
    for (int r = 0; r < m_size; ++r)
    {
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r) * m_zoom * WIDTH;
        const std::size_t out = static_cast<std::size_t>(r) * m_size + c0;
        // With shading on, m_pixels belongs to ShadeStrip, so the layer's own grey goes to
        // m_layerPixels, or nowhere when no lit tint wants it.
        BYTE* const picture = !m_style.hillshade       ? m_pixels.data() + out
                              : !m_layerPixels.empty() ? m_layerPixels.data() + out
                                                       : nullptr;
        if (picture && m_style.TintsHeights())
            MarkHeldCells(heights, kinds, r * m_zoom, picture);
        else if (picture)
            RenderCells(heights + row, kinds[r * m_zoom], m_style.layer, m_zoom, count, picture);
        if (!m_heights.empty())
            for (int j = 0; j < count; ++j)
                m_heights[out + j] = heights[row + j * m_zoom];
    }
    if (m_style.TintsHeights())
        WidenLayerHeights(heights, kinds);
    if (m_style.hillshade)
    {
        KeepEdges(strip, heights);
        ShadeStrip(x0, heights);
    }
}

void CRegionTile::TakeCounts(int /*strip*/, const KindRows& counts)
{
    // Only the address is kept, so the counts have to stay alive until the TakeStrip call that
    // reads them returns.
    m_counts = &counts;
}

void CRegionTile::MarkHeldCells(const short* heights, const KindRows& kinds, int y, BYTE* out)
{
    const HeightSource strip{heights, &kinds[0][0], &(*m_counts)[0][0], m_style.layer};
    // Starts inverted, so a row without a held height stays lo > hi and widens nothing.
    ValueRange shown{INT_MAX, INT_MIN};
    for (int x = 0; x < WIDTH; x += m_zoom, ++out)
    {
        const int i = y * WIDTH + x;
        const bool holds = strip.HoldsHeight(i);
        *out = holds ? 0 : ColourRelief::NO_HEIGHT;
        shown.lo = std::min<int>(shown.lo, holds ? heights[i] : INT_MAX);
        shown.hi = std::max<int>(shown.hi, holds ? heights[i] : INT_MIN);
    }
    if (shown.lo <= shown.hi)
        ColourRelief::Widen(m_shownHeights, shown);
}

// Every cell of the strip, as the region view spans the layer's own heights. The counts come
// before every strip (WantsCounts); HeightSource::HoldsHeight's rule is taken as a mask of
// shorts without a branch, so that the walk over the strip's cells is vectorised.
void CRegionTile::WidenLayerHeights(const short* heights, const KindRows& kinds)
{
    const BYTE* kind = &kinds[0][0];
    const BYTE* count = &(*m_counts)[0][0];
    const int layer = m_style.layer;
    short lo = SHRT_MAX;
    short hi = SHRT_MIN;
    short any = 0;
    for (int i = 0; i < GRID * WIDTH; ++i)
    {
        const bool holds = HeightSource::HoldsCountedHeight(kind[i], count[i], layer);
        // True becomes -1, all bits set, and false 0; a held height of 500 thus passes through,
        // while a cell without one turns into SHRT_MAX for lo and SHRT_MIN for hi, which change
        // neither.
        const short keep = static_cast<short>(-static_cast<short>(holds));
        const short h = heights[i];
        lo = std::min(lo, static_cast<short>((h & keep) | (SHRT_MAX & ~keep)));
        hi = std::max(hi, static_cast<short>((h & keep) | (SHRT_MIN & ~keep)));
        any = static_cast<short>(any | keep);
    }
    if (any)
        ColourRelief::Widen(m_layerHeights, ValueRange{lo, hi});
}

void CRegionTile::KeepEdges(int strip, const short* heights)
{
    const int x0 = strip * WIDTH;
    for (int line = 0; line < EDGE_LINES; ++line)
        std::copy_n(heights + static_cast<std::ptrdiff_t>(EDGES[line]) * WIDTH, WIDTH,
                    m_rows.begin() + static_cast<std::ptrdiff_t>(line) * GRID + x0);
    for (int line = 0; line < EDGE_LINES; ++line)
    {
        const int x = EDGES[line] - x0;
        if (x < 0 || x >= WIDTH)
            continue;
        for (int y = 0; y < GRID; ++y)
            m_columns[static_cast<std::size_t>(line) * GRID + y] =
                heights[static_cast<std::ptrdiff_t>(y) * WIDTH + x];
    }
}

// The cells shown in this strip and in the last column of the strip before (whose right-hand
// neighbours only this strip holds); the strip's own last column waits for the next one. Cells
// on the region's border are left to the world.
void CRegionTile::ShadeStrip(int x0, const short* heights)
{
    for (int r = 0; r < m_size; ++r)
    {
        const int y = r * m_zoom;
        if (IsBorder(y))
            continue;
        const int pending = x0 - 1;
        // The zoom divides x0, so x0 - 1 is a shown column only at zoom 1; at zoom 2 or more no
        // cell waits.
        if (x0 > 0 && pending % m_zoom == 0)
            ShadeCell(x0, heights, pending, y);
        for (int x = x0; x < x0 + WIDTH - 1; x += m_zoom)
            if (!IsBorder(x))
                ShadeCell(x0, heights, x, y);
    }
    // Saved after the shading, which still reads the previous strip's columns here; the next
    // strip's waiting cell needs both its own column and the one to its left.
    for (int y = 0; y < GRID; ++y)
    {
        const short* row = heights + static_cast<std::ptrdiff_t>(y) * WIDTH;
        m_previous[static_cast<std::size_t>(y)] = row[WIDTH - 2];
        m_previous[static_cast<std::size_t>(GRID) + y] = row[WIDTH - 1];
    }
}

short CRegionTile::StripCell(int x0, const short* heights, int x, int y) const
{
    // Column x0 - 2 is found in the first half of m_previous and x0 - 1 in the second.
    if (x < x0)
        return m_previous[static_cast<std::size_t>(x - (x0 - 2)) * GRID + y];
    return heights[static_cast<std::ptrdiff_t>(y) * WIDTH + (x - x0)];
}

void CRegionTile::ShadeCell(int x0, const short* heights, int x, int y)
{
    int window[3][3];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            window[dy + 1][dx + 1] = StripCell(x0, heights, x + dx, y + dy);
    m_pixels[static_cast<std::size_t>(y / m_zoom) * m_size + x / m_zoom] =
        m_shade.ShadeWindow(window);
}

short CRegionTile::EdgeHeight(int x, int y) const
{
    const int row = EdgeLine(y);
    // Rows are tried first, so a corner comes from m_rows; for another y, x has to lie on an edge
    // line, as a line of -1 would index outside m_columns.
    if (row >= 0)
        return m_rows[static_cast<std::size_t>(row) * GRID + x];
    return m_columns[static_cast<std::size_t>(EdgeLine(x)) * GRID + y];
}

void CRegionTile::DropPixels()
{
    // Clearing alone would keep the memory allocated. No strip can be taken afterwards, as the
    // pixel buffers have no size, but the heights and edge lines stay for EdgeHeight and other
    // readers.
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_layerPixels.clear();
    m_layerPixels.shrink_to_fit();
}
