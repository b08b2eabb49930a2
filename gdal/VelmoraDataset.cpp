#include "gdal/VelmoraDataset.h"

#include "gdal/VelmoraBand.h"
#include "geodata/GeoGrid.h"
#include "geodata/VelmoraName.h"
#include "platform/Archive.h"
#include "platform/Exception.h"
#include "platform/File.h"

#include <cpl_string.h>

#include <array>
#include <new>

namespace
{
constexpr int ARCHIVE_BUFFER_SIZE = 4096;
// The shortest record, a flat block, is a type word and two heights.
constexpr vsi_l_offset SHORTEST_FILE = CGeoGrid::HEADER_SIZE + CGeoGrid::BLOCKS_PER_SIDE *
                                                                   CGeoGrid::BLOCKS_PER_SIDE * 3 *
                                                                   sizeof(WORD);
constexpr const char* KINDS_DESCRIPTION = "block kinds";

struct KindCount
{
    BYTE kind;
    const char* key;
};
constexpr std::array<KindCount, 3> KIND_COUNTS = {{
    {BLOCK_FLAT, "FLAT_BLOCKS"},
    {BLOCK_COMPLEX, "COMPLEX_BLOCKS"},
    {BLOCK_MULTILAYER, "MULTILAYER_BLOCKS"},
}};

bool IsLongDatFile(GDALOpenInfo* openInfo)
{
    VSIStatBufL stat;
    return EQUAL(CPLGetExtension(openInfo->pszFilename), "dat") &&
           VSIStatL(openInfo->pszFilename, &stat) == 0 && VSI_ISREG(stat.st_mode) &&
           static_cast<vsi_l_offset>(stat.st_size) >= SHORTEST_FILE;
}

} // namespace

CVelmoraDataset::CVelmoraDataset(std::unique_ptr<CGeoGrid> grid) : m_grid(std::move(grid))
{
    nRasterXSize = CGeoGrid::GRID_SIZE;
    nRasterYSize = CGeoGrid::GRID_SIZE;
}

CVelmoraDataset::~CVelmoraDataset() = default;

int CVelmoraDataset::Identify(GDALOpenInfo* openInfo)
{
    return CVelmoraName::HasPrefix(openInfo->pszFilename) || IsLongDatFile(openInfo);
}

GDALDataset* CVelmoraDataset::Open(GDALOpenInfo* openInfo)
{
    if (!Identify(openInfo))
        return nullptr;
    const bool prefixed = CVelmoraName::HasPrefix(openInfo->pszFilename);
    const std::optional<CVelmoraName> name = CVelmoraName::Parse(openInfo->pszFilename);
    if (!name || name->GetView() == CVelmoraName::View::Layers ||
        name->GetView() == CVelmoraName::View::Layer)
    {
        CPLError(CE_Failure, CPLE_OpenFailed,
                 "Not a Velmora name: %s (expected Velmora:\"PATH\" or Velmora:\"PATH\":kinds)",
                 openInfo->pszFilename);
        return nullptr;
    }
    if (openInfo->eAccess == GA_Update)
    {
        CPLError(CE_Failure, CPLE_NotSupported, "The Velmora driver opens region files read-only.");
        return nullptr;
    }
    std::unique_ptr<CGeoGrid> grid = LoadGrid(name->GetPath(), prefixed);
    if (!grid)
        return nullptr;

    auto* dataset = new CVelmoraDataset(std::move(grid));
    if (name->GetView() == CVelmoraName::View::Kinds)
        dataset->AddKindsBand();
    else
    {
        dataset->AddHeightBands();
        dataset->ListSubdatasets(name->GetPath());
    }
    dataset->SetGridMetadata();
    dataset->SetDescription(openInfo->pszFilename);
    return dataset;
}

// One load of the whole file, read as the viewer reads it. An empty file holds no header and
// reads as a bad file.
std::unique_ptr<CGeoGrid> CVelmoraDataset::LoadGrid(const std::string& path, bool reportErrors)
{
    try
    {
        auto grid = std::make_unique<CGeoGrid>();
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        CArchive ar(&file, CArchive::load, ARCHIVE_BUFFER_SIZE);
        grid->Load(ar);
        return grid;
    }
    catch (const CException& e)
    {
        if (reportErrors)
            CPLError(CE_Failure, CPLE_OpenFailed, "%s", e.GetErrorMessage().c_str());
    }
    catch (const std::bad_alloc&)
    {
        CPLError(CE_Failure, CPLE_OutOfMemory, "Not enough memory to read %s", path.c_str());
    }
    return nullptr;
}

void CVelmoraDataset::AddHeightBands()
{
    for (int layer = 0; layer < m_grid->GetLayerCount(); ++layer)
    {
        const std::string description = "layer " + std::to_string(layer);
        SetBand(layer + 1, new CVelmoraBand(this, layer + 1, GDT_Int16, m_grid->m_height[layer],
                                            description.c_str()));
    }
}

void CVelmoraDataset::AddKindsBand()
{
    SetBand(1, new CVelmoraBand(this, 1, GDT_Byte, m_grid->m_kind, KINDS_DESCRIPTION));
}

void CVelmoraDataset::SetGridMetadata()
{
    char* hex = CPLBinaryToHex(CGeoGrid::HEADER_SIZE, m_grid->m_header);
    SetMetadataItem("HEADER", hex);
    CPLFree(hex);
    const std::array<long, 3> counts = m_grid->CountBlockKinds();
    for (const KindCount& kind : KIND_COUNTS)
        SetMetadataItem(kind.key, std::to_string(counts[kind.kind]).c_str());
}

void CVelmoraDataset::ListSubdatasets(const std::string& path)
{
    SetMetadataItem("SUBDATASET_1_NAME",
                    CVelmoraName::Format(path, CVelmoraName::View::Kinds).c_str(), "SUBDATASETS");
    SetMetadataItem("SUBDATASET_1_DESC", KINDS_DESCRIPTION, "SUBDATASETS");
}
