/*
 * Allocates and frees the packed pixel buffer; a failed Create leaves the picture null with both
 * sides 0.
 */
#include "imaging/RgbImage.h"

#include <new>

bool CRgbImage::Create(int width, int height)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return false;
    // Widened before multiplying, so that the byte count is no int.
    m_pixels.reset(new (std::nothrow) BYTE[static_cast<std::size_t>(width) *
                                           static_cast<std::size_t>(height) * BYTES_PER_PIXEL]);
    if (!m_pixels)
        return false;
    m_width = width;
    m_height = height;
    return true;
}

void CRgbImage::Destroy()
{
    m_pixels.reset();
    m_width = 0;
    m_height = 0;
}
