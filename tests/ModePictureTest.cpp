// The display modes' home without a window: the colour relief colours heights, the same in every
// block kind, over the layer's own heights or, enhanced, over those the picture shows; the shaded
// colour relief is the tint lit by the shade; the block-kind map stays grey in any mode.
#include "imaging/ModePicture.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/ColourRelief.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

constexpr int GRID = CGeoGrid::GRID_SIZE;

class ModePictureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_grid = std::make_unique<CGeoGrid>();
        s_counts = std::make_unique<CValueCounts>();
    }
    static void TearDownTestSuite()
    {
        s_grid.reset();
        s_counts.reset();
    }

    // Every cell complex at 400 with one value, but for the cells that a test sets.
    void SetUp() override
    {
        s_grid->Clear();
        s_grid->m_nLayerCount = 2;
        std::fill_n(s_grid->m_height[0], CGeoGrid::CELL_COUNT, short{400});
        std::fill_n(s_grid->m_kind, CGeoGrid::CELL_COUNT, BYTE{BLOCK_COMPLEX});
        std::fill_n(s_counts->m_count, CGeoGrid::CELL_COUNT, CValueCounts::COMPLEX_VALUES);
    }

    static void SetCell(int x, int y, BYTE kind, BYTE count, short layer0, short layer1 = 0)
    {
        s_grid->m_kind[y * GRID + x] = kind;
        s_counts->m_count[y * GRID + x] = count;
        s_grid->m_height[0][y * GRID + x] = layer0;
        s_grid->m_height[1][y * GRID + x] = layer1;
    }

    static HeightSource Source(int layer)
    {
        return HeightSource::Of(*s_grid, layer, s_counts.get());
    }

    // Built at once in the modes, as the tool builds: then stretched.
    static std::unique_ptr<CModePicture> Made(int layer, const PictureModes& modes)
    {
        auto picture = std::make_unique<CModePicture>();
        PictureModes plain = modes;
        plain.enhanced = false;
        EXPECT_TRUE(picture->Build(Source(layer), plain));
        picture->Stretch(Source(layer), modes);
        return picture;
    }

    static unsigned Tint(int level)
    {
        RGBQUAD table[256];
        ColourRelief::MakeTint(table);
        return unsigned{table[level].rgbRed} << 16 | unsigned{table[level].rgbGreen} << 8 |
               table[level].rgbBlue;
    }

    static inline std::unique_ptr<CGeoGrid> s_grid;
    static inline std::unique_ptr<CValueCounts> s_counts;
};

// A flat block and a complex cell at 1700 beside a multi-layer cell at 1700; lower and higher
// ground around them sets the layer's range.
TEST_F(ModePictureTest, OneHeightHasOneColourInEveryBlockKind)
{
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            SetCell(x, y, BLOCK_FLAT, CValueCounts::FLAT_VALUES, 1700, 55);
    SetCell(16, 8, BLOCK_COMPLEX, 1, 1700);
    SetCell(18, 8, BLOCK_MULTILAYER, 2, 1700, 1700);
    SetCell(20, 8, BLOCK_COMPLEX, 1, -300);
    SetCell(22, 8, BLOCK_COMPLEX, 1, 2900);
    for (const bool enhanced : {false, true})
        for (const int zoom : {1, 2})
        {
            SCOPED_TRACE((enhanced ? "enhanced, zoom " : "zoom ") + std::to_string(zoom));
            const auto picture = Made(0, {zoom, enhanced, false, true, {}});
            ASSERT_FALSE(picture->IsRgb());
            const unsigned flat = picture->ColourAt(8 / zoom, 8 / zoom);
            EXPECT_EQ(picture->ColourAt(16 / zoom, 8 / zoom), flat);
            EXPECT_EQ(picture->ColourAt(18 / zoom, 8 / zoom), flat);
            // The range: -300 deep blue, 2900 white.
            EXPECT_EQ(picture->ColourAt(20 / zoom, 8 / zoom), Tint(0));
            EXPECT_EQ(picture->ColourAt(22 / zoom, 8 / zoom), Tint(ColourRelief::LEVELS - 1));
            EXPECT_EQ(flat, Tint(ColourRelief::LevelOf(1700, {-300, 2900})));
        }
}

