// The map view's relief shading and colour relief under the offscreen platform: when the two
// commands are enabled and checked, and that each combination with the enhanced view, reached
// by the view's commands in any order, paints the picture that the tool makes of the same grid
// in the same modes at once.
#include "docview/VelmoraView.h"
#include "framework/CmdUI.h"
#include "imaging/HeightSource.h"
#include "imaging/ModePicture.h"
#include "res/Resource.h"
#include "tests/StatusRefreshLog.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ViewHost.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace
{

constexpr UINT ID_SHADING = ID_DISPLAY_RELIEF_SHADING;
constexpr UINT ID_COLOUR = ID_DISPLAY_COLOUR_RELIEF;
constexpr int CLIENT_WIDTH = 800;
constexpr int CLIENT_HEIGHT = 600;

// A cell that the pictures show at 100 % only (the relief shading of a cell does not read its
// own height), whose height no other cell reaches.
constexpr int SPIKE = 58;

// Rolling hills of complex blocks with one spike, a flat block and a two-layer block whose
// second layer is a slope of its own, both at about the height of the hills around them: each
// layer has a relief to shade, layer 0's pixels and its shades span only a part of their tables
// at 25 %, so that a stretch shows, and the spike widens both ranges at 100 %, so that a
// stretch carried over differs from a new one.
std::vector<BYTE> MakeHillsFile()
{
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            builder.SetComplex(bx, by,
                               [bx, by](int dx, int dy)
                               {
                                   const int x = bx * 8 + dx;
                                   const int y = by * 8 + dy;
                                   if (x == SPIKE && y == SPIKE)
                                       return WORD{9000};
                                   return static_cast<WORD>(static_cast<short>(std::lround(
                                       300 * std::sin(x / 40.0) + 200 * std::cos(y / 25.0))));
                               });
    builder.SetFlat(3, 3, 300, 0);
    builder.SetMultiLayer(5, 2, 65,
                          [](int dx, int dy) {
                              return std::vector<WORD>{400, static_cast<WORD>(300 * dx + 40 * dy)};
                          });
    return builder.Bytes();
}

struct Modes
{
    bool bShading;
    bool bColour;
    bool bEnhanced;
};

std::string Describe(const Modes& m)
{
    return std::string(m.bShading ? "shading " : "") + (m.bColour ? "colour " : "") +
           (m.bEnhanced ? "enhanced" : "") + (m.bShading || m.bColour || m.bEnhanced ? "" : "grey");
}

class ReliefView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir.emplace("relief-view-test");
        CGeoFileBuilder::WriteFile(HillsPath(), MakeHillsFile());
        CGeoFileBuilder::WriteFile(EmptyPath(), {});
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static std::string HillsPath() { return s_dir->File("hills.dat"); }
    static std::string EmptyPath() { return s_dir->File("empty.dat"); }

    void SetUp() override
    {
        ASSERT_TRUE(m_viewHost.Create());
        m_viewHost.Window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_viewHost.Window()));
        ASSERT_TRUE(m_viewHost.SetClientSize({CLIENT_WIDTH, CLIENT_HEIGHT}));
    }

    void Open(const std::string& path)
    {
        ASSERT_TRUE(m_viewHost.Open(path));
        ASSERT_TRUE(m_viewHost.SetClientSize({CLIENT_WIDTH, CLIENT_HEIGHT}));
    }

    // The hills at 25 %, where the spike is out of sight.
    void OpenHillsAtAQuarter()
    {
        Open(HillsPath());
        ASSERT_TRUE(Run(ID_DISPLAY_ZOOMOUT));
        ASSERT_EQ(m_view.m_nZoom, 4);
    }

    bool Run(UINT nID) { return RunEnabledCommand(&m_view, nID); }

    // Toggles each mode that differs from m.
    void SetModes(const Modes& m)
    {
        if (m_view.m_bReliefShading != m.bShading)
        {
            ASSERT_TRUE(Run(ID_SHADING));
        }
        if (m_view.m_bColourRelief != m.bColour)
        {
            ASSERT_TRUE(Run(ID_COLOUR));
        }
        if (m_view.m_bEnhanced != m.bEnhanced)
        {
            ASSERT_TRUE(Run(ID_DISPLAY_ENHANCED));
        }
    }

    // The picture of the view's selection and zoom in these modes made at once, as the tool
    // makes it: built, then stretched.
    QImage Expected(const Modes& m) const
    {
        const CVelmoraDoc* pDoc = m_viewHost.Doc();
        const HeightSource source = HeightSource::Of(pDoc->m_grid, pDoc->m_nLayer, &pDoc->m_counts);
        const PictureModes modes{m_view.m_nZoom, m.bEnhanced, m.bShading, m.bColour, {}};
        CModePicture picture;
        EXPECT_TRUE(picture.Build(source, {modes.zoom, false, m.bShading, m.bColour, {}}));
        picture.Stretch(source, modes);
        return picture.IsRgb() ? picture.GetRgb().ToScreenImage()
                               : picture.GetIndexed().ToScreenImage();
    }

    // The painted client at the scroll positions 0, 0 against the expected picture, as far as
    // either reaches, at the first pixel that differs.
    void ExpectShown(const QImage& expected, const std::string& what) const
    {
        const QImage shown =
            m_viewHost.Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QSize common = shown.size().boundedTo(expected.size());
        for (int y = 0; y < common.height(); ++y)
            for (int x = 0; x < common.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y), expected.pixel(x, y))
                    << what << " at " << x << ", " << y;
    }

    static inline std::optional<CScratchDir> s_dir;
    CStatusRefreshLog m_refreshes;
    CViewHost<CVelmoraView> m_viewHost;
    CVelmoraView& m_view = m_viewHost.View();
};

