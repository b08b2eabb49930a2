// The viewer's application and main window on a real X server, driven by real key presses and
// pointer events sent through the server (XTest), so that they take the path a user's input
// takes through Qt's xcb platform: every accelerator, the keys that must do nothing, the menus
// by their mnemonics, the pointer report, a drag, the About window's closing rules and an error
// box. Run by xvfb_run.sh on an X server of its own.
#include "app/MainFrame.h"
#include "app/VelmoraApp.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/QtFileDialog.h"
#include "framework/QtMessageBox.h"
#include "framework/ScrollInfo.h"
#include "res/Resource.h"
#include "tests/XAppHarness.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr int LAYERS = 8;

// Remembers the keys that reach the application's widgets, so that a test knows when the server
// has delivered everything sent before a marker key.
class CKeyLog : public QObject
{
public:
    CKeyLog() { QCoreApplication::instance()->installEventFilter(this); }

    int m_nMarkers = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_F12)
            ++m_nMarkers;
        return false;
    }
};

class XInput : public XAppHarness
{
protected:
    void SetUp() override
    {
        XAppHarness::SetUp();
        StartOnX(MakeRegion());
        if (IsSkipped() || HasFatalFailure())
            return;
        m_input.SetNumLock(true);
        Settle();
    }

    // Eight layers in one multi-layer block, each layer's heights its own, so that each layer and
    // each zoom has a picture of its own.
    std::string MakeRegion()
    {
        CGeoFileBuilder builder;
        builder.SetMultiLayer(0, 0, 65,
                              [](int dx, int dy)
                              {
                                  std::vector<WORD> values;
                                  for (int n = 0; n < LAYERS; ++n)
                                      values.push_back(static_cast<WORD>(100 * n + dx + dy));
                                  return values;
                              });
        builder.SetComplex(3, 2, [](int dx, int dy) { return static_cast<WORD>(dx * 8 + dy); });
        return Write("region.dat", builder);
    }

    // Sends the strokes, then a marker key that no table knows, and waits until the marker has
    // arrived: everything sent before it has then been handled.
    void Type(const std::vector<KeyStroke>& strokes)
    {
        for (const KeyStroke& stroke : strokes)
        {
            m_input.Key(stroke.key, stroke.held);
            // A menu opened by a mnemonic takes the next key only once it shows.
            if (!stroke.held.empty() && stroke.held[0] == XK_Alt_L)
            {
                EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
            }
        }
        Settle();
    }

    // A pointer move over the main window as the marker, for windows that a key would close.
    void SettlePointer()
    {
        m_bMarkerCorner = !m_bMarkerCorner;
        const QPoint client = m_bMarkerCorner ? QPoint(6, 6) : QPoint(8, 8);
        m_input.MoveTo(Global(client));
        // The server delivers the move after what was sent before it, at the zoom that made.
        const auto reported = [&]
        {
            const CPoint scroll = View()->GetScrollOffset();
            const int nZoom = View()->m_nZoom;
            return CellPanes()[0] == " " + std::to_string((client.x() + scroll.x) * nZoom) + ",  " +
                                         std::to_string((client.y() + scroll.y) * nZoom) + " ";
        };
        ASSERT_TRUE(QTest::qWaitFor(reported));
    }

    // A marker sent while the server hands the focus back from a closing menu reaches no window
    // of ours; it goes again until one arrives.
    void Settle()
    {
        const int nBefore = m_log.m_nMarkers;
        const auto arrived = [&] { return m_log.m_nMarkers > nBefore; };
        bool bArrived = false;
        for (int attempt = 0; attempt < MARKER_ATTEMPTS && !bArrived; ++attempt)
        {
            m_input.Key(XK_F12);
            bArrived = QTest::qWaitFor(arrived, MARKER_WAIT_MS);
        }
        ASSERT_TRUE(bArrived);
        Repaint();
    }

    static constexpr int MARKER_ATTEMPTS = 5;
    static constexpr int MARKER_WAIT_MS = 1000;

