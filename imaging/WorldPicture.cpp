/*
 * Builds one 8-bit mosaic from region tiles that may arrive in any order and from several threads.
 * Place copies a tile's pixels under the lock and, for a shading, a colour relief or kept heights,
 * stores the tile too. Border cells need the heights of neighbouring regions, so each arrival
 * shades its own border and those of the present regions around it again. Heights are coloured
 * over the range known so far. Finish comes after the last Place: it fills the gaps, colours all
 * heights over the final range and picks the grey table where no tint is used.
 */
#include "imaging/WorldPicture.h"

#include "geodata/GeoGrid.h"
#include "imaging/ColourRelief.h"
#include "imaging/PictureAnalysis.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;
constexpr int PICTURE_BITS = 8;

// Pixels of a picture side, refused when no picture can have that many.
int PictureSide(int regions, int tileSize)
{
    // Worked out in 64 bits: 1048576 regions of 2048 pixels make 2147483648, one more than
    // INT_MAX, and are refused.
    const long long side = static_cast<long long>(regions) * tileSize;
    if (regions <= 0 || side > INT_MAX)
        throw std::length_error("the world is too large for one picture");
    return static_cast<int>(side);
}

void InstallTint(CDibImage& image)
{
    RGBQUAD tint[CDibSection::COLOR_COUNT];
    ColourRelief::MakeTint(tint);
    image.SetColorTable(0, CDibSection::COLOR_COUNT, tint);
}

} // namespace

// The initialiser list sets m_tileSize to 0 for an unfit zoom, since it runs before the check in
// the body and must not divide by a zoom of 0.
CWorldPicture::CWorldPicture(RegionPlace first, int columns, int rows, int zoom,
                             const WorldStyle& style, bool keepHeights)
    : m_first(first), m_columns(columns), m_rows(rows), m_zoom(zoom),
      m_tileSize(CRegionTile::IsZoom(zoom) ? GRID / zoom : 0), m_style(style),
      m_keepHeights(keepHeights), m_shade(style.light)
{
    if (!CRegionTile::IsZoom(zoom))
        throw std::invalid_argument("no world picture at that zoom");
    const int width = PictureSide(columns, m_tileSize);
    const int height = PictureSide(rows, m_tileSize);
    // Both sides can fit an int while their product does not: at zoom 1, 22 x 22 regions have
    // 2030043136 pixels and pass, 23 x 23 have 2218786816 and are refused.
    if (static_cast<long long>(width) * height > INT_MAX)
        throw std::length_error("the world is too large for one picture");
    // Top-down, so that a row of places is one run of rows.
    if (!m_image.Create(width, -height, PICTURE_BITS))
        throw std::bad_alloc();
    // Exists only for a lit tint; Place and Finish recognise that case by this picture not being
    // null.
    if (style.hillshade && style.litTint && !m_layerImage.Create(width, -height, PICTURE_BITS))
        throw std::bad_alloc();
    // The plain table until Finish stretches it, so that a picture shown as it grows is seen.
    InstallGreyTable(m_image, false);
    // Follows the grey table, so that the tint is the one that stays if LevelImage is m_image
    // itself.
    if (style.TintsHeights())
        InstallTint(LevelImage());
    m_present.assign(static_cast<std::size_t>(columns) * rows, false);
    // Left empty when no later step needs heights; Place and HeightAt take an empty list to mean
    // that no tile is kept.
    if (style.hillshade || keepHeights || style.TintsHeights())
        m_tiles.resize(m_present.size());
}

// Slots run row by row, and -1 stands for a place outside the picture. With m_first at (-2, 1) and
// 4 columns, place (0, 2) is column 2 of row 1, slot 6.
int CWorldPicture::SlotOf(RegionPlace place) const
{
    const int column = place.x - m_first.x;
    const int row = place.y - m_first.y;
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return -1;
    return row * m_columns + column;
}

