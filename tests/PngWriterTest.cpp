// The tool's PNG files, decoded by libpng and taken apart chunk by chunk: pictures of the sizes
// that the zooms make, of row counts that do not fall into equal bands, of one row and one
// pixel, stored either way up, at the default packing and at the smallest and largest level.
#include "cli/PngWriter.h"
#include "base/File.h"
#include "cli/PngBands.h"
#include "imaging/DibImage.h"
#include "imaging/RgbImage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <latch>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The bytes written to it, in memory.
class CCollectingFile : public CFile
{
public:
    void Write(const void* buffer, UINT count) override
    {
        const auto* bytes = static_cast<const BYTE*>(buffer);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    }

    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

struct PictureCase
{
    int width;
    int height;
    bool topDown;
    std::optional<int> level;
};

std::ostream& operator<<(std::ostream& out, const PictureCase& c)
{
    return out << c.width << "x" << c.height << (c.topDown ? " top-down" : " bottom-up")
               << " level " << (c.level ? std::to_string(*c.level) : "default");
}

// Smooth slopes in the upper half and noise in the lower, so that both the up filter's small
// steps and bytes that no matching packs cross the bands; a colour table of random colours.
void FillPicture(CDibImage& image, int width, int height, bool topDown)
{
    ASSERT_TRUE(image.Create(width, topDown ? -height : height, 8));
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    for (int r = 0; r < height; ++r)
    {
        BYTE* row = image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch();
        for (int c = 0; c < width; ++c)
            row[c] = static_cast<BYTE>(r < height / 2 ? (3 * c + 5 * r) / 16 : random());
    }
    std::array<RGBQUAD, 256> table{};
    for (RGBQUAD& entry : table)
        entry = {static_cast<BYTE>(random()), static_cast<BYTE>(random()),
                 static_cast<BYTE>(random()), 0};
    image.SetColorTable(0, 256, table.data());
}

std::vector<BYTE> WritePng(const CDibImage& image, std::optional<int> level)
{
    const CPngWriter writer(image, level);
    CCollectingFile file;
    writer.WriteTo(file);
    EXPECT_EQ(file.Bytes().size(), writer.GetSize());
    return file.Bytes();
}

struct Decoded
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = -1;
    std::vector<png_color> palette;
    std::vector<std::vector<BYTE>> rows;
};

struct MemoryReader
{
    const std::vector<BYTE>& bytes;
    std::size_t position = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->bytes.size() - reader->position)
        png_error(png, "read past the end");
    std::copy_n(reader->bytes.begin() + static_cast<std::ptrdiff_t>(reader->position), count, out);
    reader->position += count;
}

// A libpng error comes back here by a jump, so this frame holds nothing to destroy.
bool DecodeInto(png_structp png, png_infop info, MemoryReader& reader)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// libpng's reading, which checks every chunk's CRC and the zlib stream's Adler-32.
std::optional<Decoded> DecodeWithLibpng(const std::vector<BYTE>& bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{bytes};
    std::optional<Decoded> decoded;
    if (DecodeInto(png, info, reader))
    {
        decoded.emplace();
        int interlace = 0;
        int compression = 0;
        int filter = 0;
        png_get_IHDR(png, info, &decoded->width, &decoded->height, &decoded->bitDepth,
                     &decoded->colourType, &interlace, &compression, &filter);
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) != 0)
            decoded->palette.assign(palette, palette + entries);
        png_bytepp rows = png_get_rows(png, info);
        for (png_uint_32 r = 0; r < decoded->height; ++r)
            decoded->rows.emplace_back(rows[r], rows[r] + png_get_rowbytes(png, info));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

std::uint32_t BigEndianAt(const std::vector<BYTE>& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

struct Chunk
{
    std::string type;
    std::vector<BYTE> data;
};

// The chunks after the signature, each with its CRC checked; empty when the framing is broken.
std::vector<Chunk> ChunksOf(const std::vector<BYTE>& bytes)
{
    const std::array<BYTE, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || !std::equal(signature.begin(), signature.end(), bytes.begin()))
        return {};
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at < bytes.size();)
    {
        if (bytes.size() - at < 12)
            return {};
        const std::uint32_t length = BigEndianAt(bytes, at);
        if (bytes.size() - at - 12 < length)
            return {};
        const BYTE* typeAndData = bytes.data() + at + 4;
        if (crc32(0, typeAndData, length + 4) != BigEndianAt(bytes, at + 8 + length))
            return {};
        chunks.push_back({std::string(typeAndData, typeAndData + 4),
                          std::vector<BYTE>(typeAndData + 4, typeAndData + 4 + length)});
        at += 12 + length;
    }
    return chunks;
}

