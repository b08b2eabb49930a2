// The histogram of a layer's heights: which cells it counts, and which heights a range of the
// layer picture's values stands for.
#include "imaging/HeightHistogram.h"

#include "base/Archive.h"
#include "base/MemFile.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

constexpr int CELLS = 64;
constexpr int BLOCKS = 256 * 256;

// Flat blocks of 0 and 0 everywhere but three: a complex block of 1000, a flat block of 1000
// and 5, and a multi-layer block of 1000, -1 and 9.
struct Region
{
    Region()
    {
        CGeoFileBuilder builder;
        builder.SetComplex(0, 0, [](int, int) { return WORD(1000); });
        builder.SetFlat(1, 0, 1000, 5);
        builder.SetMultiLayer(2, 0, 67,
                              [](int, int) {
                                  return std::vector<WORD>{1000, 0xFFFF, 9};
                              });
        const std::vector<BYTE> bytes = builder.Bytes();
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        grid->Load(ar, counts);
    }
    std::unique_ptr<CGeoGrid> grid = std::make_unique<CGeoGrid>();
    CValueCounts counts;
};

TEST(HeightHistogram, CountsTheCellsThatHoldAValueInTheLayer)
{
    const Region region;
    CHeightHistogram histogram;
    histogram.Build(*region.grid, 0, &region.counts);
    EXPECT_EQ(histogram.GetTotal(), BLOCKS * CELLS);
    EXPECT_EQ(histogram.Count(1000), 3 * CELLS);
    EXPECT_EQ(histogram.Count(0), (BLOCKS - 3) * CELLS);
    EXPECT_EQ(histogram.GetSpan(), (CHeightHistogram::HeightSpan{0, 1000}));

    // Layer 1: the flat blocks' second values and the multi-layer cells; no complex cell.
    histogram.Build(*region.grid, 1, &region.counts);
    EXPECT_EQ(histogram.GetTotal(), (BLOCKS - 1) * CELLS);
    EXPECT_EQ(histogram.Count(5), CELLS);
    EXPECT_EQ(histogram.Count(-1), CELLS);
    EXPECT_EQ(histogram.GetSpan(), (CHeightHistogram::HeightSpan{-1, 5}));

    histogram.Build(*region.grid, 2, &region.counts);
    EXPECT_EQ(histogram.GetTotal(), CELLS);
    EXPECT_EQ(histogram.GetSpan(), (CHeightHistogram::HeightSpan{9, 9}));

    // Without the counts every cell counts, as its 0 in a layer it does not have.
    histogram.Build(*region.grid, 2, nullptr);
    EXPECT_EQ(histogram.GetTotal(), BLOCKS * CELLS);

    histogram.Build(CGeoGrid(), 0, nullptr);
    EXPECT_EQ(histogram.GetTotal(), 0);
    EXPECT_EQ(histogram.GetSpan(), std::nullopt);
}

// Layer 0 shows a height 1000 as 131 in a complex or multi-layer block and as 135 in a flat
// one, whose grey stretches a window of heights; height 0 of a flat block shows as 128.
// Layer 1 shows a flat cell as 0 whatever its height, and -1 as 127.
TEST(HeightHistogram, TellsWhichHeightsARangeOfThePicturesValuesShows)
{
    const Region region;
    CHeightHistogram histogram;
    histogram.Build(*region.grid, 0, &region.counts);
    const struct
    {
        ValueRange range;
        std::optional<CHeightHistogram::HeightSpan> heights;
    } ground[] = {
        {{131, 131}, CHeightHistogram::HeightSpan{1000, 1000}},
        {{135, 135}, CHeightHistogram::HeightSpan{1000, 1000}},
        {{132, 134}, std::nullopt},
        {{128, 135}, CHeightHistogram::HeightSpan{0, 1000}},
        {{0, 255}, CHeightHistogram::HeightSpan{0, 1000}},
    };
    for (const auto& c : ground)
        EXPECT_EQ(histogram.HeightsWithin(c.range), c.heights) << c.range.lo << ".." << c.range.hi;
    EXPECT_FALSE(histogram.ShowsWithin(500, {0, 255})) << "no cell has it";

    histogram.Build(*region.grid, 1, &region.counts);
    EXPECT_EQ(histogram.HeightsWithin({127, 127}), (CHeightHistogram::HeightSpan{-1, -1}));
    EXPECT_EQ(histogram.HeightsWithin({0, 0}), (CHeightHistogram::HeightSpan{0, 5}));
}

} // namespace
