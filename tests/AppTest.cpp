// The viewer's application and main frame, driven as the user drives them: the command line,
// the menus and keys, dropped files and the pointer over the view, with scripted dialogs and
// recorded message boxes.
#include "app/MainFrame.h"
#include "app/VelmoraApp.h"
#include "app/ViewerCommandLine.h"
#include "base/ProgressScope.h"
#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/CommandLineInfo.h"
#include "framework/QtFileDialog.h"
#include "framework/RecentFileList.h"
#include "framework/ScrollInfo.h"
#include "framework/SingleDocTemplate.h"
#include "res/Resource.h"
#include "tests/AppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/support/WorkingDirectory.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// What a pane shows when it has nothing to tell. The comparisons are exact, so the space on each
// side counts, as it does in the other pane texts.
constexpr const char* DASH = " - ";

class App : public AppHarness
{
protected:
    // A file of flat blocks at height 0, with the cells that the pane texts are checked on.
    std::string MakeRegion(const std::string& name)
    {
        CGeoFileBuilder builder;
        // Block (0, 0) covers cells 0 to 7 both ways, and dx + dy is 0 in its first cell alone, so
        // cell (0, 0) holds 0xFFFF and its 63 neighbours 7. The pane reads the word as a signed
        // 16-bit number, -1.
        builder.SetComplex(0, 0, [](int dx, int dy) -> WORD { return dx + dy == 0 ? 0xFFFF : 7; });
        // The last block starts at cell 255 * 8 = 2040. dx + dy reaches 14 just where both are 7,
        // so the marked cell is (2047, 2047), the last of the region. Its 0x8000 is the lowest
        // signed 16-bit height, -32768, which the histogram test expects as the minimum too.
        builder.SetComplex(255, 255,
                           [](int dx, int dy) -> WORD { return dx + dy == 14 ? 0x8000 : 7; });
        // Block (1, 0) covers cells 8 to 15 across and 0 to 7 down, and each of its cells has two
        // layers, 5 and then 6. Cell (9, 3) lies in it, so layer 0 shows 5 there, and 6 is the
        // highest value of layer 1.
        builder.SetMultiLayer(1, 0, 65, [](int, int) { return std::vector<WORD>{5, 6}; });
        return Write(name, builder);
    }
};

TEST_F(App, StartsWithAnEmptyUntitledDocument)
{
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(Window()->acceptDrops());
    EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - Untitled");
    EXPECT_EQ(Doc()->m_nLayer, CVelmoraDoc::LAYER_NONE);

    // This walks the ids by counting, so the layer commands must keep consecutive ids, with the
    // block-kind map as the last of them.
    for (UINT nID = ID_LAYER_0; nID <= ID_LAYER_BLOCKTYPE; ++nID)
        EXPECT_FALSE(Item(nID)->isEnabled()) << nID;
    // The list's type is written out because a bare braced list is accepted only when all its
    // elements have one type, which the resource ids need not have.
    for (UINT nID :
         std::initializer_list<UINT>{ID_FILE_EXPORT_RAW, ID_DISPLAY_ZOOMIN, ID_DISPLAY_ZOOMOUT,
                                     ID_DISPLAY_ENHANCED, ID_FILE_MRU_FILE1})
        EXPECT_FALSE(Item(nID)->isEnabled()) << nID;
    for (UINT nID : {ID_FILE_OPEN, ID_APP_EXIT, ID_VIEW_STATUS_BAR})
        EXPECT_TRUE(Item(nID)->isEnabled()) << nID;
    EXPECT_TRUE(Item(ID_VIEW_STATUS_BAR)->isChecked());

    for (UINT nID : {ID_INDICATOR_SIZE, ID_INDICATOR_ZOOM, ID_INDICATOR_CURSOR, ID_INDICATOR_HEIGHT,
                     ID_INDICATOR_BLOCK})
        EXPECT_EQ(Pane(nID), DASH) << nID;
    EXPECT_EQ(Pane(ID_SEPARATOR), "Ready");
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST_F(App, StartsWithTheFileOfTheCommandLine)
{
    const std::string path = MakeRegion("region.dat");
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - region.dat");
    EXPECT_EQ(Doc()->m_nLayer, 0);
    EXPECT_TRUE(Item(ID_LAYER_0)->isChecked());
    // 256 blocks of 8 cells make 2048 cells each way.
    EXPECT_EQ(Pane(ID_INDICATOR_SIZE), " 2048 x 2048 ");
    // A file opens at zoom 2, where one pixel stands for two cells. The zoom tests below count
    // their steps from here.
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), " 50 % ");
    EXPECT_EQ(CellPanes(), std::vector<std::string>(3, DASH));
}

