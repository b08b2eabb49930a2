// The "Cell" dock on a real X server, driven by real pointer and key events sent through the
// server (XTest): the dock opens by its mnemonic and follows the pointer, a drag pans without
// pinning, a click pins its cell with a marker on the screen, and Ctrl+C copies the pinned cell;
// without the dock a click pins nothing; the floating dock passes the frame's keys on; File ›
// Exit keeps whether the dock shows. Run by xvfb_run.sh on an X server of its own.
#include "app/MainFrame.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "geodata/CellRecord.h"
#include "res/Resource.h"
#include "tests/XAppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr QRgb MARKER = qRgb(255, 0, 0);

class XCellPanel : public XAppHarness
{
protected:
    void SetUp() override
    {
        XAppHarness::SetUp();
        StartOnX(MakeRegion());
    }

    // Three values in every cell of the multi-layer block (0, 0), a complex block (3, 2).
    std::string MakeRegion()
    {
        CGeoFileBuilder builder;
        builder.SetMultiLayer(0, 0, 65,
                              [](int dx, int dy) {
                                  return std::vector<WORD>{WORD(100 + dx), WORD(200 + dy), 300};
                              });
        builder.SetComplex(3, 2, [](int dx, int dy) { return static_cast<WORD>(dx * 8 + dy); });
        return Write("region.dat", builder);
    }

    std::string Field(const char* lpszName) const
    {
        return Frame()->GetCellDock()->findChild<QLabel*>(lpszName)->text().toStdString();
    }

    // Whether the screen shows the marker's ring four pixels around client point p.
    bool ScreenMarksAt(QPoint p) const
    {
        const QPoint at = Global(p);
        const QImage screen =
            Window()->screen()->grabWindow(0, at.x() - 4, at.y() - 4, 9, 9).toImage();
        for (const QPoint ring : {QPoint(0, 4), QPoint(8, 4), QPoint(4, 0), QPoint(4, 8)})
        {
            if (screen.pixel(ring) != MARKER)
                return false;
        }
        return screen.pixel(4, 4) != MARKER;
    }

    void ShowDockByItsMnemonic()
    {
        QDockWidget* dock = Frame()->GetCellDock();
        m_input.Key(XK_d, {XK_Alt_L});
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
        m_input.Key(XK_l);
        ASSERT_TRUE(QTest::qWaitFor([dock] { return dock->isVisible(); }));
    }

    std::string CopiedLine(CPoint cell) const
    {
        return FormatCellLine(*ReadCellRecord(Doc()->m_grid, cell.x, cell.y, &Doc()->m_counts),
                              Doc()->m_nLayer);
    }

    bool ClipboardHolds(const std::string& line) const
    {
        return QTest::qWaitFor(
            [&] { return QGuiApplication::clipboard()->text().toStdString() == line; });
    }
};

TEST_F(XCellPanel, WithoutTheDockAClickPinsNothingAndDrawsNoMarker)
{
    ASSERT_TRUE(Frame()->GetCellDock()->isHidden());
    const QPoint client(40, 30);
    m_input.Click(1, Global(client));
    // The click's report reaches the panes, the pin would have been made with it.
    m_input.MoveTo(Global(client + QPoint(1, 0)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return CellPanes()[0] == " 82,  60 "; }));
    Repaint();
    EXPECT_FALSE(View()->GetPinnedCell());
    EXPECT_FALSE(ScreenMarksAt(client));

    // Shown, the dock pins; hidden again, the pin goes with its marker. (Another point: a second
    // click at the same place would be a double click.)
    ShowDockByItsMnemonic();
    const QPoint other(60, 40);
    m_input.Click(1, Global(other));
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->GetPinnedCell().has_value(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenMarksAt(other); }));
    Frame()->GetCellDock()->close();
    EXPECT_FALSE(View()->GetPinnedCell());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ScreenMarksAt(other); }));
}

