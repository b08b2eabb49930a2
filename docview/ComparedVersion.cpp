/*
 * Loads a second geodata file and compares it with the open grid once, in the constructor; later
 * searches for changed blocks read that stored difference. The order matters: the grid and its
 * counts must be filled before the difference is built.
 */
#include "docview/ComparedVersion.h"

#include "base/Exception.h"
#include "base/File.h"
#include "geodata/GeoFileLoader.h"

namespace
{
constexpr int BLOCKS = CGeoGrid::BLOCKS_PER_SIDE;
} // namespace

CComparedVersion::CComparedVersion(const std::string& path, const CGeoGrid& open,
                                   const CValueCounts& counts)
    : m_path(path), m_grid(std::make_unique<CGeoGrid>()), m_counts(std::make_unique<CValueCounts>())
{
    CFile file;
    CFileException error;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error))
        throw error;
    CGeoFileLoader::Load(file, [this](CArchive& ar) { m_grid->Load(ar, *m_counts); });
    m_diff = std::make_unique<CRegionDiff>(open, counts, *m_grid, *m_counts);
}

std::optional<std::pair<int, int>> CComparedVersion::FindChangedBlock(int bx, int by,
                                                                      bool forward) const
{
    const int count = BLOCKS * BLOCKS;
    const bool inside = bx >= 0 && bx < BLOCKS && by >= 0 && by < BLOCKS;
    // Outside the grid the walk starts just before the first block, or just after the last.
    int at = inside ? CRegionDiff::BlockIndex(bx, by) : forward ? -1 : count;
    // Taking count steps ends on the starting block itself, so a sole changed block is found again
    // from its own position.
    for (int step = 0; step < count; ++step)
    {
        // Backwards from index 0 this gives (0 - 1 + count) % count, the last block; without the
        // added count the remainder would be negative.
        at = forward ? (at + 1) % count : (at - 1 + count) % count;
        if (m_diff->IsBlockChanged(at % BLOCKS, at / BLOCKS))
            return std::pair{at % BLOCKS, at / BLOCKS};
    }
    return std::nullopt;
}
