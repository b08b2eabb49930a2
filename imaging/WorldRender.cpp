/*
 * Worker threads share one counter into the region list, and each takes the next index until the
 * list is used up or the cancel flag is seen. A region is streamed from its archive into a tile of
 * its own, and the finished tile is moved into the shared picture. Failures caught on the way
 * become text, which goes to the callback with the region.
 */
#include "imaging/WorldRender.h"

#include "base/Archive.h"
#include "base/Exception.h"
#include "base/File.h"
#include "geodata/GeoGrid.h"
#include "imaging/RegionTile.h"
#include "imaging/RegionWorkers.h"
#include "imaging/WorldPicture.h"

#include <memory>
#include <new>

namespace
{
constexpr int ARCHIVE_BUFFER_SIZE = 4096;

std::string LayerCountText(int count)
{
    return std::to_string(count) + (count == 1 ? " layer" : " layers");
}
} // namespace

CWorldRender::CWorldRender(std::vector<CRegionWorld::Region> regions, CWorldPicture& picture)
    : m_regions(std::move(regions)), m_picture(picture)
{
}

void CWorldRender::Run(const RegionDone& done, const std::atomic<bool>* cancel, int workers)
{
    RunRegionWorkers(m_regions.size(), workers, [&] { Work(done, cancel); });
}

void CWorldRender::Work(const RegionDone& done, const std::atomic<bool>* cancel)
{
    std::unique_ptr<CGeoGrid> grid;
    // The atomic increment hands each index to one worker only, so no region is read twice and no
    // lock is needed.
    for (std::size_t index = m_next++; index < m_regions.size(); index = m_next++)
    {
        if (cancel && *cancel)
            return;
        done(m_regions[index], ReadRegion(grid, m_regions[index]));
    }
}

std::string CWorldRender::ReadRegion(std::unique_ptr<CGeoGrid>& grid,
                                     const CRegionWorld::Region& region)
{
    try
    {
        // Made for the worker's first region and reused for the later ones. Inside the try, a
        // failed allocation becomes this region's error and the next region tries again.
        if (!grid)
            grid = std::make_unique<CGeoGrid>();
        CFile file(region.path, CFile::modeRead | CFile::shareDenyWrite);
        // A file of length 0 holds no layer; the grid is not cleared for it, which would touch
        // all of its pages.
        if (file.GetLength() == 0)
            return MissingSelection(0);
        CArchive ar(&file, CArchive::load, ARCHIVE_BUFFER_SIZE);
        CRegionTile tile(m_picture.GetStyle(), m_picture.GetZoom(), m_picture.KeepsHeights());
        grid->Load(ar, tile);
        const int count = grid->GetLayerCount();
        const int layer = m_picture.GetStyle().layer;
        // Layers count from 0: with 3 layers, layer 2 passes and layer 3 does not. A negative
        // layer only needs the region to have some layer.
        if (count == 0 || layer >= count)
            return MissingSelection(count);
        m_picture.Place(region.place, std::move(tile));
        return {};
    }
    catch (const CException& e)
    {
        return e.GetErrorMessage();
    }
    catch (const std::bad_alloc&)
    {
        return "Out of memory.";
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
}

std::string CWorldRender::MissingSelection(int layerCount) const
{
    const int layer = m_picture.GetStyle().layer;
    const std::string what =
        layer < 0 ? std::string("no block-kind map") : "no layer " + std::to_string(layer);
    return "the region has " + what + " (it has " + LayerCountText(layerCount) + ")";
}
