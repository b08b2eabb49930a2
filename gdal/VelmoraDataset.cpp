#include "gdal/VelmoraDataset.h"

#include "base/Exception.h"
#include "gdal/LayerCells.h"
#include "gdal/LayoutCells.h"
#include "gdal/OpenLayouts.h"
#include "gdal/VelmoraBand.h"
#include "gdal/VelmoraKindsBand.h"
#include "gdal/VsiFile.h"
#include "geodata/GeoFileLoader.h"
#include "geodata/RecordLayout.h"
#include "geodata/RegionPlace.h"

#include <cpl_string.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

namespace
{
// The shortest file that holds every record: all of them flat, a type word and two heights.
constexpr vsi_l_offset SHORTEST_FILE =
    CGeoGrid::HEADER_SIZE + CRecordLayout::RECORD_COUNT * 3 * sizeof(WORD);
constexpr const char* REGION_OPTION = "REGION";
constexpr const char* EXTENSION = "dat";

struct KindCount
{
    // Also the index of this kind's count in what CountBlockKinds returns.
    BYTE kind;
    const char* key;
};
constexpr std::array<KindCount, 3> KIND_COUNTS = {{
    {BLOCK_FLAT, "FLAT_BLOCKS"},
    {BLOCK_COMPLEX, "COMPLEX_BLOCKS"},
    {BLOCK_MULTILAYER, "MULTILAYER_BLOCKS"},
}};

constexpr std::string_view GZIP_PREFIX = "/vsigzip/";
constexpr std::string_view GZIP_SUFFIX = ".gz";

// The region file's own name: a gzip stream's without its .gz.
std::string RegionFileName(const std::string& path)
{
    if (path.starts_with(GZIP_PREFIX) && path.ends_with(GZIP_SUFFIX))
        return path.substr(0, path.size() - GZIP_SUFFIX.size());
    return path;
}

bool IsLongDatFile(const char* path)
{
    VSIStatBufL stat;
    return EQUAL(CPLGetExtension(RegionFileName(path).c_str()), EXTENSION) &&
           VSIStatL(path, &stat) == 0 && VSI_ISREG(stat.st_mode) &&
           static_cast<vsi_l_offset>(stat.st_size) >= SHORTEST_FILE;
}

// The selection that a view needs of the file: a layer, or -1 for the block-kind map.
int NeededSelection(const CVelmoraName& name)
{
    switch (name.GetView())
    {
    case CVelmoraName::View::Kinds:
        return -1;
    case CVelmoraName::View::Layer:
        return name.GetLayer();
    default:
        return 0;
    }
}

// What a view's .aux.xml section and .ovr are named by, beside the file's own name.
const char* ViewSuffix(const CVelmoraName& name)
{
    static const std::array<const char*, CGeoGrid::MAX_LAYERS> layers = {
        "layer0", "layer1", "layer2", "layer3", "layer4", "layer5", "layer6", "layer7"};
    switch (name.GetView())
    {
    case CVelmoraName::View::Layers:
        return "layers";
    case CVelmoraName::View::Layer:
        return layers[name.GetLayer()];
    case CVelmoraName::View::Kinds:
        return "kinds";
    default:
        return nullptr;
    }
}

// The layout that Identify found last on this thread, for the open that GDAL runs right after
// it: one scan of the file, not two. Kept with the file's stamp, so that a file changed in
// between is scanned again.
struct IdentifiedLayout
{
    std::string path;
    std::optional<COpenLayouts::Stamp> stamp;
    std::shared_ptr<const CRecordLayout> layout;

    static IdentifiedLayout Of(const std::string& path)
    {
        return {path, COpenLayouts::Stamp::Of(path), nullptr};
    }
    bool IsOf(const IdentifiedLayout& other) const
    {
        return stamp && path == other.path && stamp == other.stamp;
    }
};
thread_local IdentifiedLayout t_identified;

} // namespace

CVelmoraDataset::CVelmoraDataset(const CVelmoraName& name,
                                 std::shared_ptr<const CRecordLayout> layout)
    : m_name(name), m_layout(std::move(layout))
{
    nRasterXSize = CGeoGrid::GRID_SIZE;
    nRasterYSize = CGeoGrid::GRID_SIZE;
}

CVelmoraDataset::~CVelmoraDataset()
{
    FlushCache(true);
}

