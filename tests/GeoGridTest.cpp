#include "geodata/GeoGrid.h"

#include "base/Archive.h"
#include "base/File.h"
#include "base/MemFile.h"
#include "base/ProgressScope.h"
#include "geodata/GeoGridStripSink.h"
#include "geodata/ValueCounts.h"
#include "tests/ReferenceLoad.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"
#include "tests/support/GridLoad.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace
{

// Cells per side: 2048, which is 256 blocks of 8 cells.
constexpr int N = CGeoGrid::GRID_SIZE;
// 18 header bytes plus 65536 records of 6 bytes: a type word and two heights.
constexpr std::size_t FLAT_FILE_SIZE = 393'234;
// 18 header bytes plus 65536 records of 130 bytes: a type word and 64 heights.
constexpr std::size_t COMPLEX_FILE_SIZE = 8'519'698;
// Bytes of the header and of whole flat and complex block records.
constexpr std::size_t HEADER = 18, FLAT_RECORD = 6, COMPLEX_RECORD = 130;

// Row by row, so a step in y moves 2048 cells: (0, 1) is cell 2048. Both coordinates must lie in
// 0..2047.
constexpr int Index(int x, int y)
{
    return y * N + x;
}

// Loads bytes that must be rejected; returns the archive error, the grid keeps what was read.
CArchiveException LoadFailure(const std::vector<BYTE>& bytes, CGeoGrid& grid)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        grid.Load(ar);
    }
    catch (const CArchiveException& e)
    {
        return e;
    }
    // Reached only if the load did not throw. ADD_FAILURE is used because a fatal assertion cannot
    // return from a function that has a result.
    ADD_FAILURE() << "a file of " << bytes.size() << " bytes loaded without error";
    return CArchiveException();
}

// Takes the array by reference, so that sizeof covers the whole array; a decayed pointer would
// have just its own few bytes examined.
template <typename T> bool AllZero(const T& array)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(&array);
    return std::all_of(bytes, bytes + sizeof(array), [](BYTE b) { return b == 0; });
}

::testing::AssertionResult IsCleared(const CGeoGrid& grid)
{
    // The count alone would not do: the arrays are scanned as well, so a leftover byte is found
    // even when the grid calls itself empty.
    if (!grid.IsEmpty() || grid.GetLayerCount() != 0)
        return ::testing::AssertionFailure() << "layer count " << grid.GetLayerCount();
    if (!AllZero(grid.m_height))
        return ::testing::AssertionFailure() << "a height is not 0";
    if (!AllZero(grid.m_kind))
        return ::testing::AssertionFailure() << "a kind byte is not 0";
    if (!AllZero(grid.m_header))
        return ::testing::AssertionFailure() << "a header byte is not 0";
    return ::testing::AssertionSuccess();
}

// What a cell should hold. Layers not listed in an initialiser are 0, so a rule that names two
// heights also demands zeros in the other six layers.
struct CellContent
{
    BYTE kind;
    std::array<WORD, CGeoGrid::MAX_LAYERS> layers;
};
using CellRule = std::function<CellContent(int x, int y)>;

// Compares every cell, all eight layers and the kind byte, with the rule; names the first
// cell that differs.
::testing::AssertionResult AllCellsMatch(const CGeoGrid& grid, const CellRule& rule)
{
    for (int y = 0; y < N; ++y)
    {
        for (int x = 0; x < N; ++x)
        {
            const CellContent want = rule(x, y);
            const int cell = Index(x, y);
            if (grid.m_kind[cell] != want.kind)
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") kind " << int(grid.m_kind[cell])
                       << ", expected " << int(want.kind);
            // Heights are stored signed, so they are converted before the comparison: 0xABCD is
            // held as -21555 and would not equal 43981 otherwise.
            for (int k = 0; k < CGeoGrid::MAX_LAYERS; ++k)
                if (static_cast<WORD>(grid.m_height[k][cell]) != want.layers[k])
                    return ::testing::AssertionFailure()
                           << "cell (" << x << ", " << y << ") layer " << k << " holds "
                           << grid.m_height[k][cell] << ", expected " << want.layers[k];
        }
    }
    return ::testing::AssertionSuccess();
}

CellContent Flat(WORD a, WORD b)
{
    // The two words of a flat block go to layers 0 and 1 of each of its 64 cells.
    return {BLOCK_FLAT, {a, b}};
}

CellContent Complex(WORD height)
{
    return {BLOCK_COMPLEX, {height}};
}

void ForEachBlock(const std::function<void(int bx, int by)>& visit)
{
    // The row index runs fastest, which matches the order of records in the file: block (bx, by)
    // is record bx * 256 + by.
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            visit(bx, by);
}

// Every block multi-layer, every cell with no values.
CGeoFileBuilder EmptyMultiLayerFile()
{
    // Each cell still contributes a count word of 0, so the file has full-length records but no
    // heights.
    CGeoFileBuilder builder;
    ForEachBlock(
        [&](int bx, int by)
        { builder.SetMultiLayer(bx, by, 0x0041, [](int, int) { return std::vector<WORD>(); }); });
    return builder;
}

// A height that tells the cell's place in its block (low 6 bits: dx * 8 + dy) and, mostly, the
// block.
WORD ComplexHeight(int bx, int by, int dx, int dy)
{
    // Example: cell (3, 4) of block (1, 2) gives (7 + 26) * 64 + 28 = 2140. For distant blocks the
    // product exceeds 16 bits and the cast drops the top, which leaves the six place bits intact
    // but lets some blocks share values.
    return static_cast<WORD>(((bx * 7 + by * 13) << 6) | (dx * 8 + dy));
}

CGeoFileBuilder AllComplexFile()
{
    CGeoFileBuilder builder;
    ForEachBlock(
        [&](int bx, int by) {
            // Captures the block numbers by value, so the rule does not depend on the visit's
            // parameters still existing when it is called.
            builder.SetComplex(bx, by,
                               [=](int dx, int dy) { return ComplexHeight(bx, by, dx, dy); });
        });
    return builder;
}

// All 18 bytes differ and none is 0, so a lost, shifted or uncleared header byte is noticeable.
const CGeoFileBuilder::Header s_header = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                          0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x80, 0xFF};

// Flat blocks whose first value is the block's record number and second its complement.
CGeoFileBuilder RecordNumberedFlatFile()
{
    CGeoFileBuilder builder;
    builder.SetHeader(s_header);
    ForEachBlock(
        [&](int bx, int by)
        {
            // There are 65536 blocks, just as many as a WORD has values, so the first height
            // identifies the block. The complement differs from it in every bit, which exposes
            // swapped layers; record 1 gives 1 and 0xFFFE.
            const auto record = static_cast<WORD>(CGeoFileBuilder::RecordOf(bx, by));
            builder.SetFlat(bx, by, record, static_cast<WORD>(~record));
        });
    return builder;
}

// A header, complex blocks, and one block with eight layers in every cell.
CGeoFileBuilder EightLayerFile()
{
    CGeoFileBuilder builder = AllComplexFile();
    builder.SetHeader(s_header);
    // Replaces one complex block, so that all eight layers hold something an incomplete clear
    // would leave behind.
    builder.SetMultiLayer(9, 9, 0x0041, [](int, int) { return std::vector<WORD>(8, 0x7777); });
    return builder;
}

TEST(GeoGrid, NewGridIsEmptyAndAllZeroWhateverItsMemoryHeld)
{
    // Fresh pages from the system are 0 anyway, so the grid is built in memory that is not.
    const std::align_val_t alignment{alignof(CGeoGrid)};
    void* memory = ::operator new(sizeof(CGeoGrid), alignment);
    std::memset(memory, 0xA5, sizeof(CGeoGrid));
    // Without parentheses after the type there is no value-initialisation that might zero the
    // memory first; the zeros have to come from the class itself.
    auto* grid = new (memory) CGeoGrid;
    EXPECT_TRUE(IsCleared(*grid));
    // Placement new has no matching delete expression, so the object is destroyed by hand and the
    // memory released with the alignment it was allocated with.
    grid->~CGeoGrid();
    ::operator delete(memory, alignment);
}

TEST(GeoGrid, ClearAfterLoadEqualsANewGrid)
{
    const auto grid = LoadGrid(EightLayerFile().Bytes());
    // Makes sure that there is something to clear, since the check below would also pass on a grid
    // that loaded nothing.
    ASSERT_EQ(grid->GetLayerCount(), 8);

    grid->Clear();
    EXPECT_TRUE(IsCleared(*grid));
}

