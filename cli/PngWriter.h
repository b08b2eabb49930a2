#pragma once

#include "base/Types.h"

#include <cstddef>
#include <optional>
#include <vector>

class CDibImage;
class CFile;
class CRgbImage;

// A picture as a PNG file (CPngBands says how it is stored), its bands packed on the cores that
// the process leaves free. The picture is encoded when the writer is made, so that a failing
// encoder never leaves a file behind.
class CPngWriter
{
public:
    // The level as CPngBands takes it. Raises std::bad_alloc when memory for the file runs out,
    // std::system_error when a thread cannot be started, std::runtime_error when the picture cannot
    // be encoded for another reason.
    explicit CPngWriter(const CDibImage& image, std::optional<int> level = std::nullopt);
    explicit CPngWriter(const CRgbImage& image, std::optional<int> level = std::nullopt);
    // Rows with alpha, as CPngBands takes them: a picture with transparent parts.
    CPngWriter(const BYTE* top, std::ptrdiff_t pitch, int width, int height, int channels,
               std::optional<int> level = std::nullopt);

    std::size_t GetSize() const { return m_bytes.size(); }
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

    // One write of the whole PNG file; errors come from the file as CFileException.
    void WriteTo(CFile& file) const;

private:
    std::vector<BYTE> m_bytes;
};
