/*
 * Checks the path from a grid of heights to an 8-bit picture on screen: picture memory and its
 * colour table, the pooled drawing surfaces, BMP loading, the rounding arithmetic, and the layer,
 * hillshade and tint renderings. Pixels are read back through the picture's signed pitch and
 * tables as lists of greys, so most expectations are plain numbers. The layer tests share one
 * grid, which is cleared before each of them runs. Progress reports go through a replaceable
 * window factory into a global log, and a scoped recorder has to be alive while the code under
 * test runs.
 */
#include "base/ProgressScope.h"
#include "geodata/GeoGrid.h"
#include "imaging/ColourRelief.h"
#include "imaging/DibDCPool.h"
#include "imaging/DibImage.h"
#include "imaging/GreyRamp.h"
#include "imaging/HeightSource.h"
#include "imaging/Hillshade.h"
#include "imaging/LayerPicture.h"
#include "imaging/LayerRenderer.h"
#include "imaging/MulDiv.h"
#include "imaging/PictureAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Cells along one side of the grid; cell (x, y) is stored at y * GRID + x.
constexpr int GRID = CGeoGrid::GRID_SIZE;

// Row 0 is the top row as shown. The pitch is negative in a bottom-up picture, so r * pitch walks
// backwards through memory from GetBits(), and the product has to stay signed.
BYTE PixelAt(const CDibImage& image, int c, int r)
{
    return image.GetBits()[static_cast<std::ptrdiff_t>(r) * image.GetPitch() + c];
}

// Reads the whole 256-entry table in one call, so a test can compare entries it did not write as
// well as those it did.
std::vector<RGBQUAD> ReadTable(const CDibImage& image)
{
    std::vector<RGBQUAD> table(256);
    image.GetColorTable(0, 256, table.data());
    return table;
}

// The grey of every entry, checking that each is grey with reserved 0.
std::vector<int> Greys(const std::vector<RGBQUAD>& table)
{
    std::vector<int> greys;
    for (const RGBQUAD& e : table)
    {
        EXPECT_EQ(e.rgbBlue, e.rgbGreen);
        EXPECT_EQ(e.rgbBlue, e.rgbRed);
        EXPECT_EQ(e.rgbReserved, 0);
        // Blue stands for all three channels once the checks above hold. Those checks are
        // non-fatal, so the list keeps one grey per entry even after a mismatch.
        greys.push_back(e.rgbBlue);
    }
    return greys;
}

// The identity ramp, where entry i is grey i and a pixel's value is therefore the grey it shows.
std::vector<int> PlainGreys()
{
    std::vector<int> greys(256);
    for (int i = 0; i < 256; ++i)
        greys[i] = i;
    return greys;
}

// What the progress windows of the code under test were told.
struct ProgressLog
{
    std::vector<std::string> captions;
    std::vector<double> percents;
};
// Lives outside the windows because the code under test owns those and may have destroyed them by
// the time a test looks at the reports.
ProgressLog g_progress;

// Appends what it is told to g_progress and draws nothing. Several windows in a row would add to
// the same log.
class RecordingProgressWindow : public IProgressWindow
{
public:
    bool HasWindow() const override { return true; }
    void SetPercent(double percent) override { g_progress.percents.push_back(percent); }
    void SetText(const char* text) override { g_progress.captions.push_back(text); }
    void OnCancel() override {}
};

// Routes progress into g_progress for as long as it lives. Declare it before the call being
// watched, in the innermost scope, so that one case's reports do not run into the next.
class RecordProgress
{
public:
    RecordProgress()
    {
        // Emptied here and not in the destructor, so the log can still be read until the next
        // recorder starts.
        g_progress = {};
        m_previous =
            AfxSetProgressWindowFactory([]() -> std::unique_ptr<IProgressWindow>
                                        { return std::make_unique<RecordingProgressWindow>(); });
    }
    // Puts the earlier factory back even when a fatal assertion leaves the test early; otherwise
    // later tests would go on recording.
    ~RecordProgress() { AfxSetProgressWindowFactory(m_previous); }

private:
    ProgressWindowFactory m_previous;
};

// ---------------------------------------------------------------------------------------------
// The picture

TEST(DibImage, CreatedPictureIsBottomUpWithBitsAtTheLastRowInMemory)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(1024, 1024, 8));
    EXPECT_EQ(image.GetWidth(), 1024);
    EXPECT_EQ(image.GetHeight(), 1024);
    EXPECT_EQ(image.GetPitch(), -1024);
    EXPECT_EQ(image.GetBPP(), 8);
    // Taken before Detach, after which the picture is null and GetBits() returns nullptr.
    BYTE* const bits = image.GetBits();
    bits[0] = 0x5A;
    const std::unique_ptr<CDibSection> bitmap = image.Detach();
    ASSERT_TRUE(bitmap);
    // A width of 1024 needs no padding, so the last of the 1024 rows starts 1023 * 1024 bytes into
    // the block.
    EXPECT_EQ(bits, bitmap->pixels.get() + 1023 * 1024);
    // The top row as shown is the last row in memory.
    EXPECT_EQ(bitmap->pixels[1023 * 1024], 0x5A);
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(image.GetPitch(), 0);
}

TEST(DibImage, RowsArePaddedToFourBytesInEitherStorageOrder)
{
    struct Case
    {
        int width, height, pitch;
    };
    // One byte per pixel, rounded up to a multiple of four: width 3 gives 4, width 5 gives 8,
    // width 600 stays 600. The pitch takes the opposite sign to the height, so a positive height
    // means bottom-up.
    const Case cases[] = {{3, 5, -4}, {600, 2, -600}, {1, 1, -4}, {5, 3, -8},
                          {3, -5, 4}, {600, -2, 600}, {5, -3, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CDibImage image;
        ASSERT_TRUE(image.Create(c.width, c.height, 8));
        EXPECT_EQ(image.GetHeight(), std::abs(c.height));
        EXPECT_EQ(image.GetPitch(), c.pitch);
        const BYTE* bits = image.GetBits();
        const std::unique_ptr<CDibSection> bitmap = image.Detach();
        // A bottom-up picture has its top row last in memory, after height - 1 others; a top-down
        // one has it first.
        const int rowsBefore = c.pitch < 0 ? std::abs(c.height) - 1 : 0;
        EXPECT_EQ(bits, bitmap->pixels.get() + rowsBefore * std::abs(c.pitch));
    }
}

TEST(DibImage, NewPictureHasAnAllZeroTableAndZeroPixels)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(8, 8, 8));
    // Filled with a non-zero value beforehand, so zeros afterwards can only have come from
    // GetColorTable.
    std::vector<RGBQUAD> table(256, RGBQUAD{0xAB, 0xAB, 0xAB, 0xAB});
    image.GetColorTable(0, 256, table.data());
    for (const RGBQUAD& e : table)
        EXPECT_EQ(e.rgbBlue | e.rgbGreen | e.rgbRed | e.rgbReserved, 0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(PixelAt(image, c, r), 0);
}

