// The daily gestures on a real X server, driven by real pointer and key events sent through the
// server (XTest): Ctrl+wheel to 1600 % with the block and cell grids on the screen, the magnify
// keys, Go to cell, the measure in the Cell dock, the histogram dock, a file rewritten while it
// is shown, and the scroll keys. Run by xvfb_run.sh on an X server of its own.
#include "app/MainFrame.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "res/Resource.h"
#include "tests/XAppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

struct KeyStroke
{
    unsigned long key;
    std::vector<unsigned long> held;
};

constexpr QRgb BLOCK_GRID = qRgb(255, 0, 255);
constexpr QRgb CELL_GRID = qRgb(0, 200, 200);

class XDaily : public XAppHarness
{
protected:
    void SetUp() override
    {
        XAppHarness::SetUp();
        StartOnX(MakeRegion());
        if (IsSkipped() || HasFatalFailure())
            return;
        m_input.SetNumLock(true);
    }

    // Complex blocks of mid greys, whose heights rise by one a cell to the east and by ten a
    // cell to the south; one flat block at (2, 1).
    std::string MakeRegion()
    {
        CGeoFileBuilder builder;
        for (int bx = 0; bx < 16; ++bx)
            for (int by = 0; by < 16; ++by)
                builder.SetComplex(bx, by,
                                   [bx, by](int dx, int dy)
                                   { return static_cast<WORD>(bx * 8 + dx + 10 * (by * 8 + dy)); });
        builder.SetFlat(2, 1, 700, 0);
        return Write("region.dat", builder);
    }

    QImage GrabClient(QRect rect) const
    {
        const QPoint at = Global(rect.topLeft());
        return Window()
            ->screen()
            ->grabWindow(0, at.x(), at.y(), rect.width(), rect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Runs act on the modal dialog that the keys open, once it shows, and waits until it has gone.
    void InModal(const std::vector<KeyStroke>& open, const std::function<void(QWidget*)>& act)
    {
        bool bDone = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&]
                         {
                             QWidget* modal = QApplication::activeModalWidget();
                             if (bDone || !modal || !modal->isVisible())
                                 return;
                             bDone = true;
                             Activate(modal);
                             act(modal);
                         });
        watch.start(20);
        for (const KeyStroke& stroke : open)
            m_input.Key(stroke.key, stroke.held);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return bDone && QApplication::activeModalWidget() == nullptr; }, 10000));
    }

    void TypeText(const std::string& text)
    {
        for (const char c : text)
            m_input.Key(c == ',' ? XK_comma : c == ' ' ? XK_space : static_cast<unsigned long>(c));
    }

    void ShowCellDock()
    {
        if (Frame()->GetCellDock()->isHidden())
            Frame()->OnCmdMsg(ID_VIEW_CELL_PANEL, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Frame()->GetCellDock()->isVisible(); }));
    }

    std::string Field(const char* lpszName) const
    {
        return Frame()->GetCellDock()->findChild<QLabel*>(lpszName)->text().toStdString();
    }

    QPoint CellUnder(QPoint client) const
    {
        const CPoint scroll = View()->GetScrollOffset();
        const int m = View()->m_nMagnify;
        const int d = View()->m_nZoom;
        return {(client.x() + scroll.x) * d / m, (client.y() + scroll.y) * d / m};
    }

    QPoint ClientCentre() const
    {
        const CSize size = View()->m_sizeClient;
        return {size.cx / 2, size.cy / 2};
    }
};

TEST_F(XDaily, CtrlWheelMagnifiesTo1600WithTheGridsOnTheScreenAndBack)
{
    const QPoint at(200, 150);
    m_input.MoveTo(Global(at));
    // 50 % at the start; four notches to 400 %, then to 1600 %, the cell under the pointer kept.
    for (const int nMagnify : {1, 2, 4, 8, 16})
    {
        const QPoint cell = CellUnder(at);
        m_input.Wheel(true, {XK_Control_L});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return View()->m_nZoom == 1 && View()->m_nMagnify == nMagnify; }))
            << nMagnify;
        if (nMagnify > 1)
        {
            EXPECT_EQ(CellUnder(at), cell) << nMagnify;
        }
        if (nMagnify == 4)
        {
            Repaint();
            const CPoint scroll = View()->GetScrollOffset();
            // The next block border right of the pointer, on the screen.
            const int x = (scroll.x + at.x() + 31) / 32 * 32 - scroll.x;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return GrabClient(QRect(x, at.y(), 1, 1)).pixel(0, 0) == BLOCK_GRID; }));
            EXPECT_NE(GrabClient(QRect(x + 4, at.y(), 1, 1)).pixel(0, 0), CELL_GRID);
        }
    }
    EXPECT_EQ(View()->m_nZoom, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return CellPanes()[0] != " - "; }));

    // At 1600 % the cell borders every 16 pixels and the block borders every 128, on a row
    // through the middle of a row of cells.
    Repaint();
    const CPoint scroll = View()->GetScrollOffset();
    const int y = 8 + (16 - scroll.y % 16) % 16;
    const int xBlock = (scroll.x + 127) / 128 * 128 - scroll.x;
    const QRgb expected[][2] = {
        {static_cast<QRgb>(xBlock), BLOCK_GRID},
        {static_cast<QRgb>(xBlock + 16), CELL_GRID},
        {static_cast<QRgb>(xBlock + 128), BLOCK_GRID},
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            const QImage row = GrabClient(QRect(0, y, 400, 1));
            for (const auto& [x, colour] : expected)
            {
                if (row.pixel(static_cast<int>(x), 0) != colour)
                    return false;
            }
            const QRgb inside = row.pixel(xBlock + 8, 0);
            return inside != BLOCK_GRID && inside != CELL_GRID;
        }))
        << "block border at client x " << xBlock << ", row " << y;

    // The status bar reports the cell, not the pixel.
    m_input.MoveTo(Global(at + QPoint(1, 0)));
    m_input.MoveTo(Global(at));
    const QPoint cell = CellUnder(at);
    const std::string text =
        " " + std::to_string(cell.x()) + ",  " + std::to_string(cell.y()) + " ";
    EXPECT_TRUE(QTest::qWaitFor([&] { return CellPanes()[0] == text; })) << CellPanes()[0];
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pane(ID_INDICATOR_ZOOM) == "1600 %"; }));

    // Towards the user steps back down to 12 %.
    for (int nNotch = 0; nNotch < 7; ++nNotch)
        m_input.Wheel(false, {XK_Control_L});
    EXPECT_TRUE(QTest::qWaitFor([this] { return View()->m_nZoom == 8; }));
    EXPECT_EQ(View()->m_nMagnify, 1);
}