// The IDAT chunks' data as one zlib stream, inflated: it must end exactly where the data ends,
// its Adler-32 right. Empty when it does not.
std::vector<BYTE> InflateImageData(const std::vector<Chunk>& chunks, std::size_t expected)
{
    std::vector<BYTE> stream;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT")
            stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    std::vector<BYTE> rows(expected + 1);
    z_stream inflater{};
    inflateInit(&inflater);
    inflater.next_in = stream.data();
    inflater.avail_in = static_cast<uInt>(stream.size());
    inflater.next_out = rows.data();
    inflater.avail_out = static_cast<uInt>(rows.size());
    const int result = inflate(&inflater, Z_FINISH);
    const bool whole = result == Z_STREAM_END && inflater.avail_in == 0;
    rows.resize(inflater.total_out);
    inflateEnd(&inflater);
    return whole ? rows : std::vector<BYTE>();
}

class PngWriterPictureTest : public testing::TestWithParam<PictureCase>
{
};

TEST_P(PngWriterPictureTest, DecodesToThePicturesPixelsAndColourTable)
{
    const PictureCase c = GetParam();
    CDibImage image;
    FillPicture(image, c.width, c.height, c.topDown);
    const std::optional<Decoded> decoded = DecodeWithLibpng(WritePng(image, c.level));
    ASSERT_TRUE(decoded) << "libpng refused the file";
    EXPECT_EQ(decoded->width, static_cast<png_uint_32>(c.width));
    EXPECT_EQ(decoded->height, static_cast<png_uint_32>(c.height));
    EXPECT_EQ(decoded->bitDepth, 8);
    EXPECT_EQ(decoded->colourType, PNG_COLOR_TYPE_PALETTE);
    std::array<RGBQUAD, 256> table{};
    image.GetColorTable(0, 256, table.data());
    ASSERT_EQ(decoded->palette.size(), 256u);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(decoded->palette[i].red, table[i].rgbRed) << i;
        EXPECT_EQ(decoded->palette[i].green, table[i].rgbGreen) << i;
        EXPECT_EQ(decoded->palette[i].blue, table[i].rgbBlue) << i;
    }
    for (int r = 0; r < c.height; ++r)
    {
        const BYTE* row = image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch();
        ASSERT_EQ(decoded->rows[r], std::vector<BYTE>(row, row + c.width)) << "row " << r;
    }
}

// The framing that libpng may forgive: chunks in order with good CRCs, and one zlib stream over
// all IDAT chunks that ends with the last of them.
TEST_P(PngWriterPictureTest, IsOneWellFormedStreamInOrderedChunks)
{
    const PictureCase c = GetParam();
    CDibImage image;
    FillPicture(image, c.width, c.height, c.topDown);
    const std::vector<Chunk> chunks = ChunksOf(WritePng(image, c.level));
    ASSERT_GE(chunks.size(), 4u) << "broken framing";
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks[1].type, "PLTE");
    for (std::size_t i = 2; i + 1 < chunks.size(); ++i)
        EXPECT_EQ(chunks[i].type, "IDAT") << i;
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    const std::size_t rowBytes = static_cast<std::size_t>(c.width + 1) * c.height;
    EXPECT_EQ(InflateImageData(chunks, rowBytes).size(), rowBytes);
}

const PictureCase PICTURE_CASES[] = {
    // The pictures of zooms 1, 2, 4 and 8.
    {2048, 2048, false, std::nullopt},
    {1024, 1024, true, std::nullopt},
    {512, 512, false, 9},
    {256, 256, true, 0},
    // Rows that the bands do not divide, at every packing.
    {2048, 2047, false, std::nullopt},
    {2048, 2047, true, 0},
    {2048, 2047, false, 9},
    {1001, 1501, true, std::nullopt},
    // One row, one pixel, one column.
    {2048, 1, false, std::nullopt},
    {1, 1, true, 9},
    {1, 3000, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterPictureTest, testing::ValuesIn(PICTURE_CASES));

// The bands follow the picture's size alone: the same bytes whether the cores are free or
// taken by other threads (a batch's workers), and several bands even on one core.
TEST(PngWriterTest, PacksALargePictureInTheSameBandsHoweverBusyTheCoresAre)
{
    CDibImage image;
    FillPicture(image, 2048, 2048, false);
    const std::vector<BYTE> alone = WritePng(image, std::nullopt);
    std::size_t imageChunks = 0;
    for (const Chunk& chunk : ChunksOf(alone))
        imageChunks += chunk.type == "IDAT";
    EXPECT_GT(imageChunks, 1u);

    std::latch done(1);
    std::vector<std::jthread> busy;
    for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i)
        busy.emplace_back([&done] { done.wait(); });
    const std::vector<BYTE> crowded = WritePng(image, std::nullopt);
    done.count_down();
    EXPECT_TRUE(crowded == alone);
}

// A batch packs a picture's bands on whichever of its workers are free, in any order, and a band
// that ran out of memory is packed again: the file joined is the writer's, byte for byte.
TEST(PngWriterTest, BandsPackedOutOfOrderOnOtherThreadsJoinIntoTheWritersFile)
{
    CDibImage image;
    FillPicture(image, 2048, 2048, false);
    const std::vector<BYTE> whole = WritePng(image, std::nullopt);
    CPngBands bands(image);
    ASSERT_GT(bands.Count(), 2);
    {
        std::vector<std::jthread> packers;
        for (int band = bands.Count() - 1; band > 0; band -= 2)
            packers.emplace_back([&bands, band] { bands.Pack(band); });
        for (int band = bands.Count() - 2; band >= 0; band -= 2)
            bands.Pack(band);
    }
    bands.Pack(0);
    EXPECT_TRUE(bands.Join() == whole);
}