struct ItemStates
{
    bool bEnabled;
    int nShadingCheck;
    int nColourCheck;
};

TEST_F(ReliefView, ChecksFollowTheModesAndOnlyAHeightLayerOfAFileEnablesThem)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
        ItemStates expected;
    };
    const Step steps[] = {
        {"no file", [] {}, {false, 0, 0}},
        {"a file's layer 0", [&] { Open(HillsPath()); }, {true, 0, 0}},
        {"shading on", [&] { ASSERT_TRUE(Run(ID_SHADING)); }, {true, 1, 0}},
        {"colour on too", [&] { ASSERT_TRUE(Run(ID_COLOUR)); }, {true, 1, 1}},
        {"layer 1", [&] { ASSERT_TRUE(Run(ID_LAYER_1)); }, {true, 1, 1}},
        {"zoomed out", [&] { ASSERT_TRUE(Run(ID_DISPLAY_ZOOMOUT)); }, {true, 1, 1}},
        {"the block-kind map", [&] { ASSERT_TRUE(Run(ID_LAYER_BLOCKTYPE)); }, {false, 1, 1}},
        {"layer 0 again", [&] { ASSERT_TRUE(Run(ID_LAYER_0)); }, {true, 1, 1}},
        {"an empty file", [&] { Open(EmptyPath()); }, {false, 1, 1}},
        {"the file again", [&] { Open(HillsPath()); }, {true, 1, 1}},
        {"shading off", [&] { ASSERT_TRUE(Run(ID_SHADING)); }, {true, 0, 1}},
    };
    for (const Step& step : steps)
    {
        step.act();
        for (const auto& [nID, nCheck] : {std::pair{ID_SHADING, step.expected.nShadingCheck},
                                          std::pair{ID_COLOUR, step.expected.nColourCheck}})
        {
            CCmdUI ui(nID);
            ui.DoUpdate(&m_view, true);
            EXPECT_EQ(ui.IsEnabled(), step.expected.bEnabled) << step.what << ", " << nID;
            EXPECT_EQ(ui.GetCheck(), nCheck) << step.what << ", " << nID;
        }
        if (!step.expected.bEnabled)
        {
            // Disabled, a command that arrives anyway changes nothing.
            m_view.OnReliefShading();
            m_view.OnColourRelief();
            EXPECT_EQ(m_view.m_bReliefShading, step.expected.nShadingCheck == 1) << step.what;
            EXPECT_EQ(m_view.m_bColourRelief, step.expected.nColourCheck == 1) << step.what;
            EXPECT_TRUE(m_view.m_picture.m_shade.IsNull()) << step.what;
        }
    }
}

