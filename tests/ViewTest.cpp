// The map view in a window of its own under the offscreen platform: painting, the scroll bars,
// dragging, the pointer report, zooming and the enhanced view, on generated geodata files.
#include "docview/VelmoraView.h"
#include "framework/CmdUI.h"
#include "framework/Dc.h"
#include "res/Resource.h"
#include "tests/StatusRefreshLog.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ViewHost.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr UINT ID_ZOOMIN = ID_DISPLAY_ZOOMIN;
constexpr UINT ID_ZOOMOUT = ID_DISPLAY_ZOOMOUT;
constexpr UINT ID_ENHANCED = ID_DISPLAY_ENHANCED;
// A window colour that no grey picture can show.
const QColor WINDOW_COLOUR(20, 200, 40);

// The stored height of a complex cell whose layer-0 pixel is value.
WORD HeightShowing(int value)
{
    // The value goes into the high byte and the top bit is flipped: 100 gives 0xE400 and 150 gives
    // 0x1600. Pass 0 to 255, since the cast to WORD drops anything above the high byte, so that
    // 256 would come out like 0.
    return static_cast<WORD>((value << 8) ^ 0x8000);
}

// Complex blocks whose layer-0 pixels vary along both axes, and one flat and one two-layer
// block at the top-left, so that the block-kind map holds all three kinds.
std::vector<BYTE> MakeGradientFile()
{
    CGeoFileBuilder builder;
    // Counted over the whole map, cell (x, y) gets the pixel (x + 3 * y) & 255, so one step across
    // changes it by 1 and one step down by 3, and swapped axes or a shifted picture show up as
    // wrong values. Cell (74, 182) gives 74 + 546 = 620, which the mask turns into 108.
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            builder.SetComplex(bx, by,
                               [bx, by](int dx, int dy)
                               { return HeightShowing((bx * 8 + dx + 3 * (by * 8 + dy)) & 255); });
    // These two calls have to follow the loop, because they replace the complex blocks that it has
    // just put at (0, 0) and (1, 0).
    builder.SetFlat(0, 0, 0, 0);
    builder.SetMultiLayer(1, 0, 65, [](int, int) { return std::vector<WORD>{100, 200}; });
    return builder.Bytes();
}

// Sampled every 8th cell its pixels are 100 or 150 only; every 4th cell adds 90, 160 and 125.
std::vector<BYTE> MakeNarrowRangeFile()
{
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            builder.SetComplex(bx, by,
                               [bx, by](int dx, int dy)
                               {
                                   // The corner of a block is the one cell of it that a step of 8
                                   // hits. Block (5, 5) alone holds 150 there, which is pixel (5,
                                   // 5) of the picture at zoom 8; the other corners hold 100.
                                   if (dx == 0 && dy == 0)
                                       return HeightShowing(bx == 5 && by == 5 ? 150 : 100);
                                   if (dx == 4 && dy == 0)
                                       return HeightShowing(90);
                                   if (dx == 0 && dy == 4)
                                       return HeightShowing(160);
                                   // At a step of 4 this is reached by cell (4, 4) of a block,
                                   // which makes 125 the fifth value of that picture. The cells
                                   // between the steps hold it too, but show up only at zoom 2 and
                                   // 1.
                                   return HeightShowing(125);
                               });
    return builder.Bytes();
}

// A pair of coordinates that gtest can compare and print, used for client points, scroll positions
// and cells alike. The unit is therefore up to the place of use.
struct Pos
{
    int x;
    int y;
    bool operator==(const Pos&) const = default;
};

// It stands in the same namespace as Pos so that gtest finds it by argument-dependent lookup;
// without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Pos& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

// The view, counting the repaints it asks for.
class CCountingView : public CVelmoraView
{
public:
    // Records the erase flag before passing the call on, so the view behaves as usual while the
    // tests read how often and in what manner it asked for a repaint.
    void Invalidate(BOOL bErase) override
    {
        m_invalidates.push_back(bErase);
        CVelmoraView::Invalidate(bErase);
    }
    BOOL OnEraseBkgnd(CDC* pDC) override
    {
        ++m_erases;
        return CVelmoraView::OnEraseBkgnd(pDC);
    }
    // One entry for each call, in order. Comparing the list with std::vector<BOOL>(n, FALSE)
    // checks both the number of repaints and that none of them asked for an erase.
    std::vector<BOOL> m_invalidates;
    int m_erases = 0;
};

using ViewHost = CViewHost<CCountingView>;

class ViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The directory comes first, because the path functions below dereference s_dir.
        s_dir.emplace("view-test");
        CGeoFileBuilder::WriteFile(GradientPath(), MakeGradientFile());
        CGeoFileBuilder::WriteFile(NarrowRangePath(), MakeNarrowRangeFile());
        CGeoFileBuilder::WriteFile(EmptyPath(), {});
        // Kept before the change so that TearDownTestSuite can put it back for suites that run
        // later in the same process.
        s_palette = QApplication::palette();
        QPalette palette = *s_palette;
        palette.setColor(QPalette::Base, WINDOW_COLOUR);
        QApplication::setPalette(palette);
    }
    static void TearDownTestSuite()
    {
        QApplication::setPalette(*s_palette);
        s_dir.reset();
    }

    static std::string GradientPath() { return s_dir->File("gradient.dat"); }
    static std::string NarrowRangePath() { return s_dir->File("narrow.dat"); }
    static std::string EmptyPath() { return s_dir->File("empty.dat"); }

    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so a test never runs on a
        // window that was not created or shown.
        ASSERT_TRUE(m_viewHost.Create());
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        SetClientSize(800, 600);
        // Qt drops a move to where the pointer already is, and the last test may have left it
        // anywhere over the view: park it in the host's corner, outside the view.
        QTest::mouseMove(m_window.windowHandle(),
                         QPoint(m_window.width() - 1, m_window.height() - 1));
        // Creating, showing and sizing the window may already have caused repaints and reports;
        // the tests count from zero after this point.
        m_view.m_invalidates.clear();
        m_refreshes.Clear();
    }

    // Opens the file and brings the client back to the size the test last asked for. A failed
    // assertion leaves only this function, not the test that called it.
    void Open(const std::string& path)
    {
        ASSERT_TRUE(m_viewHost.Open(path));
        // The bars that came with the picture took their room from the client.
        SetClientSize(m_clientSize.width(), m_clientSize.height());
        m_view.m_invalidates.clear();
    }

    QWidget* Client() const { return m_viewHost.Client(); }
    QScrollBar* HorzBar() const { return m_viewHost.Area()->horizontalScrollBar(); }
    QScrollBar* VertBar() const { return m_viewHost.Area()->verticalScrollBar(); }

    // Sizes the view so that its client area is exactly cx x cy.
    void SetClientSize(int cx, int cy)
    {
        // Remembered because scroll bars that come or go change the client's size; Open and ZoomTo
        // use it to restore the size afterwards.
        m_clientSize = QSize(cx, cy);
        ASSERT_TRUE(m_viewHost.SetClientSize(m_clientSize)) << "no client of " << cx << " x " << cy;
        // The view keeps its own record of the client size, and the expected scroll ranges below
        // hold only if that record has followed the widget.
        ASSERT_EQ(m_view.m_sizeClient.cx, cx);
        ASSERT_EQ(m_view.m_sizeClient.cy, cy);
    }

    Pos Positions() const
    {
        const CPoint p = m_view.GetScrollOffset();
        return {p.x, p.y};
    }

    // RGB32 pixels read back with full alpha, as qRgb and QColor::rgb build them, so colours can
    // be compared directly.
    QImage Grab() const { return Client()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The colour that the picture's pixel (col, row) shows through its colour table.
    QRgb PictureColour(int col, int row) const
    {
        const CDibImage& image = m_view.m_picture.m_image;
        const BYTE value = image.GetBits()[row * image.GetPitch() + col];
        RGBQUAD entry;
        image.GetColorTable(value, 1, &entry);
        return qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    }

    BYTE TableEntry(int index) const
    {
        RGBQUAD entry;
        m_view.m_picture.m_image.GetColorTable(index, 1, &entry);
        return entry.rgbRed;
    }

    // Pointer events as the window system delivers them to the host window, at client
    // coordinates of the view.
    QPoint InHost(int x, int y) const { return Client()->mapTo(&m_window, QPoint(x, y)); }
    void MoveTo(int x, int y) { QTest::mouseMove(m_window.windowHandle(), InHost(x, y)); }
    void Press(int x, int y)
    {
        QTest::mousePress(m_window.windowHandle(), Qt::LeftButton, {}, InHost(x, y));
    }
    void Release(int x, int y)
    {
        QTest::mouseRelease(m_window.windowHandle(), Qt::LeftButton, {}, InHost(x, y));
    }
    Pos LastCell() const
    {
        const std::vector<CPoint>& cells = m_refreshes.m_cells;
        // The placeholder for no report makes a comparison fail with a readable value, where
        // back() on an empty vector would be undefined.
        return cells.empty() ? Pos{-1, -1} : Pos{cells.back().x, cells.back().y};
    }

    // Asks the view for the state of a command as a menu would show it. The check mark set
    // beforehand lets a test tell a handler that clears the mark from one that leaves it alone.
    CCmdUI Update(UINT nID, int nCheckBefore = 0)
    {
        CCmdUI ui(nID);
        ui.SetCheck(nCheckBefore);
        ui.DoUpdate(&m_view, true);
        return ui;
    }

    // The zoom is a divisor, 1, 2, 4 or 8, so a larger number means zooming out. It goes through
    // the real commands one step at a time: from 2 to 8 takes two. A value beyond 8 fails at the
    // disabled command instead of looping for ever.
    void ZoomTo(int nZoom)
    {
        while (m_view.m_nZoom < nZoom)
            ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMOUT));
        while (m_view.m_nZoom > nZoom)
            ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMIN));
        // A zoom step can show or hide the scroll bars, which changes the room left for the
        // client.
        SetClientSize(m_clientSize.width(), m_clientSize.height());
        m_view.m_invalidates.clear();
    }

    // Optional, so that the directory and the palette are made in SetUpTestSuite and not during
    // static initialisation.
    static inline std::optional<CScratchDir> s_dir;
    static inline std::optional<QPalette> s_palette;
    // Declared ahead of the host, so it is constructed before the view and destroyed after it.
    CStatusRefreshLog m_refreshes;
    ViewHost m_viewHost;
    // This reference and the next one point into m_viewHost and must stay declared after it.
    CCountingView& m_view = m_viewHost.View();
    QWidget& m_window = m_viewHost.Window();
    QSize m_clientSize;
};

