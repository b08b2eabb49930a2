#include "cli/PngBands.h"

#include "base/RowBands.h"
#include "imaging/DibImage.h"
#include "imaging/RgbImage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <zlib.h>

namespace
{
// The picture's rows as the encoder reads them: the top row, the signed step to the next and the
// bytes of a row, whatever the picture.
struct Rows
{
    const BYTE* top;
    std::ptrdiff_t pitch;
    int rowBytes;
    int height;
    BYTE colourType;
    // Pixels of a row, for the header.
    int width;

    const BYTE* Row(int r) const { return top + r * pitch; }
};

constexpr int PALETTE_SIZE = 256;
constexpr int BIT_DEPTH = 8;
constexpr BYTE COLOUR_TYPE_PALETTE = 3;
constexpr BYTE COLOUR_TYPE_TRUECOLOUR = 2;
constexpr BYTE COLOUR_TYPE_GREY_ALPHA = 4;
constexpr BYTE COLOUR_TYPE_TRUECOLOUR_ALPHA = 6;
constexpr BYTE FILTER_NONE = 0;
constexpr BYTE FILTER_UP = 2;
constexpr std::array<BYTE, 8> SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The largest length that a chunk's length field may hold.
constexpr std::size_t MAX_CHUNK_LENGTH = 0x7fffffff;
// A chunk's length, type and CRC-32 around its data.
constexpr std::size_t CHUNK_FRAME = 12;
constexpr std::size_t HEADER_LENGTH = 13;
// A thread is worth starting for a band of at least this many pixels.
constexpr int PIXELS_PER_BAND = 1 << 18;
// Rows are filtered this many bytes at a time, so that the deflate reads them from the cache.
constexpr std::size_t STAGE_BYTES = 1 << 16;
constexpr int MEMORY_LEVEL = 8;

struct Packing
{
    int level;
    int strategy;
};

// The fast packing, chosen by measurement (bench/PngBench.cpp): after the up filter, run-length
// matches take a quarter of the time of zlib's default matching on terrain, and less than half
// on noise that no matching can pack, yet make terrain smaller than libpng's default does.
Packing PackingFor(std::optional<int> level)
{
    if (level)
        return {*level, Z_DEFAULT_STRATEGY};
    return {1, Z_RLE};
}

// The zlib stream's two header bytes as zlib itself writes them for this packing: a window of
// 32 KiB, no dictionary, and the level's class as a hint for the reader.
std::array<BYTE, 2> ZlibHeader(const Packing& packing)
{
    int levelClass = 3;
    if (packing.strategy >= Z_HUFFMAN_ONLY || packing.level < 2)
        levelClass = 0;
    else if (packing.level < 6)
        levelClass = 1;
    else if (packing.level == 6)
        levelClass = 2;
    unsigned header = (Z_DEFLATED + ((MAX_WBITS - 8) << 4)) << 8 | levelClass << 6;
    header += 31 - header % 31;
    return {static_cast<BYTE>(header >> 8), static_cast<BYTE>(header)};
}

std::array<BYTE, 4> BigEndian(std::uint32_t value)
{
    return {static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)};
}

// Rows first..end-1 as a PNG stores them, each behind its filter byte: the top row of the
// picture as it is, every other row as its difference from the row above.
void FilterRows(const Rows& image, int first, int end, BYTE* out)
{
    const int width = image.rowBytes;
    for (int r = first; r < end; ++r, out += width + 1)
    {
        const BYTE* row = image.Row(r);
        if (r == 0)
        {
            out[0] = FILTER_NONE;
            std::copy(row, row + width, out + 1);
            continue;
        }
        const BYTE* above = row - image.pitch;
        out[0] = FILTER_UP;
        for (int c = 0; c < width; ++c)
            out[c + 1] = static_cast<BYTE>(row[c] - above[c]);
    }
}

