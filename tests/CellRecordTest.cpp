/*
 * Reads single cells out of a small region built in memory and checks the record of each and the
 * line of text made from it. LoadMixedRegion lets the builder produce file bytes and LoadGrid turn
 * them into a grid. Each test loads a grid of its own, so emptying it in one test does not touch
 * the others. ReadCellRecord gives an optional, and FormatCellLine takes the record with the index
 * of the shown layer, or -1 for none.
 */
#include "geodata/CellRecord.h"

#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/support/GridLoad.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A flat block (2, 3), a complex block (0, 0) and a multi-layer block (5, 6) whose top row of
// cells holds 2, 5, 2 (the second 0) and no values: five layers in all.
std::unique_ptr<CGeoGrid> LoadMixedRegion()
{
    CGeoFileBuilder builder;
    builder.SetFlat(2, 3, 100, 0xFFFB);
    // Cell (1, 2) of this block gets 1 * 8 + 2 = 10, the height expected below.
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
                                  // Five values in this one cell give the whole grid its five
                                  // layers; 0x8000 reads back as -32768.
                                  return {1, 2, 3, 4, 0x8000};
                              case 2:
                                  return {3, 0};
                              default:
                                  return {};
                              }
                          });
    return LoadGrid(builder.Bytes());
}

TEST(CellRecord, HoldsTheCellOfEachBlockKind)
{
    const auto grid = LoadMixedRegion();
    ASSERT_EQ(grid->GetLayerCount(), 5);
    // Blocks are 8 cells wide, so x 23 lies in block column 2 and y 25 in block row 3.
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

TEST(CellRecord, NoneOutsideTheGridOrForAnEmptyOne)
{
    const auto grid = LoadMixedRegion();
    // Valid indices end at 256 * 8 - 1 = 2047, which makes 2048 the first one outside.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {2048, 0}, {0, 2048}})
        EXPECT_FALSE(ReadCellRecord(*grid, x, y)) << x << "," << y;
    // After Clear even cell (0, 0), read without trouble from a loaded grid, gives no record.
    grid->Clear();
    EXPECT_FALSE(ReadCellRecord(*grid, 0, 0));
}

TEST(CellRecord, OneLineWithTheShownLayerMarked)
{
    const auto grid = LoadMixedRegion();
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