TEST(GeoGridLoad, LoadingOverAnEarlierFileLeavesNoTraceOfIt)
{
    const auto grid = LoadGrid(EightLayerFile().Bytes());

    // This file fills just layers 0 and 1 and has no header bytes set, so 0x7777 in layers 2 to 7
    // or an old header byte would stand out.
    const std::vector<BYTE> later = CGeoFileBuilder(1, 2).Bytes();
    CMemFile file(later.data(), later.size());
    CArchive ar(&file, CArchive::load);
    grid->Load(ar);
    EXPECT_EQ(grid->GetLayerCount(), 2);
    EXPECT_TRUE(AllZero(grid->m_header));
    EXPECT_TRUE(AllCellsMatch(*grid, [](int, int) { return Flat(1, 2); }));
}

TEST(GeoGridLoad, AllFlatFileFillsLayersZeroAndOneBlockByBlockInFileOrder)
{
    const std::vector<BYTE> bytes = RecordNumberedFlatFile().Bytes();
    ASSERT_EQ(bytes.size(), FLAT_FILE_SIZE);
    const auto grid = LoadGrid(bytes);

    EXPECT_EQ(grid->GetLayerCount(), 2);
    EXPECT_TRUE(std::equal(s_header.begin(), s_header.end(), grid->m_header));
    EXPECT_TRUE(AllCellsMatch(*grid,
                              [](int x, int y)
                              {
                                  const auto record = static_cast<WORD>((x / 8) * 256 + y / 8);
                                  return Flat(record, static_cast<WORD>(~record));
                              }));

    // The file runs down the first column of blocks first.
    struct Spot
    {
        int x, y;
        int record;
    };
    // Written as plain numbers, independent of the formula in the rule above. Cell (7, 15) lies in
    // block (0, 1), record 1; cell (8, 0) lies in block (1, 0), record 256.
    const Spot spots[] = {{0, 0, 0}, {0, 8, 1}, {7, 15, 1}, {8, 0, 256}, {2047, 2047, 65535}};
    for (const Spot& s : spots)
        EXPECT_EQ(static_cast<WORD>(grid->m_height[0][Index(s.x, s.y)]), s.record)
            << "cell (" << s.x << ", " << s.y << ")";
    EXPECT_EQ(Index(2047, 2047), CGeoGrid::CELL_COUNT - 1);
}

TEST(GeoGridLoad, AllComplexFileFillsLayerZeroOnly)
{
    const std::vector<BYTE> bytes = AllComplexFile().Bytes();
    ASSERT_EQ(bytes.size(), COMPLEX_FILE_SIZE);
    const auto grid = LoadGrid(bytes);

    // One layer, although a flat block would have given two: a complex block holds a single height
    // per cell.
    EXPECT_EQ(grid->GetLayerCount(), 1);
    EXPECT_TRUE(AllCellsMatch(*grid, [](int x, int y)
                              { return Complex(ComplexHeight(x / 8, y / 8, x % 8, y % 8)); }));
}

TEST(GeoGridLoad, CellsOfABlockRunDownEachColumnInTurn)
{
    // Block (1, 2) holds the words 1..64 in file order; every other block is flat 0.
    CGeoFileBuilder builder;
    builder.SetComplex(1, 2, [](int dx, int dy) { return static_cast<WORD>(dx * 8 + dy + 1); });
    const auto grid = LoadGrid(builder.Bytes());

    struct Spot
    {
        int word;
        int x, y;
    };
    // The block starts at cell (8, 16). Word 8 ends its first column at (8, 23), and word 9 starts
    // the next column at (9, 16).
    const Spot spots[] = {{1, 8, 16}, {2, 8, 17}, {8, 8, 23}, {9, 9, 16}, {64, 15, 23}};
    for (const Spot& s : spots)
    {
        EXPECT_EQ(grid->m_height[0][Index(s.x, s.y)], s.word) << "word " << s.word;
        EXPECT_EQ(grid->m_kind[Index(s.x, s.y)], BLOCK_COMPLEX) << "word " << s.word;
    }
    // The neighbours to the left of and below the block must stay flat, which shows that its
    // writes end at its edges.
    EXPECT_EQ(grid->m_kind[Index(7, 16)], BLOCK_FLAT);
    EXPECT_EQ(grid->m_kind[Index(8, 24)], BLOCK_FLAT);
}

TEST(GeoGridLoad, MixedFlatAndComplexBlocks)
{
    CGeoFileBuilder builder(100, 200);
    ForEachBlock(
        [&](int bx, int by)
        {
            // A checkerboard, so both changes of record length, 6 to 130 bytes and back, occur
            // throughout the file.
            if ((bx + by) % 2)
                builder.SetComplex(bx, by,
                                   [=](int dx, int dy) { return ComplexHeight(bx, by, dx, dy); });
        });
    const auto grid = LoadGrid(builder.Bytes());

    EXPECT_EQ(grid->GetLayerCount(), 2);
    EXPECT_TRUE(AllCellsMatch(*grid,
                              [](int x, int y)
                              {
                                  const int bx = x / 8, by = y / 8;
                                  return (bx + by) % 2
                                             ? Complex(ComplexHeight(bx, by, x % 8, y % 8))
                                             : Flat(100, 200);
                              }));
}

TEST(GeoGridLoad, MultiLayerCellKeepsItsFirstEightValuesAndSkipsTheRest)
{
    // Cell (2, 6) of block (3, 5) has twelve values, its other cells dx values each; the next
    // record, block (3, 6), is read only if all twelve were consumed.
    constexpr int BX = 3, BY = 5;
    const auto countOf = [](int dx, int dy) { return dx == 2 && dy == 6 ? 12 : dx; };
    // The thousands tell the layer and the rest the cell: the eighth value of cell (2, 6) is 8000
    // + 22 = 8022. A ninth, 9022, must not appear anywhere in the grid.
    const auto value = [](int i, int dx, int dy)
    { return static_cast<WORD>(1000 * (i + 1) + dx * 8 + dy); };
    CGeoFileBuilder builder(5, 6);
    builder.SetMultiLayer(BX, BY, 0x0041,
                          [&](int dx, int dy)
                          {
                              std::vector<WORD> values;
                              for (int i = 0; i < countOf(dx, dy); ++i)
                                  values.push_back(value(i, dx, dy));
                              return values;
                          });
    builder.SetFlat(BX, BY + 1, 777, 888);
    const auto grid = LoadGrid(builder.Bytes());

    EXPECT_EQ(grid->GetLayerCount(), 8);
    EXPECT_TRUE(AllCellsMatch(*grid,
                              [&](int x, int y)
                              {
                                  const int bx = x / 8, by = y / 8, dx = x % 8, dy = y % 8;
                                  if (bx == BX && by == BY + 1)
                                      return Flat(777, 888);
                                  if (bx != BX || by != BY)
                                      return Flat(5, 6);
                                  CellContent cell{BLOCK_MULTILAYER, {}};
                                  // Twelve values are cut to eight here just as in the grid. Cells
                                  // in the block's first column have no values and expect zeros.
                                  for (int i = 0; i < std::min(countOf(dx, dy), 8); ++i)
                                      cell.layers[i] = value(i, dx, dy);
                                  return cell;
                              }));
}

TEST(GeoGridLoad, AllMultiLayerCellsWithoutValuesLeaveTheGridEmpty)
{
    const auto grid = LoadGrid(EmptyMultiLayerFile().Bytes());
    EXPECT_TRUE(grid->IsEmpty());
    EXPECT_EQ(grid->GetLayerCount(), 0);
    // The kind is recorded even for cells without heights, so a grid can count as empty and still
    // have kind bytes set.
    EXPECT_TRUE(AllCellsMatch(*grid, [](int, int) { return CellContent{BLOCK_MULTILAYER, {}}; }));
}

