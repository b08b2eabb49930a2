// The record layout's scan against a full load of the same bytes: the same files pass and fail,
// and it tells the same header, layer count, kinds and value counts without decoding a height.

#include "geodata/RecordLayout.h"
#include "base/Archive.h"
#include "base/ArchiveException.h"
#include "base/MemFile.h"
#include "fixtures/GeoFileBuilder.h"
#include "fixtures/SyntheticTerrain.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;

// The file and the archive end with this call, so the layout must answer later queries without
// them; DecodeLayer is handed an archive anew.
std::unique_ptr<CRecordLayout> Scan(const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes.data(), bytes.size(), "/data/region.dat");
    CArchive ar(&file, CArchive::load);
    return std::make_unique<CRecordLayout>(ar);
}

// The cause of the error that a load or a scan raises, or nothing.
template <typename Read> std::optional<CArchiveException::Cause> FailureOf(Read read)
{
    try
    {
        read();
    }
    catch (const CArchiveException& e)
    {
        return e.m_cause;
    }
    return std::nullopt;
}

// Flat blocks except for three: a complex one and two multi-layer ones, the second of them the
// very last record of the file.
CGeoFileBuilder Mixed()
{
    CGeoFileBuilder builder(7, 9);
    // Gives the block's 64 cells the distinct heights 0 to 63, so swapped axes would show: cell
    // (1, 0) holds 8, cell (0, 1) holds 1.
    builder.SetComplex(0, 1, [](int dx, int dy) { return WORD(dx * 8 + dy); });
    // Counts of 0 to 12 values, more than eight kept as their count.
    builder.SetMultiLayer(1, 0, 0xFFFF,
                          [](int dx, int dy) { return std::vector<WORD>((dx + dy) % 13, 5); });
    // 300 values do not fit a byte: a count merely cut to one would come out as 300 - 256 = 44.
    builder.SetMultiLayer(255, 255, 65, [](int, int) { return std::vector<WORD>(300, 1); });
    return builder;
}

} // namespace

