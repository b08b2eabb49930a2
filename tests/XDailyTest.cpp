// The daily gestures on a real X server, driven by real pointer and key events sent through the
// server (XTest): Ctrl+wheel to 1600 % with the block and cell grids on the screen, the magnify
// keys, Go to cell, the measure in the Cell dock, the histogram dock, a file rewritten while it
// is shown, and the scroll keys. Run by xvfb_run.sh on an X server of its own.
#include "app/FileWatch.h"
#include "app/HistogramPanel.h"
#include "app/MainFrame.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/QtMessageBox.h"
#include "framework/WinApp.h"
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
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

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

    std::string HistogramField(const char* lpszName) const
    {
        return Frame()->GetHistogramDock()->findChild<QLabel*>(lpszName)->text().toStdString();
    }

    // How many pixels of the histogram's plot show colour on the screen.
    int PlotPixels(QRgb colour) const
    {
        const QWidget* plot = Frame()->GetHistogramDock()->findChild<QWidget*>("plot");
        const QPoint at = plot->mapToGlobal(QPoint(0, 0));
        const QImage shown = Window()
                                 ->screen()
                                 ->grabWindow(0, at.x(), at.y(), plot->width(), plot->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        int nPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                nPixels += shown.pixel(x, y) == colour;
        return nPixels;
    }

    // Complex blocks all of height h.
    static std::vector<BYTE> LevelRegion(WORD h)
    {
        CGeoFileBuilder builder;
        for (int bx = 0; bx < 16; ++bx)
            for (int by = 0; by < 16; ++by)
                builder.SetComplex(bx, by, [h](int, int) { return h; });
        builder.SetFlat(2, 1, 700, 3);
        return builder.Bytes();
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

TEST_F(XDaily, TheHistogramDockShowsTheLayersHeightsAndTheEnhancedStretch)
{
    Choose(XK_d, XK_h);
    QDockWidget* dock = Frame()->GetHistogramDock();
    ASSERT_TRUE(QTest::qWaitFor([dock] { return dock->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return HistogramField("layer") == "0, log scale"; }));
    EXPECT_EQ(HistogramField("heights"), "0 to 1397");
    EXPECT_EQ(HistogramField("stretch"), "-");
    EXPECT_TRUE(QTest::qWaitFor([this] { return PlotPixels(CHistogramPanel::BAR_COLOUR) > 0; }));
    EXPECT_EQ(PlotPixels(CHistogramPanel::STRETCH_COLOUR), 0);

    // Display › Enhanced view marks the heights that it stretches the grey over.
    Choose(XK_d, XK_e);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_bEnhanced; }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return HistogramField("stretch") == "0 to 1397"; }))
        << HistogramField("stretch");
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return PlotPixels(CHistogramPanel::STRETCH_COLOUR) > 0; }));

    // Another layer: its own heights, and the enhanced view is over.
    m_input.Key(XK_KP_1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return HistogramField("layer") == "1, log scale"; }));
    EXPECT_EQ(HistogramField("heights"), "0 to 0");
    EXPECT_EQ(HistogramField("stretch"), "-");

    // The block-kind map has no heights; hiding by the same item.
    Choose(XK_l, XK_b);
    EXPECT_TRUE(QTest::qWaitFor([this] { return HistogramField("layer") == "-"; }));
    // The plot is painted after its fields change.
    EXPECT_TRUE(QTest::qWaitFor([this] { return PlotPixels(CHistogramPanel::BAR_COLOUR) == 0; }));
    Choose(XK_d, XK_h);
    EXPECT_TRUE(QTest::qWaitFor([dock] { return !dock->isVisible(); }));
}

