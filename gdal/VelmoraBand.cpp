/*
 * Presents one cell source as a numbered GDAL band, together with a mask and a chain of overviews
 * built over the same sources at larger steps. Reads try the direct window path first and leave
 * the rest to GDAL, which fetches rows through IReadBlock. With a mask, statistics, min/max and
 * histogram prepare both sources and run over the marked cells; without one, they are GDAL's own.
 * Overview calls weigh external overviews against the built-in ones, which the dataset can
 * withhold.
 */
#include "gdal/VelmoraBand.h"

#include "gdal/MaskedValues.h"
#include "gdal/VelmoraDataset.h"
#include "geodata/GeoGrid.h"

#include <string>

namespace
{
constexpr int FIRST_OVERVIEW_STEP = 2;
constexpr int LAST_OVERVIEW_STEP = 256;

std::unique_ptr<CVelmoraCellBand> MaskAt(GDALDataset* dataset,
                                         const std::shared_ptr<const CCellSource>& mask, int step)
{
    // A null mask stays null, so that a band without one gets overviews without one.
    return mask ? std::make_unique<CVelmoraCellBand>(dataset, CSampledCells(mask, step)) : nullptr;
}
} // namespace

// `cells` is moved into m_cells, so the body reaches the source through m_cells only. `mask` is
// shared by m_maskCells, which the statistics read, and by the mask bands.
CVelmoraBand::CVelmoraBand(GDALDataset* dataset, int band, std::shared_ptr<const CCellSource> cells,
                           std::shared_ptr<const CCellSource> mask, const char* description)
    : m_cells(std::move(cells), 1), m_maskCells(mask), m_mask(MaskAt(dataset, mask, 1))
{
    poDS = dataset;
    nBand = band;
    eDataType = m_cells.GetSource().GetType();
    nRasterXSize = CGeoGrid::GRID_SIZE;
    nRasterYSize = CGeoGrid::GRID_SIZE;
    nBlockXSize = CGeoGrid::GRID_SIZE;
    nBlockYSize = 1;
    GDALPamRasterBand::SetDescription(description);
    // Comes after poDS is set, since each overview is handed that pointer.
    AddOverviews(mask);
}

CVelmoraBand::~CVelmoraBand() = default;

void CVelmoraBand::AddOverviews(const std::shared_ptr<const CCellSource>& mask)
{
    std::vector<GDALRasterBand*> overviewMasks;
    // Doubling from 2 to 256 makes eight overviews, 1024 down to 8 pixels a side.
    for (int step = FIRST_OVERVIEW_STEP; step <= LAST_OVERVIEW_STEP; step *= 2)
    {
        auto overview = std::make_unique<CVelmoraCellBand>(
            poDS, CSampledCells(m_cells.GetSharedSource(), step), MaskAt(poDS, mask, step));
        // The raw pointer stays valid after the move below, which transfers ownership without
        // moving the band itself. The masks belong to the overviews, and m_mask merely lists them,
        // in the same order as m_overviews.
        overviewMasks.push_back(overview->GetOwnMask());
        m_overviews.push_back(std::move(overview));
    }
    if (m_mask)
        m_mask->SetOverviews(std::move(overviewMasks));
}

int CVelmoraBand::GetMaskFlags()
{
    // 0 sets none of GDAL's flags for all-valid, per-dataset, alpha or nodata masks: the band has
    // an ordinary mask of its own.
    return m_mask ? 0 : GDALPamRasterBand::GetMaskFlags();
}

GDALRasterBand* CVelmoraBand::GetMaskBand()
{
    return m_mask ? m_mask.get() : GDALPamRasterBand::GetMaskBand();
}

int CVelmoraBand::GetOverviewCount()
{
    // GetOverview makes the same choice, so that an index below this count refers to the same set.
    // The two must change together.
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
    // The cast relies on the constructor having been given a CVelmoraDataset. When the dataset
    // does not offer them, the count is 0 and GetOverview returns null for any index.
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
    // An error from the source is a result too and is returned here; only a read that ReadWindow
    // declines goes on to GDAL.
    if (const std::optional<CPLErr> read = m_cells.ReadWindow(
            rw, x, y, width, height, data, bufWidth, bufHeight, bufType, pixelSpace, lineSpace))
        return *read;
    return GDALPamRasterBand::IRasterIO(rw, x, y, width, height, data, bufWidth, bufHeight, bufType,
                                        pixelSpace, lineSpace, extra);
}

