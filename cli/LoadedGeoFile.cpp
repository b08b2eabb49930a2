#include "cli/LoadedGeoFile.h"

#include "cli/ToolError.h"
#include "geodata/GeoFileLoader.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/LayerRenderer.h"
#include "platform/Archive.h"
#include "platform/Exception.h"
#include "platform/File.h"

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGrid::LayerSet keep,
                               CValueCounts* counts)
    : CLoadedGeoFile(path,
                     [keep, counts](CGeoGrid& grid, CArchive& ar)
                     {
                         if (counts)
                             grid.Load(ar, *counts, keep);
                         else
                             grid.Load(ar, keep);
                     })
{
}

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGridStripSink& sink)
    : CLoadedGeoFile(path, [&sink](CGeoGrid& grid, CArchive& ar) { grid.Load(ar, sink); })
{
}

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, const LoadInto& load)
    : m_path(path), m_grid(std::make_unique<CGeoGrid>())
{
    try
    {
        Load(load);
    }
    catch (const CException& e)
    {
        // A bad or truncated file reads "Unexpected file format.", a file error its own text.
        throw CToolError::FileError(m_path, e.GetErrorMessage());
    }
}

CLoadedGeoFile::~CLoadedGeoFile() = default;

void CLoadedGeoFile::Load(const LoadInto& load)
{
    CFile file(m_path, CFile::modeRead | CFile::shareDenyWrite);
    m_size = CGeoFileLoader::Load(file, [&](CArchive& ar) { load(*m_grid, ar); });
}

void CLoadedGeoFile::RequireSelection(int selection) const
{
    static_assert(RENDER_BLOCK_KINDS < 0, "the loader's selections count the kinds below 0");
    const int count = m_grid->GetLayerCount();
    if (!CGeoFileLoader::HasSelection(selection, count))
        throw CToolError::UsageError(CGeoFileLoader::AbsentSelectionText(m_path, selection, count));
}
