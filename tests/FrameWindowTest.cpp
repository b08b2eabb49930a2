// The framework's windows on Qt: the frame's menus, keys, prompts, title and status bar, the
// application's recent files, commands and command line, and the Qt file dialog.
#include "base/FullPath.h"
#include "framework/AccelTable.h"
#include "framework/CommandLineInfo.h"
#include "framework/Document.h"
#include "framework/FileDialog.h"
#include "framework/FrameWnd.h"
#include "framework/MessageMap.h"
#include "framework/QtFileDialog.h"
#include "framework/RecentFileList.h"
#include "framework/SingleDocTemplate.h"
#include "framework/StatusBar.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "framework/WindowStyles.h"
#include "res/AcceleratorTable.h"
#include "res/MenuTable.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScratchDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A document that takes the layer commands: one of them may be disabled, one checked.
class CTestDoc : public CDocument
{
public:
    // The document's own map is asked first. CDocument sees the command only when DispatchCommand
    // returns false, because || stops at the first success.
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override
    {
        using Entry = CommandEntry<CTestDoc>;
        // Zoom-in has a command entry but no update entry, and neither ID_DISPLAY_ZOOMOUT nor
        // ID_LAYER_BLOCKTYPE has an entry here. The menu tests depend on these differences: the
        // first item must come up enabled, the other two disabled.
        static constexpr Entry messageMap[] = {
            Entry::UpdateUIRange(ID_LAYER_0, ID_LAYER_7, &CTestDoc::OnUpdateLayer),
            Entry::CommandRange(ID_LAYER_0, ID_LAYER_7, &CTestDoc::OnLayer),
            Entry::Command(ID_DISPLAY_ZOOMIN, &CTestDoc::OnZoomIn),
        };
        return DispatchCommand(this, messageMap, nID, pCmdUI) || CDocument::OnCmdMsg(nID, pCmdUI);
    }

    // One layer id at a time; 0 stands for no layer, so by default the update handler enables the
    // whole range.
    UINT m_nDisabled = 0;
    UINT m_nChecked = 0;
    // Commands in the order they ran. Tests compare the complete vector, so a command that ran
    // twice, or one that should have been refused, fails them too.
    std::vector<UINT> m_ran;
    // Counts the questions, not the runs. With it a test can tell a disabled command that was
    // asked about from a key that did not reach the document at all.
    int m_nUpdates = 0;

private:
    void OnUpdateLayer(CCmdUI* pCmdUI)
    {
        ++m_nUpdates;
        // Both states are set on each call, so an item that was disabled or checked earlier gets
        // its normal state back. With m_nDisabled at ID_LAYER_3, layer 3 gets Enable(FALSE) and
        // the other seven Enable(TRUE).
        pCmdUI->Enable(pCmdUI->m_nID != m_nDisabled);
        pCmdUI->SetCheck(pCmdUI->m_nID == m_nChecked);
    }
    void OnLayer(UINT nID) { m_ran.push_back(nID); }
    void OnZoomIn() { m_ran.push_back(ID_DISPLAY_ZOOMIN); }
};

// Draws nothing; it is here because the document template has to be given a view class to create.
class CTestView : public CView
{
public:
    void OnDraw(CDC*) override {}
};

// A frame with a status bar of the message pane and one pane of the program's.
class CTestFrame : public CFrameWnd
{
public:
    // Static because CreateFrameObject makes the frame without arguments, so the panes must be
    // chosen before StartApp. The span does not own its ids: the array behind it has to live until
    // the frame has been created.
    static inline std::span<const UINT> s_indicators;

    CStatusBar m_wndStatusBar;

protected:
    // The base class goes first, since the status bar needs the frame's window as its parent. Any
    // failure returns -1, which refuses the frame; the application then ends up without a main
    // window and reports that no document could be created.
    int OnCreate(CREATESTRUCT* lpCreateStruct) override
    {
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
            return -1;
        if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_STATUS_BAR))
            return -1;
        // Fails when a pane's id has no string, since the string supplies the sample text that
        // sets the pane's width.
        if (!m_wndStatusBar.SetIndicators(s_indicators.data(),
                                          static_cast<int>(s_indicators.size())))
            return -1;
        return 0;
    }
};

// The position here is the pane index the tests use: 0 is the message pane, 1 the size and 2 the
// zoom.
constexpr UINT INDICATORS[] = {ID_SEPARATOR, ID_INDICATOR_SIZE, ID_INDICATOR_ZOOM};

// The result keeps the order of the menu bar, so an index into it is the position of the pop-up: 0
// for the file menu, 1 for the layers, 2 for the display.
std::vector<QMenu*> Popups(QMainWindow* window)
{
    std::vector<QMenu*> popups;
    for (QAction* action : window->menuBar()->actions())
        popups.push_back(action->menu());
    return popups;
}

// Returns null when no item carries nID. Separators are skipped because they hold no id: their
// empty data would read as 0.
QAction* FindItem(QMenu* menu, UINT nID)
{
    for (QAction* action : menu->actions())
    {
        if (!action->isSeparator() && action->data().toUInt() == nID)
            return action;
    }
    return nullptr;
}

