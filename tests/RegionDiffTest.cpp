// What the comparison of two versions of a region finds, and the picture of the change.

#include "geodata/RegionDiff.h"

#include "base/Archive.h"
#include "base/MemFile.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/ChangePicture.h"
#include "imaging/DibImage.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Heights are stored as 16-bit words, so a negative one goes in as its two's complement: -250
// becomes 65286 and must be read back as signed.
WORD Word(int value)
{
    return static_cast<WORD>(value);
}

// One version of a region, loaded as the tool loads it: the grid and its counts of values.
struct Version
{
    std::unique_ptr<CGeoGrid> grid = std::make_unique<CGeoGrid>();
    std::unique_ptr<CValueCounts> counts = std::make_unique<CValueCounts>();

    // Sends the builder's bytes through a loading archive, so that a comparison sees what the
    // reader makes of the file and not what the builder was told.
    explicit Version(const CGeoFileBuilder& builder)
    {
        // Declared first and so destroyed last: the bytes outlive the memory file and the archive
        // that read them.
        const std::vector<BYTE> bytes = builder.Bytes();
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        grid->Load(ar, *counts);
    }
};

// The order matters: a is the version before and b the one after, so a height that is larger in b
// is a rise and a value that only b holds has appeared.
CRegionDiff Compare(const Version& a, const Version& b)
{
    return CRegionDiff(*a.grid, *a.counts, *b.grid, *b.counts);
}

// Flat 10 and 20 everywhere but for a complex block (0, 0) of heights 100 + dx + 8 dy and a
// multi-layer block (3, 2) whose cells hold 5 and a stored 0.
CGeoFileBuilder Base()
{
    CGeoFileBuilder builder(10, 20);
    builder.SetComplex(0, 0, [](int dx, int dy) { return Word(100 + dx + 8 * dy); });
    // The stored 0 counts as a value of its own, so that a case can drop it and expect a
    // disappearance without any fall in height.
    builder.SetMultiLayer(3, 2, CGeoFileBuilder::TYPE_MULTILAYER,
                          [](int, int) {
                              return std::vector<WORD>{5, 0};
                          });
    return builder;
}

// The values 1 to count in ascending order, for cells that hold more values than the eight that
// have a layer.
std::vector<WORD> Values(int count)
{
    std::vector<WORD> values;
    for (int i = 1; i <= count; ++i)
        values.push_back(Word(i));
    return values;
}

// Indexed by the kind numbers of GetKindChanges, so the order must match theirs and each number
// below KINDS needs a name.
const char* const s_kinds[] = {"flat", "complex", "multilayer"};

// The change keeps its sign only when negative: a rise of 7 at cell (3, 5) gives "7@3,5", a fall
// of 5 at (56, 72) gives "-5@56,72".
std::string At(const CRegionDiff::Extreme& e)
{
    return std::to_string(e.change) + "@" + std::to_string(e.x) + "," + std::to_string(e.y);
}

