#pragma once

#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class CLoadedGeoFile;

// What `geodata info` reports of a loaded file: its size, header bytes, layer count, the number
// of blocks of each kind and the range of stored heights of every layer in use.
class CGeoFileSummary
{
public:
    explicit CGeoFileSummary(const CLoadedGeoFile& file);

    void WriteText(std::ostream& out) const;
    // One JSON object on one line; bytes of the path that are not UTF-8 are written as U+FFFD.
    void WriteJson(std::ostream& out) const;

private:
    struct HeightRange
    {
        int layer;
        int min;
        int max;
    };

    std::string HeaderHex() const;

    std::string m_path;
    std::uint64_t m_size;
    std::vector<BYTE> m_header;
    int m_layerCount;
    // Indexed by block kind: flat, complex, multi-layer.
    std::array<long, 3> m_blocks{};
    std::vector<HeightRange> m_heights;
};
