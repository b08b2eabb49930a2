// The event hold's rule for every kind of event by which a window acts, and its one exception:
// the window that it holds for.
#include "app/EventHold.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{

enum class Rule
{
    Deliver,      // at once, as without a hold
    Defer,        // once, after the hold
    RepaintLater, // a repaint after the hold in place of the paint itself
    Refuse,       // never, and not accepted
};

using EventMaker = std::function<std::unique_ptr<QEvent>()>;

struct Case
{
    QEvent::Type type;
    Rule rule;
    EventMaker make;
};

template <class Event, class... Args> EventMaker Make(Args... args)
{
    return [=] { return std::make_unique<Event>(args...); };
}

EventMaker Mouse(QEvent::Type type, Qt::MouseButton button)
{
    return Make<QMouseEvent>(type, QPointF(5, 5), QPointF(5, 5), button, Qt::MouseButtons(button),
                             Qt::NoModifier);
}

EventMaker Plain(QEvent::Type type)
{
    return Make<QEvent>(type);
}

const QMimeData& DraggedFiles()
{
    static QMimeData files;
    return files;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {QEvent::MouseButtonPress, Rule::Defer, Mouse(QEvent::MouseButtonPress, Qt::LeftButton)},
        {QEvent::MouseButtonRelease, Rule::Defer,
         Mouse(QEvent::MouseButtonRelease, Qt::LeftButton)},
        {QEvent::MouseButtonDblClick, Rule::Defer,
         Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton)},
        {QEvent::MouseMove, Rule::Defer, Mouse(QEvent::MouseMove, Qt::NoButton)},
        {QEvent::Wheel, Rule::Defer,
         Make<QWheelEvent>(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::ControlModifier, Qt::NoScrollPhase, false)},
        {QEvent::KeyPress, Rule::Defer,
         Make<QKeyEvent>(QEvent::KeyPress, int(Qt::Key_Plus), Qt::KeypadModifier)},
        {QEvent::KeyRelease, Rule::Defer,
         Make<QKeyEvent>(QEvent::KeyRelease, int(Qt::Key_Plus), Qt::KeypadModifier)},
        {QEvent::ShortcutOverride, Rule::Defer,
         Make<QKeyEvent>(QEvent::ShortcutOverride, int(Qt::Key_O), Qt::ControlModifier)},
        {QEvent::Shortcut, Rule::Defer, Make<QShortcutEvent>(QKeySequence("Ctrl+O"), 1, false)},
        {QEvent::ContextMenu, Rule::Defer,
         Make<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(5, 5))},
        {QEvent::Close, Rule::Defer, Make<QCloseEvent>()},
        {QEvent::Resize, Rule::Defer, Make<QResizeEvent>(QSize(90, 60), QSize(80, 50))},
        {QEvent::FocusIn, Rule::Defer, Make<QFocusEvent>(QEvent::FocusIn, Qt::OtherFocusReason)},
        {QEvent::FocusOut, Rule::Defer, Make<QFocusEvent>(QEvent::FocusOut, Qt::OtherFocusReason)},
        {QEvent::WindowActivate, Rule::Defer, Plain(QEvent::WindowActivate)},
        {QEvent::WindowDeactivate, Rule::Defer, Plain(QEvent::WindowDeactivate)},
        {QEvent::Expose, Rule::Defer, Make<QExposeEvent>(QRegion(0, 0, 10, 10))},
        {QEvent::UpdateRequest, Rule::Defer, Plain(QEvent::UpdateRequest)},
        {QEvent::Timer, Rule::Defer, Make<QTimerEvent>(1)},
        {QEvent::User, Rule::Defer, Plain(QEvent::User)},
        {QEvent::MaxUser, Rule::Defer, Plain(QEvent::MaxUser)},
        {QEvent::Paint, Rule::RepaintLater, Make<QPaintEvent>(QRect(0, 0, 10, 10))},
        {QEvent::DragEnter, Rule::Refuse,
         Make<QDragEnterEvent>(QPoint(5, 5), Qt::CopyAction, &DraggedFiles(), Qt::LeftButton,
                               Qt::NoModifier)},
        {QEvent::DragMove, Rule::Refuse,
         Make<QDragMoveEvent>(QPoint(5, 5), Qt::CopyAction, &DraggedFiles(), Qt::LeftButton,
                              Qt::NoModifier)},
        {QEvent::DragLeave, Rule::Refuse, Make<QDragLeaveEvent>()},
        {QEvent::Drop, Rule::Refuse,
         Make<QDropEvent>(QPointF(5, 5), Qt::CopyAction, &DraggedFiles(), Qt::LeftButton,
                          Qt::NoModifier)},
        // Qt's own business goes through.
        {QEvent::LanguageChange, Rule::Deliver, Plain(QEvent::LanguageChange)},
        {QEvent::Leave, Rule::Deliver, Plain(QEvent::Leave)},
    };
    return cases;
}

// Counts the events that reach an object and keeps them from acting on it; paints and update
// requests go on, since they are how a repaint shows.
class Arrivals : public QObject
{
public:
    explicit Arrivals(QObject& target) { target.installEventFilter(this); }

    int Of(QEvent::Type type) const
    {
        return int(std::count(m_types.begin(), m_types.end(), type));
    }
    void Clear() { m_types.clear(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_types.push_back(event->type());
        return event->type() != QEvent::Paint && event->type() != QEvent::UpdateRequest;
    }

private:
    std::vector<QEvent::Type> m_types;
};

// Qt gives a drag's moves, its leaving and its drop only to the window that accepted its entry.
bool FollowsDragEntry(QEvent::Type type)
{
    return type == QEvent::DragMove || type == QEvent::DragLeave || type == QEvent::Drop;
}

void EnterDrag(QWidget& target)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &DraggedFiles(), Qt::LeftButton,
                          Qt::NoModifier);
    enter.setAccepted(true);
    QCoreApplication::sendEvent(&target, &enter);
}

void SettleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class EventHoldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without them Qt itself would keep pointer moves and drags from the windows.
        for (QWidget* widget : {&m_held, &m_heldChild, &m_other})
        {
            widget->setMouseTracking(true);
            widget->setAcceptDrops(true);
        }
        m_other.resize(80, 50);
        m_other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_other));
        SettleEvents();
    }

    QWidget m_held;
    QWidget m_heldChild{&m_held};
    QWidget m_other;
};

// The whole table: each kind of event sent to another window of the program while the hold
// lives, and what becomes of it once the hold ends.
TEST_F(EventHoldTest, EveryKindOfEventToAnotherWindowKeepsItsRule)
{
    Arrivals arrivals(m_other);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(testing::Message() << "event type " << int(c.type));
        if (FollowsDragEntry(c.type))
            EnterDrag(m_other);
        arrivals.Clear();
        const std::unique_ptr<QEvent> event = c.make();
        event->setAccepted(true);
        bool bRefused = false;
        {
            const CEventHold hold(m_held);
            QCoreApplication::sendEvent(&m_other, event.get());
            EXPECT_EQ(arrivals.Of(c.type), c.rule == Rule::Deliver ? 1 : 0);
            bRefused = !event->isAccepted();
        }
        SettleEvents();
        switch (c.rule)
        {
        case Rule::Deliver:
        case Rule::Defer:
            EXPECT_EQ(arrivals.Of(c.type), 1);
            EXPECT_FALSE(bRefused);
            break;
        case Rule::RepaintLater:
            EXPECT_GE(arrivals.Of(QEvent::Paint), 1);
            break;
        case Rule::Refuse:
            EXPECT_EQ(arrivals.Of(c.type), 0);
            EXPECT_TRUE(bRefused);
            break;
        }
    }
}

// The held window and its children get everything at once, however the others are held.
TEST_F(EventHoldTest, TheHeldWindowReceivesEveryKindOfEventAtOnce)
{
    Arrivals arrivals(m_heldChild);
    const CEventHold hold(m_held);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(testing::Message() << "event type " << int(c.type));
        if (FollowsDragEntry(c.type))
            EnterDrag(m_heldChild);
        arrivals.Clear();
        const std::unique_ptr<QEvent> event = c.make();
        QCoreApplication::sendEvent(&m_heldChild, event.get());
        EXPECT_EQ(arrivals.Of(c.type), 1);
    }
}

// A queued call could open a file inside the step, and it cannot be kept: it never runs. The
// same call to the held window runs.
TEST_F(EventHoldTest, QueuedCallsToOtherWindowsAreRefusedAndToTheHeldWindowRun)
{
    std::vector<const char*> ran;
    {
        const CEventHold hold(m_held);
        QMetaObject::invokeMethod(
            &m_other, [&ran] { ran.push_back("other"); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            &m_heldChild, [&ran] { ran.push_back("held"); }, Qt::QueuedConnection);
        SettleEvents();
    }
    SettleEvents();
    EXPECT_EQ(ran, std::vector<const char*>{"held"});
}

// Window-system windows are held as widgets are: an exposure of another window waits, that of
// the held window arrives.
TEST_F(EventHoldTest, AnotherWindowsExposureWaitsAndTheHeldWindowsArrives)
{
    m_held.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_held));
    SettleEvents();
    QWindow& other = *m_other.windowHandle();
    QWindow& held = *m_held.windowHandle();
    Arrivals otherArrivals(other);
    Arrivals heldArrivals(held);
    {
        const CEventHold hold(m_held);
        QExposeEvent toOther(QRegion(0, 0, 10, 10));
        QExposeEvent toHeld(QRegion(0, 0, 10, 10));
        QCoreApplication::sendEvent(&other, &toOther);
        QCoreApplication::sendEvent(&held, &toHeld);
        EXPECT_EQ(otherArrivals.Of(QEvent::Expose), 0);
        EXPECT_EQ(heldArrivals.Of(QEvent::Expose), 1);
    }
    SettleEvents();
    EXPECT_EQ(otherArrivals.Of(QEvent::Expose), 1);
}

// The window system's paint of another window, as when a dialog closes over it, comes back after
// the hold as a paint of the window's widget, which paints every control in the region again.
TEST_F(EventHoldTest, AnotherWindowsPaintRepaintsItsWidgetAfterTheHold)
{
    // An opaque child, as a table's viewport is: its parent's repaint alone leaves it be.
    QWidget opaque(&m_other);
    opaque.setAutoFillBackground(true);
    opaque.setGeometry(5, 5, 20, 20);
    opaque.show();
    SettleEvents();
    Arrivals arrivals(m_other);
    Arrivals childArrivals(opaque);
    {
        const CEventHold hold(m_held);
        QPaintEvent paint(QRect(0, 0, 10, 10));
        QCoreApplication::sendEvent(m_other.windowHandle(), &paint);
        SettleEvents();
        EXPECT_EQ(arrivals.Of(QEvent::Paint), 0);
    }
    SettleEvents();
    EXPECT_GE(arrivals.Of(QEvent::Paint), 1);
    EXPECT_GE(childArrivals.Of(QEvent::Paint), 1);
}

} // namespace