TEST(RecordLayoutTest, TellsWhatALoadTellsBesidesTheHeights)
{
    for (const CGeoFileBuilder& builder : {Mixed(), MakeSyntheticTerrain()})
    {
        const std::vector<BYTE> bytes = builder.Bytes();
        const auto layout = Scan(bytes);
        const auto grid = std::make_unique<CGeoGrid>();
        const auto counts = std::make_unique<CValueCounts>();
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        grid->Load(ar, *counts);

        EXPECT_EQ(layout->GetEnd(), bytes.size());
        EXPECT_EQ(layout->GetLayerCount(), grid->GetLayerCount());
        EXPECT_EQ(std::memcmp(layout->GetHeader(), grid->m_header, CGeoGrid::HEADER_SIZE), 0);
        EXPECT_EQ(layout->CountBlockKinds(), grid->CountBlockKinds());
        // Starts at the cap of the counts, so the first cell with fewer values lowers it.
        int fewest = CValueCounts::MOST;
        int wrong = 0;
        for (int y = 0; y < GRID; ++y)
            for (int x = 0; x < GRID; ++x)
            {
                const int index = y * GRID + x;
                const int values = counts->Values(*grid, index);
                fewest = std::min(fewest, values);
                // Mismatches are added up and checked once after the loops, in place of a check
                // for each cell.
                wrong += layout->GetCellKind(x, y) != grid->m_kind[index] ||
                         layout->GetValueCount(x, y) != values;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(layout->GetFewestValues(), fewest);
        // A row's counts at a step, from any column, as cell by cell.
        for (const auto& [x0, step] :
             {std::pair{0, 1}, std::pair{5, 3}, std::pair{0, 8}, std::pair{7, 256}})
            for (const int y : {0, 13, GRID - 1})
            {
                // The number of columns from x0 to the row's end, rounded up. With rows of 256 * 8
                // = 2048 cells, x0 = 5 and step = 3 give 2045 / 3 = 681 counts, the last at column
                // 5 + 680 * 3 = 2045; one more would lie outside the grid.
                const int count = (GRID - x0 + step - 1) / step;
                std::vector<BYTE> row(count);
                layout->ReadValueCounts(x0, y, step, count, row.data());
                for (int i = 0; i < count; ++i)
                    wrong += row[i] != layout->GetValueCount(x0 + i * step, y);
            }
        // The sum runs on from the cell check above, so a mismatch found there fails here too.
        EXPECT_EQ(wrong, 0);

        // Each layer decoded alone is the load's layer.
        for (int layer = 0; layer < CGeoGrid::MAX_LAYERS; ++layer)
        {
            std::vector<short> cells(CGeoGrid::CELL_COUNT);
            CMemFile again(bytes.data(), bytes.size());
            CArchive layerAr(&again, CArchive::load);
            layout->DecodeLayer(layerAr, layer, cells.data());
            EXPECT_EQ(std::memcmp(cells.data(), grid->m_height[layer], CGeoGrid::LAYER_BYTES), 0)
                << "layer " << layer;
        }
    }
}

TEST(RecordLayoutTest, DecodingBytesThatAreNoLongerTheScannedOnesFails)
{
    const auto layout = Scan(Mixed().Bytes());
    CGeoFileBuilder changed = Mixed();
    // Block (0, 0) was flat, so its record grows from 6 to 130 bytes and each record behind it
    // moves.
    changed.SetComplex(0, 0, [](int, int) { return WORD(1); });
    CGeoFileBuilder cut = Mixed();
    // Drops the last word, the 300th value of the last cell. Decoding layer 0 has to fail all the
    // same, though that layer's own values are all still there.
    cut.TruncateAt(cut.Bytes().size() - 2);
    // The same counts in other cells: every record keeps its size and its place.
    CGeoFileBuilder moved = Mixed();
    // Mirrors the counts through the block's centre: cell (dx, dy) gets the count that (7 - dx, 7
    // - dy) had. Cell (0, 0) goes from 0 values to 14 % 13 = 1, while the block's total stays the
    // same.
    moved.SetMultiLayer(1, 0, 0xFFFF,
                        [](int dx, int dy) { return std::vector<WORD>((14 - dx - dy) % 13, 5); });
    // Holds the premise of the moved case: with another size it would only repeat what the other
    // cases test.
    ASSERT_EQ(moved.Bytes().size(), Mixed().Bytes().size());
    for (const CGeoFileBuilder& builder : {changed, cut, moved, CGeoFileBuilder()})
    {
        const std::vector<BYTE> bytes = builder.Bytes();
        std::vector<short> cells(CGeoGrid::CELL_COUNT);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        // Asks for an archive error of whatever cause, since the builders differ from the scanned
        // bytes in different ways.
        EXPECT_TRUE(FailureOf([&] { layout->DecodeLayer(ar, 0, cells.data()); }).has_value());
    }
}

TEST(RecordLayoutTest, OffsetsChainTheRecords)
{
    const auto layout = Scan(Mixed().Bytes());
    EXPECT_EQ(layout->GetOffset(0), CGeoGrid::HEADER_SIZE);
    // Record 1 is the complex block (0, 1) after a flat one; record 256 the multi-layer (1, 0).
    EXPECT_EQ(layout->GetOffset(1), CGeoGrid::HEADER_SIZE + 6);
    // A flat record is its type and two heights, 3 words or 6 bytes; a complex one is its type and
    // 64 heights, 65 words or 130 bytes.
    EXPECT_EQ(layout->GetOffset(2), CGeoGrid::HEADER_SIZE + 6 + 130);
    EXPECT_EQ(layout->GetKind(256), BLOCK_MULTILAYER);
    // A multi-layer record is its type, a count word for each of the 64 cells and a word for each
    // value. The sums dx + dy come to 448, and the three cells with a sum of 13 or more lose 13
    // each, which leaves 409 values and 2 + 128 + 818 = 948 bytes.
    EXPECT_EQ(
        layout->GetOffset(257) - layout->GetOffset(256),
        2 + 64 * 2 +
            2 *
                []
                {
                    int values = 0;
                    for (int dx = 0; dx < 8; ++dx)
                        for (int dy = 0; dy < 8; ++dy)
                            values += (dx + dy) % 13;
                    return values;
                }());
}

TEST(RecordLayoutTest, FailsExactlyWhereTheLoadFails)
{
    struct Case
    {
        const char* what;
        std::function<void(CGeoFileBuilder&)> change;
    };
    // The cut in a count's values falls at byte 2054. Record 256 starts at 18 + 255 * 6 + 130 =
    // 1678, so 376 of its 948 bytes remain, and they end after five of the ten values of cell (3,
    // 7).
    const std::vector<Case> cases = {
        {"type 1", [](CGeoFileBuilder& b) { b.SetBadType(3, 4, 1); }},
        {"type 63 last", [](CGeoFileBuilder& b) { b.SetBadType(255, 255, 63); }},
        {"one byte short", [](CGeoFileBuilder& b) { b.TruncateAt(b.Bytes().size() - 1); }},
        {"cut in a count's values", [](CGeoFileBuilder& b) { b.TruncateAt(18 + 256 * 6 + 500); }},
        {"header only", [](CGeoFileBuilder& b) { b.TruncateAt(18); }},
        {"shorter than the header", [](CGeoFileBuilder& b) { b.TruncateAt(5); }},
        {"trailing bytes",
         [](CGeoFileBuilder& b) {
             b.AppendTrailing({1, 2, 3});
         }},
    };
    for (const Case& c : cases)
    {
        CGeoFileBuilder builder = Mixed();
        c.change(builder);
        const std::vector<BYTE> bytes = builder.Bytes();
        const auto grid = std::make_unique<CGeoGrid>();
        const auto loadFailure = FailureOf(
            [&]
            {
                CMemFile file(bytes.data(), bytes.size());
                CArchive ar(&file, CArchive::load);
                grid->Load(ar);
            });
        // Compares the causes as optionals: where the load succeeds the scan must too, and where
        // it fails the scan must give the same cause.
        EXPECT_EQ(FailureOf([&] { Scan(bytes); }), loadFailure) << c.what;
    }
}