TEST(GeoGridLoad, LayerCountFollowsTheDeepestCellUpToEight)
{
    // The file with one multi-layer cell of n values in block (4, 4).
    const auto withCell = [](CGeoFileBuilder builder, int n)
    {
        // One cell alone decides the depth: the other 63 cells of the block have a count of 0.
        builder.SetMultiLayer(4, 4, 0x0041,
                              [n](int dx, int dy)
                              { return std::vector<WORD>(dx == 1 && dy == 1 ? n : 0, 9); });
        return builder;
    };
    struct Case
    {
        const char* name;
        std::function<CGeoFileBuilder()> file;
        int layers;
    };
    // The count is the greatest depth met, limited to eight. A cell of 1 among flat blocks leaves
    // it at 2, a cell of 9 gives 8, and 65535 is the largest count that fits the file's word.
    const Case cases[] = {
        {"flat", [] { return CGeoFileBuilder(); }, 2},
        {"complex", AllComplexFile, 1},
        {"complex, a cell of 5", [&] { return withCell(AllComplexFile(), 5); }, 5},
        {"flat, a cell of 1", [&] { return withCell(CGeoFileBuilder(), 1); }, 2},
        {"flat, a cell of 8", [&] { return withCell(CGeoFileBuilder(), 8); }, 8},
        {"flat, a cell of 9", [&] { return withCell(CGeoFileBuilder(), 9); }, 8},
        {"empty cells, a cell of 65535", [&] { return withCell(EmptyMultiLayerFile(), 65535); }, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadGrid(c.file().Bytes())->GetLayerCount(), c.layers) << c.name;
}

TEST(GeoGridLoad, BlockTypesOneToSixtyThreeAreRejectedWithTheFilePath)
{
    // The two ends of the rejected range, 1 and 63.
    for (const WORD type : {0x0001, 0x003F})
    {
        CGeoFileBuilder builder(3, 4);
        builder.SetBadType(1, 44, type);
        const CScratchDir dir("geogrid-test");
        const std::string path = dir.File("bad.dat");
        // Goes through a real file because the exception has to carry a path, and a memory file
        // has none.
        CGeoFileBuilder::WriteFile(path, builder.Bytes());
        CFile disk(path, CFile::modeRead);
        CArchive ar(&disk, CArchive::load);
        // Eight layers of 8 MiB and a kind byte per cell are far too much for the stack, hence the
        // heap.
        const auto grid = std::make_unique<CGeoGrid>();
        try
        {
            grid->Load(ar);
            ADD_FAILURE() << "type " << type << " accepted";
        }
        catch (const CArchiveException& e)
        {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << type;
            EXPECT_EQ(e.m_strFileName, std::filesystem::absolute(path).string()) << type;
        }
        // What was read before the bad block stays; nothing after it is read.
        EXPECT_EQ(grid->GetLayerCount(), 2);
        // Block (1, 43) is the record just before the bad one and holds its flat value; the first
        // cell of block (1, 44) is still 0.
        EXPECT_EQ(grid->m_height[0][Index(8, 8 * 43)], 3);
        EXPECT_EQ(grid->m_height[0][Index(8, 8 * 44)], 0);
    }
}

TEST(GeoGridLoad, EveryTypeFromSixtyFiveUpIsMultiLayer)
{
    for (const WORD type : {0x0041, 0x0100, 0xFFFF})
    {
        CGeoFileBuilder builder;
        builder.SetMultiLayer(
            2, 3, type,
            [](int dx, int dy) {
                return std::vector<WORD>{static_cast<WORD>(dx), static_cast<WORD>(dy), 7};
            });
        const auto grid = LoadGrid(builder.Bytes());
        EXPECT_EQ(grid->GetLayerCount(), 3) << type;
        // Block (2, 3) starts at cell (16, 24), so this is its cell (5, 6) with the values 5, 6
        // and 7.
        EXPECT_EQ(grid->m_kind[Index(16 + 5, 24 + 6)], BLOCK_MULTILAYER) << type;
        EXPECT_EQ(grid->m_height[0][Index(16 + 5, 24 + 6)], 5) << type;
        EXPECT_EQ(grid->m_height[1][Index(16 + 5, 24 + 6)], 6) << type;
        EXPECT_EQ(grid->m_height[2][Index(16 + 5, 24 + 6)], 7) << type;
    }
}

TEST(GeoGridLoad, FileShortOfItsLastWordEndsInEndOfFile)
{
    struct Case
    {
        const char* name;
        std::vector<BYTE> bytes;
        std::size_t missing;
    };
    // One byte short leaves half a word at the end, two bytes short leaves out a whole word. Both
    // must be reported and not read as zeros.
    const Case cases[] = {
        {"flat", CGeoFileBuilder().Bytes(), 1},
        {"flat", CGeoFileBuilder().Bytes(), 2},
        {"complex", AllComplexFile().Bytes(), 1},
        {"multi-layer", EmptyMultiLayerFile().Bytes(), 1},
    };
    // Shared by the cases, so each load also starts from what a failed one left behind.
    const auto grid = std::make_unique<CGeoGrid>();
    for (const Case& c : cases)
    {
        const std::vector<BYTE> cut(c.bytes.begin(), c.bytes.end() - c.missing);
        const CArchiveException e = LoadFailure(cut, *grid);
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.name << " - " << c.missing;
        EXPECT_EQ(e.m_strFileName, "") << c.name;
    }
}

TEST(GeoGridLoad, FilesOfOneToNineteenBytesEndInEndOfFileAfterKeepingTheirHeader)
{
    CGeoFileBuilder builder;
    builder.SetHeader(s_header);
    const std::vector<BYTE> whole = builder.Bytes();
    const auto grid = std::make_unique<CGeoGrid>();
    // Sizes 1 to 17 end inside the header, 18 ends right after it, and 19 holds one byte of the
    // first type word.
    for (std::size_t size = 1; size <= 19; ++size)
    {
        const std::vector<BYTE> bytes(whole.begin(), whole.begin() + size);
        EXPECT_EQ(LoadFailure(bytes, *grid).m_cause, CArchiveException::endOfFile) << size;
        const std::size_t kept = std::min(size, s_header.size());
        EXPECT_TRUE(std::equal(s_header.begin(), s_header.begin() + kept, grid->m_header)) << size;
        // Header bytes that the file did not supply must read 0.
        EXPECT_TRUE(std::all_of(grid->m_header + kept, std::end(grid->m_header),
                                [](BYTE b) { return b == 0; }))
            << size;
    }
}

TEST(GeoGridLoad, FailedLoadKeepsExactlyWhatWasRead)
{
    // Each file breaks off inside block (9, 100), in the second strip of block columns, after
    // its cells 0..9 and the count and first value of cell 10. The grid held another file.
    constexpr int BX = 9, BY = 100, CELLS_READ = 10;
    // Compares in file order: the block column first, then the row within it.
    const auto isBefore = [](int bx, int by) { return bx < BX || (bx == BX && by < BY); };
    // The cell's place in its block's record, 0 to 63. Cell 10 is (1, 2).
    const auto cellNumber = [](int x, int y) { return (x % 8) * 8 + y % 8; };
    const auto threeValues = [](int dx, int dy)
    {
        const auto base = static_cast<WORD>(dx * 8 + dy);
        return std::vector<WORD>{base, static_cast<WORD>(base + 100),
                                 static_cast<WORD>(base + 200)};
    };

    CGeoFileBuilder complexFile = AllComplexFile();
    // The offset skips the records before block (9, 100), number 2404, then its type word and ten
    // heights. The extra byte is half of cell 10's height, so that cell must stay empty.
    complexFile.TruncateAt(HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(BX, BY) + 2 +
                           2 * CELLS_READ + 1);

    CGeoFileBuilder multiLayerFile(5, 6);
    multiLayerFile.SetMultiLayer(BX, BY, 0x0041, threeValues);
    // Here the records before the block are flat ones of 6 bytes. A cell takes 8 bytes, a count
    // and three values; the final 4 cover the count and first value of cell 10.
    multiLayerFile.TruncateAt(HEADER + FLAT_RECORD * CGeoFileBuilder::RecordOf(BX, BY) + 2 +
                              8 * CELLS_READ + 4);

    struct Case
    {
        const char* name;
        std::vector<BYTE> bytes;
        int layers;
        CellRule before, inBlock;
    };
    const Case cases[] = {
        {"complex", complexFile.Bytes(), 1,
         [](int x, int y) { return Complex(ComplexHeight(x / 8, y / 8, x % 8, y % 8)); },
         [&](int x, int y)
         {
             return cellNumber(x, y) < CELLS_READ ? Complex(ComplexHeight(BX, BY, x % 8, y % 8))
                                                  : CellContent{};
         }},
        {"multi-layer", multiLayerFile.Bytes(), 3, [](int, int) { return Flat(5, 6); },
         [&](int x, int y)
         {
             const std::vector<WORD> values = threeValues(x % 8, y % 8);
             const int cell = cellNumber(x, y);
             // Cells after number 10 were not reached, so even their kind byte is expected to be
             // 0.
             if (cell > CELLS_READ)
                 return CellContent{};
             // Cell 10 keeps its kind and the one value that was read, while the cells before it
             // have all three.
             CellContent content{BLOCK_MULTILAYER, {values[0]}};
             if (cell < CELLS_READ)
                 std::copy(values.begin(), values.end(), content.layers.begin());
             return content;
         }},
    };
    for (const Case& c : cases)
    {
        const auto grid = LoadGrid(EmptyMultiLayerFile().Bytes());
        // The load before left a layer count of 0, yet layer 5 now holds data. Clearing by the
        // earlier layer count alone would miss it.
        std::fill(std::begin(grid->m_height[5]), std::end(grid->m_height[5]), 0x5555);
        EXPECT_EQ(LoadFailure(c.bytes, *grid).m_cause, CArchiveException::endOfFile) << c.name;
        EXPECT_EQ(grid->GetLayerCount(), c.layers) << c.name;
        EXPECT_TRUE(AllCellsMatch(*grid,
                                  [&](int x, int y)
                                  {
                                      const int bx = x / 8, by = y / 8;
                                      if (bx == BX && by == BY)
                                          return c.inBlock(x, y);
                                      // Blocks past the break must be zero in layers and kind,
                                      // though the earlier file had marked every cell multi-layer.
                                      return isBefore(bx, by) ? c.before(x, y) : CellContent{};
                                  }))
            << c.name;
    }
}

TEST(GeoGridLoad, AFileEndingAmongACellsValuesLeavesNothingForTheNextLoad)
{
    // The first cell of block (0, 0) promises five values and the file ends after three; no
    // earlier cell had more than one layer.
    CGeoFileBuilder cut;
    cut.SetMultiLayer(0, 0, 0x0041,
                      [](int, int) {
                          return std::vector<WORD>{111, 222, 333, 444, 555};
                      });
    // Header, type word, count word and three values make 28 bytes.
    cut.TruncateAt(HEADER + 2 + 2 + 3 * 2);
    const auto grid = std::make_unique<CGeoGrid>();
    EXPECT_EQ(LoadFailure(cut.Bytes(), *grid).m_cause, CArchiveException::endOfFile);
    // The cell is incomplete, but the values read before the end are kept in their layers.
    EXPECT_EQ(grid->m_height[1][0], 222);

    // The next file's cell (0, 0) has one value, while a cell nearby has three layers.
    CGeoFileBuilder next;
    next.SetMultiLayer(
        0, 0, 0x0041,
        [](int dx, int dy) {
            return dx == 0 && dy == 0 ? std::vector<WORD>{7} : std::vector<WORD>{1, 2, 3};
        });
    // LoadGrid makes its own grid, so a stray 222 or 333 in the cell checked below could come only
    // from state held outside the first grid.
    const auto reloaded = LoadGrid(next.Bytes());
    EXPECT_EQ(reloaded->m_height[0][0], 7);
    EXPECT_EQ(reloaded->m_height[1][0], 0);
    EXPECT_EQ(reloaded->m_height[2][0], 0);
}

// Loads bytes that may be rejected.
void LoadEitherWay(const std::vector<BYTE>& bytes, CGeoGrid& grid)
{
    // The archive reads from the file object and the file object from the vector, so they are set
    // up in this order and taken down in reverse.
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        grid.Load(ar);
    }
    catch (const CArchiveException&)
    {
    }
}

