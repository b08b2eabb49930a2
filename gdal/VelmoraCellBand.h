#pragma once

#include "gdal/SampledCells.h"

#include <memory>
#include <vector>

// A band of sampled cells that GDAL reaches through another band: an overview, or a mask (255
// where the layer holds a value, 0 where it does not), each read straight from its source.
class CVelmoraCellBand : public GDALRasterBand
{
public:
    // `mask`, when given, is this band's mask, which it owns.
    CVelmoraCellBand(GDALDataset* dataset, CSampledCells cells,
                     std::unique_ptr<CVelmoraCellBand> mask = nullptr);

    // For a mask band: the masks of its band's overviews, which are this band's overviews.
    void SetOverviews(std::vector<GDALRasterBand*> overviews)
    {
        m_overviews = std::move(overviews);
    }
    CVelmoraCellBand* GetOwnMask() const { return m_mask.get(); }

    int GetMaskFlags() override;
    GDALRasterBand* GetMaskBand() override;
    int GetOverviewCount() override { return static_cast<int>(m_overviews.size()); }
    GDALRasterBand* GetOverview(int index) override;

protected:
    CPLErr IReadBlock(int blockX, int blockY, void* data) override;
    CPLErr IRasterIO(GDALRWFlag rw, int x, int y, int width, int height, void* data, int bufWidth,
                     int bufHeight, GDALDataType bufType, GSpacing pixelSpace, GSpacing lineSpace,
                     GDALRasterIOExtraArg* extra) override;

private:
    CSampledCells m_cells;
    std::unique_ptr<CVelmoraCellBand> m_mask;
    std::vector<GDALRasterBand*> m_overviews;
};
