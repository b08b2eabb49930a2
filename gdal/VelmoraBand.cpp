#include "gdal/VelmoraBand.h"

#include "gdal/VelmoraDataset.h"
#include "geodata/GeoGrid.h"

namespace
{
constexpr int FIRST_OVERVIEW_STEP = 2;
constexpr int LAST_OVERVIEW_STEP = 256;

std::unique_ptr<CVelmoraCellBand> MaskAt(GDALDataset* dataset,
                                         const std::shared_ptr<const CCellSource>& mask, int step)
{
    return mask ? std::make_unique<CVelmoraCellBand>(dataset, CSampledCells(mask, step)) : nullptr;
}
} // namespace

CVelmoraBand::CVelmoraBand(GDALDataset* dataset, int band, std::shared_ptr<const CCellSource> cells,
                           std::shared_ptr<const CCellSource> mask, const char* description)
    : m_cells(std::move(cells), 1), m_mask(MaskAt(dataset, mask, 1))
{
    poDS = dataset;
    nBand = band;
    eDataType = m_cells.GetSource().GetType();
    nRasterXSize = CGeoGrid::GRID_SIZE;
    nRasterYSize = CGeoGrid::GRID_SIZE;
    nBlockXSize = CGeoGrid::GRID_SIZE;
    nBlockYSize = 1;
    GDALPamRasterBand::SetDescription(description);
    AddOverviews(mask);
}

CVelmoraBand::~CVelmoraBand() = default;

void CVelmoraBand::AddOverviews(const std::shared_ptr<const CCellSource>& mask)
{
    std::vector<GDALRasterBand*> overviewMasks;
    for (int step = FIRST_OVERVIEW_STEP; step <= LAST_OVERVIEW_STEP; step *= 2)
    {
        auto overview = std::make_unique<CVelmoraCellBand>(
            poDS, CSampledCells(m_cells.GetSharedSource(), step), MaskAt(poDS, mask, step));
        overviewMasks.push_back(overview->GetOwnMask());
        m_overviews.push_back(std::move(overview));
    }
    if (m_mask)
        m_mask->SetOverviews(std::move(overviewMasks));
}

int CVelmoraBand::GetMaskFlags()
{
    return m_mask ? 0 : GDALPamRasterBand::GetMaskFlags();
}

GDALRasterBand* CVelmoraBand::GetMaskBand()
{
    return m_mask ? m_mask.get() : GDALPamRasterBand::GetMaskBand();
}

int CVelmoraBand::GetOverviewCount()
{
    const int external = GDALPamRasterBand::GetOverviewCount();
    return external > 0 ? external : OwnOverviewCount();
}

GDALRasterBand* CVelmoraBand::GetOverview(int index)
{
    if (GDALPamRasterBand::GetOverviewCount() > 0)
        return GDALPamRasterBand::GetOverview(index);
    return index >= 0 && index < OwnOverviewCount() ? m_overviews[index].get() : nullptr;
}

int CVelmoraBand::OwnOverviewCount() const
{
    const bool offered = static_cast<const CVelmoraDataset*>(poDS)->OffersOwnOverviews();
    return offered ? static_cast<int>(m_overviews.size()) : 0;
}

CPLErr CVelmoraBand::IReadBlock(int, int blockY, void* data)
{
    return m_cells.ReadBlock(blockY, data);
}

CPLErr CVelmoraBand::IRasterIO(GDALRWFlag rw, int x, int y, int width, int height, void* data,
                               int bufWidth, int bufHeight, GDALDataType bufType,
                               GSpacing pixelSpace, GSpacing lineSpace, GDALRasterIOExtraArg* extra)
{
    bool handled = false;
    const CPLErr result = m_cells.ReadWindow(rw, x, y, width, height, data, bufWidth, bufHeight,
                                             bufType, pixelSpace, lineSpace, &handled);
    if (handled)
        return result;
    return GDALPamRasterBand::IRasterIO(rw, x, y, width, height, data, bufWidth, bufHeight, bufType,
                                        pixelSpace, lineSpace, extra);
}
