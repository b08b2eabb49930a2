#include "geodata/GeoGrid.h"

#include "base/File.h"
#include "geodata/GeoGridReader.h"

#include <bit>
#include <cstring>

namespace
{

// A layer is written as it lies in memory, which must therefore be little-endian.
static_assert(std::endian::native == std::endian::little);

using Heights = short[CGeoGrid::MAX_LAYERS][CGeoGrid::CELL_COUNT];
using Kinds = BYTE[CGeoGrid::CELL_COUNT];

// The kinds follow the layers in the mapping.
constexpr std::size_t KINDS_OFFSET = sizeof(Heights);
constexpr std::size_t MAPPED_BYTES = KINDS_OFFSET + sizeof(Kinds);

} // namespace

CGeoGrid::CGeoGrid()
    : m_nLayerCount(0), m_nWrittenLayers(0), m_nWrittenRecords(0), m_memory(MAPPED_BYTES),
      m_height(*static_cast<Heights*>(m_memory.Data())),
      m_kind(*reinterpret_cast<Kinds*>(static_cast<BYTE*>(m_memory.Data()) + KINDS_OFFSET)),
      m_header()
{
}

void CGeoGrid::Clear()
{
    m_nLayerCount = 0;
    m_nWrittenLayers = 0;
    m_nWrittenRecords = 0;
    m_memory.Zero();
    std::memset(m_header, 0, sizeof(m_header));
}

// Layers are whole huge pages, so handing some back splits none that the load keeps.
int CGeoGrid::BeginLoad(LayerSet keep)
{
    m_nLayerCount = 0;
    std::memset(m_header, 0, sizeof(m_header));
    const int kept = m_nWrittenLayers;
    for (int k = 0; k < kept; ++k)
        if (!keep[k])
            m_memory.Zero(k * std::size_t{LAYER_BYTES}, LAYER_BYTES);
    m_memory.Zero(kept * std::size_t{LAYER_BYTES}, (MAX_LAYERS - kept) * std::size_t{LAYER_BYTES});
    return kept;
}

void CGeoGrid::Load(CArchive& ar, LayerSet keep)
{
    CGeoGridReader(*this, ar, keep).Read();
}

void CGeoGrid::Load(CArchive& ar, CValueCounts& counts, LayerSet keep)
{
    CGeoGridReader(*this, ar, keep, &counts).Read();
}

void CGeoGrid::Load(CArchive& ar, CGeoGridStripSink& sink)
{
    CGeoGridReader(*this, ar, sink).Read();
}

void CGeoGrid::KeepLoadMemoryOnThisThread(bool keep)
{
    CGeoGridReader::KeepStrips(keep);
}

void CGeoGrid::ZeroRows(LayerSet layers, int y0, int y1)
{
    constexpr std::size_t ROW_CELLS = GRID_SIZE;
    const std::size_t from = y0 * ROW_CELLS, cells = (y1 - y0) * ROW_CELLS;
    for (int k = 0; k < MAX_LAYERS; ++k)
        if (layers[k])
            m_memory.Zero(k * std::size_t{LAYER_BYTES} + from * sizeof(short),
                          cells * sizeof(short));
    m_memory.Zero(KINDS_OFFSET + from, cells);
}

void CGeoGrid::WriteLayer(BYTE nLayer, CFile* pFile) const
{
    pFile->Write(m_height[nLayer], LAYER_BYTES);
}

// Every cell of a block has the block's kind, so its top-left cell tells it.
std::array<long, 3> CGeoGrid::CountBlockKinds() const
{
    std::array<long, 3> counts{};
    constexpr int ROW_OF_BLOCKS = GRID_SIZE * BLOCK_SIZE;
    for (const BYTE* row = m_kind; row != m_kind + CELL_COUNT; row += ROW_OF_BLOCKS)
        for (int x = 0; x < GRID_SIZE; x += BLOCK_SIZE)
            ++counts[row[x]];
    return counts;
}