void CWorldPicture::Place(RegionPlace place, CRegionTile tile)
{
    const int slot = SlotOf(place);
    // A tile made at another zoom has another size, and copying it would read or write the wrong
    // pixels.
    if (slot < 0 || tile.GetSize() != m_tileSize)
        throw std::invalid_argument("the tile does not belong to this picture");
    // Held to the end, because the border shading writes into neighbours' squares and the height
    // ranges and levels are shared by all tiles.
    const std::lock_guard<std::mutex> lock(m_lock);
    CopyTile(m_image, slot, tile.GetPixels());
    if (!m_layerImage.IsNull())
        CopyTile(m_layerImage, slot, tile.GetLayerPixels());
    m_present[slot] = true;
    if (m_tiles.empty())
        return;
    // Only after the copies above, which read these pixels.
    tile.DropPixels();
    m_tiles[slot] = std::make_unique<CRegionTile>(std::move(tile));
    if (m_style.TintsHeights())
    {
        ColourRelief::Widen(m_layerHeights, m_tiles[slot]->GetLayerHeights());
        ColourRelief::Widen(m_shownHeights, m_tiles[slot]->GetShownHeights());
        // Slots placed earlier keep the levels of a narrower range until Finish colours them
        // again.
        LevelSlot(slot, LevelsOf(TintedHeights()));
    }
    if (!m_style.hillshade)
        return;
    // The border cells of this region and of every neighbour see the new heights.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            // The offset (0, 0) is this region itself, already marked present above; SlotOf gives
            // -1 beyond the picture's sides.
            const int neighbour = SlotOf({place.x + dx, place.y + dy});
            if (neighbour >= 0 && m_present[neighbour])
                ShadeBorder(neighbour);
        }
}

void CWorldPicture::CopyTile(CDibImage& image, int slot, const BYTE* pixels) const
{
    const int left = (slot % m_columns) * m_tileSize;
    const int top = (slot / m_columns) * m_tileSize;
    // Row by row, because the rows of a tile lie end to end while those of the mosaic are a pitch
    // apart.
    for (int r = 0; r < m_tileSize; ++r)
        std::memcpy(image.GetBits() + static_cast<std::ptrdiff_t>(top + r) * image.GetPitch() +
                        left,
                    pixels + static_cast<std::ptrdiff_t>(r) * m_tileSize,
                    static_cast<std::size_t>(m_tileSize));
}

bool CWorldPicture::IsPresent(RegionPlace place) const
{
    const int slot = SlotOf(place);
    return slot >= 0 && m_present[slot];
}

bool CWorldPicture::IsPixelPresent(int c, int r) const
{
    // The pixel must lie inside the picture, as nothing checks it here. With tiles of 256 pixels,
    // pixel (300, 10) belongs to column 1 of row 0.
    return m_present[static_cast<std::size_t>(r / m_tileSize) * m_columns + c / m_tileSize];
}

// The cells of the region's first row and column, and at zoom 1 of its last ones too: the cells
// that the zoom shows whose 3 x 3 neighbours reach beyond the region.
void CWorldPicture::ShadeBorder(int slot)
{
    // The origin counts cells of the mosaic, while left and top count its pixels; the two differ
    // by the zoom.
    const long long originX = static_cast<long long>(slot % m_columns) * GRID;
    const long long originY = static_cast<long long>(slot / m_columns) * GRID;
    const int left = (slot % m_columns) * m_tileSize;
    const int top = (slot / m_columns) * m_tileSize;
    const auto shade = [&](int c, int r)
    {
        m_image.GetBits()[static_cast<std::ptrdiff_t>(top + r) * m_image.GetPitch() + left + c] =
            ShadeCell(originX + static_cast<long long>(c) * m_zoom,
                      originY + static_cast<long long>(r) * m_zoom);
    };
    const int last = m_tileSize - 1;
    for (int i = 0; i < m_tileSize; ++i)
    {
        shade(i, 0);
        shade(0, i);
        // At zoom 2 the last pixel shows cell 2046, whose neighbours end at 2047 and so lie inside
        // the region. Only zoom 1 shows cell 2047 itself, which needs the next region.
        if (m_zoom == 1)
        {
            shade(i, last);
            shade(last, i);
        }
    }
}

