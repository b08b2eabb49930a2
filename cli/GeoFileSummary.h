#pragma once

#include "base/Types.h"
#include "geodata/GeoGridStripSink.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// What `geodata info` reports of a geodata file: its size, header bytes, layer count, the number
// of blocks of each kind and the range of heights of every layer in use, as a grid loaded from it
// holds them. It is taken from the blocks as they are decoded, so no grid is filled.
class CGeoFileSummary : private CGeoGridStripSink
{
public:
    // Reads the file; raises CToolError as CLoadedGeoFile does.
    explicit CGeoFileSummary(const std::string& path);

    void WriteText(std::ostream& out) const;
    // One JSON object on one line; bytes of the path that are not UTF-8 are written as U+FFFD.
    void WriteJson(std::ostream& out) const;
    // The names of the columns of WriteCsv, and a row of them: the path, the region that the
    // file's name places, the layer count, the blocks of each kind, the range of each of the
    // eight layers (empty beyond the layer count) and an error (empty).
    static std::vector<std::string> CsvColumns();
    std::vector<std::string> CsvRow() const;
    // The row of a file that cannot be read: its path, its region and the error.
    static std::vector<std::string> CsvErrorRow(const std::string& path, const std::string& error);

private:
    struct HeightRange
    {
        int layer;
        int min;
        int max;
    };

    // The smallest and the largest height of a layer.
    using Bounds = std::array<short, 2>;

    void TakeStrip(int strip, std::span<const LayerRows> layers, const KindRows& kinds) override;
    void CountBlockKinds(const KindRows& kinds);
    std::string HeaderHex() const;

    std::string m_path;
    std::uint64_t m_size;
    std::vector<BYTE> m_header;
    int m_layerCount;
    // Indexed by block kind: flat, complex, multi-layer.
    std::array<long, 3> m_blocks{};
    std::vector<HeightRange> m_heights;
    // Of the layers that the strips so far held, in the cells so far.
    std::vector<Bounds> m_bounds;
};
