/*
 * Checks how one cell of a loaded grid is read into a record, written as a line of text, found
 * again from such text and measured against another cell. Most tests build a small region in
 * memory, load it through the real loader and compare ReadCellRecord's answer with heights worked
 * out by hand. The number of values can come from the grid alone or from counts gathered during
 * the load, and the two differ for trailing zeros. The parsing and measuring tests need no grid
 * and fill their records directly.
 */
#include "geodata/CellRecord.h"

#include "base/Archive.h"
#include "base/MemFile.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/support/GridLoad.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A flat block (2, 3), a complex block (0, 0) and a multi-layer block (5, 6) whose top row of
// cells holds 2, 5, 2 (the second 0) and no values: five layers in all.
CGeoFileBuilder MixedRegion()
{
    CGeoFileBuilder builder;
    // 0xFFFB is -5 as a signed 16-bit height.
    builder.SetFlat(2, 3, 100, 0xFFFB);
    // Each cell gets a height of its own, so swapped axes show: cell (1, 2) holds 1 * 8 + 2 = 10,
    // while (2, 1) would hold 17.
    builder.SetComplex(0, 0, [](int dx, int dy) { return static_cast<WORD>(dx * 8 + dy); });
    builder.SetMultiLayer(5, 6, 65,
                          [](int dx, int dy) -> std::vector<WORD>
                          {
                              if (dy != 0)
                                  return {};
                              switch (dx)
                              {
                              case 0:
                                  return {7, 9};
                              case 1:
                                  // The longest list, which gives the grid its five layers; 0x8000
                                  // reads back as -32768, the lowest height.
                                  return {1, 2, 3, 4, 0x8000};
                              case 2:
                                  return {3, 0};
                              default:
                                  return {};
                              }
                          });
    return builder;
}

std::unique_ptr<CGeoGrid> LoadMixedRegion()
{
    return LoadGrid(MixedRegion().Bytes());
}

TEST(CellRecord, HoldsTheCellOfEachBlockKind)
{
    const auto grid = LoadMixedRegion();
    ASSERT_EQ(grid->GetLayerCount(), 5);
    // Cell, block, kind, number of values, layers, heights. The block is the cell divided by 8: 23
    // / 8 = 2 and 25 / 8 = 3. A flat block counts two values even when both are 0, as in the last
    // case.
    const CellRecord cases[] = {
        {23, 25, 2, 3, BLOCK_FLAT, 2, 5, {100, -5}},
        {1, 2, 0, 0, BLOCK_COMPLEX, 1, 5, {10}},
        {40, 48, 5, 6, BLOCK_MULTILAYER, 2, 5, {7, 9}},
        {41, 48, 5, 6, BLOCK_MULTILAYER, 5, 5, {1, 2, 3, 4, -32768}},
        // The grid cannot tell a last height 0 from a value the cell does not have.
        {42, 48, 5, 6, BLOCK_MULTILAYER, 1, 5, {3}},
        {43, 48, 5, 6, BLOCK_MULTILAYER, 0, 5, {}},
        {2047, 2047, 255, 255, BLOCK_FLAT, 2, 5, {}},
    };
    for (const CellRecord& expected : cases)
    {
        const std::optional<CellRecord> record = ReadCellRecord(*grid, expected.x, expected.y);
        ASSERT_TRUE(record) << expected.x << "," << expected.y;
        EXPECT_EQ(*record, expected) << expected.x << "," << expected.y << ": " << record->values
                                     << " values, " << FormatCellLine(*record, 0);
    }
}