TEST(PngWriterTest, RefusesANullPicture)
{
    const CDibImage image;
    EXPECT_THROW(CPngWriter{image}, std::runtime_error);
    const CRgbImage rgb;
    EXPECT_THROW(CPngWriter{rgb}, std::runtime_error);
}

// An RGB picture as truecolour without a palette, over rows that the bands do not divide.
TEST(PngWriterTest, AnRgbPictureDecodesToItsPixels)
{
    for (const std::optional<int> level : {std::optional<int>(), std::optional<int>(9)})
    {
        CRgbImage image;
        ASSERT_TRUE(image.Create(1001, 700));
        std::mt19937 random(7);
        for (int r = 0; r < image.GetHeight(); ++r)
            for (std::ptrdiff_t i = 0; i < image.GetPitch(); ++i)
                image.GetRow(r)[i] = static_cast<BYTE>(r < 350 ? (i + r) / 7 : random());
        const CPngWriter writer(image, level);
        CCollectingFile file;
        writer.WriteTo(file);
        const std::optional<Decoded> decoded = DecodeWithLibpng(file.Bytes());
        ASSERT_TRUE(decoded) << "libpng refused the file";
        EXPECT_EQ(decoded->colourType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(decoded->bitDepth, 8);
        EXPECT_TRUE(decoded->palette.empty());
        ASSERT_EQ(decoded->rows.size(), 700u);
        for (int r = 0; r < image.GetHeight(); ++r)
            ASSERT_EQ(decoded->rows[r],
                      std::vector<BYTE>(image.GetRow(r), image.GetRow(r) + image.GetPitch()))
                << "row " << r;
    }
}

// Pixels with alpha, two or four bytes each, in bands large enough to be packed on several
// threads: libpng reads them back byte for byte as grey or truecolour with alpha.
TEST(PngWriterTest, PixelsWithAlphaDecodeToTheirBytes)
{
    const struct
    {
        int channels;
        int colourType;
    } cases[] = {{2, PNG_COLOR_TYPE_GRAY_ALPHA}, {4, PNG_COLOR_TYPE_RGB_ALPHA}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channels);
        const int width = 777;
        const int height = 900;
        const std::ptrdiff_t pitch = std::ptrdiff_t{width} * c.channels;
        std::vector<BYTE> pixels(static_cast<std::size_t>(pitch) * height);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<BYTE>(i % c.channels == std::size_t(c.channels - 1)
                                              ? (i / pitch % 3 == 0 ? 0 : 255)
                                              : i * 7 / 13);
        CCollectingFile file;
        CPngWriter(pixels.data(), pitch, width, height, c.channels).WriteTo(file);
        const std::optional<Decoded> decoded = DecodeWithLibpng(file.Bytes());
        ASSERT_TRUE(decoded) << "libpng refused the file";
        EXPECT_EQ(decoded->colourType, c.colourType);
        EXPECT_EQ(decoded->width, static_cast<png_uint_32>(width));
        ASSERT_EQ(decoded->rows.size(), static_cast<std::size_t>(height));
        for (int r = 0; r < height; ++r)
            ASSERT_EQ(decoded->rows[r], std::vector<BYTE>(pixels.begin() + r * pitch,
                                                          pixels.begin() + (r + 1) * pitch))
                << "row " << r;
    }
    EXPECT_THROW(CPngWriter(nullptr, 0, 1, 1, 2), std::runtime_error);
}

// The zlib header that opens the image data is the one zlib itself writes for the same packing,
// its level hint included, at every level and at the fast default (level 1, run-length matches).
TEST(PngWriterTest, TheZlibHeaderIsZlibsOwnForEveryPacking)
{
    CDibImage image;
    FillPicture(image, 64, 64, false);
    for (int level = -1; level <= 9; ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::optional<int> asked = level < 0 ? std::nullopt : std::optional<int>(level);
        z_stream stream{};
        ASSERT_EQ(deflateInit2(&stream, level < 0 ? 1 : level, Z_DEFLATED, MAX_WBITS, 8,
                               level < 0 ? Z_RLE : Z_DEFAULT_STRATEGY),
                  Z_OK);
        std::array<BYTE, 64> out{};
        stream.next_out = out.data();
        stream.avail_out = out.size();
        ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        deflateEnd(&stream);
        const std::vector<Chunk> chunks = ChunksOf(WritePng(image, asked));
        ASSERT_GT(chunks.size(), 2u);
        ASSERT_EQ(chunks[2].type, "IDAT");
        EXPECT_EQ(chunks[2].data[0], out[0]);
        EXPECT_EQ(chunks[2].data[1], out[1]);
    }
}

} // namespace
