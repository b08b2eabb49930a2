// Loads of different grids on different threads at once give each grid exactly what a load on
// its own gives it.
#include "base/Archive.h"
#include "base/MemFile.h"
#include "geodata/GeoGrid.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

// Every block of one kind, with heights of the file's own, so that mixed loads show.
std::vector<BYTE> FileOf(int nKind)
{
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
    {
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
        {
            // Captures by value, so each block's function keeps its own numbers. Kind 1, block (2,
            // 3), cell (4, 5) gives 1000 + 6 + 15 + 28 + 5 = 1054.
            const auto value = [=](int dx, int dy)
            { return static_cast<WORD>(nKind * 1000 + bx * 3 + by * 5 + dx * 7 + dy); };
            if (nKind == 0)
                builder.SetFlat(bx, by, value(0, 0), value(1, 1));
            else if (nKind == 1)
                builder.SetComplex(bx, by, value);
            else
                builder.SetMultiLayer(
                    bx, by, CGeoFileBuilder::TYPE_MULTILAYER,
                    [=](int dx, int dy)
                    { return std::vector<WORD>((dx + dy) % 4 + 1, value(dx, dy)); });
        }
    }
    return builder.Bytes();
}

// The file and archive are local, so concurrent calls share neither. The bytes must outlive the
// call, and the archive is destroyed before the file it reads.
void LoadInto(CGeoGrid& grid, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    grid.Load(ar);
}

// A 64-bit FNV-1a hash over heights, kinds and layer count. The sizeof calls cover the data only
// while these members are true arrays, not pointers.
std::uint64_t DigestOf(const CGeoGrid& grid)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&](const void* data, std::size_t size)
    {
        for (const BYTE byte : std::string_view(static_cast<const char*>(data), size))
            hash = (hash ^ byte) * 1099511628211ull;
    };
    add(grid.m_height, sizeof(grid.m_height));
    add(grid.m_kind, sizeof(grid.m_kind));
    add(&grid.m_nLayerCount, sizeof(grid.m_nLayerCount));
    return hash;
}

TEST(ConcurrentLoad, EachGridGetsWhatItsOwnLoadGives)
{
    constexpr int FILES = 3;
    std::vector<std::vector<BYTE>> files;
    // The grids hold their cells inside the object, so they live on the heap.
    std::vector<std::unique_ptr<CGeoGrid>> grids;
    for (int i = 0; i < FILES; ++i)
    {
        files.push_back(FileOf(i));
        grids.push_back(std::make_unique<CGeoGrid>());
    }
    std::vector<std::uint64_t> alone;
    for (int i = 0; i < FILES; ++i)
    {
        LoadInto(*grids[i], files[i]);
        alone.push_back(DigestOf(*grids[i]));
        // Emptied so that the first concurrent round cannot pass on data from the lone load. The
        // second round loads over a filled grid.
        grids[i]->Clear();
    }

    for (int round = 0; round < 2; ++round)
    {
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it while threads run.
        for (int i = 0; i < FILES; ++i)
            threads.emplace_back([&, i] { LoadInto(*grids[i], files[i]); });
        // All threads must end before any grid is read.
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < FILES; ++i)
            EXPECT_EQ(DigestOf(*grids[i]), alone[i]) << "file " << i << ", round " << round;
    }
}

} // namespace
