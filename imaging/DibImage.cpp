/*
 * Keeps a bitmap together with the description that pixel code reads. Create and LoadFromResource
 * both end in Attach, which derives the size, the top-row pointer and the signed pitch; Detach
 * clears them again. The colour table is reached through a pooled surface instead, and every GetDC
 * needs its own ReleaseDC.
 */
#include "imaging/DibImage.h"

#include "imaging/BmpReader.h"
#include "imaging/DibDCPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The number of entries from first on that lie inside the table, at most count.
int EntriesInTable(int first, int count)
{
    if (first < 0 || count <= 0 || first >= CDibSection::COLOR_COUNT)
        return 0;
    // For first 250 and count 10 this gives 6. Subtracting avoids the sum first + count, which
    // could overflow.
    return std::min(count, CDibSection::COLOR_COUNT - first);
}
} // namespace

CDibImage::~CDibImage()
{
    Destroy();
}

bool CDibImage::Create(int width, int height, int bitsPerPixel)
{
    Destroy();
    std::unique_ptr<CDibSection> bitmap = CDibSection::Create(width, height, bitsPerPixel);
    if (!bitmap)
        return false;
    Attach(std::move(bitmap), height >= 0 ? DIB_BOTTOM_UP : DIB_TOP_DOWN);
    return true;
}

void CDibImage::Attach(std::unique_ptr<CDibSection> bitmap, int orientation)
{
    Destroy();
    m_bitmap = std::move(bitmap);
    if (m_bitmap)
        UpdateInfo(orientation);
}

std::unique_ptr<CDibSection> CDibImage::Detach()
{
    ResetInfo();
    return std::move(m_bitmap);
}

void CDibImage::Destroy()
{
    if (m_bitmap)
        Detach().reset();
}

void CDibImage::LoadFromResource(const void* bmp, std::size_t size)
{
    Attach(ReadBmp(bmp, size), DIB_FROM_HEADER);
}

void CDibImage::UpdateInfo(int orientation)
{
    const CDibSection& bitmap = *m_bitmap;
    m_width = bitmap.width;
    m_height = std::abs(bitmap.height);
    m_bitsPerPixel = bitmap.bitsPerPixel;
    m_pitch = CDibSection::RowBytes(m_width, m_bitsPerPixel);
    m_bits = bitmap.pixels.get();
    if (orientation == DIB_FROM_HEADER)
        orientation = bitmap.height > 0 ? DIB_BOTTOM_UP : DIB_TOP_DOWN;
    if (orientation == DIB_BOTTOM_UP)
    {
        // With 3 rows of 8 bytes the pointer moves on 16 bytes to the last stored row, which is
        // the top one, and the pitch becomes -8.
        m_bits += static_cast<std::ptrdiff_t>(m_height - 1) * m_pitch;
        m_pitch = -m_pitch;
    }
}

void CDibImage::ResetInfo()
{
    m_bits = nullptr;
    m_width = 0;
    m_height = 0;
    m_pitch = 0;
    m_bitsPerPixel = 0;
}

void CDibImage::GetColorTable(int first, int count, RGBQUAD* entries) const
{
    const CDibDC* dc = GetDC();
    const int n = EntriesInTable(first, count);
    if (dc->selected && n > 0)
        std::memcpy(entries, dc->selected->colors + first, sizeof(RGBQUAD) * n);
    ReleaseDC();
}

void CDibImage::SetColorTable(int first, int count, const RGBQUAD* entries)
{
    const CDibDC* dc = GetDC();
    const int n = EntriesInTable(first, count);
    if (dc->selected && n > 0)
        std::memcpy(dc->selected->colors + first, entries, sizeof(RGBQUAD) * n);
    ReleaseDC();
}

CDibDC* CDibImage::GetDC() const
{
    ++m_dcUseCount;
    // Only the outermost call borrows a surface; nested ones get the same one back.
    if (!m_cachedDC)
    {
        m_cachedDC = CDibDCPool::Global().Take();
        m_previous = m_cachedDC->selected;
        m_cachedDC->selected = m_bitmap.get();
    }
    return m_cachedDC;
}

void CDibImage::ReleaseDC() const
{
    // A release without a matching GetDC is ignored, which keeps the count from going below 0.
    if (m_dcUseCount == 0)
        return;
    if (--m_dcUseCount == 0)
    {
        // The old selection must be back before Give, since another thread may take the surface as
        // soon as it is in a slot.
        m_cachedDC->selected = m_previous;
        CDibDCPool::Global().Give(m_cachedDC);
        m_cachedDC = nullptr;
        m_previous = nullptr;
    }
}
