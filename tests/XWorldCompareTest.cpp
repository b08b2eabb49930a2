// The world window's File › Compare with... on a real X server, driven by real key and pointer
// events sent through the server (XTest): a second folder chosen, the change over both worlds'
// places as `geodata diff DIR_A DIR_B -o` draws it, the pointer's region told added, removed,
// changed or the same, a zoom that compares again, and the same command ending it. Run by
// xvfb_run.sh on an X server of its own.
#include "app/WorldCanvas.h"
#include "app/WorldWindow.h"
#include "docview/VelmoraView.h"
#include "imaging/ChangePicture.h"
#include "imaging/DibImage.h"
#include "tests/XAppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

constexpr int TILE = 2048 / CWorldWindow::FIRST_ZOOM;

WORD Word(int value)
{
    return static_cast<WORD>(value);
}

// Flat 10 and 20 with a complex block (0, 0); `raise` lifts its cell (3, 5).
CGeoFileBuilder Region(int raise = 0)
{
    CGeoFileBuilder builder(10, 20);
    builder.SetComplex(0, 0,
                       [raise](int dx, int dy)
                       { return Word(100 + dx + 8 * dy + (dx == 3 && dy == 5 ? raise : 0)); });
    return builder;
}

// The screen colour of a value of the change picture.
QRgb ChangeColour(BYTE value)
{
    CDibImage image;
    image.Create(1, 1, 8);
    InstallChangeTable(image);
    RGBQUAD entry;
    image.GetColorTable(value, 1, &entry);
    return qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// Whether a colour is one of the change picture's dimmed greys.
bool IsDimmedGrey(QRgb colour)
{
    for (int value = 0; value < CHANGE_RAISED; ++value)
        if (ChangeColour(static_cast<BYTE>(value)) == colour)
            return true;
    return false;
}

class XWorldCompare : public XAppHarness
{
protected:
    // A: 0_0 (kept), 1_0 (one cell raised in B), 0_1 (removed); B adds 2_0.
    void SetUp() override
    {
        XAppHarness::SetUp();
        if (!m_input.IsReady())
            GTEST_SKIP() << "no X display with XTest (run through xvfb_run.sh)";
        for (const char* name : {"A/0_0.dat", "B/0_0.dat", "A/1_0.dat", "A/0_1.dat", "B/2_0.dat"})
            WriteIn(name, Region());
        WriteIn("B/1_0.dat", Region(7));
        ASSERT_TRUE(Start({Folder("A")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return (m_window = Window()) && !m_window->IsReading(); },
                                    20'000));
        ASSERT_TRUE(Activate(m_window));
        m_input.MoveTo(m_window->GetCanvas()->mapToGlobal(QPoint(TILE / 2, TILE / 2)));
    }

    void WriteIn(const std::string& name, const CGeoFileBuilder& builder) const
    {
        std::filesystem::create_directories((m_dir.Path() / name).parent_path());
        Write(name, builder);
    }

    std::string Folder(const char* name) const { return (m_dir.Path() / name).string(); }

    static CWorldWindow* Window()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<CWorldWindow*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    // File › Compare with... by its mnemonics, then the comparison (or the picture) read.
    void ChooseCompare()
    {
        ASSERT_NO_FATAL_FAILURE(Choose(XK_f, XK_m));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window->IsReading(); }, 20'000));
    }

    std::string PaneText(const char* name) const
    {
        return m_window->findChild<QLabel*>(name)->text().toStdString();
    }

    // The change pane once the pointer is over the middle of region (x, y).
    std::string ChangeAt(int x, int y)
    {
        const int tile = 2048 / m_window->GetZoom();
        m_input.MoveTo(
            m_window->GetCanvas()->mapToGlobal(QPoint(x * tile + tile / 2, y * tile + tile / 2)));
        const std::string name = " " + std::to_string(x) + "_" + std::to_string(y) + " ";
        if (!QTest::qWaitFor([&] { return PaneText("RegionPane") == name; }))
            return "the pointer is not over " + name;
        return PaneText("ChangePane");
    }

    CWorldWindow* m_window = nullptr;
};

TEST_F(XWorldCompare, ShowsTheWorldsChangeTellsEachRegionAndEndsByTheSameCommand)
{
    m_dialogs.m_answers.push_back(Folder("B"));
    ChooseCompare();
    ASSERT_TRUE(m_window->IsComparing());
    ASSERT_EQ(m_dialogs.m_shown.size(), 1u);
    EXPECT_TRUE(m_dialogs.m_shown[0].request.folder);
    CWorldCanvas* canvas = m_window->GetCanvas();
    // B's region 2_0 widens the world by a column.
    ASSERT_EQ(canvas->size(), QSize(3 * TILE, 2 * TILE));

    // What the window drew, without the regions' borders and names over it.
    const QImage& shown = canvas->GetScreen();
    const auto middle = [](int x, int y)
    { return QPoint(x * TILE + TILE / 2, y * TILE + TILE / 2); };
    EXPECT_EQ(shown.pixel(middle(2, 0)), ChangeColour(CHANGE_REGION_ADDED));
    EXPECT_EQ(shown.pixel(middle(0, 1)), ChangeColour(CHANGE_REGION_REMOVED));
    // The changed cell (3, 5) shows in the first pixel of 1_0, red; the rest is dimmed grey.
    const QColor changed = shown.pixelColor(TILE, 0);
    EXPECT_GT(changed.red(), changed.blue());
    EXPECT_NE(changed.red(), changed.green());
    for (const QPoint& dimmed : {middle(0, 0), middle(1, 0)})
        EXPECT_TRUE(IsDimmedGrey(shown.pixel(dimmed))) << dimmed.x() << ", " << dimmed.y();
    // Neither version has 1_1: the window colour, as in the world's own picture.
    EXPECT_EQ(shown.pixelColor(middle(1, 1)), canvas->palette().color(QPalette::Window));

    EXPECT_EQ(ChangeAt(0, 0), " the same ");
    EXPECT_EQ(ChangeAt(1, 0), " changed: 1 cell ");
    EXPECT_EQ(ChangeAt(2, 0), " added ");
    EXPECT_EQ(ChangeAt(0, 1), " removed ");
    EXPECT_EQ(PaneText("HeightPane"), " - ");

    // A display mode waits for the comparison's end instead of comparing again.
    ASSERT_NO_FATAL_FAILURE(Choose(XK_d, XK_r));
    EXPECT_FALSE(m_window->IsReading());
    EXPECT_TRUE(m_window->GetStyle().hillshade);
    EXPECT_EQ(canvas->GetScreen().pixel(middle(2, 0)), ChangeColour(CHANGE_REGION_ADDED));

    // A zoom over 1_0 compares again at the new zoom, and the pane tells the region that is
    // then under the pointer.
    ASSERT_EQ(ChangeAt(1, 0), " changed: 1 cell ");
    m_input.Wheel(true, {XK_Control_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->GetZoom() == 4 && !m_window->IsReading(); },
                                20'000));
    EXPECT_TRUE(m_window->IsComparing());
    EXPECT_EQ(canvas->size(), QSize(3 * 512, 2 * 512));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneText("ChangePane") == " changed: 1 cell "; }));
    EXPECT_EQ(PaneText("CellPane"), " 1024,  1024 ");

    // The same command again ends it: A's own picture, without the added region.
    ChooseCompare();
    EXPECT_FALSE(m_window->IsComparing());
    EXPECT_EQ(canvas->size(), QSize(2 * 512, 2 * 512));
    EXPECT_FALSE(m_window->findChild<QLabel*>("ChangePane")->isVisible());
    EXPECT_EQ(m_dialogs.m_shown.size(), 1u);
}

TEST_F(XWorldCompare, ACancelledChoiceOrAFolderThatNamesARegionTwiceComparesNothing)
{
    m_dialogs.m_answers.push_back(std::nullopt);
    ChooseCompare();
    EXPECT_FALSE(m_window->IsComparing());

    WriteIn("C/1_0.dat", Region());
    WriteIn("C/01_0.dat", Region());
    m_dialogs.m_answers.push_back(Folder("C"));
    ChooseCompare();
    EXPECT_FALSE(m_window->IsComparing());
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_NE(m_boxes.m_boxes[0].text.find("are the same region."), std::string::npos);
    EXPECT_EQ(m_window->GetCanvas()->size(), QSize(2 * TILE, 2 * TILE));
}

} // namespace