// What a comparison found, in a line: "layers 2->3; flat->multilayer 1; L2 64 +64; counts 64;
// at 16,0 8x8".
std::string Describe(const CRegionDiff& diff)
{
    // Asked of the diff itself and not concluded from an empty list: a difference that no part
    // below reports gives an empty line, which fails against "same".
    if (diff.IsSame())
        return "same";
    std::vector<std::string> parts;
    if (!diff.HeaderIsSame())
        parts.push_back("header");
    if (!diff.LayerCountIsSame())
        parts.push_back("layers " + std::to_string(diff.GetLayerCountA()) + "->" +
                        std::to_string(diff.GetLayerCountB()));
    // The pairs with from equal to to are asked as well, so a block wrongly counted as changed to
    // its own kind would show in the line.
    for (int from = 0; from < CRegionDiff::KINDS; ++from)
        for (int to = 0; to < CRegionDiff::KINDS; ++to)
            if (diff.GetKindChanges(from, to) > 0)
                parts.push_back(std::string(s_kinds[from]) + "->" + s_kinds[to] + " " +
                                std::to_string(diff.GetKindChanges(from, to)));
    for (int layer = 0; layer < CGeoGrid::MAX_LAYERS; ++layer)
    {
        const CRegionDiff::LayerChange& c = diff.GetLayer(layer);
        if (c.cells == 0)
            continue;
        std::string part = "L" + std::to_string(layer) + " " + std::to_string(c.cells);
        // The cells counted here are among c.cells: "L2 64 +64" means that 64 cells changed in
        // layer 2, all by gaining a value.
        if (c.appeared > 0)
            part += " +" + std::to_string(c.appeared);
        if (c.disappeared > 0)
            part += " -" + std::to_string(c.disappeared);
        if (c.rise.IsFound())
            part += " rise " + At(c.rise);
        if (c.fall.IsFound())
            part += " fall " + At(c.fall);
        parts.push_back(part);
    }
    if (diff.GetCountChangedCells() > 0)
        parts.push_back("counts " + std::to_string(diff.GetCountChangedCells()));
    // Rectangles are in cells, not blocks: block (7, 9) alone gives "at 56,72 8x8".
    for (const CRegionDiff::Rectangle& r : diff.GetRectangles())
        parts.push_back("at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                        std::to_string(r.width) + "x" + std::to_string(r.height));
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : "; ") + part;
    return line;
}

using Change = std::function<void(CGeoFileBuilder&)>;

// A case that leaves a version alone needs a real function, as calling an empty std::function
// throws.
void NoChange(CGeoFileBuilder&) {}