    // The state each key case starts from: the block-kind map at 50 %, no dialog asked for.
    void Reset()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        theApp.m_pMainWnd->OnCmdMsg(ID_LAYER_BLOCKTYPE, nullptr);
        while (View()->m_nZoom < 2)
            theApp.m_pMainWnd->OnCmdMsg(ID_DISPLAY_ZOOMOUT, nullptr);
        while (View()->m_nZoom > 2)
            theApp.m_pMainWnd->OnCmdMsg(ID_DISPLAY_ZOOMIN, nullptr);
        m_dialogs.m_shown.clear();
        Repaint();
    }

    // The checked items of the Layers menu as the user sees them when it opens.
    std::vector<UINT> CheckedLayerItems() const
    {
        std::vector<UINT> checked;
        for (UINT nID = ID_LAYER_0; nID <= ID_LAYER_BLOCKTYPE; ++nID)
        {
            if (Item(nID)->isChecked())
                checked.push_back(nID);
        }
        return checked;
    }

    QAbstractScrollArea* AboutWindow() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            if (area && area->parentWidget() == Window() && area->isVisible())
                return area;
        }
        return nullptr;
    }

    // What the first real message box said while act ran, and whether it was gone in time.
    struct ClosedBox
    {
        std::string text;
        bool bClosed = false;
    };

    // Runs act with the real message boxes; the first box that shows is looked at by seen, if
    // given, and closed by its Return key.
    ClosedBox CloseBoxByReturn(const std::function<void()>& act,
                               const std::function<void(QMessageBox*)>& seen = {})
    {
        CQtMessageBox real(theApp.m_pszAppName);
        IMessageBoxHost* recording = AfxSetMessageBoxHost(&real);
        ClosedBox closed;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&]
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!box || !closed.text.empty() || !box->isVisible())
                                 return;
                             closed.text = box->text().toStdString();
                             if (seen)
                                 seen(box);
                             Activate(box);
                             m_input.Key(XK_Return);
                         });
        watch.start(20);
        act();
        closed.bClosed = QTest::qWaitFor(
            [&] { return !closed.text.empty() && QApplication::activeModalWidget() == nullptr; },
            10000);
        watch.stop();
        AfxSetMessageBoxHost(recording);
        return closed;
    }

    CKeyLog m_log;
    bool m_bMarkerCorner = false;
};

struct AccelCase
{
    const char* what;
    KeyStroke stroke;
    bool bNumLock;
    // The layer selection and zoom divisor afterwards; whether the Open dialog was asked for.
    int nLayer;
    int nZoom;
    bool bOpens;
};

constexpr int MAP = CVelmoraDoc::LAYER_BLOCKTYPE;

const AccelCase ACCEL_CASES[] = {
    {"Ctrl+O", {XK_o, {XK_Control_L}}, true, MAP, 2, true},
    // Open World's folder dialog.
    {"Ctrl+Shift+O", {XK_o, {XK_Control_L, XK_Shift_L}}, true, MAP, 2, true},
    {"Ctrl+Num+", {XK_KP_Add, {XK_Control_L}}, true, MAP, 1, false},
    {"Ctrl+Num-", {XK_KP_Subtract, {XK_Control_L}}, true, MAP, 4, false},
    {"Num+", {XK_KP_Add, {}}, true, MAP, 1, false},
    {"Num-", {XK_KP_Subtract, {}}, true, MAP, 4, false},
    {"Num 0", {XK_KP_0, {}}, true, 0, 2, false},
    {"Num 1", {XK_KP_1, {}}, true, 1, 2, false},
    {"Num 2", {XK_KP_2, {}}, true, 2, 2, false},
    {"Num 3", {XK_KP_3, {}}, true, 3, 2, false},
    {"Num 4", {XK_KP_4, {}}, true, 4, 2, false},
    {"Num 5", {XK_KP_5, {}}, true, 5, 2, false},
    {"Num 6", {XK_KP_6, {}}, true, 6, 2, false},
    {"Num 7", {XK_KP_7, {}}, true, 7, 2, false},
    // Keys that must do nothing.
    {"O", {XK_o, {}}, true, MAP, 2, false},

    {"main +", {XK_equal, {XK_Shift_L}}, true, MAP, 2, false},
    {"Ctrl+main +", {XK_equal, {XK_Control_L, XK_Shift_L}}, true, MAP, 2, false},
    {"main -", {XK_minus, {}}, true, MAP, 2, false},
    {"Ctrl+main -", {XK_minus, {XK_Control_L}}, true, MAP, 2, false},
    {"Shift+Num+", {XK_KP_Add, {XK_Shift_L}}, true, MAP, 2, false},
    {"main 0", {XK_0, {}}, true, MAP, 2, false},
    {"main 1", {XK_1, {}}, true, MAP, 2, false},
    {"main 3", {XK_3, {}}, true, MAP, 2, false},
    {"main 7", {XK_7, {}}, true, MAP, 2, false},
    {"Num 8", {XK_KP_8, {}}, true, MAP, 2, false},
    {"Ctrl+Num 1", {XK_KP_1, {XK_Control_L}}, true, MAP, 2, false},
    {"Num 0, Num Lock off", {XK_KP_0, {}}, false, MAP, 2, false},
    {"Num 1, Num Lock off", {XK_KP_1, {}}, false, MAP, 2, false},
    {"Num 5, Num Lock off", {XK_KP_5, {}}, false, MAP, 2, false},
    {"Num 7, Num Lock off", {XK_KP_7, {}}, false, MAP, 2, false},
};

