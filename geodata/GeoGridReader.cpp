#include "geodata/GeoGridReader.h"

#include "geodata/GeoGrid.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/ProgressScope.h"
#include "platform/StreamingStore.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr WORD TYPE_FLAT = 0x0000;
constexpr WORD TYPE_COMPLEX = 0x0040;

// The file runs down each column of blocks while the grid lies in rows, so a block written
// straight into the grid touches a new page with every row, and rows of neighbouring block
// columns that share cache lines are evicted before they are reused. The reader therefore
// decodes STRIP_BLOCKS block columns into a strip, which has the grid's layout but only
// STRIP_WIDTH cells a row, and copies it into the grid row by row in runs of whole cache lines.
constexpr int STRIP_BLOCKS = 8;
constexpr int STRIP_WIDTH = STRIP_BLOCKS * CGeoGrid::BLOCK_SIZE;

// Column of block column bx's first cell within its strip.
inline int StripColumn(int bx)
{
    return bx % STRIP_BLOCKS * CGeoGrid::BLOCK_SIZE;
}

} // namespace

// All 0 between strips.
struct CGeoGridReader::BlockStrip
{
    short height[CGeoGrid::MAX_LAYERS][CGeoGrid::GRID_SIZE][STRIP_WIDTH];
    BYTE kind[CGeoGrid::GRID_SIZE][STRIP_WIDTH];
    // Layers 0..layers-1 may hold values; the others are still 0.
    int layers;
};

CGeoGridReader::CGeoGridReader(CGeoGrid& grid, CArchive& ar)
    : m_grid(grid), m_ar(ar), m_strip(std::make_unique<BlockStrip>())
{
}

CGeoGridReader::~CGeoGridReader() = default;

void CGeoGridReader::Read()
{
    CProgressScope progress("Reading data file ...");
    m_grid.Clear();
    m_ar.Read(m_grid.m_header, CGeoGrid::HEADER_SIZE);

    int bx = 0;
    try
    {
        for (; bx < CGeoGrid::BLOCKS_PER_SIDE; ++bx)
        {
            progress.SetPercent(bx * 100.0 / (CGeoGrid::BLOCKS_PER_SIDE - 1));
            for (int by = 0; by < CGeoGrid::BLOCKS_PER_SIDE; ++by)
                ReadBlock(bx, by);
            if (bx % STRIP_BLOCKS == STRIP_BLOCKS - 1)
                FlushStrip(bx / STRIP_BLOCKS);
        }
    }
    catch (...)
    {
        // The grid keeps what was read before the error.
        FlushStrip(bx / STRIP_BLOCKS);
        throw;
    }
}

void CGeoGridReader::ReadBlock(int bx, int by)
{
    WORD type;
    m_ar >> type;
    if (type == TYPE_FLAT)
        ReadFlatBlock(bx, by);
    else if (type == TYPE_COMPLEX)
        ReadComplexBlock(bx, by);
    else if (type < TYPE_COMPLEX)
        AfxThrowArchiveException(CArchiveException::badSchema, m_ar.GetFile()->GetFilePath());
    else
        ReadMultiLayerBlock(bx, by);
}

void CGeoGridReader::UseStripLayers(int layers)
{
    m_strip->layers = std::max(m_strip->layers, layers);
}

// Cells not decoded yet are 0 in the strip as in the cleared grid, so a strip cut short by an
// error leaves the grid as if every block had been written into it directly.
void CGeoGridReader::FlushStrip(int strip)
{
    BlockStrip& s = *m_strip;
    const int x0 = strip * STRIP_WIDTH;
    for (int y = 0; y < CGeoGrid::GRID_SIZE; ++y)
    {
        const int row = y * CGeoGrid::GRID_SIZE + x0;
        for (int k = 0; k < s.layers; ++k)
            StreamCopy(&m_grid.m_height[k][row], s.height[k][y], sizeof(s.height[k][y]));
        StreamCopy(&m_grid.m_kind[row], s.kind[y], sizeof(s.kind[y]));
    }
    StreamFence();
    std::memset(s.height, 0, s.layers * sizeof(s.height[0]));
    std::memset(s.kind, 0, sizeof(s.kind));
    s.layers = 0;
}

void CGeoGridReader::ReadFlatBlock(int bx, int by)
{
    m_grid.m_nLayerCount = std::max<WORD>(m_grid.m_nLayerCount, 2);
    UseStripLayers(2);
    WORD a, b;
    m_ar >> a >> b;
    BlockStrip& s = *m_strip;
    const int x = StripColumn(bx);
    for (int y = by * CGeoGrid::BLOCK_SIZE; y < (by + 1) * CGeoGrid::BLOCK_SIZE; ++y)
    {
        std::fill_n(&s.height[0][y][x], CGeoGrid::BLOCK_SIZE, static_cast<short>(a));
        std::fill_n(&s.height[1][y][x], CGeoGrid::BLOCK_SIZE, static_cast<short>(b));
        std::fill_n(&s.kind[y][x], CGeoGrid::BLOCK_SIZE, BLOCK_FLAT);
    }
}

void CGeoGridReader::ReadComplexBlock(int bx, int by)
{
    m_grid.m_nLayerCount = std::max<WORD>(m_grid.m_nLayerCount, 1);
    UseStripLayers(1);
    BlockStrip& s = *m_strip;
    const int x0 = StripColumn(bx);
    for (int x = x0; x < x0 + CGeoGrid::BLOCK_SIZE; ++x)
    {
        for (int y = by * CGeoGrid::BLOCK_SIZE; y < (by + 1) * CGeoGrid::BLOCK_SIZE; ++y)
        {
            WORD value;
            m_ar >> value;
            s.height[0][y][x] = static_cast<short>(value);
            s.kind[y][x] = BLOCK_COMPLEX;
        }
    }
}

void CGeoGridReader::ReadMultiLayerBlock(int bx, int by)
{
    BlockStrip& s = *m_strip;
    const int x0 = StripColumn(bx);
    for (int x = x0; x < x0 + CGeoGrid::BLOCK_SIZE; ++x)
    {
        for (int y = by * CGeoGrid::BLOCK_SIZE; y < (by + 1) * CGeoGrid::BLOCK_SIZE; ++y)
        {
            WORD count;
            m_ar >> count;
            s.kind[y][x] = BLOCK_MULTILAYER;
            const int kept = std::min<int>(count, CGeoGrid::MAX_LAYERS);
            // Counted before the values arrive, so that a file ending among them still leaves
            // the strip to be copied and emptied whole.
            UseStripLayers(kept);
            for (int i = 0; i < kept; ++i)
            {
                WORD value;
                m_ar >> value;
                s.height[i][y][x] = static_cast<short>(value);
            }
            for (int i = kept; i < count; ++i)
            {
                WORD dropped;
                m_ar >> dropped;
            }
            m_grid.m_nLayerCount =
                std::min<WORD>(std::max(m_grid.m_nLayerCount, count), CGeoGrid::MAX_LAYERS);
        }
    }
}
