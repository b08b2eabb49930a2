#pragma once

#include "geodata/RegionWorld.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGeoGrid;
class CWorldPicture;

// Reads the regions of a world into its picture on several threads. Each worker reads one
// region file at a time, its blocks going strip by strip into the region's tile instead of into
// a grid (whose header and layer count alone it keeps): however large the world, a worker needs
// the load's strips and one tile, never a grid's layers.
class CWorldRender
{
public:
    // Called on the worker's thread once a region is placed (error empty) or could not be: the
    // error in the reader's words, or why the region has no picture of that style.
    using RegionDone =
        std::function<void(const CRegionWorld::Region& region, const std::string& error)>;

    CWorldRender(std::vector<CRegionWorld::Region> regions, CWorldPicture& picture);

    // Reads every region on up to `workers` threads (0: one a core), never more than there are
    // regions; returns once all are done, or once `cancel` is set and the regions being read are.
    void Run(const RegionDone& done, const std::atomic<bool>* cancel = nullptr, int workers = 0);

private:
    void Work(const RegionDone& done, const std::atomic<bool>* cancel);
    // Empty once the region is placed, otherwise why it is not.
    std::string ReadRegion(std::unique_ptr<CGeoGrid>& grid, const CRegionWorld::Region& region);
    std::string MissingSelection(int layerCount) const;

    std::vector<CRegionWorld::Region> m_regions;
    CWorldPicture& m_picture;
    std::atomic<std::size_t> m_next{0};
};
