#pragma once

#include "base/Types.h"

#include <cstddef>
#include <optional>
#include <vector>

class CDibImage;
class CFile;
class CRgbImage;

// A picture as a PNG file of bit depth 8, its rows from the top: an 8-bit indexed picture as
// colour type palette with its 256-entry colour table as the palette, an RGB picture as colour
// type truecolour, and pixels with alpha as grey or truecolour with alpha. The picture is encoded
// when the writer is made, so that a failing encoder never leaves a file behind.
//
// Every row but the top one is stored after the up filter. A large picture is packed in bands
// of rows on all cores, each band deflated on its own and the pieces joined into the one zlib
// stream that the file's IDAT chunks carry, one chunk a band.
class CPngWriter
{
public:
    // Without a level the picture is packed fast: zlib level 1 with run-length matches, which on
    // terrain also beats libpng's default size. A level 0-9 packs it at that zlib level with
    // zlib's default matching, for the smallest files at 9.
    // Raises std::bad_alloc when memory for the file runs out, std::system_error when a thread
    // cannot be started, std::runtime_error when the picture cannot be encoded for another
    // reason.
    explicit CPngWriter(const CDibImage& image, std::optional<int> level = std::nullopt);
    explicit CPngWriter(const CRgbImage& image, std::optional<int> level = std::nullopt);
    // Rows from the top of `channels` bytes a pixel with alpha last: grey and alpha (2) or red,
    // green, blue and alpha (4), as colour type grey with alpha or truecolour with alpha; a
    // picture with transparent parts.
    CPngWriter(const BYTE* top, std::ptrdiff_t pitch, int width, int height, int channels,
               std::optional<int> level = std::nullopt);

    std::size_t GetSize() const { return m_bytes.size(); }
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

    // One write of the whole PNG file; errors come from the file as CFileException.
    void WriteTo(CFile& file) const;

private:
    std::vector<BYTE> m_bytes;
};
