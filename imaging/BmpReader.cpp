/*
 * Turns the bytes of a BMP file into a CDibSection in two phases. ReadLayout checks both headers
 * and works out where the colour entries and the rows lie. Only when both parts fit inside the
 * buffer does ReadBmp create the section and copy them, so the copies rely on those checks and
 * make none of their own.
 */
#include "imaging/BmpReader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::size_t INFO_HEADER_MIN_SIZE = 40;
constexpr int INDEXED_BITS = 8;
constexpr DWORD UNCOMPRESSED = 0;

// Little-endian, byte by byte, so p needs no alignment. The top byte is widened first because
// shifting it as an int could reach the sign bit.
DWORD ReadDword(const BYTE* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

WORD ReadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

int ReadLong(const BYTE* p)
{
    return static_cast<int>(ReadDword(p));
}

// The fields of the two headers that decide how the rest of the file is laid out.
struct BmpLayout
{
    int width = 0;
    int height = 0;
    std::size_t colorOffset = 0;
    std::size_t colorCount = 0;
    std::size_t pixelOffset = 0;
    std::size_t pixelBytes = 0;
};

bool ReadLayout(const BYTE* file, std::size_t size, BmpLayout& layout)
{
    if (size < FILE_HEADER_SIZE + INFO_HEADER_MIN_SIZE || file[0] != 'B' || file[1] != 'M')
        return false;
    const BYTE* info = file + FILE_HEADER_SIZE;
    const DWORD infoSize = ReadDword(info);
    if (infoSize < INFO_HEADER_MIN_SIZE || infoSize > size - FILE_HEADER_SIZE)
        return false;
    layout.width = ReadLong(info + 4);
    layout.height = ReadLong(info + 8);
    // INT_MIN has no positive counterpart for std::abs below, and the width limit keeps width * 8
    // + 31 within an int.
    if (layout.width <= 0 || layout.height == 0 || layout.height == INT_MIN ||
        ReadWord(info + 12) != 1 || ReadWord(info + 14) != INDEXED_BITS ||
        ReadDword(info + 16) != UNCOMPRESSED || layout.width > (INT_MAX - 31) / INDEXED_BITS)
        return false;
    const DWORD colorsUsed = ReadDword(info + 32);
    if (colorsUsed > CDibSection::COLOR_COUNT)
        return false;
    // A count of 0 stands for the full table of 256.
    layout.colorCount = colorsUsed ? colorsUsed : CDibSection::COLOR_COUNT;
    layout.colorOffset = FILE_HEADER_SIZE + infoSize;
    layout.pixelOffset = ReadDword(file + 10);
    layout.pixelBytes =
        static_cast<std::size_t>(CDibSection::RowBytes(layout.width, INDEXED_BITS)) *
        std::abs(layout.height);
    // With a 40-byte information header and 256 entries of 4 bytes, the rows can start at 14 + 40
    // + 1024 = 1078 at the earliest. The offset is checked before the subtraction, which would
    // wrap if it exceeded size.
    return layout.colorOffset + layout.colorCount * sizeof(RGBQUAD) <= layout.pixelOffset &&
           layout.pixelOffset <= size && layout.pixelBytes <= size - layout.pixelOffset;
}
} // namespace

std::unique_ptr<CDibSection> ReadBmp(const void* bmp, std::size_t size)
{
    const BYTE* file = static_cast<const BYTE*>(bmp);
    BmpLayout layout;
    if (!file || !ReadLayout(file, size, layout))
        return nullptr;
    std::unique_ptr<CDibSection> section =
        CDibSection::Create(layout.width, layout.height, INDEXED_BITS);
    if (!section)
        return nullptr;
    std::memcpy(section->colors, file + layout.colorOffset, layout.colorCount * sizeof(RGBQUAD));
    std::memcpy(section->pixels.get(), file + layout.pixelOffset, layout.pixelBytes);
    return section;
}
