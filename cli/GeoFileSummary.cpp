#include "cli/GeoFileSummary.h"

#include "cli/LoadedGeoFile.h"
#include "geodata/GeoGrid.h"

#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>

namespace
{
// The smallest and largest of a layer's heights, in one pass. Written with an index and plain
// comparisons of values, g++ turns the loop into vector minima and maxima; over a pointer range,
// or through std::min and std::max, it compares one height at a time.
std::pair<int, int> HeightBounds(const short* heights)
{
    short lo = heights[0];
    short hi = heights[0];
    for (int i = 0; i < CGeoGrid::CELL_COUNT; ++i)
    {
        const short height = heights[i];
        lo = height < lo ? height : lo;
        hi = height > hi ? height : hi;
    }
    return {lo, hi};
}

} // namespace

CGeoFileSummary::CGeoFileSummary(const CLoadedGeoFile& file)
    : m_path(file.GetPath()), m_size(file.GetSize()),
      m_header(std::begin(file.GetGrid().m_header), std::end(file.GetGrid().m_header)),
      m_layerCount(file.GetGrid().GetLayerCount())
{
    // A file of length 0 has no blocks at all.
    if (file.HasRecords())
        m_blocks = file.GetGrid().CountBlockKinds();
    for (int layer = 0; layer < m_layerCount; ++layer)
    {
        const auto [lo, hi] = HeightBounds(file.GetGrid().m_height[layer]);
        m_heights.push_back({layer, lo, hi});
    }
}

std::string CGeoFileSummary::HeaderHex() const
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const BYTE b : m_header)
    {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

void CGeoFileSummary::WriteText(std::ostream& out) const
{
    out << "file:    " << m_path << '\n'
        << "size:    " << m_size << " bytes\n"
        << "header:  " << HeaderHex() << '\n'
        << "layers:  " << m_layerCount << '\n'
        << "blocks:  " << m_blocks[BLOCK_FLAT] << " flat, " << m_blocks[BLOCK_COMPLEX]
        << " complex, " << m_blocks[BLOCK_MULTILAYER] << " multi-layer\n";
    for (const HeightRange& range : m_heights)
        out << "layer " << range.layer << ": heights " << range.min << " .. " << range.max << '\n';
}

void CGeoFileSummary::WriteJson(std::ostream& out) const
{
    nlohmann::ordered_json heights = nlohmann::ordered_json::array();
    for (const HeightRange& range : m_heights)
        heights.push_back({{"layer", range.layer}, {"min", range.min}, {"max", range.max}});
    const nlohmann::ordered_json summary = {
        {"path", m_path},
        {"size", m_size},
        {"header", HeaderHex()},
        {"layers", m_layerCount},
        {"blocks",
         {{"flat", m_blocks[BLOCK_FLAT]},
          {"complex", m_blocks[BLOCK_COMPLEX]},
          {"multilayer", m_blocks[BLOCK_MULTILAYER]}}},
        {"heights", heights},
    };
    // A file name is bytes, and JSON is UTF-8 text: bytes that are no UTF-8 show as U+FFFD.
    out << summary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}