TEST(DibImage, ColorTableWritesAndReadsPartsAndStopsAtTheTableEnd)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(4, 4, 8));
    const RGBQUAD entries[10] = {{1, 2, 3, 0},    {4, 5, 6, 0},    {7, 8, 9, 0},    {10, 11, 12, 0},
                                 {13, 14, 15, 0}, {16, 17, 18, 0}, {19, 20, 21, 0}, {22, 23, 24, 0},
                                 {25, 26, 27, 0}, {28, 29, 30, 0}};
    // Runs past the end: of the ten entries, the first six land in 250..255 and the last four are
    // dropped.
    image.SetColorTable(250, 10, entries);
    // A negative start writes nothing at all. If the range were clipped instead, entries[1] with
    // its red of 6 would end up in entry 0, which the last loop expects to be zero.
    image.SetColorTable(-1, 2, entries);
    image.SetColorTable(256, 1, entries);

    // The filler shows which outputs were written: reading ten from 250 fills six and leaves the
    // remaining four at 0xEE.
    std::vector<RGBQUAD> out(10, RGBQUAD{0xEE, 0xEE, 0xEE, 0xEE});
    image.GetColorTable(250, 10, out.data());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i].rgbRed, entries[i].rgbRed) << i;
    for (int i = 6; i < 10; ++i)
        EXPECT_EQ(out[i].rgbRed, 0xEE) << "past the table end, entry " << i;
    const std::vector<RGBQUAD> whole = ReadTable(image);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(whole[i].rgbRed, 0) << i;
}

TEST(DibImage, ImpossiblePicturesFailAndStayNull)
{
    struct Case
    {
        int width, height, bpp;
    };
    // Besides zero and negative widths and unsupported depths, these are sizes that break integer
    // arithmetic: INT_MIN has no positive counterpart, INT_MAX overflows when rounded up to four
    // bytes, and 65536 x 65536 needs 2^32 bytes.
    const Case cases[] = {{0, 5, 8},       {5, 0, 8},         {-1, 5, 8},
                          {5, 5, 24},      {5, 5, 1},         {5, INT_MIN, 8},
                          {INT_MAX, 1, 8}, {65536, 65536, 8}, {65536, -65536, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bpp));
        CDibImage image;
        EXPECT_FALSE(image.Create(c.width, c.height, c.bpp));
        EXPECT_TRUE(image.IsNull());
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_EQ(image.GetBits(), nullptr);
    }
}

TEST(DibImage, DestroyOnANullPictureDoesNothingAndCreateReplacesAPicture)
{
    CDibImage image;
    image.Destroy();
    EXPECT_TRUE(image.IsNull());
    ASSERT_TRUE(image.Create(16, 16, 8));
    // Creates over a live picture without calling Destroy first; the old size must not survive.
    ASSERT_TRUE(image.Create(8, 4, 8));
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.GetHeight(), 4);
    image.Destroy();
    // The second call finds the picture already null and must leave it so.
    image.Destroy();
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.GetWidth(), 0);
}

TEST(DibImage, AttachOrientationDecidesWhereTheTopRowIs)
{
    struct Case
    {
        int storedHeight, orientation;
        bool bottomUp;
    };
    // DIB_FROM_HEADER goes by the sign of the stored height, while an explicit orientation
    // overrides it: a stored height of 4 attached as DIB_TOP_DOWN has its top row first in memory.
    const Case cases[] = {{4, CDibImage::DIB_FROM_HEADER, true},
                          {-4, CDibImage::DIB_FROM_HEADER, false},
                          {4, CDibImage::DIB_TOP_DOWN, false},
                          {-4, CDibImage::DIB_BOTTOM_UP, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.storedHeight) + " / " + std::to_string(c.orientation));
        std::unique_ptr<CDibSection> bitmap = CDibSection::Create(8, c.storedHeight, 8);
        ASSERT_TRUE(bitmap);
        // Kept as a raw pointer because the section itself is moved into the picture below.
        const BYTE* const memory = bitmap->pixels.get();
        CDibImage image;
        image.Attach(std::move(bitmap), c.orientation);
        EXPECT_EQ(image.GetHeight(), 4);
        EXPECT_EQ(image.GetPitch(), c.bottomUp ? -8 : 8);
        // Four rows of eight bytes put the bottom-up top row at offset 3 * 8 = 24.
        EXPECT_EQ(image.GetBits(), c.bottomUp ? memory + 3 * 8 : memory);
    }
}

TEST(DibImage, NestedDCsShareOneSurfaceThatReturnsToThePoolOnTheLastRelease)
{
    CDibImage image;
    ASSERT_TRUE(image.Create(4, 4, 8));
    CDibDC* const dc = image.GetDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(dc->selected, nullptr);
    // A second GetDC before any release hands out the same surface, so two releases are needed to
    // let it go.
    EXPECT_EQ(image.GetDC(), dc);

    image.ReleaseDC();
    EXPECT_NE(dc->selected, nullptr) << "still selected after the inner release";
    // Compares addresses only. A surface that was pooled while the outer user still held it could
    // be lent to another picture at the same time.
    for (int slot = 0; slot < CDibDCPool::SLOT_COUNT; ++slot)
        EXPECT_NE(CDibDCPool::Global().PeekSlot(slot), dc);

    image.ReleaseDC();
    EXPECT_EQ(dc->selected, nullptr);
    // Slot 0, because a returned surface goes to the front of the pool.
    EXPECT_EQ(CDibDCPool::Global().PeekSlot(0), dc);

    // The next picture borrows the same surface instead of a new one.
    CDibImage other;
    ASSERT_TRUE(other.Create(4, 4, 8));
    EXPECT_EQ(other.GetDC(), dc);
    other.ReleaseDC();
}