TEST_F(ViewTest, WithoutAFileOnlyTheWindowColourIsPainted)
{
    QImage expected(800, 600, QImage::Format_RGB32);
    expected.fill(WINDOW_COLOUR);
    EXPECT_EQ(Grab(), expected);
    EXPECT_GT(m_refreshes.m_nViewRefreshes, 0) << "a paint refreshes the view panes";

    EXPECT_FALSE(HorzBar()->isVisible());
    EXPECT_FALSE(VertBar()->isVisible());
    EXPECT_FALSE(Update(ID_ZOOMIN).IsEnabled());
    EXPECT_FALSE(Update(ID_ZOOMOUT).IsEnabled());
    // Disabled without a picture, its check mark left as it was.
    const CCmdUI enhanced = Update(ID_ENHANCED, 1);
    EXPECT_FALSE(enhanced.IsEnabled());
    EXPECT_EQ(enhanced.GetCheck(), 1);

    // Nothing to zoom: a command that arrives anyway does nothing.
    m_view.OnZoomIn();
    m_view.OnZoomOut();
    EXPECT_EQ(m_view.m_nZoom, 2);
    EXPECT_TRUE(m_view.m_invalidates.empty());

    // The pointer is still reported; the status bar decides what an empty grid shows.
    MoveTo(10, 20);
    // The divisor is 2 even without a file, so client point (10, 20) is cell (20, 40).
    EXPECT_EQ(LastCell(), (Pos{20, 40}));
}

TEST_F(ViewTest, OpeningAFileShowsThePictureAndAnEmptyOneTakesItAway)
{
    Open(GradientPath());
    EXPECT_EQ(m_view.m_picture.m_image.GetWidth(), 1024);
    EXPECT_EQ(m_view.m_picture.m_image.GetHeight(), 1024);
    EXPECT_TRUE(HorzBar()->isVisible());
    EXPECT_TRUE(VertBar()->isVisible());
    EXPECT_TRUE(Update(ID_ZOOMIN).IsEnabled());
    EXPECT_TRUE(Update(ID_ZOOMOUT).IsEnabled());

    Open(EmptyPath());
    EXPECT_TRUE(m_view.m_picture.m_image.IsNull());
    EXPECT_FALSE(HorzBar()->isVisible());
    EXPECT_FALSE(VertBar()->isVisible());
    EXPECT_EQ(Grab().pixel(0, 0), WINDOW_COLOUR.rgb());
}

TEST_F(ViewTest, PaintedPixelsAreThePictureSeenThroughItsColourTable)
{
    Open(GradientPath());
    m_viewHost.SetPositions(37, 91);
    ASSERT_EQ(Positions(), (Pos{37, 91}));
    const QImage shown = Grab();
    // The points are the origin, one step along each axis, one inside and the last client pixel.
    // Client (0, 0) shows picture pixel (37, 91), which is cell (74, 182).
    for (const Pos p : {Pos{0, 0}, Pos{1, 0}, Pos{0, 1}, Pos{313, 207}, Pos{799, 599}})
        EXPECT_EQ(shown.pixel(p.x, p.y), PictureColour(p.x + 37, p.y + 91)) << p;
}

// With a device pixel ratio of 2 (ctest view_tests_hidpi runs this at QT_SCALE_FACTOR=2) a
// picture pixel is a whole block of 2 x 2 device pixels of its own colour: no smoothing blurs
// neighbouring cells into each other.
TEST_F(ViewTest, OnAHiDpiScreenEveryPictureIsInWholeBlocksOfDevicePixels)
{
    if (Client()->devicePixelRatioF() != 2)
        GTEST_SKIP() << "needs a device pixel ratio of 2 (QT_SCALE_FACTOR=2)";
    Open(GradientPath());
    ZoomTo(1);
    m_viewHost.SetPositions(37, 91);
    const QImage shown = Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), Client()->size() * 2);
    for (const Pos p : {Pos{0, 0}, Pos{1, 0}, Pos{0, 1}, Pos{313, 207}, Pos{399, 299}})
    {
        // The four device pixels of a block must match exactly: device (2, 0) to (3, 1) belong to
        // client point (1, 0).
        for (const Pos d : {Pos{0, 0}, Pos{1, 0}, Pos{0, 1}, Pos{1, 1}})
            EXPECT_EQ(shown.pixel(2 * p.x + d.x, 2 * p.y + d.y), PictureColour(p.x + 37, p.y + 91))
                << p << " + " << d;
    }
}

