#pragma once

#include "geodata/RegionPlace.h"
#include "imaging/DibImage.h"

#include <atomic>
#include <iosfwd>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class CProgressBar;
class CRegionWorld;

// Two versions of a world compared region by region (`X_Y.dat`): the regions added, removed,
// changed and the same, on all cores. A region whose file has the size and the bytes of its
// counterpart is the same without being decoded; the others are read whole and compared as two
// regions are.
class CWorldDiff
{
public:
    // What the picture of the world's change shows: one layer at an overview zoom.
    struct PictureRequest
    {
        int layer;
        int zoom;
    };

    // Raises CToolError for a folder that cannot be listed or a place that two files name.
    // Reading the regions' files is Run's.
    CWorldDiff(const std::string& folderA, const std::string& folderB,
               std::optional<PictureRequest> picture);
    CWorldDiff(const CWorldDiff&) = delete;
    CWorldDiff& operator=(const CWorldDiff&) = delete;

    // Compares every region, with a progress bar on standard error when it is a terminal; a
    // region that cannot be read is reported there. False when any could not.
    bool Run();

    bool IsSame() const;
    void WriteText(std::ostream& out) const;
    void WriteJson(std::ostream& out) const;
    // The picture of the change, after Run: the zoom actually drawn, at least the one asked for
    // and large enough that the picture's longer side fits MAX_PICTURE_SIDE.
    const CDibImage& GetPicture() const { return m_picture; }
    int GetPictureZoom() const { return m_zoom; }

    static constexpr int MAX_PICTURE_SIDE = 8192;

private:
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
        // Of a changed region: what changed, as JSON and in a line.
        nlohmann::ordered_json changes;
        std::string summary;
    };

    static CRegionWorld GatherWorld(const std::string& folder);
    void PairRegions(const CRegionWorld& a, const CRegionWorld& b);
    void MakePicture(const CRegionWorld& a, const CRegionWorld& b);
    void Work(CProgressBar& progress);
    void Compare(Region& region);
    // Draws a region's picture at the region zoom into its place of the world's.
    void Place(const CDibImage& picture, RegionPlace place);
    void Fill(RegionPlace place, BYTE value);
    std::vector<const Region*> InState(State state) const;

    std::string m_folderA;
    std::string m_folderB;
    std::optional<PictureRequest> m_request;
    std::vector<Region> m_regions;
    CDibImage m_picture;
    RegionPlace m_first{0, 0};
    int m_zoom = 1;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_failed{false};
};