TEST(DibDCPool, TakeUsesTheFirstPooledSurfaceOrMakesOne)
{
    CDibDCPool pool;
    // Nothing has been given to this pool yet, so Take has to make a surface.
    CDibDC* const made = pool.Take();
    ASSERT_NE(made, nullptr);
    CDibDC* const a = new CDibDC;
    CDibDC* const b = new CDibDC;
    pool.Give(a);
    pool.Give(b); // slots: b a
    // Taking empties the slot and passes ownership to the caller, which is why the test deletes
    // the surfaces it took.
    EXPECT_EQ(pool.Take(), b);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(pool.PeekSlot(0), nullptr);
    delete b;
    delete a;
    delete made;
}

TEST(DibDCPool, GiveMovesTheOccupantsUpToTheFirstEmptySlot)
{
    CDibDCPool pool;
    CDibDC* const x = new CDibDC;
    CDibDC* const y = new CDibDC;
    CDibDC* const z = new CDibDC;
    pool.Give(y);
    pool.Give(x);              // x y - -
    EXPECT_EQ(pool.Take(), x); // - y - -
    pool.Give(x);              // x y - -
    // With slots 0 and 1 occupied, both occupants move up by one into the gap at slot 2. The
    // earlier Give(x) found slot 0 empty and left y where it was.
    pool.Give(z);              // z x y -
    EXPECT_EQ(pool.PeekSlot(0), z);
    EXPECT_EQ(pool.PeekSlot(1), x);
    EXPECT_EQ(pool.PeekSlot(2), y);
    EXPECT_EQ(pool.PeekSlot(3), nullptr);
}

TEST(DibDCPool, GiveToAFullPoolDeletesTheSurfacePushedOutOfTheLastSlot)
{
    CDibDCPool pool;
    CDibDC* dcs[5];
    for (CDibDC*& dc : dcs)
        dc = new CDibDC;
    for (int i = 0; i < 4; ++i)
        pool.Give(dcs[i]); // 3 2 1 0
    pool.Give(dcs[4]);     // 4 3 2 1, and 0 deleted (a leak or double free shows under ASan)
    // The newest surface comes first, so slot 0 holds dcs[4] and slot 3 holds dcs[1]. Only
    // pointers are compared; the deleted dcs[0] is not touched.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(pool.PeekSlot(slot), dcs[4 - slot]) << slot;
}

// ---------------------------------------------------------------------------------------------
// BMP files in memory