// The frame's table and Ctrl+C work while the floating dock has the focus, as while it is docked.
TEST_F(XCellPanel, TheFloatingDockPassesTheFramesKeysOn)
{
    ShowDockByItsMnemonic();
    m_input.Click(1, Global(QPoint(40, 30)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->GetPinnedCell().has_value(); }));
    const CPoint pinned = *View()->GetPinnedCell();

    QDockWidget* dock = Frame()->GetCellDock();
    m_input.SetNumLock(true);
    dock->setFloating(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));
    ASSERT_TRUE(Activate(dock));
    m_input.MoveTo(dock->mapToGlobal(dock->rect().center()));

    m_input.Key(XK_KP_Subtract);
    EXPECT_TRUE(QTest::qWaitFor([this] { return View()->m_nZoom == 4; }));
    m_input.Key(XK_KP_2);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Doc()->m_nLayer == 2; }));
    QGuiApplication::clipboard()->clear();
    m_input.Key(XK_c, {XK_Control_L});
    EXPECT_TRUE(ClipboardHolds(CopiedLine(pinned)))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(QApplication::activeWindow(), dock) << "the keys left the focus where it was";
}

// File › Exit by its mnemonics keeps the dock's choice, docked or floating, shown or hidden; the
// status bar shows at the next start whatever it was.
TEST_F(XCellPanel, ExitKeepsWhetherTheDockShows)
{
    struct Case
    {
        const char* what;
        bool bShown;
        bool bFloating;
    };
    const Case cases[] = {
        {"docked", true, false}, {"floating", true, true}, {"hidden", false, false}};
    for (const Case& c : cases)
    {
        QDockWidget* dock = Frame()->GetCellDock();
        if (dock->isHidden() == c.bShown)
            Frame()->OnCmdMsg(ID_VIEW_CELL_PANEL, nullptr);
        dock->setFloating(c.bFloating);
        Frame()->OnCmdMsg(ID_VIEW_STATUS_BAR, nullptr);
        ASSERT_TRUE(Window()->statusBar()->isHidden());
        ASSERT_TRUE(Activate(Window()));
        m_input.MoveTo(Global(QPoint(20, 20)));

        const QPointer<QMainWindow> window(Window());
        m_input.Key(XK_f, {XK_Alt_L});
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); })) << c.what;
        m_input.Key(XK_e);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }))
            << c.what;
        Stop();

        StartOnX(MakeRegion());
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(!Frame()->GetCellDock()->isHidden(), c.bShown) << c.what;
        EXPECT_FALSE(Window()->statusBar()->isHidden()) << c.what;
    }
}

TEST_F(XCellPanel, FollowsThePointerAClickPinsADragDoesNotAndCtrlCCopies)
{
    // Display › Cell inspector by its mnemonic.
    ShowDockByItsMnemonic();

    // Zoom 2: every pixel stands for every second cell.
    const struct
    {
        QPoint client;
        const char* cell;
        const char* block;
    } points[] = {
        {{5, 3}, "10, 6", "1, 0, flat"},
        {{2, 1}, "4, 2", "0, 0, multi-layer"},
        {{13, 9}, "26, 18", "3, 2, complex"},
    };
    for (const auto& p : points)
    {
        m_input.MoveTo(Global(p.client));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Field("cell") == p.cell; })) << Field("cell");
        EXPECT_EQ(Field("block"), p.block);
    }

    // A drag pans and pins nothing.
    const CPoint before = View()->GetScrollOffset();
    m_input.Drag({Global(QPoint(200, 200)), Global(QPoint(170, 190)), Global(QPoint(150, 180))});
    ASSERT_TRUE(QTest::qWaitFor(
        [&]
        {
            const CPoint now = View()->GetScrollOffset();
            return now.x == before.x + 50 && now.y == before.y + 20;
        }));
    EXPECT_FALSE(View()->GetPinnedCell());

    // A click pins the cell under it, marked on the screen; the dock keeps it.
    const QPoint client(40, 30);
    m_input.Click(1, Global(client));
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->GetPinnedCell().has_value(); }));
    const CPoint pinned = *View()->GetPinnedCell();
    EXPECT_EQ(pinned.x, (client.x() + before.x + 50) * 2);
    EXPECT_EQ(pinned.y, (client.y() + before.y + 20) * 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenMarksAt(client); }));
    m_input.MoveTo(Global(QPoint(60, 60)));
    const std::string cell = std::to_string(pinned.x) + ", " + std::to_string(pinned.y);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Field("cell") == cell + " (pinned)"; }))
        << Field("cell");

    QGuiApplication::clipboard()->clear();
    m_input.Key(XK_c, {XK_Control_L});
    EXPECT_TRUE(ClipboardHolds(CopiedLine(pinned)))
        << QGuiApplication::clipboard()->text().toStdString();
}

} // namespace