TEST_F(ViewTest, PositionsRunOverThePictureAndTheLastColumnIsMargin)
{
    Open(GradientPath());
    m_viewHost.SetPositions(100000, 100000);
    // The range ends at picture size + 1 - client size: 1024 + 1 - 800 = 225 across and 1024 + 1 -
    // 600 = 425 down. Larger requests stop there, and negative ones stop at 0.
    EXPECT_EQ(Positions(), (Pos{225, 425}));
    EXPECT_EQ(HorzBar()->maximum(), 225);
    EXPECT_EQ(VertBar()->maximum(), 425);
    EXPECT_EQ(HorzBar()->value(), 225);
    m_viewHost.SetPositions(-5, -5);
    EXPECT_EQ(Positions(), (Pos{0, 0}));

    m_viewHost.SetPositions(225, 425);
    const QImage shown = Grab();
    // At the far end client column 798 shows picture column 798 + 225 = 1023, the last one, and
    // column 799 is the margin. Down the side, row 598 + 425 = 1023 works the same way.
    EXPECT_EQ(shown.pixel(798, 0), PictureColour(1023, 425));
    EXPECT_EQ(shown.pixel(799, 0), WINDOW_COLOUR.rgb());
    EXPECT_EQ(shown.pixel(0, 598), PictureColour(225, 1023));
    EXPECT_EQ(shown.pixel(0, 599), WINDOW_COLOUR.rgb());
}

TEST_F(ViewTest, AClientWiderThanThePictureHidesItsBar)
{
    Open(GradientPath());
    // 1024 + 1 - 1025 leaves a range of 0, so there is nothing to scroll. One pixel less, below,
    // leaves a range of 1 and brings the bar back.
    SetClientSize(1025, 600);
    EXPECT_FALSE(HorzBar()->isVisible());
    m_viewHost.SetPositions(50, 0);
    EXPECT_EQ(Positions().x, 0);
    const QImage shown = Grab();
    EXPECT_EQ(shown.pixel(1023, 10), PictureColour(1023, 10));
    EXPECT_EQ(shown.pixel(1024, 10), WINDOW_COLOUR.rgb());

    SetClientSize(1024, 600);
    EXPECT_TRUE(HorzBar()->isVisible());
    m_viewHost.SetPositions(50, 0);
    EXPECT_EQ(Positions().x, 1);
    EXPECT_EQ(HorzBar()->maximum(), 1);
}

TEST_F(ViewTest, ScrollCodesMoveByLinesAndHalfPagesWithinTheRange)
{
    Open(GradientPath());
    // The odd height shows the rounding of half a page: 601 / 2 gives 300.
    SetClientSize(800, 601);
    struct Case
    {
        int nBar;
        UINT nCode;
        int nStart;
        int nExpected;
        // The exact number of Invalidate calls expected. The two ends differ: a line left at 0
        // asks for none, a line right at 225 asks for one.
        size_t nRepaints;
    };
    const Case cases[] = {
        {SB_HORZ, SB_LINERIGHT, 0, 4, 1},
        {SB_HORZ, SB_LINELEFT, 10, 6, 1},
        {SB_HORZ, SB_LINELEFT, 0, 0, 0},
        {SB_HORZ, SB_PAGERIGHT, 0, 225, 1}, // 400 asked, the bar keeps its last position
        {SB_HORZ, SB_PAGELEFT, 225, 0, 1},
        {SB_HORZ, SB_LINERIGHT, 225, 225, 1}, // at the end: the unchanged picture once more
        {SB_HORZ, SB_LEFT, 100, 100, 0},
        {SB_HORZ, SB_RIGHT, 100, 100, 0},
        {SB_HORZ, SB_ENDSCROLL, 100, 100, 0},
        {SB_VERT, SB_LINEDOWN, 0, 5, 1},
        {SB_VERT, SB_LINEUP, 3, 0, 1},
        {SB_VERT, SB_PAGEDOWN, 0, 300, 1},
        {SB_VERT, SB_PAGEUP, 350, 50, 1},
        {SB_VERT, SB_TOP, 100, 100, 0},
        {SB_VERT, SB_BOTTOM, 100, 100, 0},
    };
    for (const Case& c : cases)
    {
        m_viewHost.SetPositions(c.nStart, c.nStart);
        // Each case starts from an empty list, without entries from the case before it or from the
        // positioning.
        m_view.m_invalidates.clear();
        if (c.nBar == SB_HORZ)
            m_view.OnHScroll(c.nCode, 0, nullptr);
        else
            m_view.OnVScroll(c.nCode, 0, nullptr);
        const Pos p = Positions();
        EXPECT_EQ(c.nBar == SB_HORZ ? p.x : p.y, c.nExpected)
            << "bar " << c.nBar << " code " << c.nCode << " from " << c.nStart;
        EXPECT_EQ(m_view.m_invalidates, std::vector<BOOL>(c.nRepaints, FALSE))
            << "bar " << c.nBar << " code " << c.nCode << " from " << c.nStart;
    }
}