// Separators become "-", so comparing the whole list also checks where the groups begin and end.
// The key text after the tab stays part of an item's text.
std::vector<std::string> ItemTexts(QMenu* menu)
{
    std::vector<std::string> texts;
    for (QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

// Members are destroyed in reverse order, so m_app, declared last, goes first, while the
// resources, the recorded boxes and the scratch folder still exist.
class FrameWindow : public ::testing::Test
{
protected:
    // The windows read the program's menus, keys and strings.
    const CProgramResourcesScope m_resources;

    // The order matters: settings folder and indicators have to be in place before StartApp, which
    // reads both.
    void SetUp() override
    {
        fs::create_directory(m_dir.Path() / "settings");
        // QSettings::setPath affects only objects created afterwards, so it must come before the
        // application exists. It keeps the tests away from the user's real settings and gives each
        // test an empty start.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(m_dir.File("settings")));
        // Set again for each test, since the span is static and one test replaces it with an array
        // of its own.
        CTestFrame::s_indicators = INDICATORS;
        StartApp();
    }

    void TearDown() override { StopApp(); }

    // The application's start-up as far as the framework goes: settings, recent files, the
    // template, and a new document with its frame.
    void StartApp()
    {
        m_app = std::make_unique<CWinApp>();
        // The key comes before the settings are loaded because it is part of their path: the file
        // is settings/Harrowen/<application title>.conf.
        m_app->SetRegistryKey("Harrowen");
        m_app->LoadStdProfileSettings(8);
        m_app->AddDocTemplate(
            std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, LoadResourceString(IDR_MAINFRAME),
                                                 &CreateDocumentObject<CTestDoc>),
            &CreateFrameObject<CTestFrame>, &CreateViewObject<CTestView>);
        // This may fail, and then m_pMainWnd stays null. Frame(), and the helpers built on it, may
        // be used only after it has succeeded.
        m_app->OnFileNew();
    }

    // May be called twice: a test that restarts or stops the application does so itself, and
    // TearDown calls it again. The recent files must be stored by the time it returns, because the
    // restart test expects a new CWinApp to show the same list.
    void StopApp()
    {
        if (!m_app)
            return;
        m_app->ExitInstance();
        m_app.reset();
    }

    // The unchecked cast holds because the template makes its frames with
    // CreateFrameObject<CTestFrame>. The same goes for Doc() and its document class.
    CTestFrame* Frame() const { return static_cast<CTestFrame*>(m_app->m_pMainWnd); }
    QMainWindow* Window() const { return static_cast<QMainWindow*>(Frame()->GetSafeHwnd()); }
    // Looked up at each call instead of being kept, so a test that has opened another file asks
    // the document that is active now.
    CTestDoc* Doc() const { return static_cast<CTestDoc*>(Frame()->GetActiveDocument()); }
    QMenu* Popup(int index) const { return Popups(Window())[index]; }
    std::string Message() const { return Frame()->m_wndStatusBar.GetPaneText(0); }

    // What the user sees once the pop-up has opened.
    QMenu* Open(int index) const
    {
        QMenu* menu = Popup(index);
        // Emitting the signal runs the update handlers as a real opening would, but without
        // putting a pop-up on the screen that would have to be closed again.
        emit menu->aboutToShow();
        return menu;
    }

    std::string MakeFile(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the data is on disk
        // before the path is handed out.
        std::ofstream(path) << "data";
        return path.string();
    }

    // Takes the message boxes of the application instead of showing them. Tests check the number
    // of boxes as well as the text, so an unexpected extra one is noticed.
    CRecordingMessageBox m_boxes;
    const CScratchDir m_dir{"frame-window-test"};
    std::unique_ptr<CWinApp> m_app;
};

TEST_F(FrameWindow, MenuBarIsTheMenuResourceItemForItem)
{
    const std::span<const MenuPopup> resource = LoadResourceMenu(IDR_MAINFRAME);
    const std::vector<QMenu*> popups = Popups(Window());
    // The sizes must match before the loops start, since one index is used for both the pop-ups
    // and the resource; the same holds for the items below.
    ASSERT_EQ(popups.size(), resource.size());
    for (std::size_t p = 0; p < resource.size(); ++p)
    {
        EXPECT_EQ(popups[p]->title().toStdString(), resource[p].text);
        const QList<QAction*> actions = popups[p]->actions();
        ASSERT_EQ(static_cast<std::size_t>(actions.size()), resource[p].items.size());
        for (std::size_t i = 0; i < resource[p].items.size(); ++i)
        {
            const MenuItem& item = resource[p].items[i];
            QAction* action = actions[static_cast<qsizetype>(i)];
            ASSERT_EQ(action->isSeparator(), item.kind == MenuItem::Separator);
            if (action->isSeparator())
                continue;
            // The key after "\t" is only shown; the accelerators make the keys work.
            EXPECT_EQ(action->text().toStdString(), item.text);
            EXPECT_EQ(action->data().toUInt(), item.id);
            // No pop-up has been opened yet, so the state is still the one from the resource and
            // no update handler has changed it.
            EXPECT_EQ(action->isEnabled(), !item.greyed) << item.text;
            EXPECT_TRUE(action->shortcut().isEmpty()) << item.text;
        }
    }
}

TEST_F(FrameWindow, WindowIconAndTitle)
{
    const QList<QSize> sizes = Window()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));

    // The title as the window shows it: Qt's modified mark "[*]" must not eat a file's name.
    const auto shownTitle = [this] { return Window()->windowHandle()->title().toStdString(); };
    EXPECT_EQ(shownTitle(), "Kaldris ][ GeoData viewer - Untitled");
    // Handed to Qt as it is, this name would be shown as "oddname.dat", because Qt takes "[*]" for
    // the place of its modified mark and removes it from an unmodified window's title. The test
    // therefore reads the title of the QWindow, where that replacement has already been made.
    const std::string path = MakeFile(m_dir.Path() / "odd[*]name.dat");
    ASSERT_NE(m_app->OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(shownTitle(), "Kaldris ][ GeoData viewer - odd[*]name.dat");
}