void PutLE(std::vector<BYTE>& out, std::size_t at, long long value, int bytes)
{
    // Writes the lowest byte first. Negative values come out in two's complement, so a height of
    // -2 in four bytes becomes FE FF FF FF. The buffer must already be long enough.
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// An 8-bit BMP file: rows given as shown, top first, stored in the order the height's sign
// says; entry i of a table of colorCount entries is {i, 2i, 3i}.
std::vector<BYTE> MakeBmp(int width, int height, const std::vector<std::vector<BYTE>>& rows,
                          int colorCount = 256, int bitCount = 8, int compression = 0)
{
    // Rows are padded to four bytes: width 3 gives (24 + 31) / 32 * 4 = 4. This assumes 8 bits per
    // pixel whatever bitCount says, so another depth changes the header field but not the pixel
    // layout.
    const int rowBytes = (width * 8 + 31) / 32 * 4;
    const int absHeight = std::abs(height);
    // The file header takes 14 bytes, the info header 40 and the table four per entry, so a full
    // table puts the pixels at 1078.
    const int pixelOffset = 14 + 40 + colorCount * 4;
    std::vector<BYTE> file(pixelOffset + rowBytes * absHeight);
    file[0] = 'B';
    file[1] = 'M';
    PutLE(file, 2, file.size(), 4);
    PutLE(file, 10, pixelOffset, 4);
    PutLE(file, 14, 40, 4);
    PutLE(file, 18, width, 4);
    PutLE(file, 22, height, 4);
    PutLE(file, 26, 1, 2);
    PutLE(file, 28, bitCount, 2);
    PutLE(file, 30, compression, 4);
    // A BMP header uses 0 to mean the full table for its depth, so 256 entries are written that
    // way and shorter tables by their count.
    PutLE(file, 46, colorCount == 256 ? 0 : colorCount, 4);
    for (int i = 0; i < colorCount; ++i)
    {
        file[54 + 4 * i] = static_cast<BYTE>(i);
        file[54 + 4 * i + 1] = static_cast<BYTE>(2 * i);
        file[54 + 4 * i + 2] = static_cast<BYTE>(3 * i);
    }
    for (int r = 0; r < absHeight; ++r)
    {
        // A positive height stores the bottom row first: with two rows, shown row 0 goes to stored
        // row 1.
        const int stored = height > 0 ? absHeight - 1 - r : r;
        std::copy(rows[r].begin(), rows[r].end(), file.begin() + pixelOffset + stored * rowBytes);
    }
    return file;
}

// Six different values, so swapped rows or columns cannot go unnoticed.
const std::vector<std::vector<BYTE>> SMALL_ROWS = {{1, 2, 3}, {4, 5, 6}};

TEST(DibImageLoad, BmpOfEitherRowOrderShowsItsTopRowAtBits)
{
    for (const int height : {2, -2})
    {
        SCOPED_TRACE(height);
        // Seven colours make the last entry in the file number 6, {6, 12, 18}, and leave entry 7
        // to show what the loader does past the file's table.
        const std::vector<BYTE> file = MakeBmp(3, height, SMALL_ROWS, 7);
        CDibImage image;
        image.LoadFromResource(file.data(), file.size());
        ASSERT_FALSE(image.IsNull());
        EXPECT_EQ(image.GetWidth(), 3);
        EXPECT_EQ(image.GetHeight(), 2);
        EXPECT_EQ(image.GetBPP(), 8);
        // The loaded picture keeps the file's row order, seen in the sign of its pitch, although
        // both files show the same image.
        EXPECT_EQ(image.GetPitch(), height > 0 ? -4 : 4);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(PixelAt(image, c, r), SMALL_ROWS[r][c]) << c << ", " << r;
        const std::vector<RGBQUAD> table = ReadTable(image);
        EXPECT_EQ(table[6].rgbBlue, 6);
        EXPECT_EQ(table[6].rgbGreen, 12);
        EXPECT_EQ(table[6].rgbRed, 18);
        EXPECT_EQ(table[7].rgbRed, 0) << "entries past the file's table stay zero";
    }
}

TEST(DibImageLoad, UnreadableFilesLeaveTheOldPictureGoneAndNothingInItsPlace)
{
    // A loadable file from which the broken ones are made by cutting it short or changing one
    // field, so each of those has a single fault.
    const std::vector<BYTE> good = MakeBmp(3, 2, SMALL_ROWS);
    struct Case
    {
        const char* what;
        std::vector<BYTE> file;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"short pixels", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"headers only", std::vector<BYTE>(good.begin(), good.begin() + 54)},
        {"24-bit", MakeBmp(3, 2, SMALL_ROWS, 256, 24)},
        {"run-length", MakeBmp(3, 2, SMALL_ROWS, 256, 8, 1)},
    };
    // Overwrites one little-endian field in a copy of the good file and adds the result to the
    // cases.
    auto patched = [&](const char* what, std::size_t at, long long value, int bytes)
    {
        std::vector<BYTE> file = good;
        PutLE(file, at, value, bytes);
        cases.push_back({what, file});
    };
    patched("magic", 0, 'X', 1);
    patched("core header", 14, 12, 4);
    patched("header past the end", 14, 0x7FFFFFFF, 4);
    patched("zero width", 18, 0, 4);
    patched("zero height", 22, 0, 4);
    // At four bytes a row, 0x40000000 rows need 2^32 bytes, which a 32-bit size would wrap to 0
    // and so take for a file that is long enough.
    patched("huge height", 22, 0x40000000, 4);
    patched("two planes", 26, 2, 2);
    patched("300 colours", 46, 300, 4);
    patched("pixels past the end", 10, 0xFFFFFFF0, 4);
    // Offset 54 is where the colour table starts, so the pixels would overlap it although they lie
    // within the file.
    patched("pixels inside the table", 10, 54, 4);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDibImage image;
        // Starts from a live picture, so a failed load has to remove it and not just decline to
        // replace it.
        ASSERT_TRUE(image.Create(4, 4, 8));
        image.LoadFromResource(c.file.data(), c.file.size());
        EXPECT_TRUE(image.IsNull());
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_EQ(image.GetPitch(), 0);
        EXPECT_EQ(image.GetBPP(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Arithmetic and grey tables

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne)
{
    struct Case
    {
        int a, b, c, expected;
    };
    // The sign is settled before rounding, so 32767.5 and -32767.5 both move away from zero.
    // Failure means a zero divisor or a quotient that does not fit an int. Its -1 is also an
    // ordinary result, as -5 * 1 / 4 shows, so a caller cannot tell the two apart by the value.
    const Case cases[] = {
        {65535, 16384, 32768, 32768},   // 32767.5
        {-65535, 16384, 32768, -32768}, // -32767.5
        {65535, -16384, 32768, -32768},
        {65535, 16384, -32768, -32768},
        {-65535, -16384, 32768, 32768},
        {-65535, 16384, -32768, 32768},
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {5, 1, 4, 1},   // 1.25
        {7, 1, 4, 2},   // 1.75
        {-5, 1, 4, -1}, // -1.25
        {-7, 1, 4, -2}, // -1.75
        {255, 64, 128, 128},
        {10, 10, 3, 33},
        {0, 7, 5, 0},
        {100000, 100000, 100000, 100000}, // the product needs 64 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {1, 1, 0, -1},
        {0, 0, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MIN, -1, 1, -1},
        {INT_MIN, 1, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(GreyRamp, PlainRampAndAStretchedOneThatWrapsOutsideItsRange)
{
    std::vector<RGBQUAD> table(256);
    MakeGreyRamp(table.data(), 0, 255);
    EXPECT_EQ(Greys(table), PlainGreys());

    // Entry i gets (i - 10) * 255 / 190 rounded, cut to its low byte. Entry 105 gives 127.5, so
    // 128; entry 210 gives 268, which wraps to 12; entry 0 gives -13, which wraps to 243.
    MakeGreyRamp(table.data(), 10, 200);
    const std::vector<int> greys = Greys(table);
    const std::pair<int, int> entries[] = {{9, 255}, {10, 0},   {105, 128}, {200, 255},
                                           {201, 0}, {210, 12}, {0, 243}};
    for (const auto& [index, grey] : entries)
        EXPECT_EQ(greys[index], grey) << "entry " << index;
}

TEST(StretchHeightWindow, StretchesTheMiddleWindowAndSaturatesOutsideIt)
{
    // The inputs are heights plus 32768. Between 0x3FFF and 0xBFFF the results equal (v - 0x3FFF)
    // * 65535 / 32768 rounded. For height 1000, v is 0x83E8 and 17385 * 65535 / 32768 = 34769, or
    // 0x87D1.
    const std::pair<int, int> cases[] = {
        {0, 0},           {0x3FFE, 0},      {0x3FFF, 0},      {0x4000, 2},      {0x7FFF, 0x8000},
        {0x8000, 0x8001}, {0x83E8, 0x87D1}, {0xBFFF, 0xFFFF}, {0xC000, 0xFFFF}, {0xFFFF, 0xFFFF}};
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(StretchHeightWindow(v), expected) << "v = " << v;
}

// ---------------------------------------------------------------------------------------------
// Layer pictures

class LayerPictureTest : public ::testing::Test
{
protected:
    // One grid serves the whole suite, so a test must rely on SetUp for its starting state and not
    // on what another test left behind.
    static void SetUpTestSuite() { s_grid = std::make_unique<CGeoGrid>(); }
    static void TearDownTestSuite() { s_grid.reset(); }
    void SetUp() override
    {
        s_grid->Clear();
        // Makes 7 the highest layer that can be drawn; the refusal tests count on 8 being the
        // first one out of range.
        s_grid->m_nLayerCount = 8;
    }

    // The height belongs to one layer but the kind to the cell as a whole, so setting it changes
    // how that cell draws in the other layers too.
    static void SetCell(int x, int y, int layer, short height, BYTE kind)
    {
        s_grid->m_height[layer][y * GRID + x] = height;
        s_grid->m_kind[y * GRID + x] = kind;
    }

    static std::unique_ptr<CGeoGrid> s_grid;
};
std::unique_ptr<CGeoGrid> LayerPictureTest::s_grid;

TEST_F(LayerPictureTest, PixelValuesFollowTheSelectionAndTheBlockKind)
{
    struct Case
    {
        int layer;
        BYTE kind;
        short height;
        int pixel;
    };
    // Layer 0 shifts heights to 0..65535 and keeps the high byte: complex 1000 gives 33768 >> 8 =
    // 131, while flat 1000 is stretched to 34769 first and gives 135. Higher layers drop the sign
    // bit instead, so -2 becomes 0x7FFE and shows as 127, and flat cells there show as 0.
    const Case cases[] = {
        {RENDER_BLOCK_KINDS, BLOCK_FLAT, 1000, 64},
        {RENDER_BLOCK_KINDS, BLOCK_COMPLEX, 1000, 128},
        {RENDER_BLOCK_KINDS, BLOCK_MULTILAYER, 1000, 192},
        {0, BLOCK_COMPLEX, 1000, 131},
        {0, BLOCK_FLAT, 1000, 135},
        {0, BLOCK_FLAT, -1, 128},
        {0, BLOCK_COMPLEX, -1, 127},
        {0, BLOCK_MULTILAYER, -1, 127},
        {0, BLOCK_FLAT, -20000, 0},
        {0, BLOCK_FLAT, 20000, 255},
        {0, BLOCK_COMPLEX, -32768, 0},
        {0, BLOCK_COMPLEX, 32767, 255},
        {3, BLOCK_MULTILAYER, 0x1234, 18},
        {3, BLOCK_MULTILAYER, -2, 127},
        {3, BLOCK_FLAT, 0x1234, 0},
        {1, BLOCK_FLAT, -1, 0},
        {1, BLOCK_COMPLEX, -1, 127},
        {7, BLOCK_MULTILAYER, 0, 0},
        {7, BLOCK_MULTILAYER, 0x7FFF, 127},
    };
    CDibImage image;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("layer " + std::to_string(c.layer) + " kind " + std::to_string(c.kind) +
                     " height " + std::to_string(c.height));
        // A negative selection cannot index a layer, so the height for the block-kind picture goes
        // into layer 0.
        const int layer = std::max(c.layer, 0);
        SetCell(8, 16, layer, c.height, c.kind);
        ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, c.layer), 8, false));
        // At zoom 8, cell (8, 16) is the sample behind pixel (1, 2).
        EXPECT_EQ(PixelAt(image, 1, 2), c.pixel);
        // Puts the cell back, so a height left in one layer does not carry over into later cases.
        SetCell(8, 16, layer, 0, BLOCK_FLAT);
    }
}

TEST_F(LayerPictureTest, EveryHeightOfEveryKindGivesThePixelOfItsFormula)
{
    // Rows 0..31 hold every height once as flat cells, rows 32..63 as complex and 64..95 as
    // multi-layer cells, in layer 0 and layer 2.
    constexpr int ROWS_PER_KIND = 65536 / GRID;
    const BYTE kinds[] = {BLOCK_FLAT, BLOCK_COMPLEX, BLOCK_MULTILAYER};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 65536; ++i)
        {
            // Each kind takes 65536 consecutive cells, which is a whole number of grid rows, so
            // the kinds do not share a row.
            const int cell = k * 65536 + i;
            s_grid->m_kind[cell] = kinds[k];
            s_grid->m_height[0][cell] = static_cast<short>(i - 32768);
            s_grid->m_height[2][cell] = static_cast<short>(i - 32768);
        }
    CDibImage image;
    for (const int layer : {0, 2})
    {
        SCOPED_TRACE("layer " + std::to_string(layer));
        ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, layer), 1, false));
        // Mismatches are counted and checked once, since a failure message per pixel could run to
        // many thousands.
        int wrong = 0;
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 65536; ++i)
            {
                // The same i that filled the cell gives its height back; h + 32768 is computed as
                // an int and lies in 0..65535.
                const short h = static_cast<short>(i - 32768);
                int expected;
                if (layer == 0)
                    expected = kinds[k] == BLOCK_FLAT ? StretchHeightWindow(h + 32768) >> 8
                                                      : (h + 32768) >> 8;
                else
                    expected = kinds[k] == BLOCK_FLAT ? 0 : (static_cast<WORD>(h) & 0x7FFF) >> 8;
                // At zoom 1 pixels and cells coincide, so the row is the kind's first row plus i /
                // GRID.
                const int r = k * ROWS_PER_KIND + i / GRID;
                wrong += PixelAt(image, i % GRID, r) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(LayerPictureTest, EachZoomSamplesEveryZoomthCellOfEveryZoomthRow)
{
    // Sampled cells are complex with pixel 100, the others 50; one sampled cell is marked 7.
    for (int y = 0; y < GRID; ++y)
        for (int x = 0; x < GRID; ++x)
            SetCell(x, y, 1, 50 << 8, BLOCK_COMPLEX);
    const int zooms[] = {1, 2, 4, 8};
    CDibImage image;
    for (const int zoom : zooms)
    {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        // Rewrites the heights for this zoom, which also wipes the previous mark. The kinds stay
        // complex from the setup above.
        for (int y = 0; y < GRID; ++y)
            for (int x = 0; x < GRID; ++x)
                s_grid->m_height[1][y * GRID + x] =
                    (x % zoom == 0 && y % zoom == 0) ? (100 << 8) : (50 << 8);
        // The marked cell must appear at pixel (3, 5) at any zoom; a sampler that mixed up rows
        // and columns would put it at (5, 3).
        s_grid->m_height[1][(5 * zoom) * GRID + 3 * zoom] = 7 << 8;

        ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, 1), zoom, false));
        const int size = GRID / zoom;
        ASSERT_EQ(image.GetWidth(), size);
        ASSERT_EQ(image.GetHeight(), size);
        EXPECT_EQ(image.GetPitch(), -size) << "a new picture is bottom-up";
        // A pixel of 50 would mean that a cell between the samples was read.
        int wrong = 0;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                wrong += PixelAt(image, c, r) != ((c == 3 && r == 5) ? 7 : 100);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(LayerPictureTest, SameZoomReusesThePictureAndRewritesEveryPixel)
{
    CDibImage image;
    ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, RENDER_BLOCK_KINDS), 2, false));
    // Kept to show by its address that the next build at this zoom reuses the memory.
    const BYTE* const bits = image.GetBits();
    EXPECT_EQ(PixelAt(image, 0, 0), 64);

    // Same size but a different selection: the old 64s must all be replaced by 128s, with no pixel
    // left from the first build.
    ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, 0), 2, false));
    EXPECT_EQ(image.GetBits(), bits);
    // A cleared grid is flat at height 0, which the stretched window shows as 128.
    int wrong = 0;
    for (int r = 0; r < 1024; ++r)
        for (int c = 0; c < 1024; ++c)
            wrong += PixelAt(image, c, r) != 128;
    EXPECT_EQ(wrong, 0);

    // A new zoom changes the size to 2048 / 4 = 512, so the picture cannot be reused as it is.
    ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, 0), 4, false));
    EXPECT_EQ(image.GetWidth(), 512);
    EXPECT_EQ(image.GetHeight(), 512);
    EXPECT_EQ(PixelAt(image, 511, 511), 128);
}