TEST_F(XInput, EveryAcceleratorByItsEffectAndOtherKeysDoNothing)
{
    for (const AccelCase& c : ACCEL_CASES)
    {
        Reset();
        m_input.SetNumLock(c.bNumLock);
        Type({c.stroke});
        EXPECT_EQ(Doc()->m_nLayer, c.nLayer) << c.what;
        EXPECT_EQ(View()->m_nZoom, c.nZoom) << c.what;
        EXPECT_EQ(View()->m_picture.m_image.GetWidth(), 2048 / c.nZoom)
            << c.what << ": the picture";
        EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), " " + std::to_string(100 / c.nZoom) + " % ") << c.what;
        const UINT nChecked = c.nLayer == MAP ? ID_LAYER_BLOCKTYPE : ID_LAYER_0 + c.nLayer;
        EXPECT_EQ(CheckedLayerItems(), std::vector<UINT>{nChecked}) << c.what;
        ASSERT_EQ(m_dialogs.m_shown.size(), c.bOpens ? 1u : 0u) << c.what;
        if (c.bOpens)
        {
            EXPECT_TRUE(m_dialogs.m_shown[0].bOpen) << c.what;
        }
    }
    m_input.SetNumLock(true);
}

TEST_F(XInput, DisabledCommandsDoNotRunFromTheirKeys)
{
    Reset();
    Type({{XK_KP_Add, {}}});
    ASSERT_EQ(View()->m_nZoom, 1);
    Type({{XK_KP_Add, {}}}); // zoom in is disabled at 100 %
    EXPECT_EQ(View()->m_nZoom, 1);
    Type({{XK_KP_Subtract, {}}, {XK_KP_Subtract, {}}, {XK_KP_Subtract, {}}});
    ASSERT_EQ(View()->m_nZoom, 8);
    Type({{XK_KP_Subtract, {XK_Control_L}}});
    EXPECT_EQ(View()->m_nZoom, 8);
}