// The real message boxes, answered by a click on one of their buttons; counts the boxes shown.
class CClickedBoxes : public QObject
{
public:
    CClickedBoxes(CXTestInput& input, QMessageBox::StandardButton answer)
        : m_answer(answer), m_input(input), m_previous(AfxSetMessageBoxHost(&m_host))
    {
        connect(&m_watch, &QTimer::timeout, this, [this] { Answer(); });
        m_watch.start(20);
    }
    ~CClickedBoxes() override { AfxSetMessageBoxHost(m_previous); }

    void Answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_pAnswered)
            return;
        m_pAnswered = box;
        m_texts.push_back(box->text().toStdString());
        QAbstractButton* button = box->button(m_answer);
        m_input.Click(1, button->mapToGlobal(button->rect().center()));
    }

    std::vector<std::string> m_texts;
    QMessageBox::StandardButton m_answer;

private:
    CXTestInput& m_input;
    CQtMessageBox m_host{AfxGetApp()->m_pszAppName};
    QTimer m_watch;
    QPointer<QMessageBox> m_pAnswered;
    IMessageBoxHost* m_previous;
};

TEST_F(XDaily, AFileRewrittenWhileShownIsLoadedAgainOnAYesWithTheViewAsItWas)
{
    // Layer 0 at 100 %, enhanced, scrolled, a cell pinned in the Cell dock, the histogram shown.
    ShowCellDock();
    Choose(XK_d, XK_h);
    EXPECT_TRUE(QTest::qWaitFor([this] { return HistogramField("heights") == "0 to 1397"; }));
    m_input.Key(XK_KP_Add);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_nZoom == 1; }));
    Choose(XK_d, XK_e);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_bEnhanced; }));
    m_input.Drag({Global(QPoint(200, 200)), Global(QPoint(180, 190)), Global(QPoint(150, 170))});
    m_input.Click(1, Global(QPoint(40, 30)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->GetPinnedCell().has_value(); }));
    const CPoint scroll = View()->GetScrollOffset();
    const CPoint pinned = *View()->GetPinnedCell();
    ASSERT_EQ(scroll.x, 50);
    const std::string path = Doc()->GetPathName();

    // Written in two parts with a pause between them: asked once, when the writer is done.
    CClickedBoxes boxes(m_input, QMessageBox::Yes);
    const std::vector<BYTE> level = LevelRegion(0x0500);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(level.data()), 1000);
        out.flush();
        QTest::qWait(CFileWatch::SETTLE_MS / 2);
        out.write(reinterpret_cast<const char*>(level.data()) + 1000,
                  static_cast<std::streamsize>(level.size() - 1000));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_grid.m_height[0][0] == 0x0500; }, 10000));
    QTest::qWait(3 * CFileWatch::SETTLE_MS);
    EXPECT_EQ(boxes.m_texts,
              std::vector<std::string>{path +
                                       " has changed on the disk.\nDo you want to load it again?"});
    EXPECT_TRUE(View()->m_bEnhanced);
    EXPECT_EQ(View()->m_nZoom, 1);
    EXPECT_EQ(View()->GetScrollOffset().x, scroll.x);
    EXPECT_EQ(View()->GetScrollOffset().y, scroll.y);
    ASSERT_TRUE(View()->GetPinnedCell());
    EXPECT_EQ(View()->GetPinnedCell()->x, pinned.x);
    EXPECT_TRUE(QTest::qWaitFor([this] { return HistogramField("heights") == "0 to 1280"; }))
        << "the histogram follows the file";

    // Replaced by a rename, the block-kind map shown: a no keeps what is shown.
    Choose(XK_l, XK_b);
    boxes.m_answer = QMessageBox::No;
    const std::string replacement = path + ".new";
    CGeoFileBuilder::WriteFile(replacement, LevelRegion(0x0600));
    std::filesystem::rename(replacement, path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.m_texts.size() == 2; }, 10000));
    QTest::qWait(3 * CFileWatch::SETTLE_MS);
    EXPECT_EQ(boxes.m_texts.size(), 2u);
    EXPECT_EQ(Doc()->m_grid.m_height[0][0], 0x0500);

    // F5 reads it without asking, the block-kind map kept; the renamed file is watched too.
    m_input.Key(XK_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_grid.m_height[0][0] == 0x0600; }));
    EXPECT_EQ(Doc()->m_nLayer, CVelmoraDoc::LAYER_BLOCKTYPE);
    boxes.m_answer = QMessageBox::Yes;
    CGeoFileBuilder::WriteFile(path, LevelRegion(0x0700));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_grid.m_height[0][0] == 0x0700; }, 10000));
    EXPECT_EQ(boxes.m_texts.size(), 3u);
}

