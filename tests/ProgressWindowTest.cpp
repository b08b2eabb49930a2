#include "app/SmoothProgressBar.h"
#include "app/WndPrc.h"
#include "base/ProgressScope.h"
#include "framework/DropFilesEvent.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The progress window that is shown at the moment, or null.
QDialog* ProgressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (widget->objectName() == "CWndPrc" && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

// The lookup goes by object name and the callers use the result unchecked, so a renamed label
// shows up as a crash in the tests, not as a failed expectation.
QLabel* Line(QDialog* window)
{
    return window->findChild<QLabel*>("1001");
}

// The cast is not checked at run time: the name "1000" alone vouches for the type.
CSmoothProgressBar* Bar(QDialog* window)
{
    return static_cast<CSmoothProgressBar*>(window->findChild<QWidget*>("1000"));
}

// Records each paint of the progress window's controls as it happens, with the line's text.
// The tests never run the event loop themselves: every paint seen is one the window made.
class PaintRecorder : public QObject
{
public:
    // A filter on the application object sees an event before its receiver does, so the widgets
    // need no hooks of their own for their paints to be counted.
    PaintRecorder() { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    std::vector<std::string> lineTexts;
    int barPaints = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (auto* line = qobject_cast<QLabel*>(object); line && line->objectName() == "1001")
            lineTexts.push_back(line->text().toStdString());
        if (object->objectName() == "1000")
            ++barPaints;
        // Returning true would swallow the paint and leave the control undrawn.
        return false;
    }
};

TEST(ProgressWindow, AppearsPaintedWithAnEmptyLineAndAnEmptyBar)
{
    // Made before the window, so that the paints made during construction are counted too.
    PaintRecorder paints;
    CWndPrc wnd;
    QDialog* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(wnd.HasWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_EQ(Line(window)->text(), "");
    EXPECT_EQ(Bar(window)->GetLower(), 0);
    EXPECT_EQ(Bar(window)->GetUpper(), 100);
    EXPECT_EQ(Bar(window)->GetPos(), 0);

    // Painted once in full before construction returns; the template's "Static" never shows.
    EXPECT_EQ(paints.lineTexts, std::vector<std::string>{""});
    EXPECT_GE(paints.barPaints, 1);
}

// The next step shows the window of the step before again, native window and all, so nothing of
// that step may show: the window is painted anew with an empty line and an empty bar before its
// step starts.
TEST(ProgressWindow, TheNextStepsWindowAppearsPaintedEmptyAfterAFullStep)
{
    const QDialog* earlierWindow = nullptr;
    WId earlierNativeWindow = 0;
    {
        CWndPrc earlier;
        earlier.SetText("Reading data file ...");
        earlier.SetPercent(100.0);
        earlierWindow = ProgressWindow();
        ASSERT_NE(earlierWindow, nullptr);
        earlierNativeWindow = earlierWindow->internalWinId();
        // As the step's scope ends it.
        earlier.OnCancel();
    }
    EXPECT_EQ(ProgressWindow(), nullptr);
    PaintRecorder paints;
    CWndPrc wnd;
    QDialog* window = ProgressWindow();
    ASSERT_EQ(window, earlierWindow);
    EXPECT_EQ(window->internalWinId(), earlierNativeWindow);
    EXPECT_EQ(Line(window)->text(), "");
    EXPECT_EQ(Bar(window)->GetPos(), 0);
    EXPECT_EQ(paints.lineTexts, std::vector<std::string>{""});
    EXPECT_GE(paints.barPaints, 1);
}

TEST(ProgressWindow, SetPercentRoundsHalfUpAndDrawsTheBarAtOnceWhenItMoves)
{
    struct Step
    {
        double percent;
        int position;
    };
    // The order matters, because a paint is expected just where the position differs from the step
    // before. From 0, 0.4 stays at 0 and must not paint, while 0.5 moves to 1 and must. 99.6
    // already rounds to 100, so 100.0 paints nothing. Values out of range are clamped, -3.0 to 0
    // and 250.0 to 100, and a NaN counts as 0.
    const Step steps[] = {
        {0.4, 0},   {0.5, 1},     {49.4, 49},
        {49.5, 50}, {99.6, 100},  {100.0, 100},
        {-3.0, 0},  {250.0, 100}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    CWndPrc wnd;
    CSmoothProgressBar* bar = Bar(ProgressWindow());
    // Made after the window, so the paints of its construction stay out of the counts.
    PaintRecorder paints;
    int previous = 0;
    for (const Step& step : steps)
    {
        const int paintsBefore = paints.barPaints;
        wnd.SetPercent(step.percent);
        EXPECT_EQ(bar->GetPos(), step.position) << step.percent;
        EXPECT_EQ(paints.barPaints > paintsBefore, step.position != previous) << step.percent;
        previous = step.position;
    }
}

// The bar draws only what changed, so what is on screen must still be the whole bar at the new
// position, also after it moves back, with the sunken well left as the first paint made it.
TEST(ProgressWindow, WhatTheScreenShowsOfTheBarFollowsItsPositionEitherWay)
{
    CWndPrc wnd;
    QDialog* window = ProgressWindow();
    CSmoothProgressBar* bar = Bar(window);
    const QRect barArea(bar->mapTo(window, QPoint()), bar->size());
    const QImage firstPaint = window->screen()->grabWindow(window->winId()).toImage();
    // The sequence moves the bar both ways: 30 to 70 has to add fill, 70 to 40 has to erase it,
    // and 100 to 0 erases the full width.
    for (const double percent : {30.0, 70.0, 40.0, 100.0, 0.0, 55.0})
    {
        wnd.SetPercent(percent);
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        // One pixel on each side belongs to the well, so the fill has width - 2 pixels to cover,
        // and the integer division rounds down. A bar 202 pixels wide at 30 % has 200 * 30 / 100 =
        // 60 filled pixels, which are x = 1 to 60.
        const int filled = (barArea.width() - 2) * static_cast<int>(percent) / 100;
        const int y = barArea.center().y();
        for (int x = 1; x < barArea.width() - 1; ++x)
        {
            const QColor expected =
                bar->palette().color(x - 1 < filled ? QPalette::Highlight : QPalette::Base);
            ASSERT_EQ(shown.pixelColor(barArea.x() + x, y), expected) << percent << " % at " << x;
        }
        // The corners lie on the well's edge, outside the range of the loop above, and must keep
        // their first pixels.
        for (const QPoint corner : {barArea.topLeft(), barArea.bottomRight()})
            ASSERT_EQ(shown.pixel(corner), firstPaint.pixel(corner)) << percent;
    }
}

TEST(ProgressWindow, SetTextDrawsTheLineAtOnceAndOnCancelHidesTheWindow)
{
    CWndPrc wnd;
    QDialog* window = ProgressWindow();
    PaintRecorder paints;
    wnd.SetText("Analysing ...");
    EXPECT_EQ(Line(window)->text(), "Analysing ...");
    EXPECT_EQ(paints.lineTexts, std::vector<std::string>{"Analysing ..."});

    wnd.OnCancel();
    // Cancelling hides the dialog without destroying it, so the pointer is still good here and
    // HasWindow stays true.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(wnd.HasWindow());
}

// A horizontal dialog unit is a quarter of the font's average character width. Adding 2 before
// dividing rounds to the nearest pixel: 7 units at a width of 6 give (42 + 2) / 4 = 11.
int Across(int units, int base)
{
    return (units * base + 2) / 4;
}

// A vertical unit is an eighth of the font's height, rounded likewise: 7 units at a height of 13
// give (91 + 4) / 8 = 11.
int Down(int units, int base)
{
    return (units * base + 4) / 8;
}

TEST(ProgressWindow, IsLaidOutInDialogUnitsOfTheDialogFont)
{
    CWndPrc wnd;
    QDialog* window = ProgressWindow();
    const QFontMetrics font(window->font());
    const int cx = font.averageCharWidth();
    const int cy = font.height();

    // The client area is 290 x 38 units inside an even edge.
    const int edgeX = window->width() - Across(290, cx);
    const int edgeY = window->height() - Down(38, cy);
    EXPECT_GE(edgeX, 0);
    EXPECT_EQ(edgeX, edgeY);
    EXPECT_EQ(edgeX % 2, 0);
    // The edge is split evenly between opposite sides, which is why it must be an even number.
    const QPoint client(edgeX / 2, edgeY / 2);

    const auto placed = [window](QWidget* control)
    { return QRect(control->mapTo(window, QPoint()), control->size()); };
    // The controls leave a margin of 7 units: 7 + 276 + 7 = 290 across, and 20 + 11 + 7 = 38 down
    // to the bottom.
    EXPECT_EQ(placed(Line(window)), QRect(client + QPoint(Across(7, cx), Down(7, cy)),
                                          QSize(Across(276, cx), Down(8, cy))));
    EXPECT_EQ(placed(Bar(window)), QRect(client + QPoint(Across(7, cx), Down(20, cy)),
                                         QSize(Across(276, cx), Down(11, cy))));
}

TEST(ProgressWindow, CentresOverTheMainWindowOnlyWhileItIsShownAndNotMinimised)
{
    enum MainState
    {
        None,
        Shown,
        Hidden,
        Minimised,
    };
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    // A main window in the upper left part of the screen, so that its centre is not the screen's.
    const QRect mainArea(workArea.topLeft(), workArea.size() * 3 / 4);
    for (MainState state : {None, Shown, Hidden, Minimised})
    {
        // Declared before wnd, so that in each round the progress window is destroyed before the
        // main window it may belong to.
        std::unique_ptr<QMainWindow> main;
        if (state != None)
        {
            main = std::make_unique<QMainWindow>();
            main->setGeometry(mainArea);
            if (state == Shown)
                main->show();
            if (state == Minimised)
                main->showMinimized();
        }
        CWndPrc wnd;
        QDialog* window = ProgressWindow();
        ASSERT_LT(window->width(), mainArea.width());
        const QPoint expected = state == Shown ? main->frameGeometry().center() : workArea.center();
        const QPoint off = window->frameGeometry().center() - expected;
        // Two pixels of slack allow for centres that are rounded to whole pixels.
        EXPECT_LE(off.manhattanLength(), 2) << state;
        if (state == Shown)
        {
            // The transient parent tells the window system which window the progress window
            // belongs to.
            EXPECT_EQ(window->windowHandle()->transientParent(), main->windowHandle());
        }
    }
}

// Installs the window factory for each test and puts the previous one back, so that no other test
// inherits it.
class ProgressScopeWithWindow : public testing::Test
{
protected:
    void SetUp() override { m_previous = AfxSetProgressWindowFactory(&CWndPrc::Make); }
    void TearDown() override { AfxSetProgressWindowFactory(m_previous); }

private:
    ProgressWindowFactory m_previous = nullptr;
};

TEST_F(ProgressScopeWithWindow, ShowsTheCaptionWhileTheStepRunsAndTakesTheWindowAway)
{
    PaintRecorder paints;
    {
        CProgressScope scope("Reading data file ...");
        QDialog* window = ProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Line(window)->text(), "Reading data file ...");
        // Two paints are expected: the empty line from construction, then the caption that the
        // scope sets.
        EXPECT_EQ(paints.lineTexts, (std::vector<std::string>{"", "Reading data file ..."}));
        for (int i = 0; i <= 255; ++i)
            scope.SetPercent(i * 100.0 / 255);
        EXPECT_EQ(Bar(window)->GetPos(), 100);
    }
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(ProgressScopeWithWindow, StepEndingByAnExceptionLeavesNoWindow)
{
    try
    {
        CProgressScope scope("Create layer bitmap ...");
        ASSERT_NE(ProgressWindow(), nullptr);
        scope.SetPercent(40.0);
        throw std::runtime_error("bad file");
    }
    catch (const std::runtime_error&)
    {
        // Unwinding destroys the scope before the handler is entered, so the window must already
        // be gone here.
        EXPECT_EQ(ProgressWindow(), nullptr);
    }
    EXPECT_EQ(ProgressWindow(), nullptr);
}

// Another window of the program, noting what reaches it.
class ProgramWindow : public QWidget
{
public:
    ProgramWindow()
    {
        // Without this Qt would not offer the drag to the widget at all, and a refused drop would
        // prove nothing about the progress window.
        setAcceptDrops(true);
        resize(200, 100);
        show();
    }

    std::vector<std::string> m_reached;
    int m_nPaints = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        m_reached.push_back("drop");
        event->acceptProposedAction();
    }
    void keyPressEvent(QKeyEvent*) override { m_reached.push_back("key"); }
    void mousePressEvent(QMouseEvent*) override { m_reached.push_back("click"); }
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
    bool event(QEvent* event) override
    {
        if (event->type() == CDropFilesEvent::Type())
        {
            m_reached.push_back("dropped files");
            return true;
        }
        // The base class dispatches to the key, mouse, drop and paint handlers above, so other
        // events must go on to it.
        return QWidget::event(event);
    }
};

// Drags one file onto a window and drops it there as soon as the progress window's exposure
// arrives, that is while the progress window waits for it.
class DropOnExposure : public QObject
{
public:
    explicit DropOnExposure(QWidget& target) : m_target(target)
    {
        m_files.setUrls({QUrl::fromLocalFile("/geo/region.dat")});
        qApp->installEventFilter(this);
    }
    ~DropOnExposure() override { qApp->removeEventFilter(this); }

    bool m_bDropped = false;
    bool m_bAccepted = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QDialog* progress = ProgressWindow();
        // Qt sends an exposure to the QWindow, not to the widget, hence the comparison with
        // windowHandle().
        if (event->type() == QEvent::Expose && progress && object == progress->windowHandle() &&
            !m_bDropped)
        {
            // Set before sending, because the sent events pass through this filter again and must
            // not start a second drop.
            m_bDropped = true;
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &m_files, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(&m_target, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &m_files, Qt::LeftButton,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(&m_target, &drop);
            // Acceptance of either event counts, so a drag that is let in but not dropped is
            // noticed as well.
            m_bAccepted = enter.isAccepted() || drop.isAccepted();
        }
        return false;
    }

private:
    QWidget& m_target;
    QMimeData m_files;
};

// The window waits for the window system to show it, and the events that are due meanwhile
// must not run the program's code inside the step: input, repaints and the files of an earlier
// drop come after the step; a drop and a queued call never run inside it.
TEST_F(ProgressScopeWithWindow, WhileTheWindowWaitsToBeShownNothingReachesTheProgram)
{
    ProgramWindow program;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program));
    // Handles what is still pending from showing the window, so that its first paints do not blur
    // the count taken next.
    QCoreApplication::processEvents();
    const int nPaintsBefore = program.m_nPaints;

    QMetaObject::invokeMethod(
        &program, [&program] { program.m_reached.push_back("queued open"); }, Qt::QueuedConnection);
    // The files of a drop that ended just before the step: they open after it.
    QCoreApplication::postEvent(&program, new CDropFilesEvent({"/geo/dropped.dat"}));
    QCoreApplication::postEvent(&program,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier));
    QCoreApplication::postEvent(&program, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                          QPointF(5, 5), Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    program.update();
    // The filter must be in place before the scope is made, since the exposure arrives during its
    // construction.
    DropOnExposure drop(program);
    {
        CProgressScope scope("Reading data file ...");
        ASSERT_TRUE(ProgressWindow()->windowHandle()->isExposed());
        ASSERT_TRUE(drop.m_bDropped);
        // Drawing the bar must not let the waiting events through either.
        scope.SetPercent(50.0);
        EXPECT_EQ(program.m_reached, std::vector<std::string>{});
        EXPECT_EQ(program.m_nPaints, nPaintsBefore);
    }
    EXPECT_FALSE(drop.m_bAccepted);
    QCoreApplication::processEvents();
    // The postponed events arrive in the order they were posted. The queued call is expected to be
    // missing even now: it is discarded, not put off, and so is the refused drop.
    EXPECT_EQ(program.m_reached, (std::vector<std::string>{"dropped files", "key", "click"}));
    EXPECT_GT(program.m_nPaints, nPaintsBefore);
}

} // namespace