// Layer 1: a flat block's second value and the zeros of cells with one value are no heights;
// they show black and leave the range to the heights that cells hold.
TEST_F(ModePictureTest, CellsWithoutAHeightAreBlackAndOutsideTheRange)
{
    SetCell(0, 0, BLOCK_MULTILAYER, 2, 0, 500);
    SetCell(1, 0, BLOCK_MULTILAYER, 2, 0, 900);
    SetCell(2, 0, BLOCK_MULTILAYER, 2, 0, 700);
    SetCell(3, 0, BLOCK_FLAT, CValueCounts::FLAT_VALUES, 0, -5000);
    const auto picture = Made(1, {1, false, false, true, {}});
    EXPECT_EQ(picture->ColourAt(0, 0), Tint(0));
    EXPECT_EQ(picture->ColourAt(1, 0), Tint(ColourRelief::LEVELS - 1));
    EXPECT_EQ(picture->ColourAt(2, 0), Tint(ColourRelief::LevelOf(700, {500, 900})));
    EXPECT_EQ(picture->ColourAt(3, 0), 0u);
    EXPECT_EQ(picture->ColourAt(100, 100), 0u);
}

// A spike on an odd cell is out of the picture at zoom 2: the enhanced view spreads the tint over
// the heights shown, the plain one over the layer's.
TEST_F(ModePictureTest, EnhancedSpansTheHeightsThePictureShows)
{
    SetCell(3, 3, BLOCK_COMPLEX, 1, 9000);
    SetCell(10, 10, BLOCK_COMPLEX, 1, 0);
    SetCell(12, 10, BLOCK_COMPLEX, 1, 800);
    const auto plain = Made(0, {2, false, false, true, {}});
    const auto enhanced = Made(0, {2, true, false, true, {}});
    EXPECT_EQ(plain->ColourAt(6, 5), Tint(ColourRelief::LevelOf(800, {0, 9000})));
    EXPECT_EQ(enhanced->ColourAt(6, 5), Tint(ColourRelief::LEVELS - 1));
    EXPECT_EQ(enhanced->ColourAt(5, 5), Tint(0));
}

TEST_F(ModePictureTest, ShadedColourReliefIsTheTintLitByTheShade)
{
    for (int y = 0; y < GRID; ++y)
        for (int x = 0; x < GRID; ++x)
            s_grid->m_height[0][y * GRID + x] = static_cast<short>((x % 300) * 3 + y / 5);
    const auto picture = Made(0, {4, false, true, true, {}});
    ASSERT_TRUE(picture->IsRgb());
    RGBQUAD tint[256];
    picture->m_image.GetColorTable(0, 256, tint);
    for (const auto& [c, r] : {std::pair{0, 0}, {17, 3}, {74, 200}, {511, 511}, {300, 9}})
    {
        const BYTE level = picture->m_image.GetBits()[r * picture->m_image.GetPitch() + c];
        const int shade = picture->m_shade.GetBits()[r * picture->m_shade.GetPitch() + c];
        const auto lit = [shade](int channel)
        { return static_cast<unsigned>(std::lround(channel * shade / 255.0)); };
        EXPECT_EQ(picture->ColourAt(c, r), lit(tint[level].rgbRed) << 16 |
                                               lit(tint[level].rgbGreen) << 8 |
                                               lit(tint[level].rgbBlue))
            << c << ", " << r;
    }
}

TEST_F(ModePictureTest, TheBlockKindMapStaysGreyInEveryMode)
{
    SetCell(0, 0, BLOCK_FLAT, 2, 0);
    SetCell(1, 0, BLOCK_MULTILAYER, 3, 0);
    const auto picture = Made(RENDER_BLOCK_KINDS, {1, false, true, true, {}});
    EXPECT_FALSE(picture->IsRgb());
    EXPECT_TRUE(picture->m_shade.IsNull());
    EXPECT_EQ(picture->ColourAt(0, 0), 0x404040u);
    EXPECT_EQ(picture->ColourAt(1, 0), 0xC0C0C0u);
    EXPECT_EQ(picture->ColourAt(2, 0), 0x808080u);
}

} // namespace
