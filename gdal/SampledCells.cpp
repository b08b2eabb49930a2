/*
 * Turns pixel positions into source cells by multiplying them by the step, and prepares the source
 * before each read from it.
 */
#include "gdal/SampledCells.h"

#include "geodata/GeoGrid.h"

#include <vector>

int CSampledCells::GetSize() const
{
    // 2048 cells at step 256 give 8 pixels a side.
    return CGeoGrid::GRID_SIZE / m_step;
}

CPLErr CSampledCells::ReadBlock(int blockY, void* data) const
{
    const CPLErr prepared = m_source->Prepare();
    // At step 4, block row 3 is source row 12.
    if (prepared == CE_None)
        m_source->ReadRow(0, blockY * m_step, m_step, GetSize(), data);
    return prepared;
}

std::optional<CPLErr> CSampledCells::ReadWindow(GDALRWFlag rw, int x, int y, int width, int height,
                                                void* data, int bufWidth, int bufHeight,
                                                GDALDataType bufType, GSpacing pixelSpace,
                                                GSpacing lineSpace) const
{
    // Decided before the source is prepared, so that a read left to GDAL decodes nothing here.
    if (rw != GF_Read || bufWidth != width || bufHeight != height)
        return std::nullopt;
    const CPLErr prepared = m_source->Prepare();
    if (prepared != CE_None)
        return prepared;
    const GDALDataType type = m_source->GetType();
    const int cellBytes = GDALGetDataTypeSizeBytes(type);
    // When type and spacing match, rows go directly into the caller's buffer; otherwise each
    // passes through `row`, and GDALCopyWords64 converts it and spreads it out.
    const bool straight = bufType == type && pixelSpace == cellBytes;
    std::vector<GByte> row(straight ? 0 : static_cast<std::size_t>(width) * cellBytes);
    for (int r = 0; r < height; ++r)
    {
        auto* out = static_cast<GByte*>(data) + r * lineSpace;
        m_source->ReadRow(x * m_step, (y + r) * m_step, m_step, width, straight ? out : row.data());
        if (!straight)
            GDALCopyWords64(row.data(), type, cellBytes, out, bufType, static_cast<int>(pixelSpace),
                            width);
    }
    return CE_None;
}
