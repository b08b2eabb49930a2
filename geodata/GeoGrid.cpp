#include "geodata/GeoGrid.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/ProgressScope.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{

constexpr WORD TYPE_FLAT = 0x0000;
constexpr WORD TYPE_COMPLEX = 0x0040;

// Index of the top-left cell of block (bx, by).
inline int BlockOrigin(int bx, int by)
{
    return by * CGeoGrid::BLOCK_SIZE * CGeoGrid::GRID_SIZE + bx * CGeoGrid::BLOCK_SIZE;
}

// A layer is written as it lies in memory, which must therefore be little-endian.
static_assert(std::endian::native == std::endian::little);

} // namespace

CGeoGrid::CGeoGrid()
{
    Clear();
}

void CGeoGrid::Clear()
{
    m_nLayerCount = 0;
    std::memset(m_height, 0, sizeof(m_height));
    std::memset(m_kind, 0, sizeof(m_kind));
    std::memset(m_header, 0, sizeof(m_header));
}

void CGeoGrid::Load(CArchive& ar)
{
    CProgressScope progress("Reading data file ...");
    Clear();
    ar.Read(m_header, HEADER_SIZE);

    for (int bx = 0; bx < BLOCKS_PER_SIDE; ++bx)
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
    }
}

void CGeoGrid::LoadFlatBlock(CArchive& ar, int bx, int by)
{
    m_nLayerCount = std::max<WORD>(m_nLayerCount, 2);
    WORD a, b;
    ar >> a >> b;
    const int origin = BlockOrigin(bx, by);
    for (int dy = 0; dy < BLOCK_SIZE; ++dy)
    {
        const int row = origin + dy * GRID_SIZE;
        std::fill_n(&m_height[0][row], BLOCK_SIZE, static_cast<short>(a));
        std::fill_n(&m_height[1][row], BLOCK_SIZE, static_cast<short>(b));
        std::fill_n(&m_kind[row], BLOCK_SIZE, BLOCK_FLAT);
    }
}

void CGeoGrid::LoadComplexBlock(CArchive& ar, int bx, int by)
{
    m_nLayerCount = std::max<WORD>(m_nLayerCount, 1);
    const int origin = BlockOrigin(bx, by);
    for (int dx = 0; dx < BLOCK_SIZE; ++dx)
    {
        for (int dy = 0; dy < BLOCK_SIZE; ++dy)
        {
            const int cell = origin + dy * GRID_SIZE + dx;
            WORD value;
            ar >> value;
            m_height[0][cell] = static_cast<short>(value);
            m_kind[cell] = BLOCK_COMPLEX;
        }
    }
}

void CGeoGrid::LoadMultiLayerBlock(CArchive& ar, int bx, int by)
{
    const int origin = BlockOrigin(bx, by);
    for (int dx = 0; dx < BLOCK_SIZE; ++dx)
    {
        for (int dy = 0; dy < BLOCK_SIZE; ++dy)
        {
            const int cell = origin + dy * GRID_SIZE + dx;
            WORD count;
            ar >> count;
            m_kind[cell] = BLOCK_MULTILAYER;
            for (UINT i = 0; i < count; ++i)
            {
                WORD value;
                ar >> value;
                if (i < MAX_LAYERS)
                    m_height[i][cell] = static_cast<short>(value);
            }
            m_nLayerCount = std::min<WORD>(std::max(m_nLayerCount, count), MAX_LAYERS);
        }
    }
}

void CGeoGrid::WriteLayer(BYTE nLayer, CFile* pFile) const
{
    pFile->Write(m_height[nLayer], LAYER_BYTES);
}