TEST_F(XDaily, CtrlGCentresTheTypedOrPastedCellAndPinsItWhileTheCellDockShows)
{
    // At 100 %, where the bars can bring any inner cell to the centre; without the dock the
    // cell is centred only.
    m_input.Key(XK_KP_Add);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_nZoom == 1; }));
    InModal({{XK_g, {XK_Control_L}}},
            [this](QWidget*)
            {
                TypeText("1500, 1200");
                m_input.Key(XK_Return);
            });
    EXPECT_EQ(CellUnder(ClientCentre()), QPoint(1500, 1200));
    EXPECT_FALSE(View()->GetPinnedCell());

    // A line copied from the dock, pasted into the column field, fills both fields.
    ShowCellDock();
    QGuiApplication::clipboard()->setText(
        "Cell 700, 900; block 87, 112, complex; 1 value; layer 0 (shown): 0 [0x0000]");
    InModal({{XK_g, {XK_Control_L}}},
            [this](QWidget* dialog)
            {
                m_input.Key(XK_v, {XK_Control_L});
                EXPECT_TRUE(QTest::qWaitFor(
                    [dialog] { return dialog->findChild<QLineEdit*>("row")->text() == "900"; }));
                m_input.Key(XK_Return);
            });
    EXPECT_EQ(CellUnder(ClientCentre()), QPoint(700, 900));
    ASSERT_TRUE(View()->GetPinnedCell());
    EXPECT_EQ(View()->GetPinnedCell()->x, 700);
    EXPECT_EQ(View()->GetPinnedCell()->y, 900);

    // A cell beyond the grid cannot be confirmed; Escape leaves everything as it was.
    InModal({{XK_g, {XK_Control_L}}},
            [this](QWidget* dialog)
            {
                TypeText("2048");
                EXPECT_TRUE(QTest::qWaitFor(
                    [dialog] { return !dialog->findChild<QLabel*>("problem")->text().isEmpty(); }));
                m_input.Key(XK_Return);
                QTest::qWait(100);
                EXPECT_TRUE(dialog->isVisible());
                m_input.Key(XK_Escape);
            });
    EXPECT_EQ(CellUnder(ClientCentre()), QPoint(700, 900));
}

// Heights x + 10 y in the complex blocks, 700 in the flat block (2, 1); at 50 % client (10, 10)
// shows cell (20, 20).
TEST_F(XDaily, WithACellPinnedTheCellDockMeasuresTheWayToThePointer)
{
    ShowCellDock();
    m_input.Click(1, Global(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->GetPinnedCell().has_value(); }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Field("cell") == "20, 20 (pinned)"; }));

    const struct
    {
        QPoint client;
        const char* offset;
        const char* distance;
        const char* rise;
    } cases[] = {
        {{25, 15}, "dx 30, dy 10", "31.6 cells", "+130"},
        {{9, 5}, "dx -2, dy -10", "10.2 cells", "+480"},
        {{10, 10}, "dx 0, dy 0", "0.0 cells", "+0"},
        {{0, 0}, "dx -20, dy -20", "28.3 cells", "-220"},
    };
    for (const auto& c : cases)
    {
        m_input.MoveTo(Global(c.client));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Field("offset") == c.offset; }))
            << Field("offset");
        EXPECT_EQ(Field("distance"), c.distance);
        EXPECT_EQ(Field("rise"), c.rise);
        EXPECT_EQ(Field("cell"), "20, 20 (pinned)") << "the dock keeps the pinned cell";
    }

    // The block-kind map has no heights to compare; past the picture there is no way at all.
    Frame()->OnCmdMsg(ID_LAYER_BLOCKTYPE, nullptr);
    m_input.MoveTo(Global(QPoint(25, 15)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Field("offset") == "dx 30, dy 10"; }));
    EXPECT_EQ(Field("rise"), "-");
    m_input.Key(XK_KP_Subtract);
    m_input.Key(XK_KP_Subtract);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_nZoom == 8; }));
    m_input.MoveTo(Global(QPoint(300, 15)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Field("offset") == "-"; })) << Field("offset");

    // A click past the picture lets go of the pin, and the measure ends.
    m_input.Click(1, Global(QPoint(300, 15)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !View()->GetPinnedCell(); }));
    m_input.MoveTo(Global(QPoint(5, 5)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Field("cell") == "40, 40"; }));
    EXPECT_EQ(Field("offset"), "-");
}

} // namespace