::testing::AssertionResult SameContent(const CGeoGrid& grid, const CGeoGrid& expected)
{
    // Compares all eight layers whatever the layer count says, so stale heights above the count
    // are found as well.
    if (grid.GetLayerCount() != expected.GetLayerCount())
        return ::testing::AssertionFailure() << "layer count " << grid.GetLayerCount()
                                             << ", expected " << expected.GetLayerCount();
    if (std::memcmp(grid.m_header, expected.m_header, sizeof(grid.m_header)) != 0)
        return ::testing::AssertionFailure() << "the headers differ";
    for (int k = 0; k < CGeoGrid::MAX_LAYERS; ++k)
        if (std::memcmp(grid.m_height[k], expected.m_height[k], CGeoGrid::LAYER_BYTES) != 0)
            return ::testing::AssertionFailure() << "layer " << k << " differs";
    if (std::memcmp(grid.m_kind, expected.m_kind, sizeof(grid.m_kind)) != 0)
        return ::testing::AssertionFailure() << "the kinds differ";
    return ::testing::AssertionSuccess();
}

TEST(GeoGridLoad, ALoadOverAnyEarlierLoadEqualsTheSameLoadIntoANewGrid)
{
    // Cells of zero to three values, among flat blocks.
    const auto upToThree = [](int dx, int dy)
    { return std::vector<WORD>((dx + dy) % 4, static_cast<WORD>(dx * 8 + dy + 1)); };
    // The counts follow (dx + dy) % 4, so neighbouring cells differ in depth and empty cells lie
    // between filled ones.
    CGeoFileBuilder threeLayers(4, 5);
    threeLayers.SetMultiLayer(3, 7, 0x0041, upToThree);
    threeLayers.SetMultiLayer(200, 100, 0x0041, upToThree);
    // Breaks off inside a cell of block (130, 77), a block column inside a later strip.
    CGeoFileBuilder threeLayersCut(4, 5);
    threeLayersCut.SetMultiLayer(130, 77, 0x0041, upToThree);
    // The first column's counts 0, 1, 2, 3, 0, 1, 2, 3 take 40 bytes, so byte 41 is half of the
    // count word of cell (1, 0).
    threeLayersCut.TruncateAt(HEADER + FLAT_RECORD * CGeoFileBuilder::RecordOf(130, 77) + 2 + 41);
    CGeoFileBuilder complexCut = AllComplexFile();
    // 40 bytes are exactly 20 heights, so this file ends between two words, unlike the cut above.
    complexCut.TruncateAt(HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(70, 3) + 2 + 40);
    CGeoFileBuilder headerCut = RecordNumberedFlatFile();
    headerCut.TruncateAt(10);

    struct File
    {
        const char* name;
        std::vector<BYTE> bytes;
    };
    const File files[] = {
        {"flat", RecordNumberedFlatFile().Bytes()},
        {"complex", AllComplexFile().Bytes()},
        {"eight layers", EightLayerFile().Bytes()},
        {"three layers", threeLayers.Bytes()},
        {"three layers, cut in a cell", threeLayersCut.Bytes()},
        {"complex, cut in a block", complexCut.Bytes()},
        {"flat, cut in the header", headerCut.Bytes()},
    };
    const auto grid = std::make_unique<CGeoGrid>();
    // Each file is loaded once into a new grid as the reference, then after each of the seven
    // files, itself included.
    for (const File& later : files)
    {
        const auto expected = std::make_unique<CGeoGrid>();
        LoadEitherWay(later.bytes, *expected);
        for (const File& earlier : files)
        {
            LoadEitherWay(earlier.bytes, *grid);
            LoadEitherWay(later.bytes, *grid);
            EXPECT_TRUE(SameContent(*grid, *expected)) << earlier.name << ", then " << later.name;
        }
    }
}

// Loads the layers in keep of bytes that may be rejected.
void LoadLayersEitherWay(const std::vector<BYTE>& bytes, CGeoGrid& grid, CGeoGrid::LayerSet keep)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        // Bit k of keep stands for layer k, so 0b1010 asks for layers 1 and 3.
        grid.Load(ar, keep);
    }
    catch (const CArchiveException&)
    {
    }
}

// Flat blocks, and cells of three values in a block of block column 130.
CGeoFileBuilder LateThreeLayerFile()
{
    CGeoFileBuilder builder(4, 5);
    builder.SetMultiLayer(130, 77, 0x0041,
                          [](int dx, int dy) {
                              // The third value is never 0, so layer 2 is filled in every cell of
                              // the block. It first appears at block column 130, when many strips
                              // of two layers have already been read.
                              return std::vector<WORD>{1, 2, static_cast<WORD>(dx * 8 + dy + 1)};
                          });
    return builder;
}

// The other layers stay as a new grid has them, also where an earlier load filled them, and the
// load after holds nothing of the masked one.
TEST(GeoGridLoad, AMaskedLoadFillsOnlyItsLayersAndEqualsAFullLoadInAllElse)
{
    CGeoFileBuilder lateCut = LateThreeLayerFile();
    // Cells take 8 bytes here, so 41 bytes are five whole cells and half of the next count word.
    lateCut.TruncateAt(HEADER + FLAT_RECORD * CGeoFileBuilder::RecordOf(130, 77) + 2 + 41);
    CGeoFileBuilder complexCut = AllComplexFile();
    complexCut.TruncateAt(HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(70, 3) + 2 + 40);
    const struct
    {
        const char* name;
        std::vector<BYTE> bytes;
    } files[] = {
        {"eight layers", EightLayerFile().Bytes()},
        {"three layers from a late strip", LateThreeLayerFile().Bytes()},
        {"three layers, cut in a cell", lateCut.Bytes()},
        {"complex, cut in a block", complexCut.Bytes()},
    };
    const std::vector<BYTE> earlier = EightLayerFile().Bytes();
    const auto grid = std::make_unique<CGeoGrid>();
    const auto full = std::make_unique<CGeoGrid>();
    for (const auto& file : files)
    {
        LoadEitherWay(file.bytes, *full);
        for (const CGeoGrid::LayerSet keep : {CGeoGrid::LayerSet{0b1}, CGeoGrid::LayerSet{0b1010},
                                              CGeoGrid::LayerSet{0b100}, CGeoGrid::LayerSet{}})
        {
            SCOPED_TRACE(std::string(file.name) + ", layers " + keep.to_string());
            // Fills all eight layers first, so a layer outside keep that merely went unwritten
            // would still hold old heights.
            LoadEitherWay(earlier, *grid);
            LoadLayersEitherWay(file.bytes, *grid, keep);
            // The count describes the file, not the selection: even an empty keep reports the full
            // depth.
            EXPECT_EQ(grid->GetLayerCount(), full->GetLayerCount());
            EXPECT_EQ(std::memcmp(grid->m_header, full->m_header, sizeof(grid->m_header)), 0);
            EXPECT_EQ(std::memcmp(grid->m_kind, full->m_kind, sizeof(grid->m_kind)), 0);
            for (int k = 0; k < CGeoGrid::MAX_LAYERS; ++k)
            {
                if (keep[k])
                    EXPECT_EQ(
                        std::memcmp(grid->m_height[k], full->m_height[k], CGeoGrid::LAYER_BYTES), 0)
                        << "layer " << k;
                else
                    EXPECT_TRUE(AllZero(grid->m_height[k])) << "layer " << k;
            }
            // A masked load must not leave the grid in a state that limits the next one.
            LoadEitherWay(file.bytes, *grid);
            EXPECT_TRUE(SameContent(*grid, *full)) << "the full load after";
        }
    }
}