int CVelmoraDataset::Identify(GDALOpenInfo* openInfo)
{
    if (CVelmoraName::HasPrefix(openInfo->pszFilename))
        return TRUE;
    if (!IsLongDatFile(openInfo->pszFilename))
        return FALSE;
    IdentifiedLayout identified = IdentifiedLayout::Of(openInfo->pszFilename);
    identified.layout = ScanLayout(openInfo->pszFilename, false);
    const bool claimed = identified.layout != nullptr;
    t_identified = claimed ? std::move(identified) : IdentifiedLayout{};
    return claimed;
}

// The layout that Identify has just found of this file, or a new scan.
std::shared_ptr<const CRecordLayout> CVelmoraDataset::TakeLayout(const std::string& path,
                                                                 bool reportErrors)
{
    IdentifiedLayout identified = std::exchange(t_identified, IdentifiedLayout{});
    if (identified.IsOf(IdentifiedLayout::Of(path)))
        return identified.layout;
    return ScanLayout(path, reportErrors);
}

GDALDataset* CVelmoraDataset::Open(GDALOpenInfo* openInfo)
{
    const bool prefixed = CVelmoraName::HasPrefix(openInfo->pszFilename);
    if (!prefixed && !IsLongDatFile(openInfo->pszFilename))
        return nullptr;
    const std::optional<CVelmoraName> name = CVelmoraName::Parse(openInfo->pszFilename);
    if (!name)
    {
        CPLError(CE_Failure, CPLE_OpenFailed,
                 "Not a Velmora name: %s (expected Velmora:\"PATH\" followed by nothing, "
                 ":layers, :layer0 to :layer7 or :kinds)",
                 openInfo->pszFilename);
        return nullptr;
    }
    if (openInfo->eAccess == GA_Update)
    {
        CPLError(CE_Failure, CPLE_NotSupported, "The Velmora driver opens region files read-only.");
        return nullptr;
    }
    const GUInt32 errorsBefore = CPLGetErrorCounter();
    std::shared_ptr<const CRecordLayout> layout = TakeLayout(name->GetPath(), prefixed);
    // A file that does not read has told why; only an empty one goes on to lack the selection.
    if (!layout && (!prefixed || CPLGetErrorCounter() != errorsBefore))
        return nullptr;
    const int layerCount = layout ? layout->GetLayerCount() : 0;
    if (!layout || !CGeoFileLoader::HasSelection(NeededSelection(*name), layerCount))
    {
        CPLError(
            CE_Failure, CPLE_OpenFailed, "%s",
            CGeoFileLoader::AbsentSelectionText(name->GetPath(), NeededSelection(*name), layerCount)
                .c_str());
        return nullptr;
    }
    auto dataset = std::unique_ptr<CVelmoraDataset>(new CVelmoraDataset(*name, layout));
    if (!dataset->TakePlace(openInfo))
        return nullptr;
    dataset->AddBands();
    dataset->SetLayoutMetadata();
    dataset->SetDescription(openInfo->pszFilename);
    dataset->ReadSidecars(openInfo);
    return dataset.release();
}

// The records' layout through GDAL's virtual files (the one that an open dataset of the file
// holds, if any), or nothing for a file that does not read. A file of length 0 has no records:
// it is a region of no layers.
std::shared_ptr<const CRecordLayout> CVelmoraDataset::ScanLayout(const std::string& path,
                                                                 bool reportErrors)
{
    if (std::shared_ptr<const CRecordLayout> open = COpenLayouts::Find(path))
        return open;
    try
    {
        // Taken before the scan: a file that changes during it has a newer stamp.
        const std::optional<COpenLayouts::Stamp> stamp = COpenLayouts::Stamp::Of(path);
        CVsiFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead, &error))
            throw error;
        std::shared_ptr<const CRecordLayout> layout;
        const auto scan = [&](CArchive& ar) { layout = std::make_shared<CRecordLayout>(ar); };
        if (CGeoFileLoader::Load(file, scan, CVsiFile::LOAD_BUFFER_SIZE) == 0)
            return nullptr;
        if (stamp)
            COpenLayouts::Keep(path, *stamp, layout);
        return layout;
    }
    catch (const CException& e)
    {
        if (reportErrors)
            CPLError(CE_Failure, CPLE_OpenFailed, "%s", CGeoFileLoader::ErrorText(path, e).c_str());
    }
    catch (const std::bad_alloc&)
    {
        CPLError(CE_Failure, CPLE_OutOfMemory, "Not enough memory to read %s", path.c_str());
    }
    return nullptr;
}