// One band's part of the zlib stream: raw deflate blocks, and the Adler-32 of the filtered rows
// that they pack, for the stream's trailer.
struct PackedBand
{
    std::unique_ptr<BYTE[]> bytes;
    std::size_t size = 0;
    uLong crc = 0;
    uLong adler = 0;
    std::size_t rowBytes = 0;
};

// A raw deflate stream (no zlib header or trailer) whose output grows as needed.
class RawDeflate
{
public:
    RawDeflate(const Packing& packing, std::size_t input)
    {
        const int result = deflateInit2(&m_stream, packing.level, Z_DEFLATED, -MAX_WBITS,
                                        MEMORY_LEVEL, packing.strategy);
        if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        if (result != Z_OK)
            throw std::runtime_error("the PNG encoder cannot be started");
        Reserve(deflateBound(&m_stream, static_cast<uLong>(input)));
    }
    RawDeflate(const RawDeflate&) = delete;
    RawDeflate& operator=(const RawDeflate&) = delete;
    ~RawDeflate() { deflateEnd(&m_stream); }

    // Deflates the bytes; with Z_SYNC_FLUSH or Z_FINISH, until every byte is out.
    void Deflate(BYTE* data, std::size_t size, int flush)
    {
        m_stream.next_in = data;
        m_stream.avail_in = static_cast<uInt>(size);
        int result = Z_OK;
        do
        {
            if (m_used == m_capacity)
                Reserve(2 * m_capacity);
            m_stream.next_out = m_out.get() + m_used;
            m_stream.avail_out = static_cast<uInt>(m_capacity - m_used);
            result = deflate(&m_stream, flush);
            m_used = m_capacity - m_stream.avail_out;
            if (result == Z_STREAM_ERROR)
                throw std::runtime_error("the picture cannot be encoded as PNG");
        } while (m_stream.avail_out == 0 && result != Z_STREAM_END);
    }

    std::size_t GetSize() const { return m_used; }
    std::unique_ptr<BYTE[]> TakeBytes() { return std::move(m_out); }

private:
    // Left unwritten, so that only the pages that the deflate fills are touched.
    void Reserve(std::size_t capacity)
    {
        std::unique_ptr<BYTE[]> out = std::make_unique_for_overwrite<BYTE[]>(capacity);
        std::copy(m_out.get(), m_out.get() + m_used, out.get());
        m_out = std::move(out);
        m_capacity = capacity;
    }

    z_stream m_stream{};
    std::unique_ptr<BYTE[]> m_out;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
};