TEST_F(XInput, MenusByTheirMnemonics)
{
    Reset();
    Type({{XK_l, {XK_Alt_L}}, {XK_3, {}}});
    EXPECT_EQ(Doc()->m_nLayer, 3);
    Type({{XK_l, {XK_Alt_L}}, {XK_b, {}}});
    EXPECT_EQ(Doc()->m_nLayer, MAP);
    Type({{XK_d, {XK_Alt_L}}, {XK_i, {}}});
    EXPECT_EQ(View()->m_nZoom, 1);
    Type({{XK_d, {XK_Alt_L}}, {XK_o, {}}});
    EXPECT_EQ(View()->m_nZoom, 2);
    Type({{XK_l, {XK_Alt_L}}, {XK_0, {}}, {XK_d, {XK_Alt_L}}, {XK_e, {}}});
    EXPECT_TRUE(View()->m_bEnhanced);
    QWidget* bar = Window()->statusBar();
    Type({{XK_d, {XK_Alt_L}}, {XK_s, {}}});
    EXPECT_TRUE(bar->isHidden());
    Type({{XK_d, {XK_Alt_L}}, {XK_s, {}}});
    EXPECT_FALSE(bar->isHidden());
    Type({{XK_f, {XK_Alt_L}}, {XK_o, {}}});
    ASSERT_EQ(m_dialogs.m_shown.size(), 1u);
    EXPECT_TRUE(m_dialogs.m_shown[0].bOpen);
    Type({{XK_f, {XK_Alt_L}}, {XK_r, {}}});
    ASSERT_EQ(m_dialogs.m_shown.size(), 2u);
    EXPECT_FALSE(m_dialogs.m_shown[1].bOpen) << "the export's Save dialog";
    Type({{XK_h, {XK_Alt_L}}, {XK_a, {}}});
    EXPECT_TRUE(QTest::qWaitFor([this] { return AboutWindow() != nullptr; }));
}

// While a menu is open no accelerator runs: the keys are the menu's. A keypad digit types its
// digit, which picks the recent file of that number, and a digit without an item does nothing.
TEST_F(XInput, AnOpenMenuTakesTheKeysOfTheAcceleratorTable)
{
    const std::string region = Doc()->GetPathName();
    // The recent files: &1 other.dat, &2 region.dat.
    ASSERT_TRUE(theApp.OpenDocumentFile(Write("other.dat", CGeoFileBuilder()).c_str()));
    Reset();

    const KeyStroke strokes[] = {
        {XK_KP_Add, {}},        {XK_KP_Subtract, {}}, {XK_KP_Add, {XK_Control_L}},
        {XK_o, {XK_Control_L}}, {XK_KP_0, {}},        {XK_KP_7, {}},
    };
    for (const KeyStroke& stroke : strokes)
    {
        SCOPED_TRACE(stroke.key);
        Type({{XK_f, {XK_Alt_L}}, stroke});
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << stroke.key << ": still open";
        EXPECT_EQ(Doc()->m_nLayer, MAP) << stroke.key;
        EXPECT_EQ(View()->m_nZoom, 2) << stroke.key;
        EXPECT_TRUE(m_dialogs.m_shown.empty()) << stroke.key;
        Reset();
    }
    Type({{XK_f, {XK_Alt_L}}, {XK_KP_2, {}}});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), region) << "Num 2 picked the second recent file";

    // The arrows and Return still work in the menu: Layers opens at Layer 0.
    Type({{XK_l, {XK_Alt_L}}, {XK_Down, {}}, {XK_Down, {}}, {XK_Return, {}}});
    EXPECT_EQ(Doc()->m_nLayer, 2);
}

// The relief items by their mnemonics and by a click, as their check marks show; the status bar
// still reports the layer's heights.
TEST_F(XInput, ReliefItemsToggleByMnemonicAndByPointer)
{
    Reset();
    Type({{XK_KP_0, {}}, {XK_d, {XK_Alt_L}}, {XK_r, {}}});
    EXPECT_TRUE(View()->m_bReliefShading);
    Type({{XK_d, {XK_Alt_L}}, {XK_c, {}}});
    EXPECT_TRUE(View()->m_bColourRelief);
    EXPECT_TRUE(Item(ID_DISPLAY_RELIEF_SHADING)->isChecked());
    EXPECT_TRUE(Item(ID_DISPLAY_COLOUR_RELIEF)->isChecked());
    // Cell (2, 4) of layer 0 holds 0 + 2 + 4.
    m_input.MoveTo(Global(QPoint(1, 2)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return CellPanes()[1] == " 6 [0x0006]"; }))
        << CellPanes()[1];

    for (const UINT nID : {UINT(ID_DISPLAY_RELIEF_SHADING), UINT(ID_DISPLAY_COLOUR_RELIEF)})
    {
        Type({{XK_d, {XK_Alt_L}}});
        auto* display = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(display, nullptr);
        QAction* item = nullptr;
        for (QAction* action : display->actions())
        {
            if (!action->isSeparator() && action->data().toUInt() == nID)
                item = action;
        }
        ASSERT_NE(item, nullptr) << nID;
        m_input.Click(1, display->mapToGlobal(display->actionGeometry(item).center()));
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }))
            << nID;
        Settle();
    }
    EXPECT_FALSE(View()->m_bReliefShading);
    EXPECT_FALSE(View()->m_bColourRelief);
    EXPECT_FALSE(Item(ID_DISPLAY_RELIEF_SHADING)->isChecked());
    EXPECT_FALSE(Item(ID_DISPLAY_COLOUR_RELIEF)->isChecked());
}

