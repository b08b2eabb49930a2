/*
 * Expands command arguments into files, gives each a place by its name and keeps one file per
 * place. Gather collects the files first, AddFile then parts the placed from the unplaced, and
 * SortAndFindConflicts runs once at the end. The lookup and the bounds rest on the order it
 * leaves: by row, then column, without duplicates.
 */
#include "geodata/RegionWorld.h"

#include "base/FileException.h"
#include "base/FullPath.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace
{
bool HasDatExtension(const std::filesystem::path& path)
{
    return strcasecmp(path.extension().c_str(), ".dat") == 0;
}

// The folder's `.dat` files, sorted by name so that reports come in a steady order.
std::vector<std::string> ListDatFiles(const std::string& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    std::vector<std::string> files;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
    {
        // An error code of its own: an entry whose type cannot be read is passed over, while
        // `error` would end the listing.
        std::error_code typeError;
        if (entries->is_regular_file(typeError) && HasDatExtension(entries->path()))
            files.push_back(entries->path().string());
    }
    // Covers both a folder that did not open and a listing that broke off, since either failure
    // ends the loop.
    if (error)
        AfxThrowOsFileException(error.value(), AfxFullPath(folder));
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

CRegionWorld CRegionWorld::Gather(const std::vector<std::string>& arguments)
{
    CRegionWorld world;
    for (const std::string& file : GatherFiles(arguments))
        world.AddFile(file);
    world.SortAndFindConflicts();
    return world;
}

std::vector<std::string> CRegionWorld::GatherFiles(const std::vector<std::string>& arguments)
{
    std::vector<std::string> files;
    for (const std::string& argument : arguments)
    {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(argument, error);
        if (error)
            AfxThrowOsFileException(error.value(), AfxFullPath(argument));
        if (std::filesystem::is_directory(status))
        {
            for (std::string& file : ListDatFiles(argument))
                files.push_back(std::move(file));
        }
        else
            files.push_back(argument);
    }
    return files;
}

void CRegionWorld::AddFile(const std::string& path)
{
    if (const std::optional<RegionPlace> place = RegionPlace::FromPath(path))
        m_regions.push_back({*place, path});
    else
        m_unplaced.push_back(path);
}

// Keeps the first file of a place and records every other one as a conflict with it.
void CRegionWorld::SortAndFindConflicts()
{
    // Stable, so files of one place stay in the order they were given and the earliest is kept.
    std::stable_sort(m_regions.begin(), m_regions.end(),
                     [](const Region& a, const Region& b) { return a.place < b.place; });
    std::vector<Region> unique;
    for (Region& region : m_regions)
    {
        // Equal places are neighbours after the sort, so comparing with the last kept region is
        // enough. Three files of one place give two conflicts, both naming the first.
        if (!unique.empty() && unique.back().place == region.place)
            m_conflicts.push_back({region.place, unique.back().path, region.path});
        else
            unique.push_back(std::move(region));
    }
    m_regions = std::move(unique);
}

const CRegionWorld::Region* CRegionWorld::Find(RegionPlace place) const
{
    const auto it = std::lower_bound(m_regions.begin(), m_regions.end(), place,
                                     [](const Region& region, const RegionPlace& wanted)
                                     { return region.place < wanted; });
    // lower_bound may stop at a later place, hence the test for equality. The pointer refers into
    // m_regions.
    return it != m_regions.end() && it->place == place ? &*it : nullptr;
}

RegionPlace CRegionWorld::GetFirst() const
{
    if (IsEmpty())
        return {0, 0};
    // The order is by row first, so the front gives the top row but the columns need a scan.
    // Regions (5, 1) and (3, 2) give (3, 1), where no region lies.
    int x = m_regions.front().place.x;
    for (const Region& region : m_regions)
        x = std::min(x, region.place.x);
    return {x, m_regions.front().place.y};
}

RegionPlace CRegionWorld::GetLast() const
{
    if (IsEmpty())
        return {0, 0};
    int x = m_regions.front().place.x;
    for (const Region& region : m_regions)
        x = std::max(x, region.place.x);
    return {x, m_regions.back().place.y};
}