// Puts the strips it is given side by side in a grid of its own.
class CStripCollector : public CGeoGridStripSink
{
public:
    void TakeStrip(int strip, std::span<const LayerRows> layers, const KindRows& kinds) override
    {
        // Strips must arrive from left to right without gaps or repeats. The counter is both the
        // next number expected and the total taken.
        EXPECT_EQ(strip, m_strips++);
        const int x0 = strip * STRIP_WIDTH;
        for (int y = 0; y < N; ++y)
        {
            // The sink may be given fewer than eight layers. Those not given stay 0 in the
            // collector's new grid, as the comparison with a full load requires.
            for (std::size_t k = 0; k < layers.size(); ++k)
                std::memcpy(&m_grid.m_height[k][Index(x0, y)], layers[k][y], sizeof(layers[k][y]));
            std::memcpy(&m_grid.m_kind[Index(x0, y)], kinds[y], sizeof(kinds[y]));
        }
    }

    CGeoGrid m_grid;
    int m_strips = 0;
};

// Loads bytes into a strip collector by way of grid; returns the error's cause, or -1.
int LoadIntoStrips(const std::vector<BYTE>& bytes, CGeoGrid& grid, CStripCollector& strips)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        grid.Load(ar, strips);
    }
    catch (const CArchiveException& e)
    {
        return e.m_cause;
    }
    // No exception was caught. Errors of other types are not handled here and reach the test.
    return -1;
}

// Strips side by side hold what a full load puts in the grid, in the layers each strip was
// given and zeros elsewhere; the grid gets the header and the layer count, and zeros.
TEST(GeoGridLoad, AStripSinkGetsTheLayersAndKindsOfAFullLoad)
{
    const struct
    {
        const char* name;
        std::vector<BYTE> bytes;
    } files[] = {
        {"flat", RecordNumberedFlatFile().Bytes()},
        {"complex", AllComplexFile().Bytes()},
        {"eight layers", EightLayerFile().Bytes()},
        {"three layers from a late strip", LateThreeLayerFile().Bytes()},
    };
    const auto grid = std::make_unique<CGeoGrid>();
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        const auto full = LoadGrid(file.bytes);
        // What an earlier full load left in the grid goes.
        LoadEitherWay(EightLayerFile().Bytes(), *grid);
        const auto strips = std::make_unique<CStripCollector>();
        ASSERT_EQ(LoadIntoStrips(file.bytes, *grid, *strips), -1);
        EXPECT_EQ(strips->m_strips, CGeoGridStripSink::STRIP_COUNT);
        // The sink gets heights and kinds but neither count nor header, so these are copied in to
        // let SameContent compare the rest.
        strips->m_grid.m_nLayerCount = full->m_nLayerCount;
        std::memcpy(strips->m_grid.m_header, full->m_header, sizeof(full->m_header));
        EXPECT_TRUE(SameContent(strips->m_grid, *full));
        EXPECT_EQ(grid->GetLayerCount(), full->GetLayerCount());
        EXPECT_EQ(std::memcmp(grid->m_header, full->m_header, sizeof(grid->m_header)), 0);
        // With a sink the heights and kinds go there alone, and the grid's own arrays end cleared
        // even though an eight-layer file had filled them.
        EXPECT_TRUE(AllZero(grid->m_height));
        EXPECT_TRUE(AllZero(grid->m_kind));
        LoadEitherWay(file.bytes, *grid);
        EXPECT_TRUE(SameContent(*grid, *full)) << "the full load after";
    }
}

// The error comes at the same word as in a full load, and the sink gets only the strips before.
TEST(GeoGridLoad, AStripSinkGetsNoPartOfTheStripWithTheError)
{
    CGeoFileBuilder complexCut = AllComplexFile();
    complexCut.TruncateAt(HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(70, 3) + 2 + 40);
    CGeoFileBuilder badType = RecordNumberedFlatFile();
    badType.SetBadType(40, 0, 0x0003);
    for (const CGeoFileBuilder* builder : {&complexCut, &badType})
    {
        const std::vector<BYTE> bytes = builder->Bytes();
        const auto full = std::make_unique<CGeoGrid>();
        // A plain load of the same bytes gives the reference for the cause, the layer count and
        // the header.
        const int cause = LoadFailure(bytes, *full).m_cause;
        const auto grid = std::make_unique<CGeoGrid>();
        const auto strips = std::make_unique<CStripCollector>();
        EXPECT_EQ(LoadIntoStrips(bytes, *grid, *strips), cause);
        // A strip is 16 block columns. Column 70 lies in strip 4, so strips 0 to 3 were delivered;
        // column 40 lies in strip 2, so two were.
        EXPECT_EQ(strips->m_strips, (builder == &complexCut ? 70 : 40) / 16);
        EXPECT_EQ(grid->GetLayerCount(), full->GetLayerCount());
        EXPECT_EQ(std::memcmp(grid->m_header, full->m_header, sizeof(grid->m_header)), 0);
        EXPECT_TRUE(AllZero(grid->m_height));
        EXPECT_TRUE(AllZero(grid->m_kind));
    }
}

// Values of cell (dx, dy) of the multi-layer block of CountedFile: none, twelve, more than a
// count byte holds, and zero to three.
int CountedCellValues(int dx, int dy)
{
    switch (dx * 8 + dy)
    {
    case 0:
        return 0;
    case 1:
        return 12;
    case 2:
        return 300;
    default:
        return (dx + dy) % 4;
    }
}

constexpr int COUNTED_BX = 2, COUNTED_BY = 2;

// Flat blocks, complex block (1, 1), the multi-layer block (2, 2) of CountedCellValues, and
// block (3, 3), too large for the archive's buffer, whose first cell has 3000 values and the
// others one.
CGeoFileBuilder CountedFile()
{
    CGeoFileBuilder builder(5, 6);
    builder.SetComplex(1, 1, [](int dx, int dy) { return static_cast<WORD>(dx + dy); });
    builder.SetMultiLayer(COUNTED_BX, COUNTED_BY, 0x0041,
                          [](int dx, int dy)
                          { return std::vector<WORD>(CountedCellValues(dx, dy), 0x0101); });
    builder.SetMultiLayer(3, 3, 0x00FF,
                          [](int dx, int dy)
                          { return std::vector<WORD>(dx == 0 && dy == 0 ? 3000 : 1, 0x0202); });
    return builder;
}

int CountedFileCount(int x, int y)
{
    const int bx = x / 8, by = y / 8, dx = x % 8, dy = y % 8;
    if (bx == 1 && by == 1)
        return 1;
    if (bx == COUNTED_BX && by == COUNTED_BY)
        return std::min(CountedCellValues(dx, dy), 255);
    if (bx == 3 && by == 3)
        return dx == 0 && dy == 0 ? 255 : 1;
    return 2;
}

using CountRule = std::function<int(int x, int y)>;

// Whether each cell of `grid` holds the values that `rule` says.
::testing::AssertionResult AllCountsMatch(const CGeoGrid& grid, const CValueCounts& counts,
                                          const CountRule& rule)
{
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if (counts.Values(grid, Index(x, y)) != rule(x, y))
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") holds "
                       << counts.Values(grid, Index(x, y)) << " values, expected " << rule(x, y);
    return ::testing::AssertionSuccess();
}

