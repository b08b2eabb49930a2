#include "geodata/GeoGrid.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/ProgressScope.h"
#include "platform/StreamingStore.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{

constexpr WORD TYPE_FLAT = 0x0000;
constexpr WORD TYPE_COMPLEX = 0x0040;

// A layer is written as it lies in memory, which must therefore be little-endian.
static_assert(std::endian::native == std::endian::little);

// The file runs down each column of blocks while the grid lies in rows, so a block written
// straight into the grid touches a new page with every row, and rows of neighbouring block
// columns that share cache lines are evicted before they are reused. The reader therefore
// decodes STRIP_BLOCKS block columns into this strip, which has the grid's layout but only
// STRIP_WIDTH cells a row, and copies it into the grid row by row in runs of whole cache lines.
constexpr int STRIP_BLOCKS = 8;
constexpr int STRIP_WIDTH = STRIP_BLOCKS * CGeoGrid::BLOCK_SIZE;

struct BlockStrip
{
    short height[CGeoGrid::MAX_LAYERS][CGeoGrid::GRID_SIZE][STRIP_WIDTH];
    BYTE kind[CGeoGrid::GRID_SIZE][STRIP_WIDTH];
    // Layers 0..layers-1 may hold values; the others are still 0.
    int layers;
};

// Between loads the strip is all 0. One strip serves every grid: loads run one at a time, on the
// user-interface thread.
BlockStrip s_strip;

// Column of block column bx's first cell within its strip.
inline int StripColumn(int bx)
{
    return bx % STRIP_BLOCKS * CGeoGrid::BLOCK_SIZE;
}

inline void UseStripLayers(int layers)
{
    s_strip.layers = std::max(s_strip.layers, layers);
}

// Copies strip number `strip` into the grid, then empties the strip for the next one. Cells not
// decoded yet are 0 in the strip as in the cleared grid, so a strip cut short by an error leaves
// the grid as if every block had been written into it directly.
void FlushStrip(CGeoGrid& grid, int strip)
{
    const int x0 = strip * STRIP_WIDTH;
    for (int y = 0; y < CGeoGrid::GRID_SIZE; ++y)
    {
        const int row = y * CGeoGrid::GRID_SIZE + x0;
        for (int k = 0; k < s_strip.layers; ++k)
            StreamCopy(&grid.m_height[k][row], s_strip.height[k][y], sizeof(s_strip.height[k][y]));
        StreamCopy(&grid.m_kind[row], s_strip.kind[y], sizeof(s_strip.kind[y]));
    }
    StreamFence();
    std::memset(s_strip.height, 0, s_strip.layers * sizeof(s_strip.height[0]));
    std::memset(s_strip.kind, 0, sizeof(s_strip.kind));
    s_strip.layers = 0;
}

} // namespace

CGeoGrid::CGeoGrid()
{
    Clear();
}

void CGeoGrid::Clear()
{
    m_nLayerCount = 0;
    // Nothing reads the cleared arrays before a load or a picture overwrites or reads all of
    // them, so the fill need not pass through the cache.
    StreamZero(m_height, sizeof(m_height));
    StreamZero(m_kind, sizeof(m_kind));
    StreamFence();
    std::memset(m_header, 0, sizeof(m_header));
}

void CGeoGrid::Load(CArchive& ar)
{
    CProgressScope progress("Reading data file ...");
    Clear();
    ar.Read(m_header, HEADER_SIZE);

    int bx = 0;
    try
    {
        for (; bx < BLOCKS_PER_SIDE; ++bx)
        {
            progress.SetPercent(bx * 100.0 / (BLOCKS_PER_SIDE - 1));
            for (int by = 0; by < BLOCKS_PER_SIDE; ++by)
            {
                WORD type;
                ar >> type;
                if (type == TYPE_FLAT)
                    LoadFlatBlock(ar, bx, by);
                else if (type == TYPE_COMPLEX)
                    LoadComplexBlock(ar, bx, by);
                else if (type < TYPE_COMPLEX)
                    AfxThrowArchiveException(CArchiveException::badSchema,
                                             ar.GetFile()->GetFilePath());
                else
                    LoadMultiLayerBlock(ar, bx, by);
            }
            if (bx % STRIP_BLOCKS == STRIP_BLOCKS - 1)
                FlushStrip(*this, bx / STRIP_BLOCKS);
        }
    }
    catch (...)
    {
        // The grid keeps what was read before the error.
        FlushStrip(*this, bx / STRIP_BLOCKS);
        throw;
    }
}

void CGeoGrid::LoadFlatBlock(CArchive& ar, int bx, int by)
{
    m_nLayerCount = std::max<WORD>(m_nLayerCount, 2);
    UseStripLayers(2);
    WORD a, b;
    ar >> a >> b;
    const int x = StripColumn(bx);
    for (int y = by * BLOCK_SIZE; y < (by + 1) * BLOCK_SIZE; ++y)
    {
        std::fill_n(&s_strip.height[0][y][x], BLOCK_SIZE, static_cast<short>(a));
        std::fill_n(&s_strip.height[1][y][x], BLOCK_SIZE, static_cast<short>(b));
        std::fill_n(&s_strip.kind[y][x], BLOCK_SIZE, BLOCK_FLAT);
    }
}

void CGeoGrid::LoadComplexBlock(CArchive& ar, int bx, int by)
{
    m_nLayerCount = std::max<WORD>(m_nLayerCount, 1);
    UseStripLayers(1);
    const int x0 = StripColumn(bx);
    for (int x = x0; x < x0 + BLOCK_SIZE; ++x)
    {
        for (int y = by * BLOCK_SIZE; y < (by + 1) * BLOCK_SIZE; ++y)
        {
            WORD value;
            ar >> value;
            s_strip.height[0][y][x] = static_cast<short>(value);
            s_strip.kind[y][x] = BLOCK_COMPLEX;
        }
    }
}

void CGeoGrid::LoadMultiLayerBlock(CArchive& ar, int bx, int by)
{
    const int x0 = StripColumn(bx);
    for (int x = x0; x < x0 + BLOCK_SIZE; ++x)
    {
        for (int y = by * BLOCK_SIZE; y < (by + 1) * BLOCK_SIZE; ++y)
        {
            WORD count;
            ar >> count;
            s_strip.kind[y][x] = BLOCK_MULTILAYER;
            const int kept = std::min<int>(count, MAX_LAYERS);
            // Counted before the values arrive, so that a file ending among them still leaves
            // the strip to be copied and emptied whole.
            UseStripLayers(kept);
            for (int i = 0; i < kept; ++i)
            {
                WORD value;
                ar >> value;
                s_strip.height[i][y][x] = static_cast<short>(value);
            }
            for (int i = kept; i < count; ++i)
            {
                WORD dropped;
                ar >> dropped;
            }
            m_nLayerCount = std::min<WORD>(std::max(m_nLayerCount, count), MAX_LAYERS);
        }
    }
}

void CGeoGrid::WriteLayer(BYTE nLayer, CFile* pFile) const
{
    pFile->Write(m_height[nLayer], LAYER_BYTES);
}