// Every key that the table names, the same keys without the keypad or with other state keys,
// and the keypad digits with Num Lock off (cursor keys), as Qt reports them.
TEST(AccelTable, MatchesKeypadKeysAndStateKeysExactly)
{
    QWidget window;
    // The command callback stays empty: the test calls only Translate, which returns the id of the
    // command, or 0 when the key has none.
    const CAccelTable table(LoadResourceAccelerators(IDR_MAINFRAME), &window, [](UINT) {});
    constexpr Qt::KeyboardModifiers NONE;
    constexpr Qt::KeyboardModifiers PAD = Qt::KeypadModifier;
    constexpr Qt::KeyboardModifiers CTRL = Qt::ControlModifier;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        UINT expected;
    };
    // State keys have to match exactly. Ctrl is accepted with the keypad's plus and minus but not
    // with its digits: PAD | CTRL gives ID_DISPLAY_ZOOMIN for Key_Plus and 0 for Key_1. The keypad
    // digits 8 and 9 give 0, because the layers end at 7.
    const Case cases[] = {
        {Qt::Key_O, CTRL, ID_FILE_OPEN},
        {Qt::Key_O, NONE, 0},
        {Qt::Key_O, CTRL | Qt::ShiftModifier, 0},
        {Qt::Key_O, CTRL | Qt::AltModifier, 0},
        {Qt::Key_Plus, PAD, ID_DISPLAY_ZOOMIN},
        {Qt::Key_Plus, PAD | CTRL, ID_DISPLAY_ZOOMIN},
        {Qt::Key_Minus, PAD, ID_DISPLAY_ZOOMOUT},
        {Qt::Key_Minus, PAD | CTRL, ID_DISPLAY_ZOOMOUT},
        {Qt::Key_Plus, NONE, 0},
        {Qt::Key_Minus, NONE, 0},
        {Qt::Key_Plus, CTRL, 0},
        {Qt::Key_Minus, CTRL, 0},
        {Qt::Key_Plus, PAD | Qt::ShiftModifier, 0},
        {Qt::Key_Minus, PAD | Qt::AltModifier, 0},
        {Qt::Key_0, PAD, ID_LAYER_0},
        {Qt::Key_3, PAD, ID_LAYER_3},
        {Qt::Key_7, PAD, ID_LAYER_7},
        {Qt::Key_8, PAD, 0},
        {Qt::Key_9, PAD, 0},
        {Qt::Key_0, NONE, 0},
        {Qt::Key_7, NONE, 0},
        {Qt::Key_1, PAD | CTRL, 0},
        {Qt::Key_Insert, PAD, 0}, // keypad 0 with Num Lock off
        {Qt::Key_End, PAD, 0},    // keypad 1 with Num Lock off
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Translate(c.key, c.modifiers), c.expected)
            << QKeySequence(QKeyCombination(c.modifiers, static_cast<Qt::Key>(c.key)))
                   .toString()
                   .toStdString();
    // Works because both the Qt key codes of the digits and the layer ids are consecutive: for
    // nLayer 3 the key is Key_3 and the command ID_LAYER_3.
    for (UINT nLayer = 0; nLayer < 8; ++nLayer)
        EXPECT_EQ(table.Translate(Qt::Key_0 + static_cast<int>(nLayer), PAD), ID_LAYER_0 + nLayer);
}

