// The "Cell" dock through the real main window under the offscreen platform: its item and the
// setting that keeps it, what it shows of the cell under the pointer, and the pinned cell with
// its marker on the map.
#include "app/MainFrame.h"
#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/ScrollInfo.h"
#include "res/Resource.h"
#include "tests/AppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr QRgb MARKER = qRgb(255, 0, 0);

class CellPanel : public AppHarness
{
protected:
    // A complex block (0, 0) of height 7, and a multi-layer block (2, 1) whose cells hold
    // 5 and -2, one of them a third value: three layers.
    std::string MakeRegion()
    {
        CGeoFileBuilder builder;
        builder.SetComplex(0, 0, [](int, int) -> WORD { return 7; });
        builder.SetMultiLayer(2, 1, 65,
                              [](int dx, int dy) -> std::vector<WORD>
                              {
                                  if (dx == 6 && dy == 6)
                                      return {1, 2, 3};
                                  return {5, 0xFFFE};
                              });
        return Write("region.dat", builder);
    }

    QDockWidget* Dock() const { return Frame()->GetCellDock(); }

    std::string Field(const char* lpszName) const
    {
        return Dock()->findChild<QLabel*>(lpszName)->text().toStdString();
    }

    // The cell, block and values fields, then one "layer|height|hex" line per row of the table.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> lines = {Field("cell"), Field("block"), Field("values")};
        const auto* table = Dock()->findChild<QTableWidget*>("layers");
        for (int row = 0; row < table->rowCount(); ++row)
            lines.push_back((table->item(row, 0)->text() + "|" + table->item(row, 1)->text() + "|" +
                             table->item(row, 2)->text())
                                .toStdString());
        return lines;
    }

    void MoveTo(QPoint client) const { QTest::mouseMove(View()->GetClientWidget(), client); }
    void Click(QPoint client) const
    {
        QTest::mouseClick(View()->GetClientWidget(), Qt::LeftButton, {}, client);
    }

    QRgb PixelAt(QPoint client) const
    {
        return View()->GetClientWidget()->grab().toImage().pixel(client);
    }

    // The ring around client point p, four pixels out, is the marker's; p itself is the
    // picture's.
    ::testing::AssertionResult MarkedAt(QPoint p) const
    {
        const QImage painted = View()->GetClientWidget()->grab().toImage();
        for (const QPoint ring : {QPoint(4, 0), QPoint(-4, 0), QPoint(0, 4), QPoint(0, -4)})
        {
            if (painted.pixel(p + ring) != MARKER)
                return ::testing::AssertionFailure()
                       << "no marker at " << (p + ring).x() << "," << (p + ring).y();
        }
        if (painted.pixel(p) == MARKER)
            return ::testing::AssertionFailure() << "the marker covers the cell";
        return ::testing::AssertionSuccess();
    }

    void ShowDock()
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        if (Dock()->isHidden())
            Item(ID_VIEW_CELL_PANEL)->trigger();
        ASSERT_FALSE(Dock()->isHidden());
    }
};

TEST_F(CellPanel, TheItemTogglesTheDockAndARestartKeepsItsState)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    EXPECT_EQ(Dock()->windowTitle().toStdString(), "Cell");
    for (const bool bShown : {true, false})
    {
        QAction* item = Item(ID_VIEW_CELL_PANEL);
        ASSERT_TRUE(item->isEnabled());
        EXPECT_EQ(item->isChecked(), !bShown);
        item->trigger();
        EXPECT_EQ(Dock()->isVisible(), bShown);
        EXPECT_EQ(Item(ID_VIEW_CELL_PANEL)->isChecked(), bShown);

        Stop();
        ASSERT_TRUE(Start({}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        EXPECT_EQ(Dock()->isVisible(), bShown);
        EXPECT_EQ(Item(ID_VIEW_CELL_PANEL)->isChecked(), bShown);
    }
}

TEST_F(CellPanel, ClosingTheDockByItsButtonIsKept)
{
    ASSERT_TRUE(Start({}));
    ShowDock();
    Dock()->close();
    EXPECT_FALSE(Item(ID_VIEW_CELL_PANEL)->isChecked());
    Stop();
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    EXPECT_TRUE(Dock()->isHidden());
}

// A start that ends at once, on a file that cannot be read, keeps the dock's choice too.
TEST_F(CellPanel, AFailedStartKeepsTheDocksChoice)
{
    ASSERT_TRUE(Start({}));
    ShowDock();
    Stop();
    CGeoFileBuilder bad;
    bad.SetBadType(0, 0, 7);
    EXPECT_FALSE(Start({Write("bad.dat", bad)}));
    Stop();
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    EXPECT_FALSE(Dock()->isHidden());
}

TEST_F(CellPanel, ShowsEveryLayerOfTheCellUnderThePointerWithTheShownLayerMarked)
{
    ASSERT_TRUE(Start({MakeRegion()}));
    ShowDock();
    // Zoom 2: client (9, 5) is cell (18, 10) of the multi-layer block, two of three layers held.
    MoveTo(QPoint(9, 5));
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"18, 10", "2, 1, multi-layer", "2", "0 (shown)|5|0x0005",
                                        "1|-2|0xFFFE", "2|0|0x0000"}));
    MoveTo(QPoint(11, 7));
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"22, 14", "2, 1, multi-layer", "3", "0 (shown)|1|0x0001",
                                        "1|2|0x0002", "2|3|0x0003"}));

    Item(ID_LAYER_1)->trigger();
    Repaint();
    MoveTo(QPoint(1, 1));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2, 2", "0, 0, complex", "1", "0|7|0x0007",
                                                 "1 (shown)|0|0x0000", "2|0|0x0000"}));

    // Beyond the grid there is no cell to show.
    RefreshCellStatus(2048, 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "-", "-"}));
}

