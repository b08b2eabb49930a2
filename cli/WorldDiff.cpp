/*
 * Compares two folders of region files place by place and reports the result as text or JSON. The
 * constructor gathers both folders and hands them to a CWorldComparison, which Run drives while a
 * progress bar follows. Both writers pick their regions by state through InState, so they are for
 * use after Run. A region that cannot be read is reported during Run, while an unusable folder
 * ends the constructor with a CToolError.
 */
#include "cli/WorldDiff.h"

#include "base/FileException.h"
#include "cli/ComparedRegions.h"
#include "cli/JsonLine.h"
#include "cli/ProgressBar.h"
#include "cli/ToolError.h"
#include "geodata/RegionWorld.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace
{
std::string NameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The place's x and y come first, then the keys of `more` in their own order, since ordered_json
// keeps the order of insertion. A key x or y in `more` would replace the place's.
nlohmann::ordered_json PlaceJson(RegionPlace place, const nlohmann::ordered_json& more)
{
    nlohmann::ordered_json json = {{"x", place.x}, {"y", place.y}};
    json.update(more);
    return json;
}
} // namespace

CWorldDiff::CWorldDiff(const std::string& folderA, const std::string& folderB,
                       std::optional<PictureRequest> picture)
    : m_folderA(folderA), m_folderB(folderB)
{
    // Replaces any limit that the caller set, in this object's own copy of the request, before the
    // comparison sees it.
    if (picture)
        picture->maxSide = MAX_PICTURE_SIDE;
    // A's names that are left out are told before B's.
    const CRegionWorld a = GatherWorld(folderA);
    const CRegionWorld b = GatherWorld(folderB);
    m_comparison = std::make_unique<CWorldComparison>(a, b, picture);
}

CRegionWorld CWorldDiff::GatherWorld(const std::string& folder)
{
    CRegionWorld world;
    try
    {
        world = CRegionWorld::Gather({folder});
    }
    catch (const CFileException& e)
    {
        // Names the folder as it was given, not the path that the exception holds.
        throw CToolError::FileError(folder, e.GetErrorMessage());
    }
    // A place with two files has no single counterpart in the other folder, so this ends the diff,
    // whereas a file without a place is only left out. The first such pair is told.
    if (!world.GetConflicts().empty())
    {
        const CRegionWorld::Conflict& conflict = world.GetConflicts().front();
        throw CToolError::UsageError(conflict.first + " and " + conflict.second +
                                     " are the same region");
    }
    for (const std::string& path : world.GetUnplaced())
        std::cerr << "geodata: " << path << " is not named X_Y.dat and is left out\n";
    return world;
}

bool CWorldDiff::Run()
{
    CProgressBar progress(std::cerr, m_comparison->GetRegions().size(),
                          ::isatty(STDERR_FILENO) == 1);
    const bool compared = m_comparison->Run(
        [&progress](const Region&, const CWorldComparison::Failure& failure)
        {
            // An empty text means that the region was read. The bar advances either way, since its
            // total counts all regions.
            if (!failure.text.empty())
                progress.Report(CToolError::FileError(failure.path, failure.text).what());
            progress.Advance();
        });
    progress.Finish();
    return compared;
}

// Gives pointers into the comparison's list, in its order, so they are for use while the
// comparison lives.
std::vector<const CWorldDiff::Region*> CWorldDiff::InState(State state) const
{
    std::vector<const Region*> regions;
    for (const Region& region : m_comparison->GetRegions())
        if (region.state == state)
            regions.push_back(&region);
    return regions;
}

void CWorldDiff::WriteText(std::ostream& out) const
{
    const std::size_t same = InState(State::SAME).size();
    if (IsSame())
    {
        out << m_folderA << " and " << m_folderB << " hold the same geodata (" << same
            << (same == 1 ? " region)\n" : " regions)\n");
        return;
    }
    out << m_folderA << " and " << m_folderB << " differ: " << InState(State::CHANGED).size()
        << " changed, " << InState(State::ADDED).size() << " added, "
        << InState(State::REMOVED).size() << " removed, " << same << " the same\n";
    for (const Region* region : InState(State::ADDED))
        out << "added:   " << NameOf(region->pathB) << '\n';
    for (const Region* region : InState(State::REMOVED))
        out << "removed: " << NameOf(region->pathA) << '\n';
    // The diff is dereferenced for changed regions alone; added and removed ones have a file on
    // one side only.
    for (const Region* region : InState(State::CHANGED))
        out << "changed: " << NameOf(region->pathB) << ": " << DiffSummary(*region->diff) << '\n';
}

void CWorldDiff::WriteJson(std::ostream& out) const
{
    nlohmann::ordered_json added = nlohmann::ordered_json::array();
    for (const Region* region : InState(State::ADDED))
        added.push_back(PlaceJson(region->place, {{"b", region->pathB}}));
    nlohmann::ordered_json removed = nlohmann::ordered_json::array();
    for (const Region* region : InState(State::REMOVED))
        removed.push_back(PlaceJson(region->place, {{"a", region->pathA}}));
    nlohmann::ordered_json changed = nlohmann::ordered_json::array();
    for (const Region* region : InState(State::CHANGED))
    {
        nlohmann::ordered_json entry =
            PlaceJson(region->place, {{"a", region->pathA}, {"b", region->pathB}});
        // Adds the diff's keys after x, y, a and b, at the same level of the entry.
        entry.update(DiffJson(*region->diff));
        changed.push_back(entry);
    }
    nlohmann::ordered_json same = nlohmann::ordered_json::array();
    // An explicit empty object, since {} would make a null, which update() rejects.
    for (const Region* region : InState(State::SAME))
        same.push_back(PlaceJson(region->place, nlohmann::ordered_json::object()));
    // "same" is the verdict on the whole worlds, "unchanged" the list of places that do not
    // differ.
    const nlohmann::ordered_json json = {
        {"a", m_folderA},     {"b", m_folderB},     {"same", IsSame()},  {"added", added},
        {"removed", removed}, {"changed", changed}, {"unchanged", same},
    };
    WriteJsonLine(out, json);
}