TEST_F(XInput, MenuPromptsFollowThePointerOverItemsAndSeparators)
{
    Reset();
    Type({{XK_l, {XK_Alt_L}}});
    auto* layers = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(Pane(ID_SEPARATOR), "Display leyer 0 datas") << "opened by a key: its first item";
    const auto pointAt = [&](QAction* item)
    { m_input.MoveTo(layers->mapToGlobal(layers->actionGeometry(item).center())); };
    const auto shows = [this](const std::string& text)
    { return QTest::qWaitFor([&] { return Pane(ID_SEPARATOR) == text; }); };
    QAction* separator = nullptr;
    for (QAction* action : layers->actions())
    {
        if (action->isSeparator())
            separator = action;
    }
    ASSERT_NE(separator, nullptr);
    pointAt(layers->actions()[4]);
    EXPECT_TRUE(shows("Display leyer 4 datas")) << Pane(ID_SEPARATOR);
    pointAt(separator);
    EXPECT_TRUE(shows("")) << Pane(ID_SEPARATOR);
    pointAt(layers->actions()[6]);
    EXPECT_TRUE(shows("Display leyer 6 datas")) << Pane(ID_SEPARATOR);
    m_input.Key(XK_Escape);
    EXPECT_TRUE(shows("Ready")) << Pane(ID_SEPARATOR);
}

TEST_F(XInput, PointerReportAndDrag)
{
    Reset();
    Type({{XK_KP_0, {}}});
    // Zoom 2: one pixel is every second cell. Cell (2, 4) of layer 0 holds 0 + 2 + 4; cell
    // (26, 18) is (2, 2) in the complex block (3, 2).
    const struct
    {
        QPoint client;
        std::vector<std::string> panes;
    } points[] = {
        {{1, 2}, {" 2,  4 ", " 6 [0x0006]", " 0x40+00 "}},
        {{0, 0}, {" 0,  0 ", " 0 [0x0000]", " 0x40+00 "}},
        {{13, 9}, {" 26,  18 ", " 18 [0x0012]", " 0x4000 "}},
        {{100, 60}, {" 200,  120 ", " 0 [0x0000]", " 0x0000 "}},
    };
    for (const auto& p : points)
    {
        m_input.MoveTo(Global(p.client));
        EXPECT_TRUE(QTest::qWaitFor([&] { return CellPanes() == p.panes; }))
            << p.client.x() << "," << p.client.y() << ":" << CellPanes()[0] << "|" << CellPanes()[1]
            << "|" << CellPanes()[2];
    }

    // A drag with the left button pans the picture with the pointer.
    Type({{XK_KP_Add, {}}});
    ASSERT_EQ(View()->m_nZoom, 1);
    const CPoint before = View()->GetScrollOffset();
    m_input.Drag({Global(QPoint(300, 300)), Global(QPoint(250, 280)), Global(QPoint(200, 250))});
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            const CPoint now = View()->GetScrollOffset();
            return now.x == before.x + 100 && now.y == before.y + 50;
        }));
    // The report follows the panned picture: client (200, 250) is cell (300, 300).
    EXPECT_TRUE(QTest::qWaitFor([this] { return CellPanes()[0] == " 300,  300 "; }))
        << CellPanes()[0];
}