TEST(RegionDiff, FindsWhatChangedBetweenTwoVersions)
{
    // Each case edits one or both copies of Base, and the whole line of Describe must match, so an
    // unexpected extra difference fails as surely as a missing one.
    const struct
    {
        const char* what;
        Change changeA;
        Change changeB;
        const char* found;
    } cases[] = {
        {"identical files", NoChange, NoChange, "same"},
        {"one cell raised in layer 0", NoChange,
         [](CGeoFileBuilder& b)
         {
             // Setting a block replaces all of it, so Base's formula is repeated with 7 added in
             // the one cell.
             b.SetComplex(0, 0,
                          [](int dx, int dy)
                          { return Word(100 + dx + 8 * dy + (dx == 3 && dy == 5 ? 7 : 0)); });
         },
         "L0 1 rise 7@3,5; at 0,0 8x8"},
        {"a rise and a fall beyond 16 bits",
         [](CGeoFileBuilder& a)
         {
             // Cell (1, 1) goes from -30000 to 30000 and the eight cells of column 2 from 32000 to
             // -32000, 9 cells in all. Both changes overflow 16 bits, so the difference must be
             // taken in a wider type. The falls of column 2 tie, and the first cell, (2, 0), is
             // the one named.
             a.SetComplex(0, 0,
                          [](int dx, int dy) {
                              return Word(dx == 1 && dy == 1 ? -30000 : dx == 2 ? 32000 : 7);
                          });
         },
         [](CGeoFileBuilder& b)
         {
             b.SetComplex(0, 0,
                          [](int dx, int dy) {
                              return Word(dx == 1 && dy == 1 ? 30000 : dx == 2 ? -32000 : 7);
                          });
         },
         "L0 9 rise 60000@1,1 fall -64000@2,0; at 0,0 8x8"},
        {"a flat block's second value lowered", NoChange,
         [](CGeoFileBuilder& b) { b.SetFlat(7, 9, 10, 15); }, "L1 64 fall -5@56,72; at 56,72 8x8"},
        {"a block's kind changed, its heights kept", NoChange,
         [](CGeoFileBuilder& b) { b.SetComplex(1, 1, [](int, int) { return Word(10); }); },
         "flat->complex 1; L1 64 -64; counts 64; at 8,8 8x8"},
        {"a layer added", NoChange,
         [](CGeoFileBuilder& b)
         {
             // The first two values repeat the flat 10 and 20, so only the third layer is new,
             // while each of the 64 cells goes from two values to three.
             b.SetMultiLayer(2, 0, CGeoFileBuilder::TYPE_MULTILAYER,
                             [](int, int) {
                                 return std::vector<WORD>{10, 20, 30};
                             });
         },
         "layers 2->3; flat->multilayer 1; L2 64 +64; counts 64; at 16,0 8x8"},
        {"a header byte changed", NoChange,
         [](CGeoFileBuilder& b)
         {
             // The header belongs to no block, so no layer, count or rectangle may be reported
             // along with it.
             CGeoFileBuilder::Header header{};
             header[3] = 1;
             b.SetHeader(header);
         },
         "header"},
        {"a stored 0 that disappears", NoChange,
         [](CGeoFileBuilder& b)
         {
             b.SetMultiLayer(
                 3, 2, CGeoFileBuilder::TYPE_MULTILAYER,
                 [](int dx, int dy) {
                     // Only cell (25, 18) loses its second value, yet the rectangle is the whole
                     // block, as changes are placed by block.
                     return dx == 1 && dy == 2 ? std::vector<WORD>{5} : std::vector<WORD>{5, 0};
                 });
         },
         "L1 1 -1; counts 1; at 24,16 8x8"},
        {"a value beyond the eighth that appears",
         [](CGeoFileBuilder& a) {
             // Nine values are already there on this side, so the tenth in cell (32, 32) is the
             // only difference. No layer holds it, and just the count of values gives it away.
             a.SetMultiLayer(4, 4, CGeoFileBuilder::TYPE_MULTILAYER,
                             [](int, int) { return Values(9); });
         },
         [](CGeoFileBuilder& b)
         {
             b.SetMultiLayer(4, 4, CGeoFileBuilder::TYPE_MULTILAYER,
                             [](int dx, int dy) { return Values(dx == 0 && dy == 0 ? 10 : 9); });
         },
         "counts 1; at 32,32 8x8"},
        {"only bytes that the reader skips", NoChange,
         [](CGeoFileBuilder& b)
         {
             // A different type word with the same cell values, and bytes after the last block:
             // neither may reach the grid or the counts.
             b.SetMultiLayer(3, 2, 0xFFFF, [](int, int) { return std::vector<WORD>{5, 0}; });
             b.AppendTrailing({1, 2, 3});
         },
         "same"},
        {"neighbouring blocks merge into rectangles", NoChange,
         [](CGeoFileBuilder& b)
         {
             // Four of the blocks form a square and merge into 16x16 cells at 80,80; the fifth
             // touches none of them and keeps its own rectangle. Five blocks of 64 cells make the
             // 320.
             for (const auto& [bx, by] :
                  {std::pair{10, 10}, {11, 10}, {10, 11}, {11, 11}, {20, 10}})
                 b.SetFlat(bx, by, 11, 20);
         },
         "L0 320 rise 1@80,80; at 80,80 16x16; at 160,80 8x8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fresh builders for each case, so that no edit carries over to the next.
        CGeoFileBuilder a = Base();
        CGeoFileBuilder b = Base();
        c.changeA(a);
        c.changeB(b);
        // The loaded versions are temporaries that live to the end of this statement, so the grids
        // still exist while the diff is described.
        EXPECT_EQ(Describe(Compare(Version(a), Version(b))), c.found);
    }
}

// A file of length 0 loads nothing: every value of the other appears.
TEST(RegionDiff, NothingLoadedDiffersFromAFlatFileOfZeros)
{
    const Version flat(CGeoFileBuilder{});
    // A Version can be made only from a builder, so it is loaded first and emptied after. Grid and
    // counts must both be cleared, or the counts would go on claiming values for the cells.
    Version nothing(CGeoFileBuilder{});
    nothing.grid->Clear();
    nothing.counts->Clear();
    const CRegionDiff diff = Compare(nothing, flat);
    EXPECT_EQ(diff.GetLayerCountB(), 2);
    // The heights of the file are all 0, so a comparison of heights alone could miss the change;
    // it is the presence of values that differs.
    EXPECT_EQ(diff.GetChangedCells(), CGeoGrid::CELL_COUNT);
    EXPECT_EQ(diff.GetLayer(0).appeared, CGeoGrid::CELL_COUNT);
    // With every block changed, the merging must end in a single rectangle.
    EXPECT_EQ(diff.GetRectangles().size(), 1u);
}

// Nothing loaded has no blocks: against complex and multi-layer blocks, either way round, every
// block changes by its values alone.
TEST(RegionDiff, NothingLoadedHasNoBlockKindToChange)
{
    const Version blocks(Base());
    Version nothing(CGeoFileBuilder{});
    nothing.grid->Clear();
    nothing.counts->Clear();
    for (const CRegionDiff& diff : {Compare(nothing, blocks), Compare(blocks, nothing)})
    {
        EXPECT_EQ(diff.GetKindChangedBlocks(), 0);
        EXPECT_EQ(diff.GetChangedBlocks(), CRegionDiff::BLOCKS);
    }
}

// A pair for the picture: cells (3, 5) raised by 7 and (5, 5) by 1 in the complex block (0, 0),
// cell (1606, 801) lowered by 300 in the complex block (200, 100), and block (1, 1) turned from
// flat to complex with its layer 0 kept.
std::pair<CGeoFileBuilder, CGeoFileBuilder> PicturePair()
{
    CGeoFileBuilder a = Base();
    a.SetComplex(200, 100, [](int, int) { return Word(50); });
    // Copied from a, so the two differ only in the three blocks set below.
    CGeoFileBuilder b = a;
    b.SetComplex(0, 0,
                 [](int dx, int dy)
                 {
                     const int rise = dy != 5 ? 0 : dx == 3 ? 7 : dx == 5 ? 1 : 0;
                     return Word(100 + dx + 8 * dy + rise);
                 });
    // Block (200, 100) starts at cell (1600, 800), so (6, 1) in it is cell (1606, 801); from 50 to
    // -250 is the fall of 300.
    b.SetComplex(200, 100, [](int dx, int dy) { return Word(dx == 6 && dy == 1 ? -250 : 50); });
    // The same 10 as the flat block had in layer 0, so a picture of that layer can show this block
    // only by its change of kind.
    b.SetComplex(1, 1, [](int, int) { return Word(10); });
    return {a, b};
}

// The two versions of PicturePair, loaded, and their comparison.
struct PictureVersions
{
    Version a;
    Version b;
    // Must stay declared after a and b: members are initialised in this order, and the comparison
    // reads both.
    CRegionDiff diff;

    // Delegates so that PicturePair runs once and its temporary pair lives until both versions are
    // loaded from it.
    PictureVersions() : PictureVersions(PicturePair()) {}

    // Layer 0 of the change, `zoom` cells a pixel.
    bool BuildPicture(CDibImage& picture, int zoom) const
    {
        return BuildChangePicture(picture, *a.grid, *a.counts, *b.grid, *b.counts, diff, 0, zoom);
    }

private:
    explicit PictureVersions(const std::pair<CGeoFileBuilder, CGeoFileBuilder>& builders)
        : a(builders.first), b(builders.second), diff(Compare(a, b))
    {
    }
};

BYTE PixelAt(const CDibImage& image, int c, int r)
{
    // Rows are a pitch apart, which may be more than the width, and a pixel is one byte.
    return image.GetBits()[r * image.GetPitch() + c];
}

// The pixels of a picture that show a change, by their colour-table index.
std::set<std::pair<int, int>> ChangedPixels(const CDibImage& image)
{
    std::set<std::pair<int, int>> pixels;
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c)
            if (ChangeWeight(PixelAt(image, c, r)) > 0)
                pixels.insert({c, r});
    return pixels;
}