TEST_F(FrameWindow, KeysRunTheirCommandsAfterTheUpdateHandler)
{
    // Keys go to the active window, so sending them before it is active would make the outcome
    // depend on the window system's timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    Doc()->m_nDisabled = ID_LAYER_3;

    QTest::keyClick(Window(), Qt::Key_5);                       // the main keyboard's digit
    QTest::keyClick(Window(), Qt::Key_End, Qt::KeypadModifier); // keypad 1 with Num Lock off
    EXPECT_TRUE(Doc()->m_ran.empty());

    QTest::keyClick(Window(), Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(Window(), Qt::Key_0, Qt::KeypadModifier);
    // The keys before this one have asked the update handler too, so the count is taken here and
    // only the difference is checked.
    const int nUpdatesBefore = Doc()->m_nUpdates;
    QTest::keyClick(Window(), Qt::Key_3, Qt::KeypadModifier); // disabled: asked, but not run
    EXPECT_EQ(Doc()->m_nUpdates, nUpdatesBefore + 1);
    QTest::keyClick(Window(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(Window(), Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
    QTest::keyClick(Window(), Qt::Key_Plus); // the main keyboard's plus
    // Layer 3 is missing because it was disabled, and the main keyboard's plus because it has no
    // entry. The two zoom-ins come from keypad plus without and with Ctrl.
    EXPECT_EQ(Doc()->m_ran,
              (std::vector<UINT>{ID_LAYER_5, ID_LAYER_0, ID_DISPLAY_ZOOMIN, ID_DISPLAY_ZOOMIN}));
}

TEST_F(FrameWindow, PopupItemsAreUpdatedBeforeTheyShow)
{
    Doc()->m_nDisabled = ID_LAYER_2;
    Doc()->m_nChecked = ID_LAYER_6;
    QMenu* layers = Open(1);
    EXPECT_FALSE(FindItem(layers, ID_LAYER_2)->isEnabled());
    EXPECT_TRUE(FindItem(layers, ID_LAYER_6)->isEnabled());
    EXPECT_TRUE(FindItem(layers, ID_LAYER_6)->isChecked());
    EXPECT_FALSE(FindItem(layers, ID_LAYER_5)->isChecked());
    // CTestDoc's range covers only layers 0 to 7, so this id finds no handler, and an item without
    // a handler is greyed.
    EXPECT_FALSE(FindItem(layers, ID_LAYER_BLOCKTYPE)->isEnabled()) << "no map handles it";

    // Once the document enables it again, the item follows at the next opening.
    Doc()->m_nDisabled = 0;
    // The same QAction objects are updated in place, so the pointer to the menu taken before stays
    // good.
    Open(1);
    EXPECT_TRUE(FindItem(layers, ID_LAYER_2)->isEnabled());

    QMenu* display = Open(2);
    EXPECT_TRUE(FindItem(display, ID_DISPLAY_ZOOMIN)->isEnabled()) << "a command, no update";
    EXPECT_FALSE(FindItem(display, ID_DISPLAY_ZOOMOUT)->isEnabled());
    QMenu* file = Open(0);
    EXPECT_TRUE(FindItem(file, ID_APP_EXIT)->isEnabled()) << "the application's command";
    EXPECT_FALSE(FindItem(file, ID_FILE_OPEN)->isEnabled()) << "only a derived app opens files";

    // A menu item runs the same way as its key: not while it is disabled.
    Doc()->m_nDisabled = ID_LAYER_4;
    // The pop-up was last opened while layer 4 was enabled, so its QAction still is and trigger()
    // does get through. The command must be stopped by asking the update handler again at the
    // moment it is run.
    FindItem(layers, ID_LAYER_4)->trigger();
    // An enabled item triggered the same way does run, which shows that layer 4 was held back by
    // its state and not by a dead connection.
    FindItem(layers, ID_LAYER_1)->trigger();
    EXPECT_EQ(Doc()->m_ran, std::vector<UINT>{ID_LAYER_1});
}

TEST_F(FrameWindow, MessagePaneShowsPromptsWhileAMenuIsOpen)
{
    EXPECT_EQ(Message(), "Ready");
    struct Case
    {
        int popup;
        UINT nID;
        const char* prompt;
    };
    // An item without a string must empty the pane; leaving "Ready" there, or the prompt of the
    // item before, would be wrong.
    const Case cases[] = {
        {1, ID_LAYER_2, "Display leyer 2 datas"},
        {1, ID_LAYER_BLOCKTYPE, ""},              // no string
        {0, ID_APP_EXIT, "Quit the application"}, // the text before "\n"
        {2, ID_VIEW_STATUS_BAR, "Show or hide the status bar"},
    };
    for (const Case& c : cases)
    {
        QMenu* menu = Popup(c.popup);
        // The menu is really shown here, not just told that it is about to, because the pane has
        // to go back to "Ready" when the menu hides.
        menu->popup(Window()->geometry().center());
        // Makes the item current as the arrow keys would, without depending on where the pointer
        // is.
        menu->setActiveAction(FindItem(menu, c.nID));
        EXPECT_EQ(Message(), c.prompt) << c.nID;
        menu->hide();
        EXPECT_EQ(Message(), "Ready") << c.nID;
    }
}

TEST_F(FrameWindow, PointerOverAGreyedItemShowsItsPromptAndOverASeparatorNothing)
{
    Doc()->m_nDisabled = ID_LAYER_2;
    QMenu* layers = Popup(1);
    layers->popup(Window()->geometry().center());
    // The items have to be laid out on the screen before their geometry can serve as a target for
    // the pointer.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(layers));
    // The positions are in the menu's own coordinates, which mouseMove expects for that widget.
    // The const_cast is needed only because actionGeometry takes a pointer to non-const.
    const auto pointAt = [layers](const QAction* item)
    { QTest::mouseMove(layers, layers->actionGeometry(const_cast<QAction*>(item)).center()); };
    QAction* greyed = FindItem(layers, ID_LAYER_2);
    ASSERT_FALSE(greyed->isEnabled());
    // Starting on an enabled item makes each later check a change of text: from layer 1 to the
    // greyed layer 2, and from there to nothing over the separator.
    pointAt(FindItem(layers, ID_LAYER_1));
    EXPECT_EQ(Message(), "Display leyer 1 datas");
    pointAt(greyed);
    EXPECT_EQ(Message(), "Display leyer 2 datas");
    const QList<QAction*> items = layers->actions();
    const auto separator =
        std::find_if(items.begin(), items.end(), [](const QAction* a) { return a->isSeparator(); });
    ASSERT_NE(separator, items.end());
    pointAt(*separator);
    EXPECT_EQ(Message(), "");
    layers->hide();
    EXPECT_EQ(Message(), "Ready");
}

TEST_F(FrameWindow, StatusBarCommandHidesAndShowsTheBarWithItsCheckMark)
{
    CStatusBar& bar = Frame()->m_wndStatusBar;
    // Written before the bar is hidden and read again at the end, to show that the bar is hidden
    // and shown again, not made anew with its sample texts.
    bar.SetPaneText(1, " 2048 x 2048 ");
    QMenu* display = Open(2);
    QAction* item = FindItem(display, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());

    item->trigger();
    // isHidden() tells whether the bar itself was hidden, whereas isVisible() would also depend on
    // the frame being on the screen.
    EXPECT_TRUE(bar.GetSafeHwnd()->isHidden());
    // The check mark follows the bar only when the pop-up opens, so each look at it needs a new
    // opening.
    Open(2);
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_FALSE(bar.GetSafeHwnd()->isHidden());
    Open(2);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(bar.GetPaneText(1), " 2048 x 2048 ");
    // This pane has not been written, so it still shows its sample text.
    EXPECT_EQ(bar.GetPaneText(2), " 100 % ");
}

// Paint events of one widget.
class CPaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        // False passes the event on, so the widget paints as usual and is only counted.
        return false;
    }
    int m_nPaints = 0;
};

TEST_F(FrameWindow, StatusPanesKeepTheWidthOfTheirSampleText)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    CStatusBar& bar = Frame()->m_wndStatusBar;
    EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_SIZE), 1);
    EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_ZOOM), 2);
    EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_CURSOR), -1);

    // The labels come in the order they were added to the bar, so labels[i] is taken as pane i.
    const QList<QLabel*> labels = bar.GetSafeHwnd()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    QLabel* size = labels[1];
    EXPECT_EQ(size->text(), " 9999 x 9999 ") << "the sample text until the pane is written";
    const int textWidth = bar.GetSafeHwnd()->fontMetrics().horizontalAdvance(" 9999 x 9999 ");
    // The width is the advance of the sample text in the bar's font plus the label's frame on both
    // sides: an advance of 90 and a frame of 1 would give 92.
    EXPECT_EQ(size->width(), textWidth + 2 * size->frameWidth());
    // Side by side from left to right, the message pane taking the free room.
    EXPECT_GT(labels[0]->width(), labels[2]->width());
    for (qsizetype i = 0; i + 1 < labels.size(); ++i)
        EXPECT_LE(labels[i]->geometry().right(), labels[i + 1]->geometry().left()) << i;

    // The counter is installed after the window has been exposed, to leave the first painting out
    // of the count.
    CPaintCounter paints;
    size->installEventFilter(&paints);
    EXPECT_TRUE(bar.SetPaneText(1, " 9999 x 9999 "));
    // A repaint that was merely queued would arrive now. Without this the count of 0 would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.m_nPaints, 0) << "an unchanged text repaints nothing";

    EXPECT_TRUE(bar.SetPaneText(1, " a text much longer than the sample "));
    // No events are processed between the call and this check, so the repaint has to happen inside
    // SetPaneText itself.
    EXPECT_EQ(paints.m_nPaints, 1) << "a changed text repaints at once";
    EXPECT_EQ(size->width(), textWidth + 2 * size->frameWidth());
    EXPECT_EQ(bar.GetPaneText(1), " a text much longer than the sample ");
    // The panes are numbered 0 to 2, so index 3 is refused.
    EXPECT_FALSE(bar.SetPaneText(3, "x"));
    size->removeEventFilter(&paints);
}