// Ctrl+wheel zooms in and out at the pointer: the cell under it stays under it, as far as the
// coarser divisor shows it; the plain wheel still scrolls.
TEST_F(XInput, CtrlWheelZoomsAtThePointerAndThePlainWheelScrolls)
{
    Reset();
    Type({{XK_KP_0, {}}, {XK_KP_Add, {}}}); // layer 0 at 100 %, whose picture can scroll
    const QPoint client =
        static_cast<QAbstractScrollArea*>(View()->GetSafeHwnd())->viewport()->rect().center();
    const auto scrollTo = [this](QPoint position)
    {
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = position.x();
        View()->SetScrollInfo(SB_HORZ, &info);
        info.nPos = position.y();
        View()->SetScrollInfo(SB_VERT, &info);
    };
    const auto cellUnder = [this](QPoint p)
    {
        const CPoint scroll = View()->GetScrollOffset();
        return QPoint((p.x() + scroll.x) * View()->m_nZoom, (p.y() + scroll.y) * View()->m_nZoom);
    };
    // Cells that the bars let stay under the pointer at 50 % as well as at 100 %.
    const struct
    {
        QPoint at;
        QPoint cell;
    } cases[] = {{client, {1024, 1024}}, {{6, 6}, {120, 200}}};
    for (const auto& c : cases)
    {
        scrollTo(c.cell - c.at);
        m_input.MoveTo(Global(c.at));
        ASSERT_EQ(cellUnder(c.at), c.cell);
        for (const int nZoom : {2, 1})
        {
            m_input.Wheel(nZoom < View()->m_nZoom, {XK_Control_L});
            ASSERT_TRUE(QTest::qWaitFor([&] { return View()->m_nZoom == nZoom; })) << nZoom;
            EXPECT_EQ(cellUnder(c.at), c.cell) << "zoom " << nZoom << " at " << c.at.x();
        }
    }

    const CPoint before = View()->GetScrollOffset();
    m_input.Wheel(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return View()->GetScrollOffset().y > before.y; }));
    EXPECT_EQ(View()->m_nZoom, 1);
}

TEST_F(XInput, AboutClosesAtAKeyALeftClickOrAClickOnTheMainWindowOnly)
{
    const QPoint middle(300, 125);
    struct Case
    {
        const char* what;
        std::function<void(QAbstractScrollArea*)> act;
        bool bCloses;
    };
    const Case cases[] = {
        {"key press", [this](QAbstractScrollArea*) { m_input.Key(XK_space); }, true},
        {"left click",
         [&](QAbstractScrollArea* about)
         { m_input.Click(1, about->viewport()->mapToGlobal(middle)); },
         true},
        {"click on the main window",
         [this](QAbstractScrollArea*) {
             m_input.Click(1, Global({5, 5}));
         },
         true},
        {"right click",
         [&](QAbstractScrollArea* about)
         { m_input.Click(3, about->viewport()->mapToGlobal(middle)); },
         false},
        {"mouse move",
         [&](QAbstractScrollArea* about)
         {
             m_input.MoveTo(about->viewport()->mapToGlobal(middle));
             m_input.MoveTo(about->viewport()->mapToGlobal(middle + QPoint(40, 20)));
         },
         false},
    };
    for (const Case& c : cases)
    {
        Type({{XK_h, {XK_Alt_L}}, {XK_a, {}}});
        ASSERT_TRUE(QTest::qWaitFor([this] { return AboutWindow() != nullptr; })) << c.what;
        const QPointer<QAbstractScrollArea> about(AboutWindow());
        ASSERT_TRUE(Activate(about));
        c.act(about);
        const auto closed = [&] { return about.isNull() || !about->isVisible(); };
        if (c.bCloses)
        {
            // Qt on xcb hears of a lost focus a moment after the server has moved it.
            EXPECT_TRUE(QTest::qWaitFor(closed)) << c.what;
        }
        else
        {
            SettlePointer();
            QTest::qWait(300);
            EXPECT_FALSE(closed()) << c.what;
        }
        if (about && about->isVisible())
        {
            m_input.Key(XK_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return about.isNull() || !about->isVisible(); }))
                << c.what;
        }
        ASSERT_TRUE(Activate(Window()));
        m_input.MoveTo(Global(QPoint(20, 20)));
    }
}

