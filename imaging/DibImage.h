#pragma once

#include "imaging/DibSection.h"
#include "imaging/RgbQuad.h"

#include <cstddef>
#include <memory>

struct CDibDC;
class QImage;
class QPainter;

// An indexed picture reached through a pointer to its top row and a signed row pitch, so that
// code walking its pixels never needs to know whether the rows are stored bottom-up or
// top-down: it starts at GetBits() and adds GetPitch() for each row further down.
class CDibImage
{
public:
    // How Attach decides the storage order of the rows.
    enum Orientation
    {
        DIB_FROM_HEADER = 0, // height above 0 bottom-up, otherwise top-down
        DIB_TOP_DOWN = 1,
        DIB_BOTTOM_UP = 2,
    };

    CDibImage() = default;
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;
    virtual ~CDibImage();

    // A new zeroed picture with an all-zero colour table: bottom-up for a height of 0 or more,
    // top-down for a negative one. False, and the picture null, when it cannot be made.
    bool Create(int width, int height, int bitsPerPixel);
    // Takes ownership of a bitmap (null leaves the picture null) and describes it.
    void Attach(std::unique_ptr<CDibSection> bitmap, int orientation);
    // Gives up the bitmap without deleting it; the picture is null afterwards.
    std::unique_ptr<CDibSection> Detach();
    void Destroy();
    // Reads an uncompressed 8-bit BMP file held in memory; the file's own row order decides the
    // storage order. A file that cannot be read leaves the picture null.
    void LoadFromResource(const void* bmp, std::size_t size);

    bool IsNull() const { return !m_bitmap; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetPitch() const { return m_pitch; }
    int GetBPP() const { return m_bitsPerPixel; }
    BYTE* GetBits() { return m_bits; }
    const BYTE* GetBits() const { return m_bits; }

    // Copy count entries from first on out of / into the colour table; entries beyond the
    // table's 256 are left alone. Nothing happens on a null picture.
    void GetColorTable(int first, int count, RGBQUAD* entries) const;
    void SetColorTable(int first, int count, const RGBQUAD* entries);

    // Nested acquisition of a pooled surface with the bitmap selected into it; the bitmap stays
    // selected until the outermost ReleaseDC gives the surface back to the pool.
    CDibDC* GetDC() const;
    void ReleaseDC() const;

    // Draws the w x h rectangle of the picture at (srcX, srcY), counted from its top-left and
    // clipped to the picture, at (x, y) of the painter through the colour table. False on a
    // null picture.
    bool BlitTo(QPainter& painter, int x, int y, int w, int h, int srcX, int srcY) const;
    // The whole picture in screen colours, rows from the top down: what a window that paints
    // the picture often keeps, so that a paint is a plain copy. Null for a null picture.
    QImage ToScreenImage() const;

private:
    void UpdateInfo(int orientation);
    void ResetInfo();

    std::unique_ptr<CDibSection> m_bitmap;
    BYTE* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    int m_bitsPerPixel = 0;
    // Borrowing a surface changes no visible state of the picture, hence mutable.
    mutable CDibDC* m_cachedDC = nullptr;
    mutable int m_dcUseCount = 0;
    mutable CDibSection* m_previous = nullptr;
};
