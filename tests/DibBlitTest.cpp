#include "imaging/DibDC.h"
#include "imaging/DibDCPool.h"
#include "imaging/DibImage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr QRgb BACKGROUND = 0xFF102030;

// Entry i of the table is red i, green 255 - i, blue 2i.
QRgb ColorOf(int index)
{
    return qRgb(index, 255 - index, (2 * index) & 0xFF);
}

// A 5 x 3 picture whose pixel (c, r) has the value 10 r + c, stored as height's sign says.
void MakePicture(CDibImage& image, int height)
{
    ASSERT_TRUE(image.Create(5, height, 8));
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
    {
        const QRgb rgb = ColorOf(i);
        table[i] = RGBQUAD{static_cast<BYTE>(qBlue(rgb)), static_cast<BYTE>(qGreen(rgb)),
                           static_cast<BYTE>(qRed(rgb)), 0};
    }
    image.SetColorTable(0, 256, table);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            image.GetBits()[r * image.GetPitch() + c] = static_cast<BYTE>(10 * r + c);
}

QImage Target()
{
    QImage target(12, 10, QImage::Format_RGB32);
    target.fill(BACKGROUND);
    return target;
}

// Every target pixel: the picture's colour where (c, r) of the picture should land, the
// background elsewhere.
void ExpectPicturePart(const QImage& target, int x, int y, int srcX, int srcY, int w, int h)
{
    for (int ty = 0; ty < target.height(); ++ty)
        for (int tx = 0; tx < target.width(); ++tx)
        {
            const int c = tx - x + srcX;
            const int r = ty - y + srcY;
            const bool inside = tx >= x && tx < x + w && ty >= y && ty < y + h;
            const QRgb expected = inside ? ColorOf(10 * r + c) : BACKGROUND;
            ASSERT_EQ(target.pixel(tx, ty), expected) << "target " << tx << ", " << ty;
        }
}

TEST(DibBlit, CopiesThroughTheTableWithTheTopRowAtTheTop)
{
    for (const int height : {3, -3})
    {
        SCOPED_TRACE(height);
        CDibImage image;
        MakePicture(image, height);
        QImage target = Target();
        {
            QPainter painter(&target);
            EXPECT_TRUE(image.BlitTo(painter, 2, 4, 5, 3, 0, 0));
        }
        ExpectPicturePart(target, 2, 4, 0, 0, 5, 3);
        CDibDC* const pooled = CDibDCPool::Global().PeekSlot(0);
        ASSERT_NE(pooled, nullptr) << "the surface went back to the pool";
        EXPECT_EQ(pooled->selected, nullptr);
    }
}

TEST(DibBlit, RespectsTheSourceOffsetAndClipsToThePicture)
{
    struct Case
    {
        int x, y, w, h, srcX, srcY;
        // what lands: target corner, source corner, size
        int landX, landY, landSrcX, landSrcY, landW, landH;
    };
    const Case cases[] = {
        {0, 0, 2, 2, 1, 1, 0, 0, 1, 1, 2, 2},   // inner rectangle
        {3, 1, 10, 10, 2, 1, 3, 1, 2, 1, 3, 2}, // past the right and bottom edges
        {3, 3, 4, 4, -1, -2, 4, 5, 0, 0, 3, 2}, // before the left and top edges
        {0, 0, 5, 3, 5, 0, 0, 0, 0, 0, 0, 0},   // wholly outside: nothing drawn
        {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0},   // empty
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) +
                     "x" + std::to_string(c.h) + " from " + std::to_string(c.srcX) + "," +
                     std::to_string(c.srcY));
        CDibImage image;
        MakePicture(image, 3);
        QImage target = Target();
        {
            QPainter painter(&target);
            EXPECT_TRUE(image.BlitTo(painter, c.x, c.y, c.w, c.h, c.srcX, c.srcY));
        }
        ExpectPicturePart(target, c.landX, c.landY, c.landSrcX, c.landSrcY, c.landW, c.landH);
    }
}

TEST(DibBlit, NullPictureDrawsNothing)
{
    CDibImage image;
    QImage target = Target();
    {
        QPainter painter(&target);
        EXPECT_FALSE(image.BlitTo(painter, 0, 0, 5, 5, 0, 0));
    }
    ExpectPicturePart(target, 0, 0, 0, 0, 0, 0);
}

} // namespace