TEST_F(CellPanel, AClickPinsTheCellWithAMarkerThatFollowsZoomAndScroll)
{
    ASSERT_TRUE(Start({MakeRegion()}));
    ShowDock();
    const QRgb picture = PixelAt(QPoint(20, 10));
    Click(QPoint(20, 10));
    ASSERT_TRUE(View()->GetPinnedCell());
    EXPECT_TRUE(MarkedAt(QPoint(20, 10)));
    EXPECT_EQ(PixelAt(QPoint(20, 10)), picture);
    // The dock holds the pinned cell wherever the pointer goes.
    MoveTo(QPoint(1, 1));
    EXPECT_EQ(Field("cell"), "40, 20 (pinned)");

    Item(ID_DISPLAY_ZOOMIN)->trigger();
    Repaint();
    EXPECT_TRUE(MarkedAt(QPoint(40, 20)));
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = 10;
    View()->SetScrollInfo(SB_HORZ, &info);
    Repaint();
    EXPECT_TRUE(MarkedAt(QPoint(30, 20)));

    // The next click pins its own cell; a click on the pinned cell or beyond the picture lets go.
    Click(QPoint(50, 60));
    ASSERT_TRUE(View()->GetPinnedCell());
    EXPECT_EQ(View()->GetPinnedCell()->x, 60);
    EXPECT_EQ(View()->GetPinnedCell()->y, 60);
    MoveTo(QPoint(50, 60));
    Click(QPoint(50, 60));
    EXPECT_FALSE(View()->GetPinnedCell());
    Repaint();
    EXPECT_EQ(Field("cell"), "60, 60");
}

TEST_F(CellPanel, CtrlCCopiesThePinnedCellAndNothingWithoutOne)
{
    ASSERT_TRUE(Start({MakeRegion()}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    ShowDock();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    QTest::keyClick(Window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text().toStdString(), "before");

    Click(QPoint(9, 5));
    QTest::keyClick(Window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text().toStdString(),
              "Cell 18, 10; block 2, 1, multi-layer; 2 values; layer 0 (shown): 5 [0x0005]; "
              "layer 1: -2 [0xFFFE]; layer 2: 0 [0x0000]");
}

TEST_F(CellPanel, APinEndsBeyondThePictureAndWithANewDocument)
{
    const std::string path = MakeRegion();
    ASSERT_TRUE(Start({path}));
    ShowDock();
    // 12 %: the picture is 256 pixels wide.
    Item(ID_DISPLAY_ZOOMOUT)->trigger();
    Item(ID_DISPLAY_ZOOMOUT)->trigger();
    Click(QPoint(3, 3));
    ASSERT_TRUE(View()->GetPinnedCell());
    Click(QPoint(300, 3));
    EXPECT_FALSE(View()->GetPinnedCell());

    Click(QPoint(3, 3));
    ASSERT_TRUE(View()->GetPinnedCell());
    DropFiles({Write("other.dat", CGeoFileBuilder(1, 2))});
    QCoreApplication::processEvents();
    EXPECT_FALSE(View()->GetPinnedCell());
}

} // namespace
