/*
 * Reduces one geodata file to a few figures while it is being decoded, and writes them as text, as
 * a JSON line or as a CSV row. The constructor hands the object itself to the loader as the sink
 * for strips; TakeStrip adds each strip to the block counts and to the running height bounds, from
 * which the constructor then makes the list of ranges. The writers only read these finished
 * members. CsvColumns sets the order of the fields that CsvRow and CsvErrorRow must follow.
 */
#include "cli/GeoFileSummary.h"

#include "cli/JsonLine.h"
#include "cli/LoadedGeoFile.h"
#include "geodata/GeoGrid.h"
#include "geodata/RegionPlace.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

namespace
{
// One layer of a strip is read as a single run of this many heights, which relies on its rows
// lying one after another in memory.
constexpr int STRIP_CELLS = CGeoGrid::GRID_SIZE * CGeoGridStripSink::STRIP_WIDTH;

// The smallest and largest of a strip's heights in one layer, in one pass, starting from
// `bounds`. Written with an index and plain comparisons of values, g++ turns the loop into vector
// minima and maxima; over a pointer range, or through std::min and std::max, it compares one
// height at a time.
std::array<short, 2> HeightBounds(const short* heights, std::array<short, 2> bounds)
{
    // The bounds passed in count towards the result, so handing each result to the next call gives
    // the range over all strips so far: {-3, 5} followed by a strip of 2 to 9 gives {-3, 9}.
    short lo = bounds[0];
    short hi = bounds[1];
    for (int i = 0; i < STRIP_CELLS; ++i)
    {
        const short height = heights[i];
        lo = height < lo ? height : lo;
        hi = height > hi ? height : hi;
    }
    return {lo, hi};
}

// "X_Y" for a file named by its region's place, empty for another.
std::string RegionNameOf(const std::string& path)
{
    const std::optional<RegionPlace> place = RegionPlace::FromPath(path);
    return place ? place->Name() : std::string();
}
} // namespace

CGeoFileSummary::CGeoFileSummary(const std::string& path)
{
    // Loading calls back into TakeStrip while this constructor still runs. That works because the
    // members, m_blocks and m_bounds among them, are initialised before the body starts, and the
    // virtual call already reaches this class's override.
    const CLoadedGeoFile file(path, *this);
    const CGeoGrid& grid = file.GetGrid();
    // The file lives only until the end of the constructor, so what the reports need is copied out
    // of it.
    m_path = file.GetPath();
    m_size = file.GetSize();
    m_header.assign(std::begin(grid.m_header), std::end(grid.m_header));
    m_layerCount = grid.GetLayerCount();
    // Reads one pair of bounds for each layer that the grid counts, so the strips must have
    // brought at least that many layers.
    for (int layer = 0; layer < m_layerCount; ++layer)
        m_heights.push_back({layer, m_bounds[layer][0], m_bounds[layer][1]});
}

// A layer that first comes in a later strip reads 0 in the cells of the strips before.
void CGeoFileSummary::TakeStrip(int strip, std::span<const LayerRows> layers, const KindRows& kinds)
{
    CountBlockKinds(kinds);
    for (std::size_t k = 0; k < layers.size(); ++k)
    {
        const short* const heights = &layers[k][0][0];
        // The first sight of layer k; as k rises from 0, the new entry lands at index k. In strip
        // 0 the bounds start from a height of the layer itself, so heights of 100 to 200 do not
        // report a minimum of 0. In a later strip they start from 0, the height of the cells
        // before: a layer that first comes there with 40 to 90 reports 0 to 90.
        if (k == m_bounds.size())
            m_bounds.push_back(strip == 0 ? Bounds{heights[0], heights[0]} : Bounds{0, 0});
        m_bounds[k] = HeightBounds(heights, m_bounds[k]);
    }
}

// Every cell of a block has the block's kind, so its top-left cell tells it.
void CGeoFileSummary::CountBlockKinds(const KindRows& kinds)
{
    for (int y = 0; y < CGeoGrid::GRID_SIZE; y += CGeoGrid::BLOCK_SIZE)
        for (int x = 0; x < STRIP_WIDTH; x += CGeoGrid::BLOCK_SIZE)
            ++m_blocks[kinds[y][x]];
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
    WriteJsonLine(out, summary);
}

std::vector<std::string> CGeoFileSummary::CsvColumns()
{
    // The fixed columns, a minimum and a maximum for each possible layer, then the error. The
    // number of columns does not depend on any file, so the rows of all files fit one table.
    std::vector<std::string> columns = {"path", "region",  "layers",
                                        "flat", "complex", "multilayer"};
    for (int layer = 0; layer < CGeoGrid::MAX_LAYERS; ++layer)
    {
        columns.push_back("layer" + std::to_string(layer) + "_min");
        columns.push_back("layer" + std::to_string(layer) + "_max");
    }
    columns.push_back("error");
    return columns;
}

std::vector<std::string> CGeoFileSummary::CsvRow() const
{
    std::vector<std::string> row = {m_path,
                                    RegionNameOf(m_path),
                                    std::to_string(m_layerCount),
                                    std::to_string(m_blocks[BLOCK_FLAT]),
                                    std::to_string(m_blocks[BLOCK_COMPLEX]),
                                    std::to_string(m_blocks[BLOCK_MULTILAYER])};
    for (int layer = 0; layer < CGeoGrid::MAX_LAYERS; ++layer)
    {
        // Layers beyond those in use still give two empty fields, which keeps the error in its
        // column: with eight possible layers, a file of two fills four fields and leaves twelve
        // empty.
        const bool inUse = layer < static_cast<int>(m_heights.size());
        row.push_back(inUse ? std::to_string(m_heights[layer].min) : "");
        row.push_back(inUse ? std::to_string(m_heights[layer].max) : "");
    }
    // The empty error field of a file that was read.
    row.emplace_back();
    return row;
}

std::vector<std::string> CGeoFileSummary::CsvErrorRow(const std::string& path,
                                                      const std::string& error)
{
    // Sized from CsvColumns, so a new column there widens this row too; the path and region must
    // stay the first two columns and the error the last.
    std::vector<std::string> row(CsvColumns().size());
    row.front() = path;
    row[1] = RegionNameOf(path);
    row.back() = error;
    return row;
}