TEST_F(XDaily, ArrowsAndPageKeysScrollHomeAndEndGoToTheEndsTheMainKeyboardDoesNothing)
{
    m_input.Key(XK_KP_Add);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_nZoom == 1; }));
    const CSize client = View()->m_sizeClient;
    const auto at = [this](int x, int y)
    {
        return QTest::qWaitFor(
            [=, this]
            {
                const CPoint scroll = View()->GetScrollOffset();
                return scroll.x == x && scroll.y == y;
            });
    };
    ASSERT_TRUE(at(0, 0));
    const struct
    {
        unsigned long key;
        int x;
        int y;
    } steps[] = {
        {XK_Right, 4, 0},
        {XK_Right, 8, 0},
        {XK_Down, 8, 5},
        {XK_Next, 8, 5 + client.cy / 2},
        {XK_Left, 4, 5 + client.cy / 2},
        {XK_Prior, 4, 5},
        {XK_Up, 4, 0},
        {XK_Up, 4, 0},
        {XK_End, 2049 - client.cx, 2049 - client.cy},
        {XK_Home, 0, 0},
    };
    for (const auto& step : steps)
    {
        m_input.Key(step.key);
        EXPECT_TRUE(at(step.x, step.y))
            << "key 0x" << std::hex << step.key << std::dec << " " << View()->GetScrollOffset().x
            << ", " << View()->GetScrollOffset().y;
    }

    // The keypad's digits with Num Lock off (its arrows, Home, End, Page Up/Down) do nothing.
    m_input.Key(XK_Right);
    ASSERT_TRUE(at(4, 0));
    m_input.SetNumLock(false);
    for (const unsigned long key : {XK_KP_6, XK_KP_2, XK_KP_3, XK_KP_1, XK_KP_4, XK_KP_7})
        m_input.Key(key);
    m_input.SetNumLock(true);
    m_input.Key(XK_Down);
    EXPECT_TRUE(at(4, 5)) << View()->GetScrollOffset().x << ", " << View()->GetScrollOffset().y;

    // The main keyboard's plus, minus and digits, with or without Ctrl, do nothing; the keypad's
    // divide with Ctrl is Actual size, here already.
    for (const unsigned long key : {XK_plus, XK_minus, XK_1, XK_0, XK_slash, XK_asterisk})
    {
        m_input.Key(key);
        m_input.Key(key, {XK_Control_L});
        m_input.Key(key, {XK_Control_L, XK_Shift_L});
    }
    m_input.Key(XK_KP_Multiply, {XK_Control_L});
    m_input.Key(XK_KP_Add, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_nMagnify == 2; }));
    EXPECT_EQ(View()->m_nZoom, 1);
    EXPECT_EQ(Doc()->m_nLayer, 0);
    m_input.Key(XK_KP_Divide, {XK_Control_L});
    EXPECT_TRUE(QTest::qWaitFor([this] { return View()->m_nMagnify == 1; }));

    // The same two commands by their mnemonics.
    Choose(XK_d, XK_m);
    EXPECT_TRUE(QTest::qWaitFor([this] { return View()->m_nMagnify == 2; }));
    Choose(XK_d, XK_a);
    EXPECT_TRUE(QTest::qWaitFor([this] { return View()->m_nMagnify == 1; }));
}

} // namespace
