#pragma once

#include "geodata/RegionPlace.h"

#include <string>
#include <vector>

// The regions of a world: the `X_Y.dat` files of the folders and the files that a command names.
// A `.dat` file of any other name has no place and is left out, but kept so that it can be
// reported; two files naming one place are a conflict, which the caller reports as it must.
class CRegionWorld
{
public:
    struct Region
    {
        RegionPlace place;
        std::string path;
    };
    struct Conflict
    {
        RegionPlace place;
        std::string first;
        std::string second;
    };

    // Every argument is a folder, whose `.dat` files (any case of the extension, not those of
    // its subfolders) are taken, or a file, taken whatever its extension. Raises CFileException
    // for an argument that does not exist or a folder that cannot be listed.
    static CRegionWorld Gather(const std::vector<std::string>& arguments);
    // The files that Gather takes, placed or not, in the order of the arguments and each
    // folder's files by name; raises as Gather does.
    static std::vector<std::string> GatherFiles(const std::vector<std::string>& arguments);

    // Sorted by place, north to south and west to east, each place once.
    const std::vector<Region>& GetRegions() const { return m_regions; }
    // The files without a place, in the order they were found.
    const std::vector<std::string>& GetUnplaced() const { return m_unplaced; }
    const std::vector<Conflict>& GetConflicts() const { return m_conflicts; }
    bool IsEmpty() const { return m_regions.empty(); }

    // The region at a place, or null.
    const Region* Find(RegionPlace place) const;
    // The smallest place that holds every region, as its first and last region column and row;
    // all zeros for an empty world.
    RegionPlace GetFirst() const;
    RegionPlace GetLast() const;
    // Regions across and down from the first place to the last, both included.
    int GetColumns() const { return IsEmpty() ? 0 : GetLast().x - GetFirst().x + 1; }
    int GetRows() const { return IsEmpty() ? 0 : GetLast().y - GetFirst().y + 1; }

private:
    void AddFile(const std::string& path);
    void SortAndFindConflicts();

    std::vector<Region> m_regions;
    std::vector<std::string> m_unplaced;
    std::vector<Conflict> m_conflicts;
};