TEST_F(ReliefView, EveryCombinationWithTheEnhancedViewPaintsTheImagingPictures)
{
    OpenHillsAtAQuarter();
    const Modes all[] = {
        {false, false, false}, {true, false, false}, {false, true, false},
        {true, true, false},   {true, true, true},   {false, true, true},
        {true, false, true},   {false, false, true}, {false, false, false},
    };
    for (const Modes& m : all)
    {
        SetModes(m);
        ExpectShown(Expected(m), Describe(m));
    }
    // At another layer, without the enhanced view, which the layer command ends.
    SetModes({true, true, true});
    ASSERT_TRUE(Run(ID_LAYER_1));
    EXPECT_FALSE(m_view.m_bEnhanced);
    ExpectShown(Expected({true, true, false}), "layer 1");
}

TEST_F(ReliefView, TheBlockKindMapStaysGreyAndTheModesReturnWithALayer)
{
    Open(HillsPath());
    SetModes({true, true, false});
    ASSERT_TRUE(Run(ID_LAYER_BLOCKTYPE));
    ExpectShown(Expected({false, false, false}), "block kinds");
    ASSERT_TRUE(Run(ID_DISPLAY_ENHANCED));
    ExpectShown(Expected({false, false, true}), "block kinds enhanced");
    ASSERT_TRUE(Run(ID_LAYER_0));
    ExpectShown(Expected({true, true, false}), "layer 0");
}

// Each mode's picture follows the divisor; a stretch is carried over unchanged, as the grey view
// carries its table: the shade's stretched table, or the heights that the tint spans, which the
// spike would widen at 100 % if they were taken again.
TEST_F(ReliefView, ZoomingRebuildsTheModesPicturesAndCarriesAStretchOver)
{
    OpenHillsAtAQuarter();
    for (const Modes& m :
         {Modes{true, true, true}, Modes{false, true, true}, Modes{true, false, true}})
    {
        SetModes(m);
        const CDibImage& shade = m_view.m_picture.m_shade;
        RGBQUAD before[256];
        shade.GetColorTable(0, 256, before);
        ASSERT_TRUE(Run(ID_DISPLAY_ZOOMIN));
        ASSERT_TRUE(Run(ID_DISPLAY_ZOOMIN));
        ASSERT_EQ(m_view.m_picture.GetWidth(), 2048);
        if (m.bColour)
            EXPECT_NE(m_view.m_screenImage, Expected(m)) << Describe(m);
        else
        {
            RGBQUAD after[256];
            shade.GetColorTable(0, 256, after);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(std::memcmp(&before[i], &after[i], sizeof(RGBQUAD)), 0)
                    << Describe(m) << ", entry " << i;
        }
        SetModes({m.bShading, m.bColour, false});
        ExpectShown(Expected({m.bShading, m.bColour, false}), Describe(m) + " at 100 %");
        SetModes(m);
        ExpectShown(Expected(m), Describe(m) + " at 100 %, stretched again");
        SetModes({m.bShading, m.bColour, false});
        ASSERT_TRUE(Run(ID_DISPLAY_ZOOMOUT));
        ASSERT_TRUE(Run(ID_DISPLAY_ZOOMOUT));
    }
}

TEST_F(ReliefView, ThePointerStillReportsTheCellNotTheShade)
{
    Open(HillsPath());
    SetModes({true, true, false});
    QTest::mouseMove(m_viewHost.Client(), QPoint(30, 40));
    ASSERT_FALSE(m_refreshes.m_cells.empty());
    EXPECT_EQ(m_refreshes.m_cells.back().x, 60);
    EXPECT_EQ(m_refreshes.m_cells.back().y, 80);
}

} // namespace
