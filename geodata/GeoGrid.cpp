#include "geodata/GeoGrid.h"

#include "geodata/GeoGridReader.h"
#include "platform/File.h"
#include "platform/StreamingStore.h"

#include <bit>
#include <cstring>

namespace
{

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
    // Nothing reads the cleared arrays before a load or a picture overwrites or reads all of
    // them, so the fill need not pass through the cache.
    StreamZero(m_height, sizeof(m_height));
    StreamZero(m_kind, sizeof(m_kind));
    StreamFence();
    std::memset(m_header, 0, sizeof(m_header));
}

void CGeoGrid::Load(CArchive& ar)
{
    CGeoGridReader(*this, ar).Read();
}

void CGeoGrid::WriteLayer(BYTE nLayer, CFile* pFile) const
{
    pFile->Write(m_height[nLayer], LAYER_BYTES);
}
