// File › Compare with... on a real X server, driven by real key and pointer events sent through
// the server (XTest): the change picture over the open file, both versions' heights in the Cell
// dock while the status bar keeps the open file's, F8 and Shift+F8 stepping through the changed
// blocks, the comparison's end, and a screen without pixels of the closed file dialog. Run by
// xvfb_run.sh on an X server of its own.
#include "app/MainFrame.h"
#include "app/WndPrc.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/QtFileDialog.h"
#include "imaging/ChangePicture.h"
#include "res/Resource.h"
#include "tests/XAppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int BLOCK = 8;
// The changed blocks, far apart: row by row from the top.
constexpr std::pair<int, int> CHANGED[] = {{5, 3}, {120, 100}, {250, 240}};

WORD Word(int value)
{
    return static_cast<WORD>(value);
}

// Complex blocks of height 100 where the versions differ, flat 10 and 20 elsewhere.
CGeoFileBuilder Version(int raise)
{
    CGeoFileBuilder builder(10, 20);
    for (const auto& [bx, by] : CHANGED)
        builder.SetComplex(bx, by, [=](int, int) { return Word(100 + raise); });
    return builder;
}

class XCompare : public XAppHarness
{
protected:
    void SetUp() override
    {
        XAppHarness::SetUp();
        m_compared = Write("edited.dat", Version(25));
        StartOnX(Write("region.dat", Version(0)));
    }

    // The Cell dock, by its mnemonics.
    QDockWidget* ShowCellDock()
    {
        m_input.Key(XK_d, {XK_Alt_L});
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
        m_input.Key(XK_l);
        QDockWidget* dock = Frame()->GetCellDock();
        EXPECT_TRUE(QTest::qWaitFor([dock] { return dock->isVisible(); }));
        return dock;
    }

    // File › Compare with... by its mnemonics.
    void ChooseCompare() { Choose(XK_f, XK_m); }

    BYTE PixelOfCell(int x, int y) const
    {
        const CDibImage& image = View()->m_picture.m_image;
        const int zoom = View()->m_nZoom;
        return image.GetBits()[(y / zoom) * image.GetPitch() + x / zoom];
    }

    // The screen's colour at the pixel that shows cell (x, y).
    QRgb ScreenAtCell(int x, int y) const
    {
        const CPoint scroll = View()->GetScrollOffset();
        const int zoom = View()->m_nZoom;
        const QPoint at = Global(QPoint(x / zoom - scroll.x, y / zoom - scroll.y));
        return Window()->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
    }

    // Where the view scrolls to put the centre of block (bx, by) in the middle of the client, as
    // far as the bars go: a bar stops at its range less its page plus one.
    CPoint CentredOn(std::pair<int, int> block) const
    {
        const int zoom = View()->m_nZoom;
        const CSize client = View()->m_sizeClient;
        const int width = View()->m_picture.m_image.GetWidth();
        const auto centred = [&](int b, int size)
        { return std::clamp((b * BLOCK + BLOCK / 2) / zoom - size / 2, 0, width - size + 1); };
        return {centred(block.first, client.cx), centred(block.second, client.cy)};
    }

    bool ScrollsTo(CPoint expected) const
    {
        return QTest::qWaitFor(
            [&]
            {
                const CPoint now = View()->GetScrollOffset();
                return now.x == expected.x && now.y == expected.y;
            });
    }

    std::string m_compared;
};

TEST_F(XCompare, ShowsTheChangeStepsThroughItAndEnds)
{
    m_dialogs.m_answers.push_back(m_compared);
    ChooseCompare();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_compared != nullptr; }));
    ASSERT_EQ(m_dialogs.m_shown.size(), 1u);
    EXPECT_TRUE(m_dialogs.m_shown[0].bOpen);

    // The raised block shows red on the screen, the unchanged cells grey.
    const int x = CHANGED[0].first * BLOCK + 3;
    const int y = CHANGED[0].second * BLOCK + 3;
    EXPECT_GE(PixelOfCell(x, y), CHANGE_RAISED);
    EXPECT_LT(PixelOfCell(x, y), CHANGE_LOWERED);
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            const QRgb c = ScreenAtCell(x, y);
            return qRed(c) > 200 && qGreen(c) < 100 && qBlue(c) < 100;
        }));
    const QRgb grey = ScreenAtCell(x + 40, y);
    EXPECT_TRUE(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));

    // The Cell dock, by its mnemonic, shows both heights; the status bar the open file's.
    QDockWidget* dock = ShowCellDock();
    ASSERT_FALSE(HasFailure());
    const CPoint scroll = View()->GetScrollOffset();
    m_input.MoveTo(Global(QPoint(x / 2 - scroll.x, y / 2 - scroll.y)));
    auto* table = dock->findChild<QTableWidget*>("layers");
    const auto shows = [table](int column, const char* text)
    {
        return table->rowCount() > 0 && table->item(0, column) &&
               table->item(0, column)->text() == text;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(1, "100") && shows(3, "125"); }));
    EXPECT_FALSE(table->isColumnHidden(3));
    EXPECT_EQ(Pane(ID_INDICATOR_HEIGHT).rfind(" 100 ", 0), 0u) << Pane(ID_INDICATOR_HEIGHT);

    // F8 from the view's centre steps to the next changed block, then on round the end;
    // Shift+F8 steps back.
    const CSize client = View()->m_sizeClient;
    const int centreBlockY = client.cy / 2 * View()->m_nZoom / BLOCK;
    ASSERT_LT(centreBlockY, CHANGED[1].second) << "the first step starts above the second block";
    m_input.MoveTo(Global(QPoint(5, 5)));
    const struct
    {
        std::vector<unsigned long> held;
        int block;
    } steps[] = {
        {{}, 1}, {{}, 2}, {{}, 0}, {{XK_Shift_L}, 2}, {{XK_Shift_L}, 1},
    };
    for (const auto& step : steps)
    {
        m_input.Key(XK_F8, step.held);
        EXPECT_TRUE(ScrollsTo(CentredOn(CHANGED[step.block]))) << "to block " << step.block;
    }

    // The same command again ends the comparison: the block that the last step centred shows
    // grey again, and the dock three columns.
    const int centredX = CHANGED[1].first * BLOCK + 3;
    const int centredY = CHANGED[1].second * BLOCK + 3;
    EXPECT_TRUE(QTest::qWaitFor([&] { return qRed(ScreenAtCell(centredX, centredY)) > 200; }));
    ChooseCompare();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_compared == nullptr; }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            const QRgb c = ScreenAtCell(centredX, centredY);
            return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
        }));
    EXPECT_TRUE(QTest::qWaitFor([table] { return table->isColumnHidden(3); }));

    // Opening another file ends a comparison too.
    m_dialogs.m_answers.push_back(m_compared);
    ChooseCompare();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_compared != nullptr; }));
    m_dialogs.m_answers.push_back(m_compared);
    m_input.Key(XK_o, {XK_Control_L});
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->GetPathName() == m_compared; }));
    EXPECT_EQ(Doc()->m_compared, nullptr);
}