TEST_F(LayerPictureTest, StretchedTableIsCarriedOverOnlyWhenEnhancedAndAPictureExists)
{
    std::vector<RGBQUAD> stretched(256);
    // A range of 100 to 150 gives a table clearly different from the plain ramp, so the two
    // outcomes cannot be confused.
    MakeGreyRamp(stretched.data(), 100, 150);
    const std::vector<int> stretchedGreys = Greys(stretched);
    struct Case
    {
        bool hasPicture, enhanced;
        int newZoom;
        bool carried;
    };
    const Case cases[] = {
        {true, true, 4, true},   // zoom change while enhanced: re-created, table kept
        {true, true, 8, true},   // same size: reused, table kept
        {true, false, 4, false}, // not enhanced: plain ramp
        {true, false, 8, false}, {false, true, 8, false}, // nothing to carry over
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hasPicture) + std::to_string(c.enhanced) +
                     std::to_string(c.newZoom));
        CDibImage image;
        if (c.hasPicture)
        {
            // The first build is at zoom 8 and not enhanced, so the stretched table has to be set
            // by hand. A new zoom of 8 then tests reuse and 4 tests re-creation.
            ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, 0), 8, false));
            image.SetColorTable(0, 256, stretched.data());
        }
        ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, 0), c.newZoom, c.enhanced));
        EXPECT_EQ(image.GetWidth(), GRID / c.newZoom);
        EXPECT_EQ(Greys(ReadTable(image)), c.carried ? stretchedGreys : PlainGreys());
    }
}

