// The world window and the steps between neighbour regions on a real X server, driven by real
// pointer and key events sent through the server (XTest): `geoview DIR` shows the world's regions
// with the absent ones in the window colour, the status bar follows the pointer, Ctrl+wheel
// zooms, a double-click opens the region with the cell under the pointer, and Alt with the
// cursor keys steps to a neighbour keeping the layer and showing the border crossed. Run by
// xvfb_run.sh on an X server of its own.
#include "app/MainFrame.h"
#include "app/WorldCanvas.h"
#include "app/WorldWindow.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "imaging/ColourRelief.h"
#include "imaging/Hillshade.h"
#include "imaging/LayerRenderer.h"
#include "tests/XAppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{

constexpr int GRID = 2048;
constexpr int TILE = GRID / CWorldWindow::FIRST_ZOOM;

// Each region flat at its own height, layer 1 at ten times it.
short HeightOf(int x, int y)
{
    return static_cast<short>(100 + 1000 * x + 3000 * y);
}

// The grey of a flat cell of layer 0, as the region's picture shows it.
int GreyOf(short height)
{
    return StretchHeightWindow(height + 32768) >> 8;
}

class XWorld : public XAppHarness
{
protected:
    void SetUp() override
    {
        XAppHarness::SetUp();
        if (!m_input.IsReady())
            GTEST_SKIP() << "no X display with XTest (run through xvfb_run.sh)";
        std::filesystem::create_directory(m_dir.Path() / "world");
        // Regions (0, 0), (1, 0) and (0, 1); (1, 1) is a gap and (2, 0) does not read.
        for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}})
            Write(Region(x, y), CGeoFileBuilder(static_cast<WORD>(HeightOf(x, y)),
                                                static_cast<WORD>(10 * HeightOf(x, y))));
        CGeoFileBuilder bad;
        bad.SetBadType(3, 4, 0x0005);
        Write(Region(2, 0), bad);
    }

    static std::string Region(int x, int y)
    {
        return "world/" + std::to_string(x) + "_" + std::to_string(y) + ".dat";
    }

    std::string Folder() const { return (m_dir.Path() / "world").string(); }

    static CWorldWindow* WorldWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<CWorldWindow*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    // The world window once it has read every region.
    static CWorldWindow* ReadWorld()
    {
        CWorldWindow* window = nullptr;
        const bool read = QTest::qWaitFor(
            [&]
            {
                window = WorldWindow();
                return window && !window->IsReading();
            },
            20'000);
        return read ? window : nullptr;
    }

    static std::string PaneText(const CWorldWindow* window, const char* name)
    {
        return window->findChild<QLabel*>(name)->text().toStdString();
    }
};

TEST_F(XWorld, ShowsTheRegionsReportsThePointerZoomsAndOpensARegionAtTheCell)
{
    ASSERT_TRUE(Start({Folder()}));
    CWorldWindow* window = ReadWorld();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Activate(window));
    CWorldCanvas* canvas = window->GetCanvas();
    EXPECT_EQ(canvas->size(), QSize(3 * TILE, 2 * TILE));

    const QImage picture = canvas->grab().toImage();
    const QColor windowColour = canvas->palette().color(QPalette::Window);
    // Inside each region, away from its border and name.
    const auto middle = [](int x, int y)
    { return QPoint(x * TILE + TILE / 2, y * TILE + TILE / 2); };
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}})
        EXPECT_EQ(qRed(picture.pixel(middle(x, y))), GreyOf(HeightOf(x, y))) << x << "_" << y;
    EXPECT_EQ(picture.pixelColor(middle(1, 1)), windowColour);
    EXPECT_EQ(picture.pixelColor(middle(2, 0)), windowColour);

    // Cell (1024, 512) of region 1_0.
    const QPoint pixel(TILE + 1024 / 8, 512 / 8);
    m_input.MoveTo(canvas->mapToGlobal(pixel));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneText(window, "RegionPane") == " 1_0 "; }));
    EXPECT_EQ(PaneText(window, "CellPane"), " 1024,  512 ");
    EXPECT_EQ(PaneText(window, "HeightPane"), " " + std::to_string(HeightOf(1, 0)) + " ");

    // A notch away zooms in to 4, one towards back out to 8, the cell kept under the pointer.
    m_input.Wheel(true, {XK_Control_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->GetZoom() == 4 && !window->IsReading(); }));
    EXPECT_EQ(canvas->size(), QSize(3 * GRID / 4, 2 * GRID / 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneText(window, "CellPane") == " 1024,  512 "; }));
    m_input.Wheel(false, {XK_Control_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->GetZoom() == 8 && !window->IsReading(); }));

    // Return opens the region under the pointer.
    m_input.MoveTo(canvas->mapToGlobal(middle(0, 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneText(window, "RegionPane") == " 0_1 "; }));
    canvas->setFocus();
    m_input.Key(XK_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Doc()->GetPathName().ends_with("0_1.dat"); }));
    // The main window came to the front; without a window manager the world's is raised here.
    window->raise();
    ASSERT_TRUE(Activate(window));

    // A double-click opens the region, its cell under the pointer when the view lies there.
    const QPoint at = canvas->mapToGlobal(pixel);
    m_input.MoveTo(at);
    m_input.Click(1, at);
    m_input.Click(1, at);
    const std::string region = (m_dir.Path() / Region(1, 0)).string();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Doc()->GetPathName() == region; }));
    auto* view = static_cast<QAbstractScrollArea*>(View()->GetSafeHwnd());
    QPoint under = view->viewport()->mapFromGlobal(at);
    if (!view->viewport()->rect().contains(under))
        under = view->viewport()->rect().center();
    const int zoom = View()->m_nZoom;
    const CPoint scroll = View()->GetScrollOffset();
    EXPECT_EQ(scroll.x,
              std::clamp(1024 / zoom - under.x(), 0, view->horizontalScrollBar()->maximum()));
    EXPECT_EQ(scroll.y,
              std::clamp(512 / zoom - under.y(), 0, view->verticalScrollBar()->maximum()));
}