// The window of gdaldem -compute_edges over the mosaic: beyond the mosaic's first or last row
// the column is kept within the mosaic and the row continued through the two inside; beyond a
// side in the other rows the column is continued. A continuation through an absent cell is
// absent, and an absent cell takes the centre's height.
BYTE CWorldPicture::ShadeCell(long long wx, long long wy) const
{
    const long long width = static_cast<long long>(m_columns) * GRID;
    const long long height = static_cast<long long>(m_rows) * GRID;
    int centre = 0;
    // ShadeBorder runs for present regions only, so this finds the height and the 0 above is just
    // a start value.
    EdgeHeightAt(wx, wy, centre);
    // Carries the slope on by one cell: 50 at the border and 47 inside it give 2 * 50 - 47 = 53
    // beyond. This reads the second line from the border, which is why tiles keep two lines a
    // side.
    const auto continued = [&](long long x0, long long y0, long long x1, long long y1)
    {
        int inside = 0;
        int next = 0;
        if (!EdgeHeightAt(x0, y0, inside) || !EdgeHeightAt(x1, y1, next))
            return centre;
        return 2 * inside - next;
    };
    const auto heightOr = [&](long long x, long long y)
    {
        int value = centre;
        return EdgeHeightAt(x, y, value) ? value : centre;
    };
    const bool topOrBottom = wy == 0 || wy == height - 1;
    int window[3][3];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            long long x = wx + dx;
            const long long y = wy + dy;
            int& cell = window[dy + 1][dx + 1];
            if (topOrBottom)
            {
                // Clamped before the row is looked at, so a corner is continued in one direction
                // only: at cell (0, 0) the window's top left is twice the height at (0, 0) less
                // that at (0, 1).
                x = std::clamp(x, 0LL, width - 1);
                if (y < 0)
                    cell = continued(x, 0, x, 1);
                else if (y >= height)
                    cell = continued(x, height - 1, x, height - 2);
                else
                    cell = heightOr(x, y);
            }
            else if (x < 0)
                cell = continued(0, y, 1, y);
            else if (x >= width)
                cell = continued(width - 1, y, width - 2, y);
            else
                cell = heightOr(x, y);
        }
    return m_shade.ShadeWindow(window);
}

bool CWorldPicture::EdgeHeightAt(long long wx, long long wy, int& height) const
{
    // On false, height is left untouched. Otherwise the cell must lie on one of its region's edge
    // lines, since no other heights are kept there.
    if (wx < 0 || wy < 0 || wx >= static_cast<long long>(m_columns) * GRID ||
        wy >= static_cast<long long>(m_rows) * GRID)
        return false;
    // Column 2049 of the mosaic is column 1 of the second region.
    const std::size_t slot = static_cast<std::size_t>(wy / GRID) * m_columns + wx / GRID;
    if (!m_tiles[slot])
        return false;
    height = m_tiles[slot]->EdgeHeight(static_cast<int>(wx % GRID), static_cast<int>(wy % GRID));
    return true;
}

bool CWorldPicture::HeightAt(int c, int r, int& height) const
{
    const std::size_t slot = static_cast<std::size_t>(r / m_tileSize) * m_columns + c / m_tileSize;
    // The empty list is ruled out before it is indexed; a tile kept only for its edges has no
    // heights to give.
    if (m_tiles.empty() || !m_tiles[slot] || !m_tiles[slot]->HasHeights())
        return false;
    height = m_tiles[slot]->HeightAt(c % m_tileSize, r % m_tileSize);
    return true;
}

