#pragma once

#include "geodata/GeoGrid.h"
#include "geodata/RegionDiff.h"
#include "geodata/ValueCounts.h"

#include <memory>
#include <optional>
#include <string>

// The second version of the open region that the viewer compares it with: its grid, its counts
// of values and what changed from the open file to it.
class CComparedVersion
{
public:
    // Reads the file as the framework opens one (regular files only, a 4096-byte archive) and
    // compares it with the open grid. Raises CFileException or CArchiveException as an open
    // does, std::bad_alloc without memory for the grid.
    CComparedVersion(const std::string& path, const CGeoGrid& open, const CValueCounts& counts);

    const std::string& GetPath() const { return m_path; }
    const CGeoGrid& GetGrid() const { return *m_grid; }
    const CValueCounts& GetCounts() const { return *m_counts; }
    const CRegionDiff& GetDiff() const { return *m_diff; }

    // The changed block after (forward) or before block (bx, by) in the order north to south,
    // west to east, going round at the ends; none when no block changed. A block outside the
    // grid, (-1, 0) say, starts before the first.
    std::optional<std::pair<int, int>> FindChangedBlock(int bx, int by, bool forward) const;

private:
    std::string m_path;
    std::unique_ptr<CGeoGrid> m_grid;
    std::unique_ptr<CValueCounts> m_counts;
    std::unique_ptr<CRegionDiff> m_diff;
};