TEST_F(App, AFileOnTheCommandLineThatCannotBeOpenedEndsTheProgram)
{
    // The file is not created, so the start fails on the name itself. The second half uses a file
    // that exists and fails on its content, which gives another message.
    const std::string missing = m_dir.File("missing.dat");
    EXPECT_FALSE(Start({missing}));
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, missing + " was not found.");
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);

    CGeoFileBuilder bad;
    bad.SetBadType(3, 4, 5);
    // The harness starts again without a Stop, since the failed start has left no main window. The
    // recorded boxes add up over both starts, which is why this message is looked for at index 1.
    EXPECT_FALSE(Start({Write("bad.dat", bad)}));
    ASSERT_EQ(m_boxes.m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes.m_boxes[1].text, "Unexpected file format.");
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(App, CellPanesDescribeTheCellUnderThePointer)
{
    ASSERT_TRUE(Start({MakeRegion("region.dat")}));
    struct Case
    {
        int x;
        int y;
        std::vector<std::string> panes;
    };
    const std::vector<std::string> dashes(3, DASH);
    // The first four cells are a corner of each marked block, a flat cell at (16, 0) and a
    // two-layer cell at (9, 3). The other four lie one step outside the region on each side: valid
    // cells run from 0 to 2047, so 2048 and -1 must both give dashes in all three panes.
    const Case cases[] = {
        {0, 0, {" 0,  0 ", " -1 [0xFFFF]", " 0x4000 "}},
        {2047, 2047, {" 2047,  2047 ", " -32768 [0x8000]", " 0x4000 "}},
        {16, 0, {" 16,  0 ", " 0 [0x0000]", " 0x0000 "}},
        {9, 3, {" 9,  3 ", " 5 [0x0005]", " 0x40+00 "}},
        {2048, 0, dashes},
        {0, 2048, dashes},
        {-1, 5, dashes},
        {5, -1, dashes},
    };
    for (const Case& c : cases)
    {
        // The arguments are cells, not pixels, so neither zoom nor scroll position plays a part
        // here. The next test covers the way from the pointer to the cell.
        RefreshCellStatus(c.x, c.y);
        EXPECT_EQ(CellPanes(), c.panes) << c.x << ", " << c.y;
    }

    // The block-kind map has no height to show.
    Item(ID_LAYER_BLOCKTYPE)->trigger();
    ASSERT_EQ(Doc()->m_nLayer, CVelmoraDoc::LAYER_BLOCKTYPE);
    RefreshCellStatus(9, 3);
    EXPECT_EQ(CellPanes(), (std::vector<std::string>{" 9,  3 ", DASH, " 0x40+00 "}));
}