// Magnified to 400 % (Num+ to 100 %, then Ctrl+Shift+Num+ twice), F8 still puts the changed
// block's centre in the middle of the view.
TEST_F(XCompare, F8CentresTheBlockWhenMagnified)
{
    m_dialogs.m_answers.push_back(m_compared);
    ChooseCompare();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_compared != nullptr; }));
    m_input.Key(XK_KP_Add);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_nZoom == 1; }));
    for (int step = 0; step < 2; ++step)
        m_input.Key(XK_KP_Add, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->m_nMagnify == 4; }));
    m_input.Key(XK_F8);
    const CPoint centre{CHANGED[1].first * BLOCK + BLOCK / 2,
                        CHANGED[1].second * BLOCK + BLOCK / 2};
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            const CPoint cell = View()->GetCentreCell();
            return cell.x == centre.x && cell.y == centre.y;
        }))
        << View()->GetCentreCell().x << ", " << View()->GetCentreCell().y;
}

TEST_F(XCompare, AFileThatDoesNotReadIsToldAndStartsNoComparison)
{
    CGeoFileBuilder truncated = Version(25);
    truncated.TruncateAt(5000);
    m_dialogs.m_answers.push_back(Write("truncated.dat", truncated));
    ChooseCompare();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_boxes.m_boxes.empty(); }));
    EXPECT_EQ(m_boxes.m_boxes[0].text, "Unexpected file format.");
    EXPECT_EQ(Doc()->m_compared, nullptr);
    EXPECT_EQ(Doc()->m_nLayer, 0) << "the open file stays open";
}

// The file dialog, chosen with the Cell dock shown, leaves none of its pixels on the dock or
// elsewhere in the main window once the comparison shows: the second version is read under the
// progress window, as the program shows it, whose hold takes the window system's paints.
TEST_F(XCompare, TheClosedFileDialogLeavesNoPixelsBehind)
{
    // The pointer on the status bar: the dock shows no cell and its table keeps what it shows,
    // so that only the window system's paint asks it to paint again.
    m_input.MoveTo(Window()->mapToGlobal(QPoint(100, Window()->height() - 5)));
    QDockWidget* dock = ShowCellDock();
    ASSERT_FALSE(HasFailure());
    const ProgressWindowFactory previous = AfxSetProgressWindowFactory(&CWndPrc::Make);
    CQtFileDialog realDialog;
    IFileDialogHost* scripted = AfxSetFileDialogHost(&realDialog);
    QRect dialogPlace;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&]
                     {
                         auto* dialog =
                             qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                         if (!dialog || !dialogPlace.isNull())
                             return;
                         dialogPlace = dialog->frameGeometry();
                         dialog->findChild<QLineEdit*>("fileNameEdit")
                             ->setText(QString::fromStdString(m_compared));
                         Activate(dialog);
                         m_input.Key(XK_Return);
                     });
    watch.start(20);
    ChooseCompare();
    const bool bCompared = QTest::qWaitFor([this] { return Doc()->m_compared != nullptr; }, 15000);
    watch.stop();
    AfxSetFileDialogHost(scripted);
    AfxSetProgressWindowFactory(previous);
    ASSERT_TRUE(bCompared);
    ASSERT_TRUE(dialogPlace.intersects(QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size())))
        << "the dialog stood over the dock";

    // What the window system asked of the window is done by then.
    QTest::qWait(500);
    EXPECT_EQ(WindowGrab::Of(Window()).StalePixels(), 0);
}

} // namespace
