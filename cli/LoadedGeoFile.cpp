#include "cli/LoadedGeoFile.h"

#include "cli/ToolError.h"
#include "geodata/GeoGrid.h"
#include "imaging/LayerRenderer.h"
#include "platform/Archive.h"
#include "platform/Exception.h"
#include "platform/File.h"

namespace
{
constexpr int ARCHIVE_BUFFER_SIZE = 4096;

std::string LayerCountText(int count)
{
    return std::to_string(count) + (count == 1 ? " layer" : " layers");
}
} // namespace

CLoadedGeoFile::CLoadedGeoFile(const std::string& path, CGeoGrid::LayerSet keep)
    : CLoadedGeoFile(path, [keep](CGeoGrid& grid, CArchive& ar) { grid.Load(ar, keep); })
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
    m_size = file.GetLength();
    if (m_size == 0)
        return;
    CArchive ar(&file, CArchive::load, ARCHIVE_BUFFER_SIZE);
    load(*m_grid, ar);
}

void CLoadedGeoFile::RequireSelection(int selection) const
{
    const int count = m_grid->GetLayerCount();
    // The command line was right: the file holds nothing to show (an empty file, or cells
    // without values).
    if (count == 0)
        throw CToolError::FileError(m_path, "has no layers");
    const bool blockKinds = selection == RENDER_BLOCK_KINDS;
    if (blockKinds ? count > 0 : selection >= 0 && selection < count)
        return;
    const std::string what =
        blockKinds ? std::string("the block-kind map") : "layer " + std::to_string(selection);
    throw CToolError::UsageError(what + " is not in " + m_path + " (it has " +
                                 LayerCountText(count) + ")");
}
