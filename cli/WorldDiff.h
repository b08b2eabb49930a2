#pragma once

#include "imaging/WorldComparison.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CRegionWorld;

// `geodata diff DIR_A DIR_B`: two versions of a world compared region by region
// (CWorldComparison) on all cores, and its report.
class CWorldDiff
{
public:
    using PictureRequest = CWorldComparison::PictureRequest;

    // Raises CToolError for a folder that cannot be listed or a place that two files name.
    // Reading the regions' files is Run's.
    CWorldDiff(const std::string& folderA, const std::string& folderB,
               std::optional<PictureRequest> picture);
    CWorldDiff(const CWorldDiff&) = delete;
    CWorldDiff& operator=(const CWorldDiff&) = delete;

    // Compares every region, with a progress bar on standard error when it is a terminal; a
    // region that cannot be read is reported there. False when any could not.
    bool Run();

    bool IsSame() const { return m_comparison->IsSame(); }
    void WriteText(std::ostream& out) const;
    void WriteJson(std::ostream& out) const;
    // The picture of the change, after Run, at a zoom at least the one asked for and large
    // enough that the picture's longer side fits MAX_PICTURE_SIDE.
    const CDibImage& GetPicture() const { return m_comparison->GetPicture(); }

    static constexpr int MAX_PICTURE_SIDE = 8192;

private:
    using Region = CWorldComparison::Region;
    using State = CWorldComparison::State;

    static CRegionWorld GatherWorld(const std::string& folder);
    std::vector<const Region*> InState(State state) const;

    std::string m_folderA;
    std::string m_folderB;
    std::unique_ptr<CWorldComparison> m_comparison;
};