// The table's keys reach the frame while About has the focus, and About does not see them; any
// other key closes it, the Ctrl of Ctrl+O too, whose O then reaches the frame.
TEST_F(XInput, AboutPassesTheTablesKeysToTheFrame)
{
    Reset();
    Type({{XK_h, {XK_Alt_L}}, {XK_a, {}}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return AboutWindow() != nullptr; }));
    const QPointer<QAbstractScrollArea> about(AboutWindow());
    ASSERT_TRUE(Activate(about));
    m_input.Key(XK_KP_Add);
    m_input.Key(XK_KP_3);
    SettlePointer();
    EXPECT_EQ(View()->m_nZoom, 1);
    EXPECT_EQ(Doc()->m_nLayer, 3);
    EXPECT_TRUE(about && about->isVisible()) << "About saw no key";

    m_input.Key(XK_o, {XK_Control_L});
    EXPECT_TRUE(QTest::qWaitFor([&] { return about.isNull() || !about->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_dialogs.m_shown.size() == 1; }))
        << "Ctrl+O opened the dialog";
}

TEST_F(XInput, AnErrorBoxShowsTheReasonWithAnArrowAndClosesAtReturn)
{
    CGeoFileBuilder bad;
    bad.SetBadType(4, 4, 7);
    m_dialogs.m_answers.push_back(Write("bad.dat", bad));

    bool bArrow = false;
    const ClosedBox box =
        CloseBoxByReturn([this] { m_input.Key(XK_o, {XK_Control_L}); },
                         [&](QMessageBox*)
                         {
                             const QCursor* cursor = QGuiApplication::overrideCursor();
                             bArrow = !cursor || cursor->shape() == Qt::ArrowCursor;
                         });

    EXPECT_TRUE(box.bClosed);
    EXPECT_EQ(box.text, "Unexpected file format.");
    EXPECT_TRUE(bArrow) << "the box shows the arrow, not the wait cursor";
    EXPECT_EQ(Doc()->m_nLayer, CVelmoraDoc::LAYER_NONE) << "the failed open leaves it empty";
}

// File > Export layer Raw over the open file, here named by a hard link of it, is refused in the
// export's own box, and the file stays as it was.
TEST_F(XInput, AnExportOverTheOpenFileIsRefusedInABox)
{
    const std::filesystem::path region = Doc()->GetPathName();
    const std::filesystem::path link = region.parent_path() / "same.raw";
    std::filesystem::create_hard_link(region, link);
    const auto size = std::filesystem::file_size(region);
    m_dialogs.m_answers.push_back(link.string());

    const ClosedBox box = CloseBoxByReturn(
        [this]
        {
            m_input.Key(XK_f, {XK_Alt_L});
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
            m_input.Key(XK_r);
        });

    EXPECT_TRUE(box.bClosed);
    EXPECT_EQ(box.text, "Can't create file");
    EXPECT_EQ(std::filesystem::file_size(region), size);
    EXPECT_EQ(std::filesystem::hard_link_count(region), 2u);
}

// The main window's grab while a message box was up, the box's place in the frame's coordinates.
struct BoxGrab : WindowGrab
{
    QRect box;

    // The sampled pixels of the widgets that the screen shows otherwise, the box's left out.
    int StalePixels() const { return WindowGrab::StalePixels(box); }
};

class XErrorBox : public XInput
{
protected:
    void SetUp() override
    {
        XInput::SetUp();
        m_pRecordingBox = AfxSetMessageBoxHost(&m_realBox);
        m_pScriptedDialog = AfxSetFileDialogHost(&m_realDialog);
    }
    void TearDown() override
    {
        AfxSetFileDialogHost(m_pScriptedDialog);
        AfxSetMessageBoxHost(m_pRecordingBox);
        XInput::TearDown();
    }

