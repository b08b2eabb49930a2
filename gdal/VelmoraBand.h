#pragma once

#include "gdal/MaskedValues.h"
#include "gdal/SampledCells.h"
#include "gdal/VelmoraCellBand.h"

#include <gdal_pam.h>

#include <memory>
#include <optional>
#include <vector>

// One band of a region dataset, 2048 x 2048 cells: a height layer or the block-kind map. Reads at
// the band's own size come straight from its source, never through GDAL's block cache, and are
// safe from several threads at once, as are those of its overviews and mask. Its statistics,
// nodata and other settings go to the dataset's .aux.xml.
//
// It offers overviews at 2, 4 ... 256 that take every N-th cell of every N-th row, as the
// viewer's zoom does, unless an external .ovr exists, which it reports instead. A band whose
// layer some cells hold no value in has a mask: 255 where the cell holds one, else 0.
class CVelmoraBand : public GDALPamRasterBand
{
public:
    // `dataset` is a CVelmoraDataset. `mask`, 255 where a cell holds a value and 0 where not, is
    // none when every cell does.
    CVelmoraBand(GDALDataset* dataset, int band, std::shared_ptr<const CCellSource> cells,
                 std::shared_ptr<const CCellSource> mask, const char* description);
    ~CVelmoraBand() override;

    int GetMaskFlags() override;
    GDALRasterBand* GetMaskBand() override;
    int GetOverviewCount() override;
    GDALRasterBand* GetOverview(int index) override;
    // Over the cells that the mask marks, exact (also when an estimate is allowed).
    CPLErr ComputeStatistics(int approx, double* min, double* max, double* mean, double* stdDev,
                             GDALProgressFunc progress, void* progressData) override;
    CPLErr ComputeRasterMinMax(int approx, double* minMax) override;
    CPLErr GetHistogram(double min, double max, int buckets, GUIntBig* histogram,
                        int includeOutOfRange, int approx, GDALProgressFunc progress,
                        void* progressData) override;

protected:
    CPLErr IReadBlock(int blockX, int blockY, void* data) override;
    CPLErr IRasterIO(GDALRWFlag rw, int x, int y, int width, int height, void* data, int bufWidth,
                     int bufHeight, GDALDataType bufType, GSpacing pixelSpace, GSpacing lineSpace,
                     GDALRasterIOExtraArg* extra) override;

private:
    void AddOverviews(const std::shared_ptr<const CCellSource>& mask);
    int OwnOverviewCount() const;
    // Both sources ready for a masked statistic, or an error.
    CPLErr PrepareMasked() const;
    // The summary of the cells that hold a value; none, with the error told in GDAL's words for
    // `what`, when the sources fail or no cell holds one.
    std::optional<CMaskedValues::Summary> SummariseMasked(const char* what) const;

    CSampledCells m_cells;
    std::shared_ptr<const CCellSource> m_maskCells;
    std::unique_ptr<CVelmoraCellBand> m_mask;
    std::vector<std::unique_ptr<CVelmoraCellBand>> m_overviews;
};
