#pragma once

#include "geodata/RegionPlace.h"
#include "imaging/DibImage.h"
#include "imaging/RegionTile.h"
#include "imaging/WorldStyle.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The picture of a world: the tiles of its regions side by side, north up, over the smallest
// block of places that holds them all, one 8-bit picture with one colour table. A place without
// a region (missing, or a region that did not read) is absent: it has no pixels of its own.
//
// A relief shading has no seams: a cell along a region's border is shaded from its neighbours'
// heights, as gdaldem hillshade -compute_edges shades the whole mosaic, absent places being
// nodata. Only a cell at the world's own edge continues the heights beyond it, and a neighbour
// cell that is absent takes the height of the cell shaded.
//
// A colour relief colours heights as the region view does: its pixels (beside a shading, those
// of the layer picture) are ColourRelief levels of the cells' heights, over the held heights of
// the whole world's layer, or in the enhanced view over those that the picture shows; the range
// is final once every tile is in, and a tile placed before that is coloured over the range of
// the tiles so far.
//
// Tiles may be placed from several threads at once, in any order: the picture is the same.
class CWorldPicture
{
public:
    // Raises std::length_error when the picture would be larger than a picture can be,
    // std::bad_alloc when there is no memory for it, std::invalid_argument for a zoom that a
    // tile does not have.
    // With keepHeights the picture keeps the height of every cell it shows (a window reports
    // them); the world's file outputs need none.
    CWorldPicture(RegionPlace first, int columns, int rows, int zoom, const WorldStyle& style,
                  bool keepHeights = false);
    CWorldPicture(const CWorldPicture&) = delete;
    CWorldPicture& operator=(const CWorldPicture&) = delete;

    RegionPlace GetFirst() const { return m_first; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetZoom() const { return m_zoom; }
    // Pixels a region side.
    int GetTileSize() const { return m_tileSize; }
    const WorldStyle& GetStyle() const { return m_style; }
    bool KeepsHeights() const { return m_keepHeights; }

    // Puts a region's tile in place; the shading of the borders around it follows.
    void Place(RegionPlace place, CRegionTile tile);
    bool IsPresent(RegionPlace place) const;
    bool IsPixelPresent(int c, int r) const;
    // The height of the cell that pixel (c, r) shows, when the picture keeps heights and the
    // pixel's region is present; hold GetLock while tiles are placed.
    bool HeightAt(int c, int r, int& height) const;
    // Once every tile is in: the pixels of absent places take a value that the present ones
    // have, and the colour table becomes the style's, stretched over the values of the whole
    // world when the style is enhanced; a colour relief is coloured over the world's heights.
    void Finish();

    // Held while reading the picture as tiles are placed on other threads.
    std::mutex& GetLock() const { return m_lock; }
    const CDibImage& GetImage() const { return m_image; }
    // The layer's own picture in the relief tint beside a shading of a lit tint; null otherwise.
    const CDibImage& GetLayerImage() const { return m_layerImage; }

private:
    int SlotOf(RegionPlace place) const;
    void CopyTile(CDibImage& image, int slot, const BYTE* pixels) const;
    void FillAbsent(CDibImage& image, int firstSlot) const;
    // The picture of the colour relief's levels: the layer picture beside a shading.
    CDibImage& LevelImage() { return m_layerImage.IsNull() ? m_image : m_layerImage; }
    ValueRange TintedHeights() const;
    // The level of every height that a cell may hold within `heights`, so that a cell costs one
    // look-up.
    const BYTE* LevelsOf(const ValueRange& heights);
    // The slot's held cells as levels of their heights within `heights`, from a look-up of
    // every height's level.
    void LevelSlot(int slot, const BYTE* levels);
    void ShadeBorder(int slot);
    BYTE ShadeCell(long long wx, long long wy) const;
    // The height of a world cell of a present region on one of its edge lines, or nothing.
    bool EdgeHeightAt(long long wx, long long wy, int& height) const;

    RegionPlace m_first;
    int m_columns;
    int m_rows;
    int m_zoom;
    int m_tileSize;
    WorldStyle m_style;
    bool m_keepHeights;
    CHillshade m_shade;
    CDibImage m_image;
    CDibImage m_layerImage;
    std::vector<bool> m_present;
    // The edges of every present region of a relief shading, and its heights when kept, by
    // slot.
    std::vector<std::unique_ptr<CRegionTile>> m_tiles;
    // The held heights of the colour relief's layer over the tiles so far, and of the cells
    // they show.
    std::optional<ValueRange> m_layerHeights;
    std::optional<ValueRange> m_shownHeights;
    std::vector<BYTE> m_levels;
    ValueRange m_levelsSpan{0, 0};
    mutable std::mutex m_lock;
};