// Rows first..end-1 deflated on their own. A band that is not the last ends with a sync flush,
// which closes its last block without marking it final and leaves the stream on a byte
// boundary, so that the next band's blocks follow it directly.
PackedBand PackBand(const Rows& image, const Packing& packing, int first, int end, bool last)
{
    const std::size_t filteredRow = static_cast<std::size_t>(image.rowBytes) + 1;
    const int stageRows = static_cast<int>(std::max<std::size_t>(1, STAGE_BYTES / filteredRow));
    std::vector<BYTE> stage(filteredRow *
                            static_cast<std::size_t>(std::min(stageRows, end - first)));
    PackedBand band;
    band.adler = adler32(0, nullptr, 0);
    band.rowBytes = filteredRow * static_cast<std::size_t>(end - first);
    RawDeflate stream(packing, band.rowBytes);
    for (int r = first; r < end; r += stageRows)
    {
        const int stageEnd = std::min(r + stageRows, end);
        const std::size_t size = filteredRow * static_cast<std::size_t>(stageEnd - r);
        FilterRows(image, r, stageEnd, stage.data());
        // The same sum as zlib's, in a tenth of its time.
        band.adler = libdeflate_adler32(static_cast<std::uint32_t>(band.adler), stage.data(), size);
        stream.Deflate(stage.data(), size, Z_NO_FLUSH);
    }
    stream.Deflate(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.size = stream.GetSize();
    band.bytes = stream.TakeBytes();
    band.crc = crc32_z(0, band.bytes.get(), band.size);
    return band;
}

// A piece of a chunk's data with its CRC-32, which for a band was taken on the band's thread.
struct ChunkPart
{
    std::span<const BYTE> bytes;
    uLong crc;
};

ChunkPart PartOf(std::span<const BYTE> bytes)
{
    return {bytes, crc32_z(0, bytes.data(), bytes.size())};
}

template <std::size_t N> void Append(std::vector<BYTE>& out, const std::array<BYTE, N>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A chunk: its length, type, data and the CRC-32 of type and data.
void AppendChunk(std::vector<BYTE>& out, const char (&type)[5],
                 std::initializer_list<ChunkPart> parts)
{
    std::size_t length = 0;
    for (const ChunkPart& part : parts)
        length += part.bytes.size();
    if (length > MAX_CHUNK_LENGTH)
        throw std::runtime_error("the picture cannot be encoded as PNG");
    Append(out, BigEndian(static_cast<std::uint32_t>(length)));
    const std::array<BYTE, 4> typeBytes = {static_cast<BYTE>(type[0]), static_cast<BYTE>(type[1]),
                                           static_cast<BYTE>(type[2]), static_cast<BYTE>(type[3])};
    Append(out, typeBytes);
    uLong crc = crc32_z(0, typeBytes.data(), typeBytes.size());
    for (const ChunkPart& part : parts)
    {
        out.insert(out.end(), part.bytes.begin(), part.bytes.end());
        crc = crc32_combine(crc, part.crc, static_cast<z_off_t>(part.bytes.size()));
    }
    Append(out, BigEndian(static_cast<std::uint32_t>(crc)));
}

std::array<BYTE, HEADER_LENGTH> HeaderOf(const Rows& image)
{
    const std::array<BYTE, 4> width = BigEndian(static_cast<std::uint32_t>(image.width));
    const std::array<BYTE, 4> height = BigEndian(static_cast<std::uint32_t>(image.height));
    // Then the bit depth, the colour type, and deflate, adaptive filtering and no interlace.
    return {width[0],  width[1],  width[2],         width[3], height[0], height[1], height[2],
            height[3], BIT_DEPTH, image.colourType, 0,        0,         0};
}

std::vector<BYTE> PaletteOf(const CDibImage& image)
{
    std::array<RGBQUAD, PALETTE_SIZE> table{};
    image.GetColorTable(0, PALETTE_SIZE, table.data());
    std::vector<BYTE> palette(3 * PALETTE_SIZE);
    for (int i = 0; i < PALETTE_SIZE; ++i)
    {
        palette[3 * i] = table[i].rgbRed;
        palette[3 * i + 1] = table[i].rgbGreen;
        palette[3 * i + 2] = table[i].rgbBlue;
    }
    return palette;
}

// The Adler-32 of all the filtered rows, from those of the bands.
uLong StreamAdler(const std::vector<PackedBand>& bands)
{
    uLong adler = bands.front().adler;
    for (std::size_t i = 1; i < bands.size(); ++i)
        adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].rowBytes));
    return adler;
}

// The zlib stream in one IDAT chunk a band: the header before the first band, the Adler-32
// after the last.
void AppendImageData(std::vector<BYTE>& out, const std::vector<PackedBand>& bands,
                     const Packing& packing)
{
    const std::array<BYTE, 2> header = ZlibHeader(packing);
    const std::array<BYTE, 4> trailer = BigEndian(static_cast<std::uint32_t>(StreamAdler(bands)));
    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        const ChunkPart band{{bands[i].bytes.get(), bands[i].size}, bands[i].crc};
        const ChunkPart before =
            PartOf(i == 0 ? std::span<const BYTE>(header) : std::span<const BYTE>());
        const ChunkPart after = PartOf(i + 1 == bands.size() ? std::span<const BYTE>(trailer)
                                                             : std::span<const BYTE>());
        AppendChunk(out, "IDAT", {before, band, after});
    }
}
// The bytes of the file that the bands make.
std::size_t FileSize(const std::vector<PackedBand>& bands, std::size_t paletteBytes)
{
    std::size_t size = SIGNATURE.size() + CHUNK_FRAME + HEADER_LENGTH +
                       (paletteBytes ? CHUNK_FRAME + paletteBytes : 0) + 2 + 4 + CHUNK_FRAME;
    for (const PackedBand& band : bands)
        size += CHUNK_FRAME + band.size;
    return size;
}
} // namespace

