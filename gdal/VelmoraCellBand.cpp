/*
 * Gives GDAL a raster band over sampled cells, as many pixels a side as their step leaves. Window
 * reads go to the source first and fall back to GDAL's own path, which gets whole rows through
 * IReadBlock. The mask is owned here, while the overviews are plain pointers to bands owned
 * elsewhere, which must live as long as they are used.
 */
#include "gdal/VelmoraCellBand.h"

CVelmoraCellBand::CVelmoraCellBand(GDALDataset* dataset, CSampledCells cells,
                                   std::unique_ptr<CVelmoraCellBand> mask)
    : m_cells(std::move(cells)), m_mask(std::move(mask))
{
    // As GDAL's own masks and overviews: the dataset's, but none of its numbered bands.
    poDS = dataset;
    nBand = 0;
    eDataType = m_cells.GetSource().GetType();
    nRasterXSize = m_cells.GetSize();
    nRasterYSize = m_cells.GetSize();
    nBlockXSize = m_cells.GetSize();
    // One row a block, as ReadBlock delivers exactly one.
    nBlockYSize = 1;
}

int CVelmoraCellBand::GetMaskFlags()
{
    return m_mask ? 0 : GDALRasterBand::GetMaskFlags();
}

GDALRasterBand* CVelmoraCellBand::GetMaskBand()
{
    return m_mask ? m_mask.get() : GDALRasterBand::GetMaskBand();
}

GDALRasterBand* CVelmoraCellBand::GetOverview(int index)
{
    // Until SetOverviews is called the count is 0 and any index gives null.
    return index >= 0 && index < GetOverviewCount() ? m_overviews[index] : nullptr;
}

CPLErr CVelmoraCellBand::IReadBlock(int, int blockY, void* data)
{
    return m_cells.ReadBlock(blockY, data);
}

CPLErr CVelmoraCellBand::IRasterIO(GDALRWFlag rw, int x, int y, int width, int height, void* data,
                                   int bufWidth, int bufHeight, GDALDataType bufType,
                                   GSpacing pixelSpace, GSpacing lineSpace,
                                   GDALRasterIOExtraArg* extra)
{
    if (const std::optional<CPLErr> read = m_cells.ReadWindow(
            rw, x, y, width, height, data, bufWidth, bufHeight, bufType, pixelSpace, lineSpace))
        return *read;
    return GDALRasterBand::IRasterIO(rw, x, y, width, height, data, bufWidth, bufHeight, bufType,
                                     pixelSpace, lineSpace, extra);
}