TEST_F(LayerPictureTest, ReportsEachRowsStartUnderItsCaption)
{
    for (const int zoom : {2, 8})
    {
        SCOPED_TRACE(zoom);
        // Created inside the loop, so each zoom starts with an empty log.
        RecordProgress record;
        CDibImage image;
        ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, 0), zoom, false));
        EXPECT_EQ(g_progress.captions, std::vector<std::string>{"Create layer bitmap ..."});
        ASSERT_EQ(g_progress.percents.size(), static_cast<std::size_t>(GRID / zoom));
        EXPECT_EQ(g_progress.percents.front(), 0.0);
        // Progress is reported before a row is drawn and thus stops short of 100: at zoom 8 the
        // last report is 2040 / 2048, or 99.609375 percent.
        EXPECT_EQ(g_progress.percents.back(), (GRID - zoom) / 2048.0 * 100.0);
    }
}

TEST_F(LayerPictureTest, RefusesAZoomOrSelectionWithoutAPicture)
{
    // The zooms 3, 0 and 16 are refused with a usable layer, and the selections -2 and 8 with a
    // usable zoom, so each argument is tested on its own.
    const std::pair<int, int> cases[] = {{0, 3}, {0, 0}, {0, 16}, {-2, 2}, {8, 2}};
    for (const auto& [layer, zoom] : cases)
    {
        CDibImage image;
        EXPECT_THROW(BuildLayerPicture(image, HeightSource::Of(*s_grid, layer), zoom, false),
                     std::invalid_argument)
            << layer << " at zoom " << zoom;
        // The exception must come before a picture is created, leaving the caller's image as it
        // was.
        EXPECT_TRUE(image.IsNull());
    }
}

// ---------------------------------------------------------------------------------------------
// The enhanced view's analysis

// A width x height bottom-up picture whose pixels take the given values in turn.
void FillPicture(CDibImage& image, int width, int height, const std::vector<BYTE>& values)
{
    // A fatal failure here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(image.Create(width, height, 8));
    // Counts across row ends, and the modulo starts the values again when they run out, so the
    // list must not be empty.
    std::size_t i = 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            image.GetBits()[r * image.GetPitch() + c] = values[i++ % values.size()];
}