TEST_F(ViewTest, TheBarsActionsBecomeScrollCodesAndTheBarMovesOnlyByTheView)
{
    Open(GradientPath());
    m_viewHost.SetPositions(100, 100);

    // A line is 4 pixels across, so 100 becomes 104; the page step below is half the height of
    // 600, so 100 becomes 400.
    HorzBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Positions(), (Pos{104, 100}));
    VertBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Positions(), (Pos{104, 400}));
    EXPECT_EQ(VertBar()->value(), 400);

    // Jumps to either end are refused, and the bar stays where the view left it.
    m_view.m_invalidates.clear();
    HorzBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    VertBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Positions(), (Pos{104, 400}));
    EXPECT_EQ(HorzBar()->value(), 104);
    EXPECT_EQ(VertBar()->value(), 400);
    EXPECT_TRUE(m_view.m_invalidates.empty());

    // Dragging the thumb repaints at every move; letting go of it changes nothing more.
    HorzBar()->setSliderDown(true);
    // Qt emits sliderMoved only while the slider is down, so setSliderDown has to come first.
    HorzBar()->setSliderPosition(150);
    HorzBar()->setSliderPosition(170);
    EXPECT_EQ(Positions().x, 170);
    EXPECT_EQ(m_view.m_invalidates.size(), 2u);
    HorzBar()->setSliderDown(false);
    EXPECT_EQ(Positions().x, 170);
    EXPECT_EQ(HorzBar()->value(), 170);
    EXPECT_EQ(m_view.m_invalidates.size(), 2u);
}

TEST_F(ViewTest, DraggingPansFromThePressAndTheBarsHoldTheirEnds)
{
    Open(GradientPath());
    ZoomTo(1);
    m_viewHost.SetPositions(200, 50);

    Press(100, 100);
    EXPECT_TRUE(m_view.m_bDragging);
    EXPECT_EQ(QWidget::mouseGrabber(), Client());
    MoveTo(60, 130);
    // The position is the one at the press minus the pointer's way since then: 200 - (60 - 100) =
    // 240 and 50 - (130 - 100) = 20.
    EXPECT_EQ(Positions(), (Pos{240, 20}));
    MoveTo(300, 400);
    EXPECT_EQ(Positions(), (Pos{0, 0}));
    MoveTo(100, 100);
    // Back at the press point the start position returns, although the move before was cut off at
    // 0. Adding up single moves from the clamped position would end elsewhere.
    EXPECT_EQ(Positions(), (Pos{200, 50}));
    EXPECT_EQ(m_view.m_invalidates, std::vector<BOOL>(3, FALSE));

    // The view holds the pointer: beyond its right edge it still pans and reports the cell,
    // and the release there ends the drag.
    const int outside = 800 + ViewHost::MARGIN / 2;
    MoveTo(outside, 100);
    // The way to the right is more than 700 pixels, so 200 minus it stops at 0, while the height
    // is unchanged at 50. The reported cell then has row 100 + 50 = 150 at zoom 1.
    EXPECT_EQ(Positions(), (Pos{0, 50}));
    EXPECT_EQ(LastCell(), (Pos{outside, 150}));
    m_view.m_invalidates.clear();
    Release(outside, 100);
    EXPECT_FALSE(m_view.m_bDragging);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_TRUE(m_view.m_invalidates.empty()) << "the release repainted";
    MoveTo(50, 50);
    EXPECT_EQ(Positions(), (Pos{0, 50}));
}

TEST_F(ViewTest, LosingActivationEndsADragWithARepaint)
{
    Open(GradientPath());
    // The window has to be active before it can lose activation to the other one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    Press(100, 100);
    ASSERT_TRUE(m_view.m_bDragging);
    m_view.m_invalidates.clear();

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    EXPECT_FALSE(m_view.m_bDragging);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(m_view.m_invalidates, std::vector<BOOL>{FALSE});
    // Lets go of the button that Press left down, so that no held button carries over into what
    // follows.
    QTest::mouseRelease(m_window.windowHandle(), Qt::LeftButton, {}, InHost(100, 100));

    // Without a drag, cancel mode has nothing to end.
    m_view.m_invalidates.clear();
    m_view.OnCancelMode();
    EXPECT_TRUE(m_view.m_invalidates.empty());
}