// With the load's counts a trailing height 0 is a value, and values above the eighth count.
TEST(CellRecord, TheLoadsCountsTellEveryValue)
{
    CGeoFileBuilder builder = MixedRegion();
    // Only the first cell of block (6, 6), which is cell (48, 48), has values: twelve, all 4.
    builder.SetMultiLayer(
        6, 6, 65, [](int dx, int dy) { return std::vector<WORD>(dx == 0 && dy == 0 ? 12 : 0, 4); });
    const std::vector<BYTE> bytes = builder.Bytes();
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    const auto grid = std::make_unique<CGeoGrid>();
    const auto counts = std::make_unique<CValueCounts>();
    // Fills the grid and the counts in one pass, so the counts belong to this grid only.
    grid->Load(ar, *counts);
    // Cell (42, 48) holds 3 and 0 and counts 2 here, where the grid alone gave 1.
    const struct
    {
        int x, y, values;
    } cases[] = {{23, 25, 2}, {1, 2, 1}, {40, 48, 2}, {42, 48, 2}, {43, 48, 0}, {48, 48, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadCellRecord(*grid, c.x, c.y, counts.get())->values, c.values)
            << c.x << "," << c.y;
    // The first 45 characters end inside the word "values", so the check covers the count and
    // leaves out the heights.
    EXPECT_EQ(FormatCellLine(*ReadCellRecord(*grid, 48, 48, counts.get()), 0).substr(0, 45),
              "Cell 48, 48; block 6, 6, multi-layer; 12 valu");
}

TEST(CellRecord, NoneOutsideTheGridOrForAnEmptyOne)
{
    const auto grid = LoadMixedRegion();
    // Each pair is one step past a different edge; valid coordinates run from 0 to 2047.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {2048, 0}, {0, 2048}})
        EXPECT_FALSE(ReadCellRecord(*grid, x, y)) << x << "," << y;
    // Cell (0, 0) was readable until now, so the refusal comes from the grid being empty.
    grid->Clear();
    EXPECT_FALSE(ReadCellRecord(*grid, 0, 0));
}

TEST(CellRecord, OneLineWithTheShownLayerMarked)
{
    const auto grid = LoadMixedRegion();
    // Every layer of the grid is listed, also those past the cell's two values, which read 0.
    EXPECT_EQ(FormatCellLine(*ReadCellRecord(*grid, 23, 25), 1),
              "Cell 23, 25; block 2, 3, flat; 2 values; layer 0: 100 [0x0064]; "
              "layer 1 (shown): -5 [0xFFFB]; layer 2: 0 [0x0000]; layer 3: 0 [0x0000]; "
              "layer 4: 0 [0x0000]");
    // The block-kind map shows no layer.
    EXPECT_EQ(FormatCellLine(*ReadCellRecord(*grid, 1, 2), -1),
              "Cell 1, 2; block 0, 0, complex; 1 value; layer 0: 10 [0x000A]; layer 1: 0 "
              "[0x0000]; layer 2: 0 [0x0000]; layer 3: 0 [0x0000]; layer 4: 0 [0x0000]");
}

} // namespace

TEST(CellPlace, ReadsAPairOrTheCopiedLineAndNothingElse)
{
    // A bare pair must stand alone, while text after it is accepted in the full copied form.
    // Parsing does not check the grid's range, so -1 and 2048 pass, but 99999999999 does not fit a
    // 32-bit int.
    const struct
    {
        const char* text;
        std::optional<CellPlace> place;
    } cases[] = {
        {"12, 34", CellPlace{12, 34}},
        {"  12 34 ", CellPlace{12, 34}},
        {"12,34", CellPlace{12, 34}},
        {"-1, 2048", CellPlace{-1, 2048}},
        {"Cell 12, 34; block 1, 4, complex; 1 value; layer 0 (shown): 7 [0x0007]",
         CellPlace{12, 34}},
        {"", std::nullopt},
        {"12", std::nullopt},
        {"12, ", std::nullopt},
        {"12, 34, 56", std::nullopt},
        {"12, 34; block", std::nullopt},
        {"x 12, 34", std::nullopt},
        {"1.5, 2", std::nullopt},
        {"99999999999, 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCellPlace(c.text), c.place) << c.text;

    // A formatted line must parse back to the cell it came from.
    CellRecord record;
    record.x = 2047;
    record.y = 5;
    record.layers = 1;
    EXPECT_EQ(ParseCellPlace(FormatCellLine(record, 0)), (CellPlace{2047, 5}));
}

TEST(CellMeasure, StepsLineAndRiseInTheShownLayerOnly)
{
    // The steps are 13 - 10 = 3 and 16 - 20 = -4, a 3-4-5 triangle, so the distance is exactly 5.
    CellRecord from;
    from.x = 10;
    from.y = 20;
    from.layers = 2;
    from.heights = {-32768, 5};
    CellRecord to = from;
    to.x = 13;
    to.y = 16;
    to.heights = {32767, 2};

    const CellMeasure ground = MeasureCells(from, to, 0);
    EXPECT_EQ(ground.dx, 3);
    EXPECT_EQ(ground.dy, -4);
    EXPECT_DOUBLE_EQ(ground.distance, 5.0);
    // 32767 - (-32768) = 65535, which would become -1 if cut to 16 bits.
    EXPECT_EQ(ground.rise, 65535) << "no 16-bit wrap";
    EXPECT_EQ(MeasureCells(from, to, 1).rise, -3);
    EXPECT_EQ(MeasureCells(from, to, -1).rise, std::nullopt) << "the block-kind map";
    // With two layers the valid indices are 0 and 1, so 2 is the first without a rise.
    EXPECT_EQ(MeasureCells(from, to, 2).rise, std::nullopt);
    EXPECT_DOUBLE_EQ(MeasureCells(from, from, 0).distance, 0.0);
}