TEST_F(LayerPictureTest, BlockKindMapStretchesToItsThreeKinds)
{
    // Row 0 becomes complex and row 1 multi-layer; the rest stays flat from SetUp, which gives the
    // picture the values 128, 192 and 64.
    for (int x = 0; x < GRID; ++x)
    {
        s_grid->m_kind[x] = BLOCK_COMPLEX;
        s_grid->m_kind[GRID + x] = BLOCK_MULTILAYER;
    }
    CDibImage image;
    ASSERT_TRUE(BuildLayerPicture(image, HeightSource::Of(*s_grid, RENDER_BLOCK_KINDS), 1, false));
    const ValueRange range = AnalysePicture(image);
    EXPECT_EQ(range.lo, 64);
    EXPECT_EQ(range.hi, 192);

    // Stretches over 64..192, so the middle kind gets 64 * 255 / 128 = 127.5, rounded to 128.
    InstallGreyTable(image, true);
    const std::vector<int> greys = Greys(ReadTable(image));
    EXPECT_EQ(greys[64], 0);
    EXPECT_EQ(greys[128], 128);
    EXPECT_EQ(greys[192], 255);

    // Turning the stretch off must write the plain ramp back over the stretched table.
    InstallGreyTable(image, false);
    EXPECT_EQ(Greys(ReadTable(image)), PlainGreys());
}

// Planes shade alike in every pixel, the border included, since cells beyond it continue them.
// Row 0 is north, so a layer rising down the rows faces north, toward a sun at the upper left.
TEST_F(LayerPictureTest, HillshadeOfAPlaneIsOneGreyLitFromItsSlope)
{
    // The plane's rise is given per column and per four rows, in height units; dividing it by the
    // scale gives the slope. A rise of 16 per column at scale 16 and one of 4 per row at scale 4
    // are both slopes of 1.
    struct Case
    {
        const char* plane;
        int perColumn, perFourRows;
        double altitude;
        double scale;
        int grey;
    };
    const Case cases[] = {
        {"level, sun at 45", 0, 0, 45.0, 16.0, 181}, // 1 + 254 sin 45
        {"level, sun overhead", 0, 0, 90.0, 16.0, 255},
        {"level, sun on the horizon", 0, 0, 0.0, 16.0, 1},
        {"facing west", 16, 0, 45.0, 16.0, 218},      // 1 + 254 (sin 45 + cos 45 / 2) / sqrt 2
        {"facing north", 0, 16, 45.0, 4.0, 218},      // as facing west
        {"facing south", 0, -16, 45.0, 4.0, 38},      // 1 + 254 (sin 45 - cos 45 / 2) / sqrt 2
        {"steep, facing east", -16, 0, 45.0, 4.0, 1}, // turned from the sun: the darkest grey
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plane);
        // Centred on 1024 so that the steepest plane stays within -16384..16368 and fits a short.
        // The division by 4 is exact for the rises used, so rounding adds no steps to the plane.
        for (int y = 0; y < GRID; ++y)
            for (int x = 0; x < GRID; ++x)
                s_grid->m_height[2][y * GRID + x] =
                    static_cast<short>(c.perColumn * (x - 1024) + c.perFourRows * (y - 1024) / 4);
        const CHillshade hillshade(HillshadeLight{315.0, c.altitude, 1.0, c.scale});
        // The plane is equally steep at both zooms, so its grey must not change. Differences
        // between cells eight apart, taken as if the cells were neighbours, would make it eight
        // times too steep.
        for (const int zoom : {1, 8})
        {
            CDibImage image;
            ASSERT_TRUE(hillshade.BuildPicture(image, HeightSource::Of(*s_grid, 2), zoom));
            ASSERT_EQ(image.GetWidth(), GRID / zoom);
            // With the plain ramp installed, the pixel values checked below are the greys shown.
            EXPECT_EQ(Greys(ReadTable(image)), PlainGreys());
            const int last = GRID / zoom - 1;
            const std::pair<int, int> pixels[] = {{0, 0},       {last, 0},  {0, last},
                                                  {last, last}, {5, 0},     {0, 7},
                                                  {last, 9},    {11, last}, {40, 50}};
            for (const auto& [px, py] : pixels)
                EXPECT_EQ(PixelAt(image, px, py), c.grey) << px << ", " << py << " zoom " << zoom;
        }
    }
}

TEST_F(LayerPictureTest, HillshadeRefusesAZoomOrLayerWithoutAPicture)
{
    const CHillshade hillshade{HillshadeLight{}};
    // RENDER_BLOCK_KINDS is refused here although BuildLayerPicture accepts it, since block kinds
    // have no slope to shade.
    const std::pair<int, int> cases[] = {{0, 3}, {0, 16}, {RENDER_BLOCK_KINDS, 1}, {8, 2}};
    for (const auto& [layer, zoom] : cases)
    {
        CDibImage image;
        EXPECT_THROW(hillshade.BuildPicture(image, HeightSource::Of(*s_grid, layer), zoom),
                     std::invalid_argument)
            << layer << " at zoom " << zoom;
        EXPECT_TRUE(image.IsNull());
    }
}

// The tint's stops, as its colours are meant: a fraction of the span in hundredths, then red,
// green and blue.
struct TintStop
{
    int at, red, green, blue;
};
constexpr TintStop TINT_STOPS[] = {{0, 0, 0, 96},       {25, 64, 160, 224}, {30, 32, 128, 48},
                                   {50, 160, 184, 80},  {70, 144, 96, 48},  {85, 112, 80, 64},
                                   {100, 255, 255, 255}};

