#pragma once

#include "base/Types.h"

#include <cstddef>
#include <memory>

class QImage;

// A picture of more colours than a table holds: three bytes a pixel, red, green and blue, rows
// from the top down with no padding.
class CRgbImage
{
public:
    static constexpr int BYTES_PER_PIXEL = 3;

    // A new picture of that size, its pixels left as they are; false, and the picture null,
    // when the size is not one above 0 or the memory is not there.
    bool Create(int width, int height);
    void Destroy();

    bool IsNull() const { return !m_pixels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    std::ptrdiff_t GetPitch() const { return std::ptrdiff_t{m_width} * BYTES_PER_PIXEL; }
    BYTE* GetRow(int r) { return m_pixels.get() + r * GetPitch(); }
    const BYTE* GetRow(int r) const { return m_pixels.get() + r * GetPitch(); }

    // The picture in screen colours (imaging_qt); null for a null picture.
    QImage ToScreenImage() const;

private:
    std::unique_ptr<BYTE[]> m_pixels;
    int m_width = 0;
    int m_height = 0;
};