TEST_F(App, MovingThePointerOverTheViewReportsItsCell)
{
    ASSERT_TRUE(Start({MakeRegion("region.dat")}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    // At zoom 2 and with nothing scrolled, pixel (8, 2) is cell (8 * 2, 2 * 2) = (16, 4). That is
    // in block (2, 0), which is flat at height 0.
    QTest::mouseMove(View()->GetClientWidget(), QPoint(8, 2));
    // Zoom 2: every pixel stands for every second cell.
    EXPECT_EQ(CellPanes(), (std::vector<std::string>{" 16,  4 ", " 0 [0x0000]", " 0x0000 "}));
}

TEST_F(App, KeypadMinusZoomsOutTo12Percent)
{
    ASSERT_TRUE(Start({MakeRegion("region.dat")}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    QTest::keyClick(Window(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(Window(), Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier);
    // Two presses lead from zoom 2 to zoom 8. The pane shows 100 / 8 = 12.5 without its fraction.
    EXPECT_EQ(View()->m_nZoom, 8);
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), " 50 % ") << "the panes change at the next paint";
    Repaint();
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), " 12 % ");
    // Zoom 8 is the far end of the range, so just the way back in stays enabled.
    EXPECT_FALSE(Item(ID_DISPLAY_ZOOMOUT)->isEnabled());
    EXPECT_TRUE(Item(ID_DISPLAY_ZOOMIN)->isEnabled());
}

TEST_F(App, MagnifyKeysStepTo1600PercentWithZoomTextsThatFitThePane)
{
    ASSERT_TRUE(Start({MakeRegion("region.dat")}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    const QStatusBar* bar = Window()->statusBar();
    const QFontMetrics metrics(bar->font());
    // The pane is measured by its widest ordinary text, in the status bar's own font. " 1600 % "
    // would be longer than that, which is why the last text in the loop comes without its outer
    // spaces.
    const int nPaneWidth = metrics.horizontalAdvance(" 100 % ");
    // This press goes from 50 % to 100 %, that is from zoom 2 to zoom 1. From there the four
    // presses in the loop double the magnification to 2, 4, 8 and 16.
    QTest::keyClick(Window(), Qt::Key_Plus, Qt::KeypadModifier);
    for (const char* text : {" 200 % ", " 400 % ", " 800 % ", "1600 %"})
    {
        QTest::keyClick(Window(), Qt::Key_Plus,
                        Qt::KeypadModifier | Qt::ControlModifier | Qt::ShiftModifier);
        // The zoom pane is refreshed by painting, so without this it would still show the step
        // before.
        Repaint();
        EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), text);
        EXPECT_LE(metrics.horizontalAdvance(text), nPaneWidth) << text;
    }
    EXPECT_EQ(View()->m_nMagnify, 16);
    EXPECT_FALSE(Item(ID_DISPLAY_MAGNIFY)->isEnabled());
    EXPECT_FALSE(Item(ID_DISPLAY_ZOOMIN)->isEnabled());

    QTest::keyClick(Window(), Qt::Key_Slash, Qt::KeypadModifier | Qt::ControlModifier);
    Repaint();
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), " 100 % ");
    // The main keyboard's plus and slash do nothing.
    QTest::keyClick(Window(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(Window(), Qt::Key_Slash, Qt::ControlModifier);
    // Zoom and magnification are separate values, and 100 % means that both are 1. Had the main
    // keyboard's plus counted, the magnification would be 2 now.
    EXPECT_EQ(View()->m_nMagnify, 1);
    EXPECT_EQ(View()->m_nZoom, 1);
}

// Runs command nID with the real file dialogs; its dialog is answered with choice (cancelled
// when empty). Returns the folder where the dialog started.
std::string RealDialogFolder(UINT nID, const std::string& choice = {})
{
    CQtFileDialog real;
    // The harness's scripted dialogs are set aside while the real ones run. The host is kept by
    // address, so the previous one has to be put back before this function returns and the local
    // one is gone.
    IFileDialogHost* previous = AfxSetFileDialogHost(&real);
    std::string folder;
    QTimer watch;
    // The command below does not return until its dialog closes, so the dialog has to be answered
    // from inside its own event loop. The timer keeps firing there and looks for the dialog every
    // 10 ms until it is up.
    QObject::connect(&watch, &QTimer::timeout,
                     [&]
                     {
                         auto* dialog =
                             qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                         // A filled folder means that the dialog has been answered already.
                         // Without this check a later tick could answer it a second time while it
                         // is closing.
                         if (!dialog || !folder.empty())
                             return;
                         folder =
                             QFile::encodeName(dialog->directory().absolutePath()).toStdString();
                         if (choice.empty())
                             dialog->reject();
                         else
                         {
                             dialog->selectFile(QFile::decodeName(choice.c_str()));
                             // QFileDialog declares accept() protected, while QDialog has it
                             // public. The call is virtual, so through the base class it still
                             // runs the file dialog's version, which takes over the selected file.
                             static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own
                         }
                     });
    watch.start(10);
    // This blocks until the dialog is closed, so the timer must be running before it. If no file
    // dialog comes up, the folder stays empty and the caller's comparison fails.
    theApp.m_pMainWnd->OnCmdMsg(nID, nullptr);
    AfxSetFileDialogHost(previous);
    return folder;
}

std::string OpenDialogFolder()
{
    return RealDialogFolder(ID_FILE_OPEN);
}

TEST_F(App, TheOpenDialogStartsInTheFolderOfTheLastFileAlsoAfterARestart)
{
    std::filesystem::create_directory(m_dir.File("maps"));
    // The folder has to exist first, as the builder's file is written straight into it.
    const std::string path = MakeRegion("maps/region.dat");
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(OpenDialogFolder(), m_dir.File("maps"));
    Stop();
    ASSERT_TRUE(Start({}));
    // This start opens no file, so the folder can come only from the settings that the first run
    // left behind.
    EXPECT_EQ(OpenDialogFolder(), m_dir.File("maps"));

    // A file written elsewhere is the last file used: the next dialogs start beside it, and the
    // raw export still proposes its file beside the region.
    ASSERT_TRUE(Start({path}));
    std::filesystem::create_directory(m_dir.File("out"));
    // The returned folder is where the dialog began, not where the file went: it starts in maps
    // and the choice puts the file in out. The checks after it show that out has then become the
    // starting folder.
    EXPECT_EQ(RealDialogFolder(ID_FILE_EXPORT_RAW, m_dir.File("out/region_0.raw")),
              m_dir.File("maps"));
    ASSERT_TRUE(std::filesystem::exists(m_dir.File("out/region_0.raw")));
    EXPECT_EQ(OpenDialogFolder(), m_dir.File("out"));
    // An answer without a value cancels the dialog. The request is recorded all the same, and the
    // request is what this test wants to see.
    m_dialogs.m_answers.push_back(std::nullopt);
    Item(ID_FILE_EXPORT_PICTURE)->trigger();
    ASSERT_FALSE(m_dialogs.m_shown.empty());
    EXPECT_EQ(m_dialogs.m_shown.back().request.fileName, m_dir.File("out/region.png"));
}

TEST_F(App, TheHistogramDockFollowsTheLayerAndItsChoiceSurvivesARestart)
{
    ASSERT_TRUE(Start({MakeRegion("region.dat")}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    EXPECT_FALSE(Frame()->GetHistogramDock()->isVisible());
    Item(ID_VIEW_HISTOGRAM)->trigger();
    // The label is looked up again at each call, because the restarts below replace the frame and
    // everything in it. A label kept from the first run would be dangling.
    const auto heights = [this]
    { return Frame()->GetHistogramDock()->findChild<QLabel*>("heights")->text().toStdString(); };
    // The dock is filled while events are processed, so the text is waited for. The range runs
    // from the 0x8000 cell to the 7s of the two complex blocks; the 0xFFFF cell is -1 and lies
    // between them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return heights() == "-32768 to 7"; })) << heights();
    Item(ID_LAYER_1)->trigger();
    Repaint();
    // In layer 1 the highest value is the 6 of the two-layer block. The 7s of the complex blocks
    // no longer count.
    EXPECT_EQ(heights(), "0 to 6");

    // Closing the program hides its docks; the choice stays as it was.
    Item(ID_APP_EXIT)->trigger();
    Stop();
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    EXPECT_TRUE(Frame()->GetHistogramDock()->isVisible());
    EXPECT_EQ(heights(), "-");
    // The command is a toggle, so this takes the choice back, and the last start must find the
    // dock switched off.
    Item(ID_VIEW_HISTOGRAM)->trigger();
    Stop();
    ASSERT_TRUE(Start({}));
    // This start does not wait for the window to be shown, and isVisible() is also false for a
    // child of a window not yet shown. isHidden() asks about the dock's own state.
    EXPECT_TRUE(Frame()->GetHistogramDock()->isHidden());
}

TEST_F(App, OpeningABadFileAfterAGoodOneLeavesAnEmptyUntitledDocument)
{
    ASSERT_TRUE(Start({MakeRegion("region.dat")}));
    CGeoFileBuilder truncated;
    truncated.TruncateAt(1000);
    // The answer must be queued before the command is triggered, since the dialog asks for it
    // during that call.
    m_dialogs.m_answers.push_back(Write("truncated.dat", truncated));
    Item(ID_FILE_OPEN)->trigger();

    ASSERT_EQ(m_dialogs.m_shown.size(), 1u);
    const CScriptedFileDialog::Shown& shown = m_dialogs.m_shown[0];
    EXPECT_TRUE(shown.bOpen);
    EXPECT_EQ(shown.request.title, "Open");
    EXPECT_EQ(shown.request.filter, "Velmora Files (*.dat)|*.dat|All Files (*.*)|*.*||");
    EXPECT_EQ(shown.request.defaultExt, ".dat");

    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "Unexpected file format.");
    // The type also carries the buttons; the mask leaves the icon's bits alone to compare.
    EXPECT_EQ(m_boxes.m_boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - Untitled");
    EXPECT_FALSE(Item(ID_LAYER_0)->isEnabled());
    // The menu follows the document at once, but the size and zoom panes keep the old file's
    // values until the view paints.
    Repaint();
    EXPECT_EQ(Pane(ID_INDICATOR_SIZE), DASH);
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), DASH);
}

TEST_F(App, OfTwoDroppedFilesTheSecondStaysOpen)
{
    ASSERT_TRUE(Start({}));
    const std::string first = MakeRegion("first.dat");
    const std::string second = MakeRegion("second.dat");
    DropFiles({first, second});
    // The files open once the drop has been answered.
    EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - Untitled");
    QCoreApplication::processEvents();

    EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - second.dat");
    EXPECT_EQ(Doc()->GetPathName(), second);
    // Both files went through the list: the one opened last is number 1, which leaves number 2 for
    // the first. An enabled-looking title alone would not show that the first file was opened at
    // all.
    EXPECT_EQ(Item(ID_FILE_MRU_FILE1 + 1)->text().toStdString().substr(0, 3), "&2 ");
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

// West from a magnified view: the neighbour shows its east border, whatever the magnification.
TEST_F(App, AStepWestWhileMagnifiedShowsTheEastBorderOfTheNeighbour)
{
    // The neighbour is found by its name beside the open file: one step west of 1_0 is 0_0. It has
    // to be on disk before the command runs.
    MakeRegion("0_0.dat");
    ASSERT_TRUE(Start({MakeRegion("1_0.dat")}));
    // The file opens at zoom 2, so the view goes to 100 % first; the two magnify steps then give 2
    // and 4.
    Item(ID_DISPLAY_ACTUAL_SIZE)->trigger();
    Item(ID_DISPLAY_MAGNIFY)->trigger();
    Item(ID_DISPLAY_MAGNIFY)->trigger();
    ASSERT_EQ(View()->GetMagnify(), 4);
    Item(ID_WORLD_WEST)->trigger();
    ASSERT_TRUE(Doc()->GetPathName().ends_with("0_0.dat"));
    EXPECT_EQ(View()->GetMagnify(), 4);
    const QScrollBar* bar =
        static_cast<QAbstractScrollArea*>(View()->GetSafeHwnd())->horizontalScrollBar();
    // At magnification 4 the region is 2048 * 4 = 8192 pixels wide. A scroll range above the plain
    // grid size shows that the range belongs to the magnified picture, so that the next check
    // means its true east end.
    EXPECT_GT(bar->maximum(), CGeoGrid::GRID_SIZE);
    EXPECT_EQ(View()->GetScrollOffset().x, bar->maximum());
}

TEST_F(App, OpeningTheOpenFileAgainKeepsHowItIsShown)
{
    const std::string other = MakeRegion("other.dat");
    const std::string path = MakeRegion("region.dat");
    ASSERT_TRUE(Start({other}));
    // Opening this file second puts it first in the recent list, with the other file behind it.
    // The loop checks that order after each way of opening.
    ASSERT_NE(theApp.OpenDocumentFile(path.c_str()), nullptr);
    // Each setting is moved away from what a newly read file gets: layer 0, not enhanced, zoom 2.
    // Otherwise a document that had been read again would look the same as one that was kept.
    Item(ID_LAYER_0 + 1)->trigger();
    Item(ID_DISPLAY_ENHANCED)->trigger();
    Item(ID_DISPLAY_ZOOMIN)->trigger();
    View()->OnHScroll(SB_PAGERIGHT, 0, nullptr);
    View()->OnVScroll(SB_PAGEDOWN, 0, nullptr);
    const CPoint scrolled = View()->GetScrollOffset();
    // A scroll position of 0 is also what a reset leaves, so the test is worth something only if
    // both offsets have moved.
    ASSERT_GT(scrolled.x, 0);
    ASSERT_GT(scrolled.y, 0);

    // The relative names below, "region.dat" and "link.dat", are resolved against this folder.
    const CWorkingDirectory cwd(m_dir.Path());
    struct Way
    {
        const char* name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"the Open dialog",
         [&]
         {
             m_dialogs.m_answers.push_back(path);
             Item(ID_FILE_OPEN)->trigger();
         }},
        {"the recent file", [&] { Item(ID_FILE_MRU_FILE1)->trigger(); }},
        {"a drop",
         [&]
         {
             DropFiles({path});
             QCoreApplication::processEvents();
         }},
        {"the command line",
         [&]
         {
             CCommandLineInfo cmdInfo;
             cmdInfo.m_nShellCommand = CCommandLineInfo::FileOpen;
             cmdInfo.m_strFileName = "region.dat";
             EXPECT_TRUE(theApp.ProcessShellCommand(cmdInfo));
         }},
        {"another spelling",
         [&]
         {
             // Joining paths does not tidy them, so this really passes a name with "/./" in it. It
             // is a different string for the same file.
             m_dialogs.m_answers.push_back((m_dir.Path() / "." / "region.dat").string());
             Item(ID_FILE_OPEN)->trigger();
         }},
    };
    for (const Way& way : ways)
    {
        way.open();
        EXPECT_EQ(Doc()->m_nLayer, 1) << way.name;
        EXPECT_TRUE(View()->m_bEnhanced) << way.name;
        EXPECT_EQ(View()->m_nZoom, 1) << way.name;
        EXPECT_EQ(View()->GetScrollOffset().x, scrolled.x) << way.name;
        EXPECT_EQ(View()->GetScrollOffset().y, scrolled.y) << way.name;
        EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - region.dat") << way.name;
        const CRecentFileList& recent = *theApp.GetRecentFileList();
        // The entry must be the full path in its first spelling, whichever way it was opened. With
        // the other file still second, no spelling has added an entry of its own.
        EXPECT_EQ(recent[0], path) << way.name;
        EXPECT_EQ(recent[1], other) << way.name;
        EXPECT_TRUE(QTest::qWaitForWindowActive(Window())) << way.name;
    }
    EXPECT_TRUE(m_boxes.m_boxes.empty());

    // A link is another name for the file: it is read again, as another file would be.
    std::filesystem::create_symlink(path, m_dir.Path() / "link.dat");
    ASSERT_NE(theApp.OpenDocumentFile("link.dat"), nullptr);
    // Layer 0 and the plain display are the state of a file newly read, in contrast to the values
    // kept in the loop.
    EXPECT_EQ(Doc()->m_nLayer, 0);
    EXPECT_FALSE(View()->m_bEnhanced);
    EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - link.dat");
}

TEST_F(App, DoubleDashEndsTheOptionsOfTheCommandLine)
{
    // The command lines name their files without a folder, while MakeRegion writes into the test's
    // folder. Working there makes the two meet.
    const CWorkingDirectory cwd(m_dir.Path());
    struct Case
    {
        std::vector<const char*> argv;
        std::string opened;
    };
    // In the first two cases the name looks like an option and is a file only because it follows
    // the double dash. In the third nothing follows the dash, and the file before it still counts.
    const Case cases[] = {
        {{"geoview", "--", "-odd.dat"}, "-odd.dat"},
        {{"geoview", "--", "--help"}, "--help"},
        {{"geoview", "region.dat", "--"}, "region.dat"},
    };
    for (const Case& c : cases)
    {
        const std::string path = MakeRegion(c.opened);
        const CViewerCommandLine line(static_cast<int>(c.argv.size()), c.argv.data());
        ASSERT_EQ(line.GetAction(), CViewerCommandLine::Action::Run) << c.opened;
        ASSERT_TRUE(Start(line.GetFileNames())) << c.opened;
        EXPECT_EQ(Doc()->GetPathName(), path);
        Stop();
    }
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST_F(App, TheRecentFileListSurvivesARestart)
{
    const std::string path = MakeRegion("region.dat");
    ASSERT_TRUE(Start({path}));
    Stop();
    // These settings are opened by name and after the program has stopped, so the value is what
    // the program stored and not what it holds in memory.
    EXPECT_EQ(QSettings("Harrowen", "Kaldris ][ GeoData viewer")
                  .value("Recent File List/File1")
                  .toString()
                  .toStdString(),
              path);

    ASSERT_TRUE(Start({}));
    QAction* recent = Item(ID_FILE_MRU_FILE1);
    ASSERT_TRUE(recent->isEnabled());
    EXPECT_EQ(recent->text().toStdString().substr(0, 3), "&1 ");
    recent->trigger();
    EXPECT_EQ(Title(), "Kaldris ][ GeoData viewer - region.dat");
}

// The window manager, the settings file and --version tell the same program: Qt gets the
// settings' organisation and name, the version block's version and the desktop entry's name.
TEST_F(App, GivesQtTheNamesOfItsSettingsAndDesktopEntry)
{
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(QCoreApplication::organizationName(), "Harrowen");
    EXPECT_EQ(QCoreApplication::applicationName(), "Kaldris ][ GeoData viewer");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "0.8");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.harrowen.geoview");
    // QSettings without arguments builds its file name from the names given to Qt. The same path
    // from the explicit names shows that both lead to one file.
    EXPECT_EQ(QSettings().fileName(),
              QSettings("Harrowen", "Kaldris ][ GeoData viewer").fileName());
}

// The list replaces the section on disk by the time the program ends, and leaves the rest.
TEST_F(App, TheRecentFileListIsInTheSettingsFileWhenTheProgramEnds)
{
    const std::filesystem::path file =
        m_dir.Path() / "settings" / "Harrowen" / "Kaldris ][ GeoData viewer.conf";
    std::filesystem::create_directories(file.parent_path());
    // The file is prepared before the start. QSettings writes the spaces of a group name as %20,
    // so the section must be spelled like that to be recognised. The stream is a temporary and
    // closes at the end of the statement, so the text is on disk by then.
    std::ofstream(file) << "[Other]\nkept=1\n\n[Recent%20File%20List]\nFile8=/stale.dat\n";
    const std::string path = MakeRegion("region.dat");
    ASSERT_TRUE(Start({path}));
    Stop();

    std::ifstream written(file);
    const std::string text{std::istreambuf_iterator<char>(written), {}};
    EXPECT_NE(text.find("File1=" + path + "\n"), std::string::npos) << text;
    // One file has been opened, so the new list has no eighth entry. The old one can vanish only
    // if the whole section is replaced and not merged.
    EXPECT_EQ(text.find("File8"), std::string::npos) << text;
    EXPECT_NE(text.find("kept=1"), std::string::npos) << text;
}

TEST_F(App, AWindowCloseDuringALongStepIsRefused)
{
    ASSERT_TRUE(Start({}));
    {
        // The step lasts as long as this object. The close inside the braces meets a running step,
        // the one after them does not.
        CProgressScope step("Reading data file ...");
        Window()->close();
        EXPECT_TRUE(Window()->isVisible());
    }
    Window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(App, ExitEndsTheMessageLoop)
{
    ASSERT_TRUE(Start({}));
    bool bTimedOut = false;
    // A timer of 0 ms fires once the loop runs, so the command is given from inside Run() and not
    // before it.
    QTimer::singleShot(0, Window(), [this] { Item(ID_APP_EXIT)->trigger(); });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout,
                     [&bTimedOut]
                     {
                         // Quitting here keeps a failing test from hanging, but it also makes the
                         // loop return 0. The flag is what tells this way out from the one under
                         // test.
                         bTimedOut = true;
                         QCoreApplication::quit();
                     });
    safety.start(10000);
    EXPECT_EQ(theApp.Run(), 0);
    EXPECT_FALSE(bTimedOut);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

// The program itself, for what it answers before any window exists.
struct Finished
{
    int exitCode;
    std::string out;
    std::string err;
};

// The program with no display to reach: no DISPLAY, no Wayland, no platform chosen.
Finished RunViewerWithoutDisplay(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tests themselves may run with a display or a platform set, and the child would inherit
    // it. The rest of the environment stays as it is.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(GEOVIEW_PROGRAM, arguments);
    process.waitForFinished(30000);
    // -1 stands for a program that did not end normally, a value apart from the 0 and 2 that the
    // cases expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(Program, AnswersHelpVersionAndUsageErrorsWithoutADisplay)
{
    // The texts are the beginnings of what is printed. The mixed cases fix an order: --help wins
    // over a bad option after it, "offscreen" is taken as the value of -platform so that the error
    // names the next argument, and a "--" does not serve as the value of -style.
    const struct
    {
        QStringList arguments;
        int nStatus;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: geoview [FILE.dat | DIR]\n", ""},
        {{"a.dat", "--help", "--bogus"}, 0, "Usage: geoview [FILE.dat | DIR]\n", ""},
        {{"--version"}, 0, "geoview 0.8\n", ""},
        {{"--bogus"}, 2, "", "geoview: unrecognized option '--bogus'\n"},
        {{"-platform", "offscreen", "--frobnicate"},
         2,
         "",
         "geoview: unrecognized option '--frobnicate'\n"},
        {{"-platform=offscreen"}, 2, "", "geoview: unrecognized option '-platform=offscreen'\n"},
        {{"a.dat", "b.dat"}, 2, "", "geoview: more than one file given\n"},
        {{"a.dat", "--", "b.dat"}, 2, "", "geoview: more than one file given\n"},
        {{"-style"}, 2, "", "geoview: option '-style' requires an argument\n"},
        {{"-style", "--", "a.dat"}, 2, "", "geoview: option '-style' requires an argument\n"},
    };
    for (const auto& c : cases)
    {
        const std::string what = c.arguments.join(' ').toStdString();
        const Finished finished = RunViewerWithoutDisplay(c.arguments);
        EXPECT_EQ(finished.exitCode, c.nStatus) << what << ": " << finished.err;
        // rfind from position 0 finds a text just at the very start, so this asks whether the
        // output begins with it. An empty expectation would match anything, which is why the next
        // line compares emptiness as well.
        EXPECT_EQ(finished.out.rfind(c.out, 0), 0u) << what << ": " << finished.out;
        EXPECT_EQ(finished.out.empty(), *c.out == '\0') << what;
        EXPECT_EQ(finished.err.rfind(c.err, 0), 0u) << what << ": " << finished.err;
        if (c.nStatus == 2)
        {
            EXPECT_NE(finished.err.find("Try 'geoview --help'"), std::string::npos) << what;
        }
    }
}

// What the viewer runs with: Qt's options and their values left to Qt, the file after "--"
// whatever it looks like.
TEST(ViewerCommandLine, LeavesTheToolkitItsOptionsAndTakesTheFileAfterTheEnd)
{
    // The count includes the program's name and covers what Qt gets to see. Without "--" it is the
    // whole line, 6 in the third case; with it the count ends before the dashes, so "geoview
    // -display :1 -- --help" gives 3. After the first "--" even another "--" is a file name, and a
    // single "-" is one anywhere.
    const struct
    {
        std::vector<const char*> argv;
        int nToolkitArgc;
        std::vector<std::string> files;
    } cases[] = {
        {{"geoview"}, 1, {}},
        {{"geoview", "a.dat"}, 2, {"a.dat"}},
        {{"geoview", "-platform", "xcb", "-style=fusion", "--reverse", "a.dat"}, 6, {"a.dat"}},
        {{"geoview", "-display", ":1", "--", "--help"}, 3, {"--help"}},
        {{"geoview", "--", "-x.dat"}, 1, {"-x.dat"}},
        {{"geoview", "-style", "fusion", "--", "--"}, 3, {"--"}},
        {{"geoview", "-"}, 2, {"-"}},
    };
    for (const auto& c : cases)
    {
        const CViewerCommandLine line(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(line.GetAction(), CViewerCommandLine::Action::Run) << line.GetError();
        EXPECT_EQ(line.GetToolkitArgc(), c.nToolkitArgc) << c.argv.size();
        EXPECT_EQ(line.GetFileNames(), c.files) << c.argv.size();
    }
}

// An X server of the test's own, Xvfb on a display that it picks itself, with xdotool to find
// the viewer's windows and to type into them.
class XServer
{
public:
    static bool Installed()
    {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }

    XServer()
    {
        // With -displayfd the server picks a free display and writes its number to descriptor 1,
        // its standard output, once it accepts connections. Reading that line therefore gives the
        // number and also waits until the server is ready.
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        // Output may arrive in pieces, so this waits for a whole line. It also ends when the
        // server exits or stays silent for 10 seconds; the line is then empty and so is the
        // display.
        while (!m_server.canReadLine() && m_server.waitForReadyRead(10000))
        {
        }
        const std::string number = m_server.readLine().trimmed().toStdString();
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XServer()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    // Empty when the server did not start.
    const std::string& Display() const { return m_display; }

    // The shown windows whose names begin with the viewer's title: their ids and names.
    std::vector<std::pair<QString, std::string>> ViewerWindows() const
    {
        std::vector<std::pair<QString, std::string>> windows;
        for (const QString& id :
             Xdotool({"search", "--onlyvisible", "--name", "^Kaldris"}).split('\n'))
        {
            // Splitting leaves an empty string after the last newline, and for a search without
            // results that is the sole element.
            if (!id.isEmpty())
                windows.emplace_back(id, Xdotool({"getwindowname", id}).trimmed().toStdString());
        }
        return windows;
    }

    void PressReturn(const QString& window) const
    {
        // The key command is given no window and so types into the focused one. The focus is
        // therefore set first, and --sync waits until it has really moved.
        Xdotool({"windowfocus", "--sync", window, "key", "Return"});
    }

private:
    QString Xdotool(const QStringList& arguments) const
    {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable is set for the child alone, so the test's own process stays on its own
        // platform.
        environment.insert("DISPLAY", QString::fromStdString(m_display));
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", arguments);
        xdotool.waitForFinished(10000);
        // If the tool fails or finds nothing, the text is empty, which the callers take as no
        // window. They poll, so a miss is made good at the next round.
        return QString::fromUtf8(xdotool.readAllStandardOutput());
    }

    QProcess m_server;
    std::string m_display;
};

// The viewer as a process of its own on the X server, with the xcb platform, its arguments
// passed as bytes and, when asked, its address space limited. It is killed if it still runs at
// the end.
class ViewerProcess
{
public:
    ViewerProcess(const XServer& x, const std::filesystem::path& dir,
                  const std::vector<std::string>& arguments, rlim_t nAddressSpace = RLIM_INFINITY)
    {
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / "runtime");
        // A runtime folder has to belong to its user alone, mode 0700, and Qt complains about
        // other permissions. That would end up in the standard error that the tests read.
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        std::vector<std::string> argv{GEOVIEW_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // The environment is built from nothing instead of being copied, so settings of the user
        // who runs the tests do not reach the viewer. The loop below adds the few variables that
        // it passes on, where they are set.
        std::vector<std::string> envp{"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb",
                                      "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                      "XDG_RUNTIME_DIR=" + (dir / "runtime").string()};
        for (const char* name : {"PATH", "HOME", "LANG"})
        {
            if (const char* value = std::getenv(name))
                envp.push_back(std::string(name) + "=" + value);
        }
        // Everything that allocates is done before the fork. The child has just the calling
        // thread, and a lock of the allocator that another thread held at that moment would stay
        // locked in it, so it makes nothing but plain system calls.
        const std::vector<char*> args = Pointers(argv);
        const std::vector<char*> env = Pointers(envp);
        const rlimit limit{nAddressSpace, nAddressSpace};
        const std::string cwd = dir.string();
        // What the viewer writes to standard error, for the test to read.
        const std::string errors = (dir / "stderr.txt").string();
        m_pid = ::fork();
        if (m_pid == 0)
        {
            // The file is emptied at each start, so it holds the words of the latest viewer even
            // when a test starts several in one folder.
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
                ::dup2(fd, STDERR_FILENO);
            ::setrlimit(RLIMIT_AS, &limit);
            // The limit was set in the child, so the test's own process keeps its address space.
            // If the folder or the program cannot be reached, the child leaves with 127 through
            // _exit, which skips the exit handlers and buffers copied from the test.
            if (::chdir(cwd.c_str()) == 0)
                ::execve(args[0], args.data(), env.data());
            ::_exit(127);
        }
    }
    ~ViewerProcess()
    {
        // Once the status has been collected the process id is free for others, so a viewer that
        // has been waited for must not be signalled.
        if (m_pid > 0 && !m_status)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // Its wait status once it has ended.
    std::optional<int> Status()
    {
        int status = 0;
        // WNOHANG makes waitpid return 0 at once while the viewer runs. The system hands out the
        // status a single time, so it is kept, and later calls answer from the copy.
        if (!m_status && m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
        return m_status;
    }

private:
    // The pointers lead into the given strings, which must outlive the result and stay unchanged.
    // They are not const because execve takes char* arrays, and it finds the end of each array by
    // the null pointer.
    static std::vector<char*> Pointers(std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (std::string& string : strings)
            pointers.push_back(string.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    pid_t m_pid = -1;
    std::optional<int> m_status;
};

constexpr const char* VIEWER_TITLE = "Kaldris ][ GeoData viewer";
constexpr int X_TIMEOUT_MS = 30000;

class ProgramOnX : public App
{
protected:
    void SetUp() override
    {
        App::SetUp();
        // Skipping returns from SetUp before the server is made, and the test's body is not run.
        // TearDown still is; resetting an empty pointer there does nothing.
        if (!XServer::Installed())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh does)";
        m_x = std::make_unique<XServer>();
        ASSERT_FALSE(m_x->Display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_x.reset();
        App::TearDown();
    }

    // The name of the viewer's first window, empty when none showed within the time.
    std::string FirstWindow(ViewerProcess& viewer) const
    {
        QElapsedTimer clock;
        clock.start();
        // The wait also ends when the viewer does, so a viewer that fails at once does not cost
        // the whole 30 seconds. Callers tell the two apart by Status().
        while (clock.elapsed() < X_TIMEOUT_MS && !viewer.Status())
        {
            if (const auto windows = m_x->ViewerWindows(); !windows.empty())
                return windows[0].second;
            QThread::msleep(100);
        }
        return {};
    }

    // What the last viewer wrote to standard error.
    std::string Errors() const
    {
        std::ifstream errors(m_dir.File("stderr.txt"));
        return {std::istreambuf_iterator<char>(errors), {}};
    }

    std::unique_ptr<XServer> m_x;
};

TEST_F(ProgramOnX, OpensTheFileThatItsArgumentsName)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string name;
    };
    const Case cases[] = {
        {{"--", "-odd.dat"}, "-odd.dat"},
        {{"--", "--help"}, "--help"},
        // Not UTF-8: the name's bytes reach the file system as they are.
        {{"\xff\xfe.dat"}, "\xff\xfe.dat"},
    };
    for (const Case& c : cases)
    {
        MakeRegion(c.name);
        // The viewer works in the test's folder, so the bare name finds the file that was just
        // written there. It is held by pointer so that the second attempt can take its place.
        auto viewer = std::make_unique<ViewerProcess>(*m_x, m_dir.Path(), c.arguments);
        std::string window = FirstWindow(*viewer);
        // Under a heavily loaded machine a viewer has been seen to end before its first window
        // (once in a few full runs, never alone); a second start tells that from a real fault.
        if (window.empty() && viewer->Status())
        {
            viewer = std::make_unique<ViewerProcess>(*m_x, m_dir.Path(), c.arguments);
            window = FirstWindow(*viewer);
        }
        // The title shows what the name's bytes decode to.
        EXPECT_EQ(window,
                  std::string(VIEWER_TITLE) + " - " + QString::fromStdString(c.name).toStdString())
            << "status " << viewer->Status().value_or(-1) << ", standard error: " << Errors();
    }
}

// AddressSanitizer reserves far more address space than any of these limits.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#else
// A constant instead of a conditional around the test keeps the test compiled in both builds; it
// is skipped when it runs.
constexpr bool ADDRESS_SANITIZER = false;
#endif

TEST_F(ProgramOnX, WithoutMemoryForTheDocumentTellsSoAndEndsWithStatus1)
{
    if (ADDRESS_SANITIZER)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    // Limits where the toolkit starts but the document does not fit. At the last one the grid
    // used to be made first, and then the frame waited for ever for the toolkit's session-bus
    // thread, which had no room left to start.
    for (const rlim_t nKiB : {120000, 145000, 165000})
    {
        // The limit is given in bytes: 120000 KiB are 122,880,000. There are no arguments, so the
        // viewer is after its empty, untitled document.
        ViewerProcess viewer(*m_x, m_dir.Path(), {}, nKiB * 1024);
        bool bAnswered = false;
        QElapsedTimer clock;
        clock.start();
        while (!viewer.Status() && clock.elapsed() < X_TIMEOUT_MS)
        {
            for (const auto& [id, name] : m_x->ViewerWindows())
            {
                // The box has the application's name as its caption; the frame has more.
                if (name == VIEWER_TITLE && !bAnswered)
                {
                    // The box is modal, so the viewer would wait for its answer and not end on its
                    // own.
                    m_x->PressReturn(id);
                    bAnswered = true;
                }
            }
            QThread::msleep(100);
        }
        const std::optional<int> status = viewer.Status();
        // The status macros below need a value to look at, so the test stops here without one. The
        // viewer's destructor then kills the process that is still running.
        ASSERT_TRUE(status) << nKiB << " KiB: still running";
        EXPECT_FALSE(WIFSIGNALED(*status)) << nKiB << " KiB: signal " << WTERMSIG(*status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << nKiB << " KiB";
        // Where not even one more thread can start, no window can show the message, and it
        // goes to standard error instead.
        EXPECT_TRUE(bAnswered || Errors().find(AFX_FAILED_TO_CREATE_DOC) != std::string::npos)
            << nKiB << " KiB: neither a message box nor the message on standard error";
    }
}

} // namespace
