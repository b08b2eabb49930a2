#pragma once

#include "platform/Types.h"

#include <vector>

class CDibImage;
class CFile;

// An 8-bit indexed picture as a PNG file: colour type palette, bit depth 8, the picture's
// 256-entry colour table as the palette and its rows from the top. The picture is encoded when
// the writer is made, so that a failing encoder never leaves a file behind.
class CPngWriter
{
public:
    // Raises std::bad_alloc when memory for the file runs out, std::runtime_error when the
    // picture cannot be encoded for another reason.
    explicit CPngWriter(const CDibImage& image);

    // One write of the whole PNG file; errors come from the file as CFileException.
    void WriteTo(CFile& file) const;

private:
    std::vector<BYTE> m_bytes;
};