// The message pane keeps a quarter of the screen; in a narrow window the panes after it are cut
// off at the right instead, and the window can still be made that narrow.
TEST_F(FrameWindow, NarrowWindowCutsTheLastPanesOffInsteadOfTheMessagePane)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    QWidget* bar = Frame()->m_wndStatusBar.GetSafeHwnd();
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    // On a screen 1920 wide, quarter is 480: the window is first made 1440 wide, where everything
    // fits, then 240, which is only half of what the message pane keeps.
    const int quarter = bar->screen()->geometry().width() / 4;
    const int sizeWidth = labels[1]->width();
    const int zoomWidth = labels[2]->width();
    // A label's geometry() is relative to its parent, which need not be the bar. Mapping the right
    // edge to the bar allows a comparison with the bar's own width.
    const auto rightOnBar = [bar](const QLabel* label)
    { return label->mapTo(bar, QPoint(label->width(), 0)).x(); };

    Window()->resize(quarter * 3, Window()->height());
    QCoreApplication::processEvents();
    EXPECT_GT(labels[0]->width(), quarter) << "a wide window gives it the free room";
    EXPECT_LE(rightOnBar(labels[2]), bar->width());

    Window()->resize(quarter / 2, Window()->height());
    QCoreApplication::processEvents();
    // The panes' fixed widths must not add up to a minimum width for the window, or the resize
    // would stop short of the size asked for.
    EXPECT_EQ(Window()->width(), quarter / 2);
    // In the example the message pane is 480 wide on a bar of 240, so the panes after it begin
    // beyond the bar's right edge with their widths unchanged.
    EXPECT_EQ(labels[0]->width(), quarter);
    EXPECT_EQ(labels[1]->width(), sizeWidth);
    EXPECT_EQ(labels[2]->width(), zoomWidth);
    EXPECT_GT(rightOnBar(labels[2]), bar->width()) << "cut off at the right";
    EXPECT_LE(labels[0]->geometry().right(), labels[1]->geometry().left());
}