void CWorldPicture::Finish()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Without a single region there is no value to fill the gaps with, and the picture stays as it
    // was created.
    const auto first = std::find(m_present.begin(), m_present.end(), true);
    if (first == m_present.end())
        return;
    const int firstSlot = static_cast<int>(first - m_present.begin());
    // Must come before the grey table is made, as an enhanced one depends on the values in the
    // picture.
    FillAbsent(m_image, firstSlot);
    if (m_style.TintsHeights())
    {
        // No more tiles widen the range now, so every present slot gets its levels from the same
        // table.
        const BYTE* levels = LevelsOf(TintedHeights());
        for (int slot = 0; slot < static_cast<int>(m_present.size()); ++slot)
            if (m_present[slot])
                LevelSlot(slot, levels);
    }
    // A tint keeps its table, and the shading that lights one stays plain.
    if (m_layerImage.IsNull() && !m_style.TintsHeights())
        InstallGreyTable(m_image, m_style.enhanced);
}

ValueRange CWorldPicture::TintedHeights() const
{
    return ColourRelief::SpannedHeights(m_layerHeights, m_shownHeights, m_style.enhanced);
}

// Made again only when the range grows, which stops soon in a world of like regions.
const BYTE* CWorldPicture::LevelsOf(const ValueRange& heights)
{
    // The first test covers the first call, when m_levelsSpan describes no table yet. A new range
    // overwrites the table that earlier callers were given.
    if (m_levels.empty() || m_levelsSpan.lo != heights.lo || m_levelsSpan.hi != heights.hi)
    {
        m_levels.resize(ColourRelief::HEIGHT_COUNT);
        ColourRelief::MakeLevels(m_levels.data(), heights);
        m_levelsSpan = heights;
    }
    return m_levels.data();
}

void CWorldPicture::LevelSlot(int slot, const BYTE* levels)
{
    CDibImage& image = LevelImage();
    const CRegionTile& tile = *m_tiles[static_cast<std::size_t>(slot)];
    const int left = (slot % m_columns) * m_tileSize;
    const int top = (slot / m_columns) * m_tileSize;
    for (int r = 0; r < m_tileSize; ++r)
    {
        BYTE* out =
            image.GetBits() + static_cast<std::ptrdiff_t>(top + r) * image.GetPitch() + left;
        // Levels come from the tile's heights and not from the old pixel, so a slot can be
        // coloured again whenever the range grows. NO_HEIGHT pixels are passed over; a level of
        // that same value would be mistaken for one on the next pass. Subtracting LOWEST_HEIGHT
        // turns the lowest height into entry 0.
        for (int c = 0; c < m_tileSize; ++c)
            if (out[c] != ColourRelief::NO_HEIGHT)
                out[c] = levels[tile.HeightAt(c, r) - ColourRelief::LOWEST_HEIGHT];
    }
}

// So that the analysis of the enhanced view sees only the values of present regions.
void CWorldPicture::FillAbsent(CDibImage& image, int firstSlot) const
{
    // The top left pixel of the first present region, a value that the picture holds already, so
    // the fill brings in no new one. Slot 5 of a picture 4 columns wide, with tiles of 256 pixels,
    // gives pixel (256, 256).
    const BYTE fill = image.GetBits()[static_cast<std::ptrdiff_t>(firstSlot / m_columns) *
                                          m_tileSize * image.GetPitch() +
                                      (firstSlot % m_columns) * m_tileSize];
    for (int slot = 0; slot < static_cast<int>(m_present.size()); ++slot)
    {
        if (m_present[slot])
            continue;
        const int left = (slot % m_columns) * m_tileSize;
        const int top = (slot / m_columns) * m_tileSize;
        for (int r = 0; r < m_tileSize; ++r)
            std::memset(image.GetBits() + static_cast<std::ptrdiff_t>(top + r) * image.GetPitch() +
                            left,
                        fill, static_cast<std::size_t>(m_tileSize));
    }
}