struct CPngBands::Encoding
{
    Encoding(const Rows& image, std::vector<BYTE> colours, std::optional<int> level)
        : rows(image), palette(std::move(colours)), packing(PackingFor(level)),
          bands(image.height, image.rowBytes, PIXELS_PER_BAND),
          packed(static_cast<std::size_t>(bands.Count()))
    {
    }

    Rows rows;
    std::vector<BYTE> palette;
    Packing packing;
    CRowBands bands;
    std::vector<PackedBand> packed;
};

CPngBands::CPngBands(const CDibImage& image, std::optional<int> level)
{
    if (image.IsNull() || image.GetBPP() != BIT_DEPTH || image.GetWidth() <= 0 ||
        image.GetHeight() <= 0)
        throw std::runtime_error("the picture cannot be encoded as PNG");
    m_encoding =
        std::make_unique<Encoding>(Rows{image.GetBits(), image.GetPitch(), image.GetWidth(),
                                        image.GetHeight(), COLOUR_TYPE_PALETTE, image.GetWidth()},
                                   PaletteOf(image), level);
}

CPngBands::CPngBands(const CRgbImage& image, std::optional<int> level)
{
    if (image.IsNull())
        throw std::runtime_error("the picture cannot be encoded as PNG");
    m_encoding = std::make_unique<Encoding>(
        Rows{image.GetRow(0), image.GetPitch(), static_cast<int>(image.GetPitch()),
             image.GetHeight(), COLOUR_TYPE_TRUECOLOUR, image.GetWidth()},
        std::vector<BYTE>{}, level);
}

CPngBands::CPngBands(const BYTE* top, std::ptrdiff_t pitch, int width, int height, int channels,
                     std::optional<int> level)
{
    if (!top || width <= 0 || height <= 0 || (channels != 2 && channels != 4))
        throw std::runtime_error("the picture cannot be encoded as PNG");
    m_encoding = std::make_unique<Encoding>(
        Rows{top, pitch, width * channels, height,
             channels == 2 ? COLOUR_TYPE_GREY_ALPHA : COLOUR_TYPE_TRUECOLOUR_ALPHA, width},
        std::vector<BYTE>{}, level);
}

CPngBands::~CPngBands() = default;

int CPngBands::Count() const
{
    return m_encoding->bands.Count();
}

void CPngBands::Pack(int band)
{
    const Encoding& e = *m_encoding;
    m_encoding->packed[static_cast<std::size_t>(band)] =
        PackBand(e.rows, e.packing, e.bands.First(band), e.bands.End(band), band == Count() - 1);
}

void CPngBands::PackOnFreeCores()
{
    m_encoding->bands.Run([this](int band) { Pack(band); });
}

// Signature, IHDR, PLTE if any, the IDAT chunks with the zlib header and trailer, IEND.
std::vector<BYTE> CPngBands::Join() const
{
    const Encoding& e = *m_encoding;
    std::vector<BYTE> bytes(SIGNATURE.begin(), SIGNATURE.end());
    bytes.reserve(FileSize(e.packed, e.palette.size()));
    AppendChunk(bytes, "IHDR", {PartOf(HeaderOf(e.rows))});
    if (!e.palette.empty())
        AppendChunk(bytes, "PLTE", {PartOf(e.palette)});
    AppendImageData(bytes, e.packed, e.packing);
    AppendChunk(bytes, "IEND", {});
    return bytes;
}