TEST_F(FrameWindow, AFrameWithoutThePanesStringsIsNotMade)
{
    // SetUp has already started an application with the usual panes, so it is taken down before
    // the indicators are changed.
    StopApp();
    // The second id has no string. That failure travels from SetIndicators through OnCreate's -1
    // to OnFileNew, which shows the message and leaves the application without a main window.
    constexpr UINT noString[] = {ID_SEPARATOR, ID_DISPLAY_ENHANCED};
    CTestFrame::s_indicators = noString;
    StartApp();
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, "Failed to create empty document.");

    // A command line without arguments asks for a new document, so this takes the same failing way
    // and must report it to its caller.
    CCommandLineInfo newDocument;
    EXPECT_FALSE(m_app->ProcessShellCommand(newDocument));
}

// The folder of the last file opened is in the settings file at once; opening another file of the
// same folder leaves the file as it is.
TEST_F(FrameWindow, TheLastFolderIsWrittenAtOnceAndOnlyWhenItChanges)
{
    const fs::path settingsFile =
        m_dir.Path() / "settings" / "Harrowen" / "Kaldris ][ GeoData viewer.conf";
    // Names the .conf file by its path, so a folder stored in any other place would read as an
    // empty string.
    const auto lastFolder = [&]
    {
        return QSettings(QString::fromStdString(settingsFile.string()), QSettings::IniFormat)
            .value("Settings/LastFolder")
            .toString()
            .toStdString();
    };
    const fs::path first = m_dir.Path() / "first";
    ASSERT_NE(m_app->OpenDocumentFile(MakeFile(first / "a.dat").c_str()), nullptr);
    EXPECT_EQ(lastFolder(), first.string());

    // The time is moved back an hour because two writes in quick succession might carry the same
    // stamp. Any rewrite would bring it to the present, so an equal time afterwards means that the
    // file was left alone.
    const fs::file_time_type longAgo = fs::last_write_time(settingsFile) - std::chrono::hours(1);
    fs::last_write_time(settingsFile, longAgo);
    ASSERT_NE(m_app->OpenDocumentFile(MakeFile(first / "b.dat").c_str()), nullptr);
    EXPECT_EQ(fs::last_write_time(settingsFile), longAgo);

    const fs::path second = m_dir.Path() / "second";
    ASSERT_NE(m_app->OpenDocumentFile(MakeFile(second / "c.dat").c_str()), nullptr);
    EXPECT_EQ(lastFolder(), second.string());
}

