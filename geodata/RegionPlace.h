#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Where a region lies in its world, by its file's name: `X_Y.dat` (two non-negative decimal
// numbers, leading zeros allowed) is region (X, Y), X growing east and Y south, each region
// CGeoGrid::GRID_SIZE cells a side. The cell offsets of the largest place still fit an int.
struct RegionPlace
{
    static constexpr int MAX_INDEX = (1 << 20) - 1;

    int x;
    int y;

    // The place that a path's final component names, or nothing for any other name.
    static std::optional<RegionPlace> FromPath(std::string_view path);

    // "X_Y", as the region's file is named.
    std::string Name() const;

    // The world's cell of this region's cell (0, 0).
    int CellX() const;
    int CellY() const;

    // GDAL's geotransform of a raster whose pixel (0, 0) is this region's cell (0, 0) and whose
    // pixels are `step` cells a side: north up, in cells, x the world's column and y minus its
    // row.
    std::array<double, 6> GeoTransform(int step = 1) const;

    friend bool operator==(const RegionPlace&, const RegionPlace&) = default;
    // Row by row, north to south, then west to east.
    friend bool operator<(const RegionPlace& a, const RegionPlace& b)
    {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    }
};