// Display › Colour relief, then Relief shading, by their mnemonics: the tint of the layer lit by
// its shading, as the region view shows the two together.
TEST_F(XWorld, ColourReliefWithReliefShadingLightsTheTintByTheShading)
{
    ASSERT_TRUE(Start({Folder()}));
    CWorldWindow* window = ReadWorld();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Activate(window));
    m_input.Key(XK_d, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
    m_input.Key(XK_c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->GetStyle().reliefPalette; }));
    m_input.Key(XK_d, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
    m_input.Key(XK_r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->GetStyle().hillshade; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsReading(); }, 20'000));
    RGBQUAD tint[256];
    ColourRelief::MakeTint(tint);
    // A flat region faces the sun's altitude alone; its height is tinted over the world's.
    const int flat[3][3] = {};
    const int shade = CHillshade(HillshadeLight{}).ShadeWindow(flat);
    const RGBQUAD colour =
        tint[ColourRelief::LevelOf(HeightOf(1, 0), ValueRange{HeightOf(0, 0), HeightOf(0, 1)})];
    const QImage picture = window->GetCanvas()->grab().toImage();
    const QRgb pixel = picture.pixel(TILE + TILE / 2, TILE / 2);
    EXPECT_EQ(qRed(pixel), (colour.rgbRed * shade + 127) / 255);
    EXPECT_EQ(qGreen(pixel), (colour.rgbGreen * shade + 127) / 255);
    EXPECT_EQ(qBlue(pixel), (colour.rgbBlue * shade + 127) / 255);
}

TEST_F(XWorld, AltAndTheCursorKeysStepToANeighbourKeepingTheLayerAndTheBorder)
{
    StartOnX(Write(Region(0, 0), CGeoFileBuilder(static_cast<WORD>(HeightOf(0, 0)),
                                                 static_cast<WORD>(10 * HeightOf(0, 0)))));
    // Layer 1 by its keypad key, then a step east.
    m_input.SetNumLock(true);
    m_input.Key(XK_KP_1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Doc()->m_nLayer == 1; }));
    View()->ScrollTo({300, 200});
    const CPoint before = View()->GetScrollOffset();
    m_input.Key(XK_Right, {XK_Alt_L});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Doc()->GetPathName().ends_with(Region(1, 0).substr(6)); }));
    EXPECT_EQ(Doc()->m_nLayer, 1);
    EXPECT_EQ(View()->GetScrollOffset().x, 0);
    EXPECT_EQ(View()->GetScrollOffset().y, before.y);
    EXPECT_EQ(CellPanes().size(), 3u);

    // No region south of 1_0: the step does nothing. West goes back, its east border in view.
    m_input.Key(XK_Down, {XK_Alt_L});
    QTest::qWait(200);
    EXPECT_TRUE(Doc()->GetPathName().ends_with("1_0.dat"));
    m_input.Key(XK_Left, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Doc()->GetPathName().ends_with("0_0.dat"); }));
    QScrollBar* bar =
        static_cast<QAbstractScrollArea*>(View()->GetSafeHwnd())->horizontalScrollBar();
    EXPECT_EQ(View()->GetScrollOffset().x, bar->maximum());
    EXPECT_EQ(Doc()->m_nLayer, 1);

    // The World menu by its mnemonic: South opens 0_1.
    m_input.Key(XK_w, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
    m_input.Key(XK_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Doc()->GetPathName().ends_with("0_1.dat"); }));
    EXPECT_EQ(View()->GetScrollOffset().y, 0);
}

TEST_F(XWorld, OpenWorldByItsKeyAndByADroppedFolder)
{
    StartOnX(Write("lone.dat", CGeoFileBuilder(1, 2)));
    m_dialogs.m_answers.push_back(Folder());
    m_input.Key(XK_o, {XK_Control_L, XK_Shift_L});
    CWorldWindow* window = ReadWorld();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(m_dialogs.m_shown.size(), 1u);
    EXPECT_TRUE(m_dialogs.m_shown[0].bOpen);
    EXPECT_TRUE(m_dialogs.m_shown[0].request.folder);
    EXPECT_EQ(window->GetCanvas()->size(), QSize(3 * TILE, 2 * TILE));
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return WorldWindow() == nullptr; }));

    // A folder dropped on the main window: the document stays as it was.
    DropFiles({Folder()});
    EXPECT_NE(ReadWorld(), nullptr);
    EXPECT_TRUE(Doc()->GetPathName().ends_with("lone.dat"));
    // A folder without regions is told.
    std::filesystem::create_directory(m_dir.Path() / "empty");
    DropFiles({(m_dir.Path() / "empty").string()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_boxes.m_boxes.empty(); }));
    EXPECT_EQ(m_boxes.m_boxes.back().text,
              (m_dir.Path() / "empty").string() + " holds no region file named X_Y.dat.");
    // Nor is a world whose regions lie too far apart for one picture.
    std::filesystem::create_directory(m_dir.Path() / "far");
    Write("far/0_0.dat", CGeoFileBuilder(1, 2));
    Write("far/100000_0.dat", CGeoFileBuilder(1, 2));
    DropFiles({(m_dir.Path() / "far").string()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.m_boxes.size() == 2; }));
    EXPECT_EQ(m_boxes.m_boxes.back().text,
              (m_dir.Path() / "far").string() + ": the world is too large for one picture");
}

} // namespace