TEST_F(FrameWindow, RecentFilesReplaceThePlaceholderAndSurviveARestart)
{
    QMenu* file = Open(0);
    // The recent files follow the first separator.
    const auto recent = [&](std::size_t n)
    {
        // Reads through the captured variable file, so after the restart the same lambda looks at
        // the new menu. In the list expected below, the first separator is at index 6, so
        // recent(0) is entry 7.
        const std::vector<std::string> texts = ItemTexts(file);
        const auto separator = std::find(texts.begin(), texts.end(), "-");
        // The bound is checked before the iterator is moved. It also covers a menu without a
        // separator, where the search gives end() and the sum is already past the size.
        return static_cast<std::size_t>(separator - texts.begin()) + 1 + n < texts.size()
                   ? *(separator + 1 + static_cast<std::ptrdiff_t>(n))
                   : std::string("(none)");
    };
    EXPECT_EQ(recent(0), "Recent files");
    EXPECT_FALSE(FindItem(file, ID_FILE_MRU_FILE1)->isEnabled());

    // Names this long show as their first folder, an ellipsis and the file's name.
    const fs::path dir = m_dir.Path() / "a-long-folder-name";
    // begin() of an absolute path is the root, so the next part is the first folder: for
    // /tmp/x/a-long-folder-name the result is "/tmp/.../".
    const std::string shortened = "/" + std::next(dir.begin())->string() + "/.../";
    const std::string first = MakeFile(dir / "first.dat");
    const std::string second = MakeFile(dir / "second.dat");
    // The file opened last heads the list, so second.dat must become entry 1 and first.dat entry
    // 2.
    ASSERT_NE(m_app->OpenDocumentFile(first.c_str()), nullptr);
    ASSERT_NE(m_app->OpenDocumentFile(second.c_str()), nullptr);

    const std::vector<std::string> expected = {"&Open...\tCtrl+O",
                                               "Open &World...\tCtrl+Shift+O",
                                               "Export layer &Raw...",
                                               "Export &Picture...\tCtrl+E",
                                               "Re&load\tF5",
                                               "Co&mpare with...",
                                               "-",
                                               "&1 " + shortened + "second.dat",
                                               "&2 " + shortened + "first.dat",
                                               "-",
                                               "&Exit\tAlt+F4"};
    Open(0);
    EXPECT_EQ(ItemTexts(file), expected);
    EXPECT_TRUE(FindItem(file, ID_FILE_MRU_FILE1 + 1)->isEnabled());

    StopApp();
    StartApp();
    // The old menu went with its frame, so the pointer has to be fetched again before it is used.
    file = Open(0);
    EXPECT_EQ(ItemTexts(file), expected);
    QSettings settings(
        QString::fromStdString(m_dir.File("settings/Harrowen/Kaldris ][ GeoData viewer.conf")),
        QSettings::IniFormat);
    EXPECT_EQ(settings.value("Recent File List/File1").toString().toStdString(), second);
    EXPECT_EQ(settings.value("Recent File List/File2").toString().toStdString(), first);

    // An entry opens its file; one whose file is gone leaves the list.
    FindItem(file, ID_FILE_MRU_FILE1 + 1)->trigger();
    // Opening first.dat also moves it to the head of the list, which puts second.dat in the second
    // place. That is why the same id names second.dat in the next step.
    EXPECT_EQ(Doc()->GetPathName(), first);
    fs::remove(second);
    // Brings the entries in line with the new order before the second one is triggered.
    Open(0);
    FindItem(file, ID_FILE_MRU_FILE1 + 1)->trigger();
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].text, second + " was not found.");
    Open(0);
    EXPECT_EQ(recent(0), "&1 " + shortened + "first.dat");
    // A separator right after the only entry shows that the missing file was taken out and left no
    // empty line behind.
    EXPECT_EQ(recent(1), "-");
}

TEST_F(FrameWindow, DroppedFilesOpenInTurn)
{
    const std::string first = MakeFile(m_dir.Path() / "first.dat");
    const std::string second = MakeFile(m_dir.Path() / "second.dat");
    // The frame takes dropped files only after this has been asked for.
    Frame()->DragAcceptFiles(TRUE);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(second))});
    // The drop goes where the drag entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &drop);
    // The files open once the drop has been answered.
    QCoreApplication::processEvents();

    // The files open in the order of the URLs, so the last one is the current document and stands
    // at the head of the recent files.
    EXPECT_EQ(Doc()->GetPathName(), second);
    EXPECT_EQ((*m_app->GetRecentFileList())[0], second);
    EXPECT_EQ((*m_app->GetRecentFileList())[1], first);
}

TEST_F(FrameWindow, ExitClosesTheMainWindow)
{
    QAction* exit = FindItem(Open(0), ID_APP_EXIT);
    // Kept before the exit because m_pMainWnd becomes null and Frame() could no longer find it.
    // The frame object has to outlive its window here, since it is asked for its handle
    // afterwards.
    CFrameWnd* frame = Frame();
    exit->trigger();
    // Qt deletes a closed window through a deferred event, which would normally wait for the event
    // loop. No loop runs in this test, so those events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST(CommandLine, NoArgumentIsANewDocumentAndTheFirstNameIsOpened)
{
    struct Case
    {
        std::vector<std::string> arguments;
        CCommandLineInfo::ShellCommand command;
        std::string fileName;
    };
    // The list holds the arguments without the program's name. Relative names are expected as full
    // paths and absolute ones unchanged, and of several names the first is taken.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, ""},
        {{"region.dat"}, CCommandLineInfo::FileOpen, AfxFullPath("region.dat")},
        {{"/geo/a.dat", "/geo/b.dat"}, CCommandLineInfo::FileOpen, "/geo/a.dat"},
        // The program's command line has taken the options out: what is left names files.
        {{"-x.dat"}, CCommandLineInfo::FileOpen, AfxFullPath("-x.dat")},
    };
    for (const Case& c : cases)
    {
        CWinApp app;
        app.SetArguments(c.arguments);
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.arguments.size();
        EXPECT_EQ(info.m_strFileName, c.fileName);
    }
}

// Runs act on the next modal window of type T once it is up, from the event loop of its exec;
// gives up with scope.
template <class T> void OnNextModal(QObject& scope, std::function<void(T*)> act)
{
    // The timer is a child of scope, so if no such window comes up it ends with scope and act does
    // not run.
    auto* poll = new QTimer(&scope);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout,
                     [poll, act]
                     {
                         // With no modal window, or one of another type, the cast gives null and
                         // the polling simply goes on.
                         if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget()))
                         {
                             // The timer is stopped before act is called: act may open a further
                             // modal window with its own event loop, in which the timer would fire
                             // again. It is deleted later because this code runs inside its own
                             // signal.
                             poll->stop();
                             poll->deleteLater();
                             act(modal);
                         }
                     });
    poll->start();
}

