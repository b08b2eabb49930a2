#pragma once

#include "geodata/GeoGridStripSink.h"
#include "imaging/Hillshade.h"
#include "imaging/PictureAnalysis.h"
#include "imaging/WorldStyle.h"
#include "platform/Types.h"

#include <optional>
#include <vector>

// One region's part of a world's picture at a zoom of 1 to 64 (a power of two): 2048 / zoom
// pixels square, pixel (c, r) showing cell (c * zoom, r * zoom) as the region's own picture shows
// it. A load fills it strip by strip in place of a grid (CGeoGrid::Load with a sink), so that a
// tile costs its pixels and the load's strips, never a grid's layers.
//
// A relief shading shades every cell whose 3 x 3 neighbours lie inside the region, as the
// region's own shading does, and keeps the heights of the two outermost rows and columns on
// every side: from those the world shades the cells along the region's border with its
// neighbours' heights.
//
// A colour relief (WorldStyle::TintsHeights) colours heights over a range that only the whole
// world knows: the tile's picture (beside a shading, its layer picture) holds 0 for a cell that
// holds a height and ColourRelief::NO_HEIGHT for one that holds none, and the tile keeps the
// heights, and the range of the held ones, for the world to turn into levels.
class CRegionTile : public CGeoGridStripSink
{
public:
    static constexpr int MAX_ZOOM = 64;
    // Rows and columns 0, 1, 2046 and 2047.
    static constexpr int EDGE_LINES = 4;

    static bool IsZoom(int zoom);

    // An empty tile for a load to fill; with keepHeights it also keeps the height of every cell
    // it shows, when it shows a layer. Raises std::invalid_argument for another zoom.
    CRegionTile(const WorldStyle& style, int zoom, bool keepHeights = false);

    int GetSize() const { return m_size; }
    // Top row first, GetSize() pixels a row.
    const BYTE* GetPixels() const { return m_pixels.data(); }
    // The layer's own picture beside its shading, for a lit tint; empty otherwise.
    const BYTE* GetLayerPixels() const { return m_layerPixels.data(); }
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

    // The smallest and largest held height of every cell of the layer, and of the cells shown;
    // none when no cell holds one or the tile keeps no colour relief.
    const std::optional<ValueRange>& GetLayerHeights() const { return m_layerHeights; }
    const std::optional<ValueRange>& GetShownHeights() const { return m_shownHeights; }

    void TakeStrip(int strip, std::span<const LayerRows> layers, const KindRows& kinds) override;
    bool WantsCounts() const override { return m_style.TintsHeights(); }
    void TakeCounts(int strip, const KindRows& counts) override;

private:
    // The strip's heights in the shown layer, or zeros before the layer's first values.
    const short* StripHeights(std::span<const LayerRows> layers) const;
    // Marks which of a row's shown cells hold a height, widening the shown range.
    void MarkHeldCells(const short* heights, const KindRows& kinds, int y, BYTE* out);
    void WidenLayerHeights(const short* heights, const KindRows& kinds);
    void KeepEdges(int strip, const short* heights);
    void ShadeStrip(int x0, const short* heights);
    // The cell at column x of row y: this strip's, or one of the two last of the strip before.
    short StripCell(int x0, const short* heights, int x, int y) const;
    void ShadeCell(int x0, const short* heights, int x, int y);

    WorldStyle m_style;
    int m_zoom;
    int m_size;
    CHillshade m_shade;
    std::vector<BYTE> m_pixels;
    std::vector<BYTE> m_layerPixels;
    std::vector<short> m_heights;
    // EDGE_LINES rows, then EDGE_LINES columns, of 2048 heights each.
    std::vector<short> m_rows;
    std::vector<short> m_columns;
    // The last two columns of the strip before, for the cells beside a strip's border.
    std::vector<short> m_previous;
    // The counts of the strip that comes next, while a colour relief asks for them.
    const KindRows* m_counts = nullptr;
    std::optional<ValueRange> m_layerHeights;
    std::optional<ValueRange> m_shownHeights;
};