// Whether each cell holds as many values in grid `a` as in grid `b`.
::testing::AssertionResult SameValues(const CGeoGrid& a, const CValueCounts& countsA,
                                      const CGeoGrid& b, const CValueCounts& countsB)
{
    return AllCountsMatch(a, countsA, [&](int x, int y) { return countsB.Values(b, Index(x, y)); });
}

// Loads bytes that may be rejected, with counts.
void LoadCountsEitherWay(const std::vector<BYTE>& bytes, CGeoGrid& grid, CValueCounts& counts)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        grid.Load(ar, counts);
    }
    catch (const CArchiveException&)
    {
    }
}

// Collects the counts of each strip too, which it asks for.
class CCountCollector : public CStripCollector
{
public:
    bool WantsCounts() const override { return true; }
    void TakeCounts(int strip, const KindRows& counts) override
    {
        EXPECT_EQ(strip, m_strips) << "the counts come just before their strip";
        for (int y = 0; y < N; ++y)
            std::memcpy(&m_counts->m_count[Index(strip * STRIP_WIDTH, y)], counts[y],
                        sizeof(counts[y]));
    }

    std::unique_ptr<CValueCounts> m_counts = std::make_unique<CValueCounts>();
};

// A sink that asks for the counts gets those of a full load with counts, beside the same layers
// and kinds.
TEST(GeoGridLoad, AStripSinkThatAsksForTheCountsGetsThoseOfAFullLoad)
{
    for (const std::vector<BYTE>& bytes : {CountedFile().Bytes(), EightLayerFile().Bytes()})
    {
        // The strips first: the load's own strip, which a thread keeps, holds no counts of it.
        const auto grid = std::make_unique<CGeoGrid>();
        const auto strips = std::make_unique<CCountCollector>();
        ASSERT_EQ(LoadIntoStrips(bytes, *grid, *strips), -1);
        const auto full = std::make_unique<CGeoGrid>();
        const auto counts = std::make_unique<CValueCounts>();
        LoadCountsEitherWay(bytes, *full, *counts);
        EXPECT_EQ(strips->m_strips, CGeoGridStripSink::STRIP_COUNT);
        strips->m_grid.m_nLayerCount = full->m_nLayerCount;
        std::memcpy(strips->m_grid.m_header, full->m_header, sizeof(full->m_header));
        EXPECT_TRUE(SameContent(strips->m_grid, *full));
        EXPECT_TRUE(SameValues(strips->m_grid, *strips->m_counts, *full, *counts));
    }
}

// A load with counts fills the grid as one without, and the counts of every multi-layer cell,
// whatever the counts held before; a load that breaks off leaves the counts of what it read, the
// cell it broke in counting the values it got, and after it the cells that the grid's zeros make
// flat cells of two values.
TEST(GeoGridLoad, CountsHoldEveryCellsValuesAlsoAfterABreak)
{
    const std::vector<BYTE> whole = CountedFile().Bytes();
    // Cell 1 of the multi-layer block breaks off after ten of its twelve values.
    CGeoFileBuilder cutInCell = CountedFile();
    cutInCell.TruncateAt(HEADER + FLAT_RECORD * CGeoFileBuilder::RecordOf(COUNTED_BX, COUNTED_BY) +
                         (COMPLEX_RECORD - FLAT_RECORD) + 2 + 2 + 2 + 2 * 10 + 1);
    const auto isBefore = [](int x, int y, int bx, int by)
    { return x / 8 < bx || (x / 8 == bx && y / 8 < by); };
    // Complex blocks cut after ten cells of block (9, 100), in the second strip.
    CGeoFileBuilder complexCut = AllComplexFile();
    complexCut.TruncateAt(HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(9, 100) + 2 + 20 + 1);

    const struct
    {
        const char* name;
        std::vector<BYTE> bytes;
        CountRule count;
    } cases[] = {
        {"whole", whole, CountedFileCount},
        {"all flat", RecordNumberedFlatFile().Bytes(), [](int, int) { return 2; }},
        {"no values", EmptyMultiLayerFile().Bytes(), [](int, int) { return 0; }},
        {"cut in a cell", cutInCell.Bytes(),
         [&](int x, int y)
         {
             if (isBefore(x, y, COUNTED_BX, COUNTED_BY))
                 return CountedFileCount(x, y);
             // Cell 0 of the block came whole, cell 1 in part; the others did not come.
             const bool inBlock = x / 8 == COUNTED_BX && y / 8 == COUNTED_BY;
             const int cell = inBlock && x % 8 == 0 ? y % 8 : -1;
             return cell == 0 ? CountedFileCount(x, y) : cell == 1 ? 10 : 2;
         }},
        {"complex, cut in a block", complexCut.Bytes(),
         [&](int x, int y)
         {
             const bool inBlock = x / 8 == 9 && y / 8 == 100;
             return isBefore(x, y, 9, 100) || (inBlock && (x % 8) * 8 + y % 8 < 10) ? 1 : 2;
         }},
    };
    const auto grid = std::make_unique<CGeoGrid>();
    const auto counts = std::make_unique<CValueCounts>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto plain = std::make_unique<CGeoGrid>();
        LoadEitherWay(c.bytes, *plain);
        LoadEitherWay(EightLayerFile().Bytes(), *grid);
        std::memset(counts->m_count, 0x77, sizeof(counts->m_count));
        LoadCountsEitherWay(c.bytes, *grid, *counts);
        EXPECT_TRUE(SameContent(*grid, *plain));
        EXPECT_TRUE(AllCountsMatch(*grid, *counts, c.count));
    }
}

// A load that breaks off early zeros only as far as the loads before it wrote, counts included:
// here the counts were last filled by a whole file, two loads back, and the grid only since by a
// file that broke off further on.
TEST(GeoGridLoad, AnEarlyBreakLeavesNothingOfAnyEarlierLoad)
{
    CGeoFileBuilder lateCut = AllComplexFile();
    lateCut.TruncateAt(HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(40, 9) + 2);
    CGeoFileBuilder earlyCut = AllComplexFile();
    earlyCut.TruncateAt(HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(0, 3) + 2 + 7);
    const auto grid = std::make_unique<CGeoGrid>();
    const auto counts = std::make_unique<CValueCounts>();
    LoadCountsEitherWay(CountedFile().Bytes(), *grid, *counts);
    LoadEitherWay(lateCut.Bytes(), *grid);
    LoadCountsEitherWay(earlyCut.Bytes(), *grid, *counts);

    const auto expected = std::make_unique<CGeoGrid>();
    LoadEitherWay(earlyCut.Bytes(), *expected);
    EXPECT_TRUE(SameContent(*grid, *expected));
    // Three whole blocks and the three cells of the fourth that the seven bytes hold.
    EXPECT_TRUE(AllCountsMatch(*grid, *counts,
                               [](int x, int y)
                               { return x < 8 && (y < 24 || (y < 27 && x == 0)) ? 1 : 2; }));
}

// A file of multi-layer blocks of one to four values a cell.
CGeoFileBuilder AllMultiLayerFile()
{
    CGeoFileBuilder builder;
    ForEachBlock(
        [&](int bx, int by)
        {
            builder.SetMultiLayer(bx, by, 0x0041,
                                  [=](int dx, int dy)
                                  {
                                      const int n = (bx + by + dx + dy) % 4 + 1;
                                      return std::vector<WORD>(n, static_cast<WORD>(bx - dy));
                                  });
        });
    return builder;
}

struct StripEdgeFile
{
    std::vector<BYTE> bytes;
    // Where the first block of the second strip starts.
    std::size_t edge;
};

// Flat blocks, but for the last blocks of the first strip and the first of the next: complex,
// multi-layer of up to eight values a cell, and multi-layer with a cell of more, in turn.
StripEdgeFile MakeStripEdgeFile()
{
    constexpr int EDGE_BX = CGeoGridStripSink::STRIP_BLOCKS;
    CGeoFileBuilder builder(3, 4);
    std::size_t edge = HEADER + FLAT_RECORD * CGeoFileBuilder::RecordOf(EDGE_BX, 0);
    const auto setKind = [&](int bx, int by, int kind)
    {
        const auto values = [=](int dx, int dy)
        {
            const int n = kind == 2 ? (dx + dy) % 4 : (dx == 3 && dy == 5 ? 11 : 1);
            return std::vector<WORD>(n, static_cast<WORD>(100 * bx + 10 * dx + dy));
        };
        if (kind == 1)
            builder.SetComplex(bx, by,
                               [=](int dx, int dy) { return ComplexHeight(bx, by, dx, dy); });
        else
            builder.SetMultiLayer(bx, by, 0x0041 + kind, values);
        if (bx < EDGE_BX)
        {
            std::size_t bytes = 2;
            for (int dx = 0; dx < 8; ++dx)
                for (int dy = 0; dy < 8; ++dy)
                    bytes += kind == 1 ? 2 : 2 + 2 * values(dx, dy).size();
            edge += bytes - FLAT_RECORD;
        }
    };
    for (int by = 253; by < 256; ++by)
        setKind(EDGE_BX - 1, by, by % 3 + 1);
    for (int by = 0; by < 3; ++by)
        setKind(EDGE_BX, by, by + 1);
    return {builder.Bytes(), edge};
}