// What a file dialog showed when a name was typed into it and confirmed. A warning that
// followed is recorded, and the dialog that then stays is cancelled.
struct TypedName
{
    bool bConfirmed = false;
    std::string fileName;
    QString title;
    QString suffix;
    QStringList shownFilters;
    // Stays empty when the name was accepted without a message.
    QString warning;
};

// The request is taken by value: the dialog writes the chosen name into this copy, and the callers
// can use theirs again for the next name.
TypedName TypeIntoFileDialog(bool bOpen, FileDialogRequest request, const std::string& typed)
{
    TypedName result;
    // Declared after result and so destroyed before it: a timer still waiting refers to result and
    // must not outlive it.
    QObject scope;
    // Set up before the dialog is run, since the call below returns only after the dialog has
    // closed. All the steps here happen in the dialog's own event loop.
    OnNextModal<QFileDialog>(
        scope,
        [&](QFileDialog* dialog)
        {
            result.title = dialog->windowTitle();
            result.suffix = dialog->defaultSuffix();
            // The names of the combo box and of the line edit are those of Qt's own file dialog; a
            // native dialog of the platform would have no such children.
            if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            {
                for (int i = 0; i < types->count(); ++i)
                    result.shownFilters << types->itemText(i);
            }
            // Has to be waiting before accept() is called, because a warning would block inside
            // that call. If none comes, the timer ends with scope.
            OnNextModal<QMessageBox>(scope,
                                     [&](QMessageBox* box)
                                     {
                                         result.warning = box->text();
                                         // Set up before the box is closed: once it is gone the
                                         // file dialog is the modal window again, and without a
                                         // reject() it would stay open and the test would hang.
                                         OnNextModal<QFileDialog>(scope, [](QFileDialog* again)
                                                                  { again->reject(); });
                                         box->accept();
                                     });
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(typed));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // it still runs the file dialog's own checks.
            static_cast<QDialog*>(dialog)->accept();
        });
    CQtFileDialog host;
    result.bConfirmed = bOpen ? host.GetOpenFileName(request) : host.GetSaveFileName(request);
    result.fileName = request.fileName;
    return result;
}

TEST(QtFileDialog, OpenCompletesTheExtensionOnlyToFindAFile)
{
    const CScratchDir scratch("file-dialog-test");
    const fs::path& dir = scratch.Path();
    std::ofstream(dir / "no-extension") << "data";
    std::ofstream(dir / "region.dat") << "data";

    FileDialogRequest request;
    request.title = "Open";
    request.defaultExt = ".dat";
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    // Pairs of a shown text and its pattern, separated by "|" and ended by "||". Only the texts
    // appear in the list of types, so these two pairs give two entries.
    request.filter = "Velmora Files (*.dat)|*.dat|All Files (*.*)|*.*||";

    // This file exists exactly as typed, so ".dat" must not be added although the name has no
    // extension.
    const TypedName plain = TypeIntoFileDialog(true, request, (dir / "no-extension").string());
    EXPECT_TRUE(plain.bConfirmed);
    EXPECT_EQ(plain.fileName, (dir / "no-extension").string());
    EXPECT_EQ(plain.title, "Open");
    EXPECT_EQ(plain.shownFilters, QStringList({"Velmora Files (*.dat)", "All Files (*.*)"}));

    // There is no file called "region", but with the default extension there is one, so the
    // completed name is returned.
    const TypedName completed = TypeIntoFileDialog(true, request, (dir / "region").string());
    EXPECT_EQ(completed.fileName, (dir / "region.dat").string());

    // Neither "missing" nor "missing.dat" exists. The warning quotes the name without its folder
    // and without the extension that was tried.
    const TypedName missing = TypeIntoFileDialog(true, request, (dir / "missing").string());
    EXPECT_FALSE(missing.bConfirmed);
    EXPECT_EQ(missing.warning, "missing\nFile not found.\nPlease verify the correct file name "
                               "was given.");
}

TEST(QtFileDialog, SaveAddsTheExtensionAndWantsAnExistingFolder)
{
    const CScratchDir scratch("file-dialog-save-test");
    const fs::path& dir = scratch.Path();
    FileDialogRequest request;
    request.defaultExt = ".raw";
    request.flags = OFN_OVERWRITEPROMPT;
    request.filter = "Raw files (*.raw)|*.raw|All Files (*.*)|*.*||";

    // For saving, the extension is added without looking for a file: "layer" becomes "layer.raw"
    // although neither exists.
    const TypedName added = TypeIntoFileDialog(false, request, (dir / "layer").string());
    EXPECT_TRUE(added.bConfirmed);
    EXPECT_EQ(added.fileName, (dir / "layer.raw").string());
    // The request gives the extension with its dot, while Qt's default suffix is kept without one.
    EXPECT_EQ(added.suffix, "raw");

    // Here it is the folder that is missing, so the warning quotes the complete path and speaks of
    // the path instead of the file.
    const TypedName noFolder = TypeIntoFileDialog(false, request, "/no-such-folder/layer.raw");
    EXPECT_FALSE(noFolder.bConfirmed);
    EXPECT_EQ(noFolder.warning,
              "/no-such-folder/layer.raw\nPath does not exist.\nCheck the path and try again.");
}

} // namespace
