/*
 * Reads a geodata file into a grid, the object's own or the caller's, and turns a CException from
 * the read into a tool error that carries the path. The public constructors differ in the load
 * step they hand down; the private constructor that takes this step picks the grid and runs it
 * through Load. RequireSelection is a later check against the layer count that the load left in
 * the grid.
 */
#include "cli/LoadedGeoFile.h"

#include "base/Archive.h"
#include "base/Exception.h"
#include "base/File.h"
#include "cli/ToolError.h"
#include "geodata/GeoFileLoader.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/LayerRenderer.h"

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGrid::LayerSet keep,
                               CValueCounts* counts)
    : CLoadedGeoFile(path, nullptr, keep, counts)
{
}

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGrid& grid, CGeoGrid::LayerSet keep,
                               CValueCounts* counts)
    : CLoadedGeoFile(path, &grid, keep, counts)
{
}

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGrid* grid, CGeoGrid::LayerSet keep,
                               CValueCounts* counts)
    : CLoadedGeoFile(path, grid,
                     [keep, counts](CGeoGrid& into, CArchive& ar)
                     {
                         if (counts)
                             into.Load(ar, *counts, keep);
                         else
                             into.Load(ar, keep);
                     })
{
    // The delegated constructor has finished by now, so the size is known. A file of length 0 puts
    // nothing into the counts, and without this they would keep what the caller had in them.
    if (counts && !HasRecords())
        counts->Clear();
}

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGridStripSink& sink)
    : CLoadedGeoFile(path, nullptr, [&sink](CGeoGrid& grid, CArchive& ar) { grid.Load(ar, sink); })
{
}

// m_ownGrid is declared before m_grid and so is initialised first, which lets m_grid take its
// pointer.
CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGrid* grid, const LoadInto& load)
    : m_path(path), m_ownGrid(grid ? nullptr : std::make_unique<CGeoGrid>()),
      m_grid(grid ? grid : m_ownGrid.get())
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
    // A grid of the caller's may hold an earlier file.
    if (m_size == 0 && !m_ownGrid)
        m_grid->Clear();
}

void CLoadedGeoFile::RequireSelection(int selection) const
{
    static_assert(RENDER_BLOCK_KINDS < 0, "the loader's selections count the kinds below 0");
    const int count = m_grid->GetLayerCount();
    // The command line was right: the file holds nothing to show (an empty file, or cells
    // without values).
    if (count == 0)
        throw CToolError::FileError(m_path, "has no layers");
    // With 3 layers, selections 0 to 2 and the block-kind map pass, and 3 is a usage error.
    if (!CGeoFileLoader::HasSelection(selection, count))
        throw CToolError::UsageError(CGeoFileLoader::AbsentSelectionText(m_path, selection, count));
}