// The load, the same file read word by word as the format describes, and where each breaks off:
// the grid, the counts, the error and its file name, through archives of several sizes, each
// load over the one before it.
TEST(GeoGridLoad, EveryLoadEqualsTheWordByWordReading)
{
    struct File
    {
        std::string name;
        std::vector<BYTE> bytes;
    };
    std::vector<File> files;
    const auto addCuts = [&](const std::string& name, const std::vector<BYTE>& bytes,
                             std::initializer_list<std::size_t> sizes)
    {
        for (const std::size_t size : sizes)
            files.push_back({name + " cut at " + std::to_string(size),
                             std::vector<BYTE>(bytes.begin(), bytes.begin() + size)});
    };
    const std::vector<BYTE> flat = RecordNumberedFlatFile().Bytes();
    const std::vector<BYTE> complex = AllComplexFile().Bytes();
    const std::vector<BYTE> counted = CountedFile().Bytes();
    const std::vector<BYTE> multiLayer = AllMultiLayerFile().Bytes();
    CGeoFileBuilder mixedBuilder(100, 200);
    ForEachBlock(
        [&](int bx, int by)
        {
            if ((bx + by) % 3 == 1)
                mixedBuilder.SetComplex(
                    bx, by, [=](int dx, int dy) { return ComplexHeight(bx, by, dx, dy); });
        });
    const std::vector<BYTE> mixed = mixedBuilder.Bytes();
    const std::vector<BYTE> terrain = MakeSyntheticTerrain().Bytes();
    for (const File& whole :
         {File{"flat", flat}, File{"complex", complex}, File{"mixed", mixed},
          File{"counted", counted}, File{"multi-layer", multiLayer}, File{"terrain", terrain},
          File{"eight layers", EightLayerFile().Bytes()},
          File{"no values", EmptyMultiLayerFile().Bytes()}})
    {
        files.push_back(whole);
        addCuts(whole.name, whole.bytes, {whole.bytes.size() - 1, whole.bytes.size() - 2});
    }
    // The points where the other tests break files off.
    addCuts("flat", flat, {1, 10, 17, 18, 19, 20, 21, 22, 23, 24});
    const std::size_t complexBlock = HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(9, 100);
    addCuts("complex", complex,
            {complexBlock, complexBlock + 1, complexBlock + 2, complexBlock + 2 + 2 * 10 + 1,
             HEADER + COMPLEX_RECORD * CGeoFileBuilder::RecordOf(70, 3) + 2 + 40,
             HEADER + COMPLEX_RECORD * 16 * 256, HEADER + COMPLEX_RECORD * 16 * 256 - 1});
    // Every byte of the multi-layer block of the counted file up to the third cell's 300 values
    // and a little into them; then inside the cell of 3000 values and at its end.
    const std::size_t countedBlock =
        HEADER + FLAT_RECORD * CGeoFileBuilder::RecordOf(COUNTED_BX, COUNTED_BY) +
        (COMPLEX_RECORD - FLAT_RECORD);
    for (std::size_t size = countedBlock - 1; size < countedBlock + 2 + 2 + 2 + 24 + 2 + 40; ++size)
        addCuts("counted", counted, {size});
    const std::size_t largeCell = counted.size() -
                                  FLAT_RECORD * (65536 - 1 - CGeoFileBuilder::RecordOf(3, 3)) -
                                  (2 + 63 * 4 + 2 + 2 * 3000);
    addCuts("counted", counted,
            {largeCell, largeCell + 1, largeCell + 2, largeCell + 3, largeCell + 4,
             largeCell + 2 + 2 * 2999 + 1, largeCell + 2 + 2 * 3000});
    // Within a multi-layer cell of the all-multi-layer file, and a strip boundary.
    addCuts("multi-layer", multiLayer, {5000, 5001, 5003, multiLayer.size() / 2});
    addCuts("terrain", terrain,
            {terrain.size() / 3, terrain.size() / 3 + 1, terrain.size() / 2 + 7});
    // Every kind of block on both sides of the first strip's edge, cut at every byte from the
    // last blocks of the strip into the first blocks of the next.
    const StripEdgeFile edge = MakeStripEdgeFile();
    ASSERT_EQ(edge.bytes[edge.edge], 0x40) << "the second strip starts with a complex block";
    for (std::size_t size = edge.edge - 300; size < edge.edge + 600; ++size)
        addCuts("strip edge", edge.bytes, {size});
    files.push_back({"strip edge", edge.bytes});

    const auto grid = std::make_unique<CGeoGrid>();
    const auto counts = std::make_unique<CValueCounts>();
    const auto expected = std::make_unique<CGeoGrid>();
    const auto expectedCounts = std::make_unique<CValueCounts>();
    int archiveSize = 0;
    for (const File& file : files)
    {
        SCOPED_TRACE(file.name);
        const CReferenceLoadResult want = ReferenceLoad(file.bytes, *expected, *expectedCounts);
        constexpr int ARCHIVE_SIZES[] = {4096, 16, 1000, 65536};
        const int bufferSize = ARCHIVE_SIZES[archiveSize++ % std::size(ARCHIVE_SIZES)];
        CMemFile source(file.bytes.data(), file.bytes.size(), "/geo/cut.dat");
        CArchive ar(&source, CArchive::load, bufferSize);
        CReferenceLoadResult got;
        try
        {
            grid->Load(ar, *counts);
        }
        catch (const CArchiveException& e)
        {
            got = {e.m_cause, e.m_strFileName};
        }
        EXPECT_EQ(got.cause, want.cause) << "archive of " << bufferSize;
        EXPECT_EQ(got.fileName, want.fileName);
        EXPECT_TRUE(SameContent(*grid, *expected)) << "archive of " << bufferSize;
        EXPECT_TRUE(SameValues(*grid, *counts, *expected, *expectedCounts));
    }
}

TEST(GeoGridLoad, BytesAfterTheLastBlockChangeNothing)
{
    CGeoFileBuilder builder = RecordNumberedFlatFile();
    // Makes the very last record a long one, with negative heights such as 0 - 7, so the loader
    // has to stop exactly at its end.
    builder.SetComplex(255, 255, [](int dx, int dy) { return static_cast<WORD>(dx - dy); });
    const auto plain = LoadGrid(builder.Bytes());
    // Read as another record, the first two bytes would be type 1, which is rejected, so reading
    // on would make the load fail.
    builder.AppendTrailing({0x01, 0x00, 0xFF, 0xFF, 0x07});
    const auto trailing = LoadGrid(builder.Bytes());

    EXPECT_EQ(trailing->m_nLayerCount, plain->m_nLayerCount);
    EXPECT_EQ(std::memcmp(trailing->m_height, plain->m_height, sizeof(plain->m_height)), 0);
    EXPECT_EQ(std::memcmp(trailing->m_kind, plain->m_kind, sizeof(plain->m_kind)), 0);
    EXPECT_EQ(std::memcmp(trailing->m_header, plain->m_header, sizeof(plain->m_header)), 0);
}