TEST(ChangePicture, ShowsTheChangedCellsOverTheDimmedGrey)
{
    const PictureVersions versions;
    CDibImage picture;
    ASSERT_TRUE(versions.BuildPicture(picture, 1));
    ASSERT_EQ(picture.GetWidth(), 2048);

    // The border loop below names each corner twice; the set keeps 28 border pixels, 31 with these
    // three.
    std::set<std::pair<int, int>> expected = {{3, 5}, {5, 5}, {1606, 801}};
    // The border of the block whose kind changed; its inside kept its heights.
    for (int i = 0; i < 8; ++i)
        for (const auto& cell : {std::pair{8 + i, 8}, {8 + i, 15}, {8, 8 + i}, {15, 8 + i}})
            expected.insert(cell);
    EXPECT_EQ(ChangedPixels(picture), expected);
    EXPECT_EQ(PixelAt(picture, 8, 8), CHANGE_KIND);
    // The largest change is the strongest; a smaller rise is weaker, the smallest weaker still.
    EXPECT_EQ(PixelAt(picture, 1606, 801), CHANGE_LOWERED + CHANGE_STRENGTHS - 1);
    // Both rises are small next to the 300 that sets the strongest step, yet they must stay apart
    // and within the raised range, which ends where the lowered one begins.
    const BYTE rise7 = PixelAt(picture, 3, 5);
    const BYTE rise1 = PixelAt(picture, 5, 5);
    EXPECT_GT(rise7, rise1);
    EXPECT_GE(rise1, CHANGE_RAISED);
    EXPECT_LT(rise7, CHANGE_LOWERED);

    // Unchanged pixels are the first version's grey, halved into the dimmed ramp.
    CDibImage grey;
    ASSERT_TRUE(BuildLayerPicture(grey, HeightSource::Of(*versions.a.grid, 0), 1, false));
    // Cell (4, 5) lies between the two raised cells, so it also shows that a change does not spill
    // onto its neighbours.
    for (const auto& [c, r] : {std::pair{0, 0}, {4, 5}, {1000, 1000}, {2047, 2047}})
        EXPECT_EQ(PixelAt(picture, c, r), PixelAt(grey, c, r) >> 1) << c << "," << r;
    // The two entries on either side of the boundary: the last of the grey ramp, with red equal to
    // blue, and the first raised colour.
    RGBQUAD entries[2];
    picture.GetColorTable(CHANGE_RAISED - 1, 2, entries);
    EXPECT_EQ(entries[0].rgbRed, entries[0].rgbBlue);
    EXPECT_NE(entries[1].rgbRed, entries[1].rgbBlue);
}

TEST(ChangePicture, AZoomedPixelChangesWhenAnyOfItsCellsDoes)
{
    const PictureVersions versions;
    CDibImage picture;
    ASSERT_TRUE(versions.BuildPicture(picture, 4));
    ASSERT_EQ(picture.GetWidth(), 512);
    // Cells (3, 5) and (5, 5) fall in pixels (0, 1) and (1, 1); the changed block (1, 1) covers
    // pixels 2..3 in both directions.
    EXPECT_EQ(ChangedPixels(picture),
              (std::set<std::pair<int, int>>{
                  {0, 1}, {1, 1}, {401, 200}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    // One cell of the sixteen in this pixel fell by 300, and it still shows at full strength, not
    // averaged with the unchanged ones.
    EXPECT_EQ(PixelAt(picture, 401, 200), CHANGE_LOWERED + CHANGE_STRENGTHS - 1);
    EXPECT_EQ(PixelAt(picture, 2, 2), CHANGE_KIND);
}
} // namespace