// Dereferences m_maskCells, so callers must first have checked that the band has a mask. If the
// values fail, the mask is left alone and their error is returned.
CPLErr CVelmoraBand::PrepareMasked() const
{
    const CPLErr values = m_cells.GetSource().Prepare();
    return values == CE_None ? m_maskCells->Prepare() : values;
}

CPLErr CVelmoraBand::ComputeStatistics(int approx, double* min, double* max, double* mean,
                                       double* stdDev, GDALProgressFunc progress,
                                       void* progressData)
{
    if (!m_maskCells)
        return GDALPamRasterBand::ComputeStatistics(approx, min, max, mean, stdDev, progress,
                                                    progressData);
    const std::optional<CMaskedValues::Summary> summary = SummariseMasked("statistics");
    if (!summary)
        return CE_Failure;
    // Callers may pass null for figures they do not want.
    for (auto [out, value] : {std::pair{min, summary->min}, std::pair{max, summary->max},
                              std::pair{mean, summary->mean}, std::pair{stdDev, summary->stdDev}})
        if (out)
            *out = value;
    SetStatistics(summary->min, summary->max, summary->mean, summary->stdDev);
    // 1048576 marked cells of 2048 x 2048 give 25.
    const double validPercent = 100.0 * double(summary->count) / CGeoGrid::CELL_COUNT;
    SetMetadataItem("STATISTICS_VALID_PERCENT", CPLSPrintf("%.4g", validPercent));
    // The scan runs in one go, so progress is reported once, as complete.
    if (progress)
        progress(1.0, nullptr, progressData);
    return CE_None;
}

CPLErr CVelmoraBand::ComputeRasterMinMax(int approx, double* minMax)
{
    if (!m_maskCells)
        return GDALPamRasterBand::ComputeRasterMinMax(approx, minMax);
    const std::optional<CMaskedValues::Summary> summary = SummariseMasked("min/max");
    if (!summary)
        return CE_Failure;
    // Written only on success; after an error the caller's array is as it was.
    minMax[0] = summary->min;
    minMax[1] = summary->max;
    return CE_None;
}

std::optional<CMaskedValues::Summary> CVelmoraBand::SummariseMasked(const char* what) const
{
    if (PrepareMasked() != CE_None)
        return std::nullopt;
    const CMaskedValues::Summary summary =
        CMaskedValues(m_cells.GetSource(), *m_maskCells).Summarise();
    // The summary's zeros would otherwise pass for real heights.
    if (summary.count == 0)
    {
        CPLError(CE_Failure, CPLE_AppDefined,
                 "Failed to compute %s, no valid pixels found in sampling.", what);
        return std::nullopt;
    }
    return summary;
}

CPLErr CVelmoraBand::GetHistogram(double min, double max, int buckets, GUIntBig* histogram,
                                  int includeOutOfRange, int approx, GDALProgressFunc progress,
                                  void* progressData)
{
    if (!m_maskCells)
        return GDALPamRasterBand::GetHistogram(min, max, buckets, histogram, includeOutOfRange,
                                               approx, progress, progressData);
    // The counts go to buckets 0..buckets-1, the end ones taking what lies outside.
    if (buckets < 1)
    {
        CPLError(CE_Failure, CPLE_IllegalArg, "GetHistogram(): %d buckets", buckets);
        return CE_Failure;
    }
    if (const CPLErr prepared = PrepareMasked(); prepared != CE_None)
        return prepared;
    // Unlike the statistics, a layer with no marked cell is no error here: all buckets come back
    // 0.
    CMaskedValues(m_cells.GetSource(), *m_maskCells)
        .CountInto(min, max, buckets, histogram, includeOutOfRange != 0);
    if (progress)
        progress(1.0, nullptr, progressData);
    return CE_None;
}