// The geotransform of the region's place: the REGION open option's (X_Y, as a file name gives
// it), else the file name's, else origin 0, 0.
bool CVelmoraDataset::TakePlace(GDALOpenInfo* openInfo)
{
    RegionPlace place =
        RegionPlace::FromPath(RegionFileName(m_name.GetPath())).value_or(RegionPlace{0, 0});
    if (const char* option = CSLFetchNameValue(openInfo->papszOpenOptions, REGION_OPTION))
    {
        const std::optional<RegionPlace> given =
            RegionPlace::FromPath(std::string(option) + "." + EXTENSION);
        if (!given)
        {
            CPLError(CE_Failure, CPLE_IllegalArg,
                     "REGION=%s is not a region's place (expected X_Y, two numbers)", option);
            return false;
        }
        place = *given;
    }
    m_geoTransform = place.GeoTransform();
    return true;
}

void CVelmoraDataset::AddHeightBand(int band, int layer)
{
    const std::string description = "layer " + std::to_string(layer);
    std::shared_ptr<const CCellSource> mask;
    if (m_layout->GetFewestValues() <= layer)
        mask = std::make_shared<CLayoutCells>(m_layout, layer);
    SetBand(band, new CVelmoraBand(this, band,
                                   std::make_shared<CLayerCells>(m_name.GetPath(), m_layout, layer),
                                   mask, description.c_str()));
}

void CVelmoraDataset::AddBands()
{
    switch (m_name.GetView())
    {
    case CVelmoraName::View::HeightMap:
        AddHeightBand(1, 0);
        break;
    case CVelmoraName::View::Layer:
        AddHeightBand(1, m_name.GetLayer());
        break;
    case CVelmoraName::View::Layers:
        for (int layer = 0; layer < m_layout->GetLayerCount(); ++layer)
            AddHeightBand(layer + 1, layer);
        break;
    case CVelmoraName::View::Kinds:
        SetBand(1, new CVelmoraKindsBand(this, m_layout));
        break;
    }
}

void CVelmoraDataset::SetLayoutMetadata()
{
    char* hex = CPLBinaryToHex(CGeoGrid::HEADER_SIZE, m_layout->GetHeader());
    SetMetadataItem("HEADER", hex);
    CPLFree(hex);
    SetMetadataItem("LAYERS", std::to_string(m_layout->GetLayerCount()).c_str());
    const std::array<long, 3> counts = m_layout->CountBlockKinds();
    for (const KindCount& kind : KIND_COUNTS)
        SetMetadataItem(kind.key, std::to_string(counts[kind.kind]).c_str());
}

// FILE.dat.aux.xml for every view (each but the height map in a section of its own), and the
// view's external overviews: FILE.dat.ovr for the height map, FILE.dat.VIEW.ovr for the others.
void CVelmoraDataset::ReadSidecars(GDALOpenInfo* openInfo)
{
    const char* suffix = ViewSuffix(m_name);
    SetPhysicalFilename(m_name.GetPath().c_str());
    if (suffix)
        SetSubdatasetName(suffix);
    TryLoadXML(CVelmoraName::HasPrefix(openInfo->pszFilename) ? nullptr
                                                              : openInfo->GetSiblingFiles());
    const std::string overviewBase = m_name.GetPath() + (suffix ? std::string(".") + suffix : "");
    oOvManager.Initialize(this, overviewBase.c_str());
}

CPLErr CVelmoraDataset::GetGeoTransform(double* transform)
{
    if (GDALPamDataset::GetGeoTransform(transform) == CE_None)
        return CE_None;
    std::copy(m_geoTransform.begin(), m_geoTransform.end(), transform);
    return CE_None;
}

// The region file first, whatever the name's form, then the .aux.xml and .ovr that exist.
char** CVelmoraDataset::GetFileList()
{
    CPLStringList files(GDALPamDataset::GetFileList());
    if (files.FindString(m_name.GetPath().c_str()) < 0)
        files.InsertString(0, m_name.GetPath().c_str());
    return files.StealList();
}

CPLErr CVelmoraDataset::IBuildOverviews(const char* resampling, int overviewCount,
                                        const int* overviews, int bandCount, const int* bands,
                                        GDALProgressFunc progress, void* progressData,
                                        CSLConstList options)
{
    m_buildingOverviews = true;
    const CPLErr result = GDALPamDataset::IBuildOverviews(
        resampling, overviewCount, overviews, bandCount, bands, progress, progressData, options);
    m_buildingOverviews = false;
    return result;
}