TEST_F(ViewTest, ThePointerReportsTheCellUnderItAtTheZoom)
{
    Open(GradientPath());
    ZoomTo(4);
    // The picture is 512 pixels wide at zoom 4 and would fit the usual client. At 400 the range is
    // 512 + 1 - 400 = 113, which makes position 100 reachable.
    SetClientSize(400, 400);
    m_viewHost.SetPositions(100, 50);
    MoveTo(10, 20);
    // The position is added before multiplying: (10 + 100) * 4 = 440 and (20 + 50) * 4 = 280.
    EXPECT_EQ(LastCell(), (Pos{440, 280}));

    ZoomTo(1);
    m_viewHost.SetPositions(0, 0);
    // The pointer already rests at (10, 20), and Qt drops a move to the same place, so it steps
    // aside first. That makes three reports in all.
    MoveTo(11, 20);
    MoveTo(10, 20);
    EXPECT_EQ(LastCell(), (Pos{10, 20}));
    EXPECT_EQ(m_refreshes.m_cells.size(), 3u);
}

TEST_F(ViewTest, ZoomingInKeepsThePositions)
{
    Open(GradientPath());
    m_viewHost.SetPositions(100, 100);
    MoveTo(0, 0);
    EXPECT_EQ(LastCell(), (Pos{200, 200}));

    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMIN));
    EXPECT_EQ(m_view.m_nZoom, 1);
    EXPECT_EQ(m_view.m_picture.m_image.GetWidth(), 2048);
    EXPECT_EQ(HorzBar()->maximum(), 2048 + 1 - 800);
    EXPECT_EQ(Positions(), (Pos{100, 100}));
    EXPECT_EQ(m_view.m_invalidates, std::vector<BOOL>{FALSE});
    MoveTo(0, 1);
    MoveTo(0, 0);
    EXPECT_EQ(LastCell(), (Pos{100, 100}));

    EXPECT_FALSE(Update(ID_ZOOMIN).IsEnabled());
    EXPECT_FALSE(RunEnabledCommand(&m_view, ID_ZOOMIN));
    m_view.OnZoomIn();
    EXPECT_EQ(m_view.m_nZoom, 1);
}

TEST_F(ViewTest, ZoomingOutStopsAtEightWhereThePictureFitsWithBothMargins)
{
    Open(GradientPath());
    ZoomTo(1);
    for (const int nZoom : {2, 4, 8})
    {
        ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMOUT));
        EXPECT_EQ(m_view.m_nZoom, nZoom);
        EXPECT_EQ(m_view.m_picture.m_image.GetWidth(), 2048 / nZoom);
    }
    EXPECT_FALSE(Update(ID_ZOOMOUT).IsEnabled());
    EXPECT_TRUE(Update(ID_ZOOMIN).IsEnabled());
    m_view.m_invalidates.clear();
    const BYTE* bits = m_view.m_picture.m_image.GetBits();
    EXPECT_FALSE(RunEnabledCommand(&m_view, ID_ZOOMOUT));
    m_view.OnZoomOut();
    EXPECT_EQ(m_view.m_nZoom, 8);
    EXPECT_EQ(m_view.m_picture.m_image.GetBits(), bits) << "the picture was rebuilt";
    EXPECT_TRUE(m_view.m_invalidates.empty());

    EXPECT_FALSE(HorzBar()->isVisible());
    EXPECT_FALSE(VertBar()->isVisible());
    SetClientSize(800, 600);
    const QImage shown = Grab();
    EXPECT_EQ(shown.pixel(255, 255), PictureColour(255, 255));
    EXPECT_EQ(shown.pixel(256, 10), WINDOW_COLOUR.rgb());
    EXPECT_EQ(shown.pixel(10, 256), WINDOW_COLOUR.rgb());
    EXPECT_EQ(shown.pixel(799, 599), WINDOW_COLOUR.rgb());
}

TEST_F(ViewTest, TheEnhancedViewStretchesTheBlockKindsAndItsCheckFollowsIt)
{
    Open(GradientPath());
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_LAYER_BLOCKTYPE));
    EXPECT_TRUE(Update(ID_ENHANCED).IsEnabled());
    EXPECT_EQ(Update(ID_ENHANCED, 1).GetCheck(), 0);

    m_view.m_invalidates.clear();
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ENHANCED));
    EXPECT_TRUE(m_view.m_bEnhanced);
    EXPECT_EQ(Update(ID_ENHANCED).GetCheck(), 1);
    // The ramp runs from the lowest pixel in the picture, 64, to the highest, 192. The middle is
    // (128 - 64) * 255 / 128 = 127.5, rounded to 128.
    EXPECT_EQ(TableEntry(64), 0);
    EXPECT_EQ(TableEntry(128), 128);
    EXPECT_EQ(TableEntry(192), 255);
    EXPECT_EQ(m_view.m_invalidates, std::vector<BOOL>{FALSE});
    // The flat block at the top-left now shows black.
    EXPECT_EQ(Grab().pixel(0, 0), qRgb(0, 0, 0));

    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ENHANCED));
    EXPECT_FALSE(m_view.m_bEnhanced);
    for (const int i : {0, 64, 128, 200, 255})
        EXPECT_EQ(TableEntry(i), i);

    // Showing another layer, or opening a file, turns it off.
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ENHANCED));
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_LAYER_0 + 1));
    EXPECT_FALSE(m_view.m_bEnhanced);
    EXPECT_EQ(TableEntry(100), 100);
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ENHANCED));
    Open(GradientPath());
    EXPECT_FALSE(m_view.m_bEnhanced);
    EXPECT_EQ(TableEntry(100), 100);
}