// Every level's channels lie within half a unit of the exact blend between the stops around it:
// level L sits at L / 254 of the span, so with all taken times 100 * 254 * (span of the stops)
// the check is in whole numbers.
TEST(ColourRelief, EveryLevelOfTheTintIsItsBlendRoundedAndNoHeightIsBlack)
{
    RGBQUAD table[256];
    ColourRelief::MakeTint(table);
    constexpr int last = ColourRelief::LEVELS - 1;
    for (int level = 0; level <= last; ++level)
    {
        // Finds the first stop at or beyond the level, starting at 1 so that there is a stop below
        // it. Level 127 is exactly half of 254 and so ends on the stop at 50, as the upper end of
        // its interval.
        std::size_t s = 1;
        while (s + 1 < std::size(TINT_STOPS) && 100 * level > last * TINT_STOPS[s].at)
            ++s;
        const TintStop& lo = TINT_STOPS[s - 1];
        const TintStop& hi = TINT_STOPS[s];
        const long span = long{last} * (hi.at - lo.at);
        const long offset = 100L * level - long{last} * lo.at;
        const RGBQUAD& e = table[level];
        const int shown[] = {e.rgbRed, e.rgbGreen, e.rgbBlue};
        const int from[] = {lo.red, lo.green, lo.blue};
        const int to[] = {hi.red, hi.green, hi.blue};
        for (int k = 0; k < 3; ++k)
        {
            // The exact channel value times span. At level 1, between the stops at 0 and 25, span
            // is 6350 and offset 100, so green is 160 * 100 = 16000, or about 2.52.
            const long exact = from[k] * span + (to[k] - from[k]) * offset;
            // Half a unit, doubled to avoid a fraction. Green 3 at level 1 gives 2 * (19050 -
            // 16000) = 6100, within 6350; a 2 would give 6600 and fail.
            EXPECT_LE(2 * std::abs(shown[k] * span - exact), span)
                << "level " << level << ", channel " << k << ": " << shown[k];
        }
        EXPECT_EQ(e.rgbReserved, 0);
    }
    // Black is kept for cells without a height; the lowest level is a dark blue, so the two can be
    // told apart.
    const RGBQUAD& none = table[ColourRelief::NO_HEIGHT];
    EXPECT_EQ((std::vector<int>{none.rgbRed, none.rgbGreen, none.rgbBlue}),
              (std::vector<int>{0, 0, 0}));
}

TEST(ColourRelief, LevelsSpanTheRangeRoundedAndHoldBeyondIt)
{
    // A span of 508 over 254 steps makes two heights per level, so every other height falls on a
    // half: 153 gives 253 / 2 = 126.5 and rounds up to 127.
    const ValueRange heights{-100, 408};
    const std::pair<int, int> cases[] = {{-100, 0},  {-32768, 0}, {408, 254}, {32767, 254},
                                         {153, 127}, {154, 127},  {155, 128}, {-99, 1}};
    for (const auto& [h, level] : cases)
        EXPECT_EQ(ColourRelief::LevelOf(h, heights), level) << h;
    // A range of one height has no width to divide by and yields level 0.
    EXPECT_EQ(ColourRelief::LevelOf(7, ValueRange{7, 7}), 0);
}

TEST(PictureAnalysis, StretchesToTheRangeAndWrapsValuesOutsideIt)
{
    CDibImage image;
    // The smallest value is 100 and the largest 150, so a grey is (value - 100) * 255 / 50 in its
    // low byte: 125 gives 127.5, so 128; 90 gives -51, which wraps to 205; 160 gives 306, which
    // wraps to 50.
    FillPicture(image, 5, 4, {120, 100, 125, 150, 130});
    InstallGreyTable(image, true);
    const std::vector<int> greys = Greys(ReadTable(image));
    const std::pair<int, int> entries[] = {{100, 0}, {125, 128}, {150, 255}, {90, 205}, {160, 50}};
    for (const auto& [value, grey] : entries)
        EXPECT_EQ(greys[value], grey) << "value " << value;
}

TEST(PictureAnalysis, SingleValueAndFullRangePicturesGetThePlainRamp)
{
    std::vector<BYTE> everyValue(256);
    for (int i = 0; i < 256; ++i)
        everyValue[i] = static_cast<BYTE>(i);
    // A single value leaves a range of zero width, which cannot be stretched, and 0..255 stretches
    // onto itself.
    const std::vector<BYTE> pictures[] = {{0}, {77}, {255}, everyValue};
    for (const std::vector<BYTE>& values : pictures)
    {
        SCOPED_TRACE(values.size() == 1 ? std::to_string(values[0]) : "0..255");
        CDibImage image;
        FillPicture(image, 16, 16, values);
        // Entry 0 is the one place where a new picture's zero table already matches the plain
        // ramp. Giving it 9 makes sure that entry is checked as well.
        image.SetColorTable(0, 1, std::vector<RGBQUAD>{{9, 9, 9, 0}}.data());
        InstallGreyTable(image, true);
        EXPECT_EQ(Greys(ReadTable(image)), PlainGreys());
    }
}

TEST(PictureAnalysis, ReadsEveryRowOnceButNotTheRowPadding)
{
    // The lone smallest value goes in each row in turn, the lone largest in the row after it:
    // a row that is skipped (or read in place of another) misses one of them in some case.
    constexpr int ROWS = 4;
    // Three pixels in a four-byte row leave one padding byte at the end of each.
    constexpr int WIDTH = 3;
    for (const int height : {ROWS, -ROWS})
        for (int lowRow = 0; lowRow < ROWS; ++lowRow)
        {
            const int highRow = (lowRow + 1) % ROWS;
            SCOPED_TRACE("height " + std::to_string(height) + ", smallest in row " +
                         std::to_string(lowRow) + ", largest in row " + std::to_string(highRow));
            CDibImage image;
            ASSERT_TRUE(image.Create(WIDTH, height, 8));
            BYTE* const bits = image.GetBits();
            const int pitch = image.GetPitch();
            for (int r = 0; r < ROWS; ++r)
            {
                for (int c = 0; c < WIDTH; ++c)
                    bits[r * pitch + c] = 120;
                // Padding of 0 or 255 lies outside 101..149, so reading even one of these bytes
                // would shift the range.
                bits[r * pitch + WIDTH] = static_cast<BYTE>(r % 2 ? 0 : 255); // padding
            }
            // The smallest value sits in the first column and the largest in the last, so a scan
            // that starts late or stops early in a row misses one of them.
            bits[lowRow * pitch] = 101;
            bits[highRow * pitch + WIDTH - 1] = 149;

            RecordProgress record;
            const ValueRange range = AnalysePicture(image);
            EXPECT_EQ(range.lo, 101);
            EXPECT_EQ(range.hi, 149);
            EXPECT_EQ(g_progress.captions, std::vector<std::string>{"Analysing ..."});
            // One report before each of the four rows, at r / 4 of the way; a picture stored in
            // either order gives the same sequence.
            EXPECT_EQ(g_progress.percents, (std::vector<double>{0.0, 25.0, 50.0, 75.0}));
        }
}

} // namespace
