#include "cli/PngWriter.h"

#include "imaging/DibImage.h"
#include "platform/File.h"

#include <array>
#include <cstddef>
#include <new>
#include <png.h>
#include <stdexcept>
#include <zlib.h>

namespace
{
constexpr int PALETTE_SIZE = 256;
constexpr int BIT_DEPTH = 8;

// libpng reports an error by a jump back to the encoder, never by printing it.
void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Where the encoder's output goes, and whether memory for it ran out.
struct PngSink
{
    std::vector<BYTE>* bytes;
    bool outOfMemory = false;
};

void AppendToBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    try
    {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    }
    catch (const std::bad_alloc&)
    {
        sink->outOfMemory = true;
    }
    // Outside the handler, since the error jumps away.
    if (sink->outOfMemory)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

std::array<png_color, PALETTE_SIZE> PaletteOf(const CDibImage& image)
{
    std::array<RGBQUAD, PALETTE_SIZE> table{};
    image.GetColorTable(0, PALETTE_SIZE, table.data());
    std::array<png_color, PALETTE_SIZE> palette{};
    for (int i = 0; i < PALETTE_SIZE; ++i)
        palette[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    return palette;
}

void WriteRows(png_structp png, const CDibImage& image)
{
    const BYTE* row = image.GetBits();
    for (int r = 0; r < image.GetHeight(); ++r, row += image.GetPitch())
        png_write_row(png, row);
}

// The fast packing, chosen by measurement (bench/PngBench.cpp): after the up filter, run-length
// matches take a quarter of the time of zlib's default matching on terrain, and less than half
// on noise that no matching can pack, yet make terrain smaller than libpng's default does.
void SetCompression(png_structp png, std::optional<int> level)
{
    if (level)
    {
        png_set_compression_level(png, *level);
        return;
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 1);
}

// A libpng error comes back here by a jump, so nothing in this frame may need destroying.
bool Encode(png_structp png, png_infop info, const CDibImage& image, const png_color* palette,
            std::optional<int> level)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    SetCompression(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), BIT_DEPTH, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, PALETTE_SIZE);
    png_write_info(png, info);
    WriteRows(png, image);
    png_write_end(png, nullptr);
    return true;
}

// The encoder's state, released however the encoding ends.
class PngWriteState
{
public:
    PngWriteState()
        : m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning)),
          m_info(m_png ? png_create_info_struct(m_png) : nullptr)
    {
    }
    PngWriteState(const PngWriteState&) = delete;
    PngWriteState& operator=(const PngWriteState&) = delete;
    ~PngWriteState() { png_destroy_write_struct(&m_png, &m_info); }

    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    png_structp m_png;
    png_infop m_info;
};
} // namespace

CPngWriter::CPngWriter(const CDibImage& image, std::optional<int> level)
{
    const std::array<png_color, PALETTE_SIZE> palette = PaletteOf(image);
    PngWriteState state;
    if (!state.Info())
        throw std::runtime_error("the PNG encoder cannot be started");
    PngSink sink{&m_bytes};
    png_set_write_fn(state.Png(), &sink, AppendToBytes, FlushNothing);
    if (Encode(state.Png(), state.Info(), image, palette.data(), level))
        return;
    if (sink.outOfMemory)
        throw std::bad_alloc();
    throw std::runtime_error("the picture cannot be encoded as PNG");
}

void CPngWriter::WriteTo(CFile& file) const
{
    file.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size()));
}