    // Runs act, answers the Open dialog, if one comes, with path, and grabs the screen once the
    // message box that follows has been up for a moment; then closes the box by its key.
    BoxGrab GrabWhileTheBoxIsUp(const std::function<void()>& act, const std::string& path = {})
    {
        BoxGrab grab;
        bool bAnswered = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&]
                         {
                             QWidget* modal = QApplication::activeModalWidget();
                             if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog)
                             {
                                 if (!bAnswered)
                                     AnswerDialog(dialog, path);
                                 bAnswered = true;
                             }
                             auto* box = qobject_cast<QMessageBox*>(modal);
                             if (box && box->isVisible() && grab.screen.isNull())
                                 grab = GrabAround(box);
                         });
        watch.start(20);
        act();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !grab.screen.isNull() && QApplication::activeModalWidget() == nullptr; },
            15000));
        return grab;
    }

    // A picture that fills the view.
    void ShowRegion(const std::string& path)
    {
        ASSERT_TRUE(theApp.OpenDocumentFile(path.c_str()));
        Type({{XK_KP_0, {}}, {XK_KP_Add, {}}});
    }

    QPoint ViewCorner() const { return View()->GetClientWidget()->mapTo(Window(), QPoint(4, 4)); }

private:
    void AnswerDialog(QFileDialog* dialog, const std::string& path)
    {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        Activate(dialog);
        m_input.Key(XK_Return);
    }

    BoxGrab GrabAround(QMessageBox* box)
    {
        // What the window system asked of the window is done once the box is painted.
        QTest::qWait(300);
        const BoxGrab grab{WindowGrab::Of(Window()),
                           box->frameGeometry().translated(-Window()->frameGeometry().topLeft())};
        Activate(box);
        m_input.Key(XK_Return);
        return grab;
    }

    CQtMessageBox m_realBox{theApp.m_pszAppName};
    CQtFileDialog m_realDialog;
    IMessageBoxHost* m_pRecordingBox = nullptr;
    IFileDialogHost* m_pScriptedDialog = nullptr;
};

// While the failure's box is up, the screen shows the main window as its widgets hold it, the
// empty document after a format error: no pixels of the Open dialog, of the progress window or
// of the previous picture stay behind.
TEST_F(XErrorBox, AfterAFormatErrorTheScreenShowsTheEmptyDocument)
{
    const std::string region = Doc()->GetPathName();
    CGeoFileBuilder bad;
    bad.SetBadType(200, 200, 7);
    CGeoFileBuilder truncated;
    truncated.TruncateAt(300000);
    const struct
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"bad block type", Write("bad.dat", bad)},
        {"short file", Write("short.dat", truncated)},
    };
    for (const auto& c : cases)
    {
        ShowRegion(region);
        const QImage before = Window()->grab().toImage();
        const BoxGrab grab =
            GrabWhileTheBoxIsUp([this] { m_input.Key(XK_o, {XK_Control_L}); }, c.path);
        EXPECT_EQ(Doc()->m_nLayer, CVelmoraDoc::LAYER_NONE) << c.what;
        EXPECT_EQ(grab.StalePixels(), 0) << c.what;
        EXPECT_NE(grab.screen.pixel(ViewCorner() + grab.client), before.pixel(ViewCorner()))
            << c.what << ": the view shows the empty document, not the picture before";
        Settle();
    }
}

// A recent file that is gone: the box says so over the picture that stays, with no pixels of the
// menu left behind.
TEST_F(XErrorBox, AFileThatCannotBeOpenedLeavesThePictureUnderTheBox)
{
    const std::string region = Doc()->GetPathName();
    const std::string gone = Write("gone.dat", CGeoFileBuilder());
    ASSERT_TRUE(theApp.OpenDocumentFile(gone.c_str()));
    ShowRegion(region); // the recent files: &1 region.dat, &2 gone.dat
    std::filesystem::remove(gone);
    const QImage before = Window()->grab().toImage();
    const BoxGrab grab = GrabWhileTheBoxIsUp(
        [this]
        {
            m_input.Key(XK_f, {XK_Alt_L});
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
            m_input.Key(XK_2);
        });
    EXPECT_EQ(Doc()->GetPathName(), region);
    EXPECT_EQ(grab.StalePixels(), 0);
    EXPECT_EQ(grab.screen.pixel(ViewCorner() + grab.client), before.pixel(ViewCorner()));
}

} // namespace