TEST_F(ViewTest, AZoomChangeCarriesTheStretchedTableOver)
{
    Open(NarrowRangePath());
    ZoomTo(8);
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ENHANCED));
    // Zoom 8 samples just 100 and 150, so 125 becomes 25 * 255 / 50 = 127.5, rounded to 128.
    EXPECT_EQ(TableEntry(100), 0);
    EXPECT_EQ(TableEntry(125), 128);
    EXPECT_EQ(TableEntry(150), 255);

    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMIN));
    EXPECT_EQ(m_view.m_nZoom, 4);
    EXPECT_TRUE(m_view.m_bEnhanced);
    // Outside the analysed range the ramp wraps round.
    const QImage shown = Grab();
    // Pixel (1, 0) is cell (4, 0) at zoom 4. With the table still built for 100 to 150, 90 gives
    // -10 * 255 / 50 = -51, which wraps to 205, and 160 gives 306, which wraps to 50.
    EXPECT_EQ(shown.pixel(1, 0), qRgb(205, 205, 205)) << "a pixel of 90";
    EXPECT_EQ(shown.pixel(0, 1), qRgb(50, 50, 50)) << "a pixel of 160";

    // Off, then on again, analyses the new picture.
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ENHANCED));
    EXPECT_EQ(TableEntry(90), 90);
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ENHANCED));
    // The range is now taken from the zoom 4 picture, 90 to 160, so its ends map to black and
    // white.
    EXPECT_EQ(TableEntry(90), 0);
    EXPECT_EQ(TableEntry(160), 255);
}

// The view's magnification above 100 %, reached by Display › Magnify.
class MagnifiedViewTest : public ViewTest
{
protected:
    void MagnifyTo(int nMagnify)
    {
        ZoomTo(1);
        while (m_view.m_nMagnify < nMagnify)
            ASSERT_TRUE(RunEnabledCommand(&m_view, ID_DISPLAY_MAGNIFY));
        SetClientSize(m_clientSize.width(), m_clientSize.height());
    }

    // The cell at the centre of the 800 x 600 client.
    Pos CentreCell()
    {
        MoveTo(400, 301);
        MoveTo(400, 300);
        return LastCell();
    }

    static constexpr QRgb BLOCK_GRID = qRgb(255, 0, 255);
    static constexpr QRgb CELL_GRID = qRgb(0, 200, 200);
};

TEST_F(MagnifiedViewTest, MagnifyStepsUpTo1600WithTheCentreKeptAndZoomOutStepsBack)
{
    Open(GradientPath());
    ZoomTo(1);
    m_viewHost.SetPositions(100, 100);
    EXPECT_EQ(CentreCell(), (Pos{500, 400}));
    for (const int nMagnify : {2, 4, 8, 16})
    {
        ASSERT_TRUE(RunEnabledCommand(&m_view, ID_DISPLAY_MAGNIFY));
        EXPECT_EQ(m_view.m_nMagnify, nMagnify);
        EXPECT_EQ(m_view.m_nZoom, 1);
        EXPECT_EQ(m_view.m_picture.m_image.GetWidth(), 2048)
            << "the picture is enlarged, not rebuilt";
        EXPECT_EQ(HorzBar()->maximum(), 2048 * nMagnify + 1 - 800);
        EXPECT_EQ(CentreCell(), (Pos{500, 400})) << nMagnify;
        // The original's Zoom in stays off from 100 % on.
        EXPECT_FALSE(Update(ID_ZOOMIN).IsEnabled());
    }
    EXPECT_FALSE(Update(ID_DISPLAY_MAGNIFY).IsEnabled());

    for (const int nMagnify : {8, 4, 2, 1})
    {
        ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMOUT));
        EXPECT_EQ(m_view.m_nMagnify, nMagnify);
        EXPECT_EQ(CentreCell(), (Pos{500, 400})) << nMagnify;
    }
    // Below 100 % Zoom out keeps the positions, as it always did.
    const Pos positions = Positions();
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMOUT));
    EXPECT_EQ(m_view.m_nZoom, 2);
    EXPECT_EQ(Positions(), positions);

    // Actual size from any zoom, with the centre kept; disabled at 100 %.
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_DISPLAY_ACTUAL_SIZE));
    EXPECT_EQ(m_view.m_nZoom, 1);
    EXPECT_FALSE(Update(ID_DISPLAY_ACTUAL_SIZE).IsEnabled());
    MagnifyTo(8);
    const Pos centre = CentreCell();
    ASSERT_TRUE(RunEnabledCommand(&m_view, ID_DISPLAY_ACTUAL_SIZE));
    EXPECT_EQ(m_view.m_nMagnify, 1);
    EXPECT_EQ(CentreCell(), centre);
}

