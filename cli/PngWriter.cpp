/*
 * Encodes a picture in the constructor and keeps the bytes for a later write, so the picture is
 * not needed afterwards. The constructors share one helper, which packs every band before it joins
 * them, as Join requires.
 */
#include "cli/PngWriter.h"

#include "base/File.h"
#include "cli/PngBands.h"

namespace
{
std::vector<BYTE> PackedOnFreeCores(CPngBands&& bands)
{
    bands.PackOnFreeCores();
    return bands.Join();
}
} // namespace

CPngWriter::CPngWriter(const CDibImage& image, std::optional<int> level)
    : m_bytes(PackedOnFreeCores(CPngBands(image, level)))
{
}

CPngWriter::CPngWriter(const CRgbImage& image, std::optional<int> level)
    : m_bytes(PackedOnFreeCores(CPngBands(image, level)))
{
}

CPngWriter::CPngWriter(const BYTE* top, std::ptrdiff_t pitch, int width, int height, int channels,
                       std::optional<int> level)
    : m_bytes(PackedOnFreeCores(CPngBands(top, pitch, width, height, channels, level)))
{
}

void CPngWriter::WriteTo(CFile& file) const
{
    file.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size()));
}
