#include "gdal/LayerCells.h"

#include "gdal/VsiFile.h"
#include "geodata/GeoFileLoader.h"
#include "platform/Exception.h"

#include <new>

CPLErr CLayerCells::Prepare() const
{
    std::lock_guard lock(m_decoding);
    if (m_grid)
        return CE_None;
    try
    {
        auto grid = std::make_unique<CGeoGrid>();
        CVsiFile file;
        CFileException error;
        if (!file.Open(m_path, CFile::modeRead, &error))
            throw error;
        CGeoGrid::LayerSet keep;
        keep.set(static_cast<std::size_t>(m_layer));
        CGeoFileLoader::Load(
            file, [&](CArchive& ar) { grid->Load(ar, keep); }, CVsiFile::LOAD_BUFFER_SIZE);
        // The kinds come from the layout: their pages go back to the system.
        grid->ZeroRows(CGeoGrid::LayerSet{}, 0, CGeoGrid::GRID_SIZE);
        m_grid = std::move(grid);
        return CE_None;
    }
    catch (const CException& e)
    {
        CPLError(CE_Failure, CPLE_FileIO, "%s", CGeoFileLoader::ErrorText(m_path, e).c_str());
    }
    catch (const std::bad_alloc&)
    {
        CPLError(CE_Failure, CPLE_OutOfMemory, "Not enough memory to read %s", m_path.c_str());
    }
    return CE_Failure;
}

void CLayerCells::ReadRow(int x, int y, int step, int count, void* out) const
{
    const short* cell = m_grid->m_height[m_layer] + y * CGeoGrid::GRID_SIZE + x;
    auto* value = static_cast<short*>(out);
    for (const short* end = value + count; value != end; ++value, cell += step)
        *value = *cell;
}
