// A coloured picture lit by a grey one, pixel by pixel, into a screen image.
#include "imaging/TintedShade.h"
#include "imaging/DibImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr int WIDTH = 4;
constexpr int ROWS = 3;

// Entry i of the tinted picture's table: red i, green 255 - i, blue 3i.
RGBQUAD TintOf(int index)
{
    return RGBQUAD{static_cast<BYTE>(3 * index), static_cast<BYTE>(255 - index),
                   static_cast<BYTE>(index), 0};
}

// A picture whose pixel (c, r) is value(c, r), stored bottom-up for a positive height and
// top-down for a negative one.
template <class Value> void MakePicture(CDibImage& image, int height, Value value)
{
    ASSERT_TRUE(image.Create(WIDTH, height, 8));
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = TintOf(i);
    image.SetColorTable(0, 256, table);
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < WIDTH; ++c)
            image.GetBits()[r * image.GetPitch() + c] = static_cast<BYTE>(value(c, r));
}

int TintValue(int c, int r)
{
    return 7 * c + 40 * r + 1;
}

// Full light, none, and the values in between whose products round up and down.
int ShadeValue(int c, int r)
{
    static constexpr int shades[ROWS][WIDTH] = {
        {255, 0, 128, 1}, {200, 64, 254, 127}, {3, 90, 33, 170}};
    return shades[r][c];
}

int Lit(int channel, int shade)
{
    return static_cast<int>(std::lround(channel * shade / 255.0));
}

TEST(TintedShade, MultipliesEachColourByTheShadeOfItsPixelWhateverTheRowOrders)
{
    for (const int tintedHeight : {ROWS, -ROWS})
        for (const int shadeHeight : {ROWS, -ROWS})
        {
            SCOPED_TRACE(std::to_string(tintedHeight) + " / " + std::to_string(shadeHeight));
            CDibImage tinted;
            CDibImage shade;
            MakePicture(tinted, tintedHeight, TintValue);
            MakePicture(shade, shadeHeight, ShadeValue);
            const QImage out = ShadeTintedPicture(tinted, shade);
            ASSERT_EQ(out.size(), QSize(WIDTH, ROWS));
            for (int r = 0; r < ROWS; ++r)
                for (int c = 0; c < WIDTH; ++c)
                {
                    const RGBQUAD tint = TintOf(TintValue(c, r));
                    const int s = ShadeValue(c, r);
                    EXPECT_EQ(out.pixel(c, r), qRgb(Lit(tint.rgbRed, s), Lit(tint.rgbGreen, s),
                                                    Lit(tint.rgbBlue, s)))
                        << c << ", " << r;
                }
        }
}

TEST(TintedShade, PicturesThatDoNotMatchGiveNothing)
{
    CDibImage tinted;
    CDibImage shade;
    CDibImage wider;
    MakePicture(tinted, ROWS, TintValue);
    MakePicture(shade, ROWS, ShadeValue);
    ASSERT_TRUE(wider.Create(WIDTH + 1, ROWS, 8));
    EXPECT_TRUE(ShadeTintedPicture(tinted, wider).isNull());
    EXPECT_TRUE(ShadeTintedPicture(CDibImage(), shade).isNull());
    EXPECT_TRUE(ShadeTintedPicture(tinted, CDibImage()).isNull());
}

} // namespace
