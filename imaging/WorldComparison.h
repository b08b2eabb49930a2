#pragma once

#include "geodata/RegionDiff.h"
#include "geodata/RegionPlace.h"
#include "imaging/DibImage.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CRegionWorld;

// Two versions of a world compared region by region (`X_Y.dat`): the regions added, removed,
// changed and the same, on several threads, and the picture of the change over both worlds'
// places: each region's change picture (imaging/ChangePicture.h) at an overview zoom, the
// regions of one version only in one colour each. A region whose file has the size and the
// bytes of its counterpart is the same without being decoded; the others are read whole and
// compared as two regions are.
class CWorldComparison
{
public:
    enum class State
    {
        ADDED,
        REMOVED,
        CHANGED,
        SAME,
    };

    struct Region
    {
        RegionPlace place;
        // Empty where the version has no region there.
        std::string pathA;
        std::string pathB;
        State state = State::SAME;
        // What changed in a changed region.
        std::unique_ptr<CRegionDiff> diff;
    };

    // Why a region could not be compared: the file that failed and the failure's text.
    struct Failure
    {
        std::string path;
        std::string text;
    };

    // What the picture of the change shows: one layer (or RENDER_BLOCK_KINDS) at an overview
    // zoom, raised until the picture's longer side fits maxSide (0: as asked).
    struct PictureRequest
    {
        int layer;
        int zoom;
        int maxSide = 0;
    };

    // Called on the worker's thread once a region is compared (and drawn), with a failure
    // whose text is empty when it could be.
    using RegionDone = std::function<void(const Region& region, const Failure& failure)>;

    // Raises std::bad_alloc when there is no memory for the picture.
    CWorldComparison(const CRegionWorld& a, const CRegionWorld& b,
                     std::optional<PictureRequest> picture);
    CWorldComparison(const CWorldComparison&) = delete;
    CWorldComparison& operator=(const CWorldComparison&) = delete;

    // Compares every region on up to `workers` threads (0: one a core); returns once all are
    // done, or once `cancel` is set and the regions being compared are. False when any region
    // could not be compared.
    bool Run(const RegionDone& done, const std::atomic<bool>* cancel = nullptr, int workers = 0);

    // Sorted by place, north to south and west to east. A region's state is final once its
    // RegionDone has been called.
    const std::vector<Region>& GetRegions() const { return m_regions; }
    bool IsSame() const;

    // The picture of the change, pixels of a region final once its RegionDone has been called;
    // null without a picture request or without regions. Its zoom is at least the one asked
    // for; its pixel (0, 0) is the first place's cell (0, 0).
    const CDibImage& GetPicture() const { return m_picture; }
    RegionPlace GetFirst() const { return m_first; }
    // Pixels a region side.
    int GetTileSize() const;

private:
    void PairRegions(const CRegionWorld& a, const CRegionWorld& b);
    void MakePicture(const CRegionWorld& a, const CRegionWorld& b);
    void Work(const RegionDone& done, const std::atomic<bool>* cancel);
    // Empty when the region is compared and drawn.
    Failure CompareOrFail(Region& region);
    void Compare(Region& region);
    // Draws a region's picture at the region zoom into its place of the world's.
    void Place(const CDibImage& picture, RegionPlace place);
    void Fill(RegionPlace place, BYTE value);

    std::optional<PictureRequest> m_request;
    std::vector<Region> m_regions;
    CDibImage m_picture;
    RegionPlace m_first{0, 0};
    int m_zoom = 1;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_failed{false};
};