// The demo region: flat sea at its lowest height and flat table-land tops well above it;
// multi-layer cells hold their values from the top down, some fewer than the layer count; and
// the same bytes come out every time, whichever threads made them.
TEST(GeoGridLoad, DemoTerrainHasFlatSeaAndPlateausAndStacksFromTheTopDown)
{
    const std::vector<BYTE> bytes = MakeSyntheticTerrain().Bytes();
    // Built a second time and compared byte by byte, since the other checks are tolerant enough to
    // miss small differences between runs.
    EXPECT_EQ(bytes, MakeSyntheticTerrain().Bytes());
    const auto grid = LoadGrid(bytes);
    ASSERT_EQ(grid->GetLayerCount(), 4);

    const short* ground = grid->m_height[0];
    const short* groundEnd = ground + 2048 * 2048;
    const short sea = *std::min_element(ground, groundEnd);
    int seaFlat = 0, plateauFlat = 0, complex = 0;
    std::array<int, 5> stackedByCount{};
    for (int i = 0; i < 2048 * 2048; ++i)
    {
        const bool flat = grid->m_kind[i] == BLOCK_FLAT;
        // The bools add as 0 or 1, so these lines count cells without branches.
        seaFlat += flat && ground[i] == sea;
        plateauFlat += flat && ground[i] > 1500;
        complex += grid->m_kind[i] == BLOCK_COMPLEX;
        if (grid->m_kind[i] != BLOCK_MULTILAYER)
            continue;
        int count = 1;
        // A height of 0 ends the stack, because layers without a value are 0. The first layer is
        // not tested, so counts start at 1 and entry 0 of the array stays unused.
        while (count < 4 && grid->m_height[count][i] != 0)
        {
            // The fatal form stops at the first bad cell; otherwise a broken terrain could print a
            // message for each of four million cells.
            ASSERT_LT(grid->m_height[count][i], grid->m_height[count - 1][i]) << "cell " << i;
            ++count;
        }
        ++stackedByCount[count];
    }
    EXPECT_LT(sea, -2000);
    // A block has 64 cells, so the bound asks for more than 10000 of the 65536 blocks. The bounds
    // are loose and pin the terrain's character, not its exact shape.
    EXPECT_GT(seaFlat, 64 * 10000);
    EXPECT_GT(plateauFlat, 64 * 1000);
    EXPECT_GT(complex, 64 * 30000);
    for (int count = 1; count <= 4; ++count)
        EXPECT_GT(stackedByCount[count], 0) << count << " values";
    const auto highest = *std::max_element(ground, groundEnd);
    EXPECT_GT(highest, 5000);
    EXPECT_LT(highest, 8000);
}

// Serves a file from memory until its third read, which fails as a disk would.
class CFileFailingOnThirdRead : public CMemFile
{
public:
    using CMemFile::CMemFile;
    UINT Read(void* buffer, UINT count) override
    {
        // The first two reads succeed, so the error strikes once the load is under way. A file
        // served in fewer than three reads would not meet it.
        if (++m_reads == 3)
            AfxThrowFileException(CFileException::hardIO, EIO, "/geo/broken.dat");
        return CMemFile::Read(buffer, count);
    }

private:
    int m_reads = 0;
};

TEST(GeoGridLoad, ReadErrorOfTheFilePassesThroughUnchanged)
{
    const std::vector<BYTE> bytes = CGeoFileBuilder().Bytes();
    CFileFailingOnThirdRead file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    const auto grid = std::make_unique<CGeoGrid>();
    try
    {
        grid->Load(ar);
        ADD_FAILURE() << "no error";
    }
    catch (const CFileException& e)
    {
        // The handler names CFileException, so the loader must not turn a disk error into an
        // archive error or alter its cause, system code or path.
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
        EXPECT_EQ(e.m_lOsError, EIO);
        EXPECT_EQ(e.m_strFileName, "/geo/broken.dat");
    }
}

// Keeps every write it is given.
class CRecordingFile : public CFile
{
public:
    // Stores each call as a separate entry, so both the bytes and the number of calls can be
    // checked.
    void Write(const void* buffer, UINT count) override
    {
        const auto* bytes = static_cast<const BYTE*>(buffer);
        m_writes.emplace_back(bytes, bytes + count);
    }
    std::vector<std::vector<BYTE>> m_writes;
};

TEST(GeoGridWriteLayer, WritesTheWholeLayerLittleEndianInOneCall)
{
    // Block (0, 0) has eight layers: layer k of cell (dx, dy) is k * 0x1000 + dx * 8 + dy, except
    // cells (0, 0) and (0, 1), which hold -1 and 0x1234 in every layer. The last cell of the
    // grid is 0xABCD.
    CGeoFileBuilder builder;
    builder.SetMultiLayer(0, 0, 0x0041,
                          [](int dx, int dy)
                          {
                              std::vector<WORD> values;
                              for (int k = 0; k < 8; ++k)
                                  values.push_back(static_cast<WORD>(k * 0x1000 + dx * 8 + dy));
                              // Overrides the pattern for two cells in all layers: -1 has both
                              // bytes alike, and 0x1234 shows the byte order.
                              if (dx == 0 && dy <= 1)
                                  values.assign(8, dy == 0 ? 0xFFFF : 0x1234);
                              return values;
                          });
    builder.SetComplex(255, 255, [](int dx, int dy) { return dx == 7 && dy == 7 ? 0xABCD : 0; });
    const auto grid = LoadGrid(builder.Bytes());

    for (BYTE layer = 0; layer < 8; ++layer)
    {
        CRecordingFile file;
        grid->WriteLayer(layer, &file);
        // Has to be fatal, since the next line takes the first write. The size that follows is
        // 2048 * 2048 cells of two bytes.
        ASSERT_EQ(file.m_writes.size(), 1u) << int(layer);
        const std::vector<BYTE>& out = file.m_writes[0];
        ASSERT_EQ(out.size(), 8'388'608u) << int(layer);
        EXPECT_EQ(out[0], 0xFF);
        EXPECT_EQ(out[1], 0xFF);
        // A row takes 2048 * 2 = 4096 bytes. The low byte comes first, so 0x1234 is written as
        // 0x34, 0x12.
        EXPECT_EQ(out[4096], 0x34) << "cell (0, 1) starts the second row";
        EXPECT_EQ(out[4097], 0x12);
        EXPECT_EQ(out[2], 8) << "cell (1, 0), layer " << int(layer);
        // In layer 3, for example, cell (1, 0) is 0x3008 and is written as 0x08, 0x30.
        EXPECT_EQ(out[3], layer * 0x10);
        // The last cell lies in a complex block, which fills layer 0 alone; the final byte is its
        // high byte, and 0 in the other layers.
        const BYTE last = layer == 0 ? 0xAB : 0x00;
        EXPECT_EQ(out[8'388'607], last);
    }
}

// The progress window that the reader shows, as a record of what it was told.
struct ProgressLog
{
    int windows = 0;
    std::vector<std::string> texts;
    std::vector<double> percents;
    bool cancelled = false;
};
// Outside the window class because the load creates and destroys the window, while the test reads
// the record afterwards.
ProgressLog s_progress;

class CRecordingProgressWindow : public IProgressWindow
{
public:
    // Reports no window once cancelled, so the record behaves like a window that has been closed.
    bool HasWindow() const override { return !s_progress.cancelled; }
    void SetPercent(double percent) override { s_progress.percents.push_back(percent); }
    void SetText(const char* text) override { s_progress.texts.emplace_back(text); }
    void OnCancel() override { s_progress.cancelled = true; }
};

class GeoGridProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record is global, so each test has to start by emptying it.
        s_progress = {};
        m_previous = AfxSetProgressWindowFactory(
            []() -> std::unique_ptr<IProgressWindow>
            {
                ++s_progress.windows;
                return std::make_unique<CRecordingProgressWindow>();
            });
    }
    // Puts the earlier factory back, so later tests do not write to this record.
    void TearDown() override { AfxSetProgressWindowFactory(m_previous); }

private:
    ProgressWindowFactory m_previous = nullptr;
};

TEST_F(GeoGridProgress, ShowsEveryBlockColumnAndClosesAfterTheLoad)
{
    LoadGrid(CGeoFileBuilder().Bytes());

    EXPECT_EQ(s_progress.windows, 1);
    EXPECT_EQ(s_progress.texts, std::vector<std::string>{"Reading data file ..."});
    // Fatal, because the loop below indexes 256 entries.
    ASSERT_EQ(s_progress.percents.size(), 256u);
    // The divisor is 255 and not 256, so the last column reaches exactly 100; column 51 gives 20.
    for (int bx = 0; bx < 256; ++bx)
        EXPECT_DOUBLE_EQ(s_progress.percents[bx], bx * 100.0 / 255) << bx;
    EXPECT_EQ(s_progress.percents.front(), 0.0);
    EXPECT_EQ(s_progress.percents.back(), 100.0);
    EXPECT_TRUE(s_progress.cancelled);
}

TEST_F(GeoGridProgress, ClosesWhenTheLoadFails)
{
    // Both files fail in block column 10.
    CGeoFileBuilder badType;
    badType.SetBadType(10, 3, 0x0020);
    CGeoFileBuilder truncated;
    // Skips the type word and stops after one byte of the first height in block (10, 200).
    truncated.TruncateAt(HEADER + FLAT_RECORD * CGeoFileBuilder::RecordOf(10, 200) + 3);

    const auto grid = std::make_unique<CGeoGrid>();
    for (const CGeoFileBuilder* builder : {&badType, &truncated})
    {
        // Reset inside the loop as well, so the second file's counts do not add to the first's.
        s_progress = {};
        LoadFailure(builder->Bytes(), *grid);
        EXPECT_EQ(s_progress.windows, 1);
        // Columns 0 to 10 make eleven reports: the failing column is announced before its blocks
        // are read.
        EXPECT_EQ(s_progress.percents.size(), 11u);
        EXPECT_TRUE(s_progress.cancelled);
    }
}

} // namespace
