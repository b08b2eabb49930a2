#pragma once

#include "base/Types.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class CDibImage;
class CRgbImage;

// A picture's PNG file in bands of rows, each band packed on its own, on whichever thread and
// in whatever order, and the file joined from them once all are packed. The bands follow the
// picture's size alone, so the file is the same however their packing was shared out. The
// picture must stay as it is until the file is joined.
//
// A PNG of bit depth 8, its rows from the top: an 8-bit indexed picture as colour type palette
// with its 256-entry colour table as the palette, an RGB picture as colour type truecolour, and
// pixels with alpha as grey or truecolour with alpha. Every row but the top one is stored after
// the up filter; each band's deflate blocks end on a byte boundary, and the pieces make the one
// zlib stream that the file's IDAT chunks carry, one chunk a band.
class CPngBands
{
public:
    // Without a level the picture is packed fast: zlib level 1 with run-length matches, which on
    // terrain also beats libpng's default size. A level 0-9 packs it at that zlib level with
    // zlib's default matching, for the smallest files at 9. Raises std::runtime_error for a
    // picture that PNG cannot hold, std::bad_alloc when memory runs out.
    explicit CPngBands(const CDibImage& image, std::optional<int> level = std::nullopt);
    explicit CPngBands(const CRgbImage& image, std::optional<int> level = std::nullopt);
    // Rows from the top of `channels` bytes a pixel with alpha last: grey and alpha (2) or red,
    // green, blue and alpha (4), as colour type grey with alpha or truecolour with alpha.
    CPngBands(const BYTE* top, std::ptrdiff_t pitch, int width, int height, int channels,
              std::optional<int> level = std::nullopt);
    ~CPngBands();
    CPngBands(const CPngBands&) = delete;
    CPngBands& operator=(const CPngBands&) = delete;

    int Count() const;
    // Packs one band, again if it was packed before; different bands may be packed at once.
    // Raises std::bad_alloc when memory runs out, std::runtime_error when the rows cannot be
    // encoded for another reason.
    void Pack(int band);
    // Packs every band on the cores that the process leaves free, the calling thread among them;
    // raises as Pack does, and std::system_error when a thread cannot be started.
    void PackOnFreeCores();
    // The whole file, once every band is packed; raises std::bad_alloc when memory runs out,
    // std::runtime_error when the picture is too large for PNG's chunks.
    std::vector<BYTE> Join() const;

private:
    struct Encoding;
    std::unique_ptr<Encoding> m_encoding;
};