// A region opened from the world's overview puts the chosen cell under the pointer.
TEST_F(MagnifiedViewTest, ACellScrolledToAPointLiesUnderItAtEveryMagnification)
{
    Open(GradientPath());
    for (const int nMagnify : {1, 4, 16})
    {
        MagnifyTo(nMagnify);
        m_view.ScrollCellTo({500, 400}, {100, 50});
        MoveTo(101, 51);
        MoveTo(100, 50);
        EXPECT_EQ(LastCell(), (Pos{500, 400})) << nMagnify;
    }
}

TEST_F(MagnifiedViewTest, CellsAreCrispSquaresAndThePointerReportsCells)
{
    Open(GradientPath());
    MagnifyTo(8);
    m_viewHost.SetPositions(8 * 100 + 3, 8 * 50 + 5);
    const QImage shown = Grab();
    // Client (0, 0) shows the last five pixels of cell (100, 50)'s square, then cell 101.
    for (const QPoint p : {QPoint(0, 0), QPoint(4, 2)})
        EXPECT_EQ(shown.pixel(p), PictureColour(100, 50));
    EXPECT_EQ(shown.pixel(5, 2), PictureColour(101, 50));
    EXPECT_EQ(shown.pixel(5, 3), PictureColour(101, 51));
    EXPECT_EQ(shown.pixel(12, 10), PictureColour(101, 51));

    MoveTo(4, 2);
    EXPECT_EQ(LastCell(), (Pos{100, 50}));
    MoveTo(5, 3);
    EXPECT_EQ(LastCell(), (Pos{101, 51}));

    // A drag moves the picture by the pointer's pixels, as at 100 %.
    const Pos start = Positions();
    Press(300, 300);
    MoveTo(260, 330);
    Release(260, 330);
    EXPECT_EQ(Positions(), (Pos{start.x + 40, start.y - 30}));
}

TEST_F(MagnifiedViewTest, BlockBordersShowFrom400AndCellBordersAt1600)
{
    Open(GradientPath());
    const struct
    {
        int nMagnify;
        bool bBlocks;
        bool bCells;
    } cases[] = {{2, false, false}, {4, true, false}, {8, true, false}, {16, true, true}};
    for (const auto& c : cases)
    {
        MagnifyTo(c.nMagnify);
        m_viewHost.SetPositions(0, 0);
        const QImage shown = Grab();
        const int m = c.nMagnify;
        const int block = 8 * m;
        // The first pixel column and row of every block, the first of every cell at 1600 %.
        EXPECT_EQ(shown.pixel(block, 3) == BLOCK_GRID, c.bBlocks) << m;
        EXPECT_EQ(shown.pixel(3, 2 * block) == BLOCK_GRID, c.bBlocks) << m;
        EXPECT_EQ(shown.pixel(m, 3) == CELL_GRID, c.bCells) << m;
        EXPECT_EQ(shown.pixel(3, m) == CELL_GRID, c.bCells) << m;
        // Inside a cell the picture shows.
        EXPECT_EQ(shown.pixel(m + m / 2, m + m / 2), PictureColour(1, 1)) << m;
    }
    // The grid stays on the picture: the margin beyond it is the window colour.
    m_viewHost.SetPositions(2048 * 16, 2048 * 16);
    const QImage end = Grab();
    EXPECT_EQ(end.pixel(799, 300), WINDOW_COLOUR.rgb());
    EXPECT_EQ(end.pixel(300, 599), WINDOW_COLOUR.rgb());
}

} // namespace

TEST_F(ViewTest, AViewWhoseWindowIsGoneStillUpdatesAndZoomsWithoutIt)
{
    Open(GradientPath());
    // The frame's end takes the view's widget with it before the view object goes.
    delete m_viewHost.Area();
    EXPECT_EQ(m_view.GetSafeHwnd(), nullptr);
    m_view.OnUpdate(nullptr, 0, nullptr);
    EXPECT_TRUE(RunEnabledCommand(&m_view, ID_ZOOMIN));
    EXPECT_EQ(m_view.m_picture.m_image.GetWidth(), 2048);
}

TEST_F(ViewTest, OnlyAResizeErasesTheBackgroundBeforeThePaint)
{
    Open(GradientPath());
    Client()->repaint(); // the paint after the file's own resize
    // The repaint above runs at once and uses up an erase still pending from the resize in Open,
    // so the count starts clean.
    m_view.m_erases = 0;
    m_view.Invalidate(FALSE);
    Client()->repaint();
    EXPECT_EQ(m_view.m_erases, 0);

    SetClientSize(700, 500);
    Client()->repaint();
    EXPECT_EQ(m_view.m_erases, 1);
}
