#include "app/EventHold.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace
{

enum class Treatment
{
    Deliver,
    Defer,
    RepaintLater,
    Refuse,
};

struct EventTreatment
{
    QEvent::Type type;
    Treatment treatment;
};

// The events by which the program's windows act; every other one is Qt's own business.
constexpr EventTreatment TREATMENTS[] = {
    {QEvent::MouseButtonPress, Treatment::Defer},
    {QEvent::MouseButtonRelease, Treatment::Defer},
    {QEvent::MouseButtonDblClick, Treatment::Defer},
    {QEvent::MouseMove, Treatment::Defer},
    {QEvent::Wheel, Treatment::Defer},
    {QEvent::KeyPress, Treatment::Defer},
    {QEvent::KeyRelease, Treatment::Defer},
    {QEvent::ShortcutOverride, Treatment::Defer},
    {QEvent::Shortcut, Treatment::Defer},
    {QEvent::ContextMenu, Treatment::Defer},
    {QEvent::Close, Treatment::Defer},
    {QEvent::Resize, Treatment::Defer},
    {QEvent::FocusIn, Treatment::Defer},
    {QEvent::FocusOut, Treatment::Defer},
    {QEvent::WindowActivate, Treatment::Defer},
    {QEvent::WindowDeactivate, Treatment::Defer},
    {QEvent::Expose, Treatment::Defer},
    {QEvent::UpdateRequest, Treatment::Defer},
    {QEvent::Timer, Treatment::Defer},
    {QEvent::Paint, Treatment::RepaintLater},
    {QEvent::DragEnter, Treatment::Refuse},
    {QEvent::DragMove, Treatment::Refuse},
    {QEvent::DragLeave, Treatment::Refuse},
    {QEvent::Drop, Treatment::Refuse},
    {QEvent::MetaCall, Treatment::Refuse},
};

// A type neither in the table nor in the user range is delivered: QEvent::User + 5 is deferred
// without an entry, while QEvent::Enter goes through.
Treatment TreatmentOf(QEvent::Type type)
{
    // The program's own events (the files of a drop, say) carry what they need and can wait.
    if (type >= QEvent::User && type <= QEvent::MaxUser)
        return Treatment::Defer;
    const auto* found = std::find_if(std::begin(TREATMENTS), std::end(TREATMENTS),
                                     [type](const EventTreatment& t) { return t.type == type; });
    return found != std::end(TREATMENTS) ? found->treatment : Treatment::Deliver;
}

// The widget that paints what receiver shows: the widget itself, or a window's top-level widget.
QWidget* PaintingWidget(QObject* receiver)
{
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver);
    const auto* window = qobject_cast<QWindow*>(receiver);
    return window ? QWidget::find(window->winId()) : nullptr;
}

// Asks widget and each shown child within region to paint its part again. An update of the
// parent alone would leave opaque children (a table's viewport, say) as they stand on the screen.
void RepaintWithin(QWidget& widget, const QRegion& region)
{
    widget.update(region);
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    {
        if (child->isWindow() || !child->isVisible())
            continue;
        const QRegion part = region.translated(-child->pos()) & child->rect();
        if (!part.isEmpty())
            RepaintWithin(*child, part);
    }
}

} // namespace

CEventHold::CEventHold(const QWidget& window) : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

CEventHold::~CEventHold()
{
    // The filter goes before the closures run, so that nothing they set off is held again and
    // added to m_afterwards during the loop over it.
    QCoreApplication::instance()->removeEventFilter(this);
    for (const std::function<void()>& afterwards : m_afterwards)
        afterwards();
}

bool CEventHold::eventFilter(QObject* receiver, QEvent* event)
{
    // The type test must come first: IsOwnWindow casts whatever is not a QWindow to QWidget.
    if (!(receiver->isWidgetType() || receiver->isWindowType()) || IsOwnWindow(receiver))
        return false;
    switch (TreatmentOf(event->type()))
    {
    case Treatment::Deliver:
        return false;
    case Treatment::Defer:
        Defer(receiver, *event);
        return true;
    case Treatment::RepaintLater:
        RepaintLater(receiver, *event);
        return true;
    case Treatment::Refuse:
        // Returning true keeps the event from the receiver, and ignoring it leaves a drag or drop
        // unaccepted.
        event->ignore();
        return true;
    }
    return false;
}

bool CEventHold::IsOwnWindow(const QObject* receiver) const
{
    // A widget window also has a QWindow, which gets events of its own, so both must be
    // recognised. Without a native window the handle is null and matches no receiver.
    if (receiver->isWindowType())
        return receiver == m_window.windowHandle();
    const auto* widget = static_cast<const QWidget*>(receiver);
    // isAncestorOf stops at window borders, so a dialog whose parent is m_window still counts as
    // another window.
    return widget == &m_window || m_window.isAncestorOf(widget);
}

void CEventHold::Defer(QObject* receiver, const QEvent& event)
{
    // The event is gone once the filter returns, hence the clone. It is shared because
    // std::function needs a closure that can be copied. Posting clones it again, since postEvent
    // takes ownership of what it gets.
    const std::shared_ptr<const QEvent> copy(event.clone());
    m_afterwards.push_back(
        [target = QPointer<QObject>(receiver), copy]
        {
            if (target)
                QCoreApplication::postEvent(target, copy->clone());
        });
}

// A paint cannot wait: it is only valid inside the paint that Qt runs now. The widget asks for
// it again instead, with every control in the region. The window system's paint of a window (the
// part that a closed dialog uncovered) is asked of the window's widgets too: posted back to the
// window later, it would only show the backing store again, and the parts of docks that it held
// would keep the dialog's pixels.
void CEventHold::RepaintLater(QObject* receiver, const QEvent& event)
{
    QWidget* widget = PaintingWidget(receiver);
    if (!widget)
    {
        Defer(receiver, event);
        return;
    }
    m_afterwards.push_back(
        [target = QPointer<QWidget>(widget),
         region = static_cast<const QPaintEvent&>(event).region()]
        {
            if (target)
                RepaintWithin(*target, region);
        });
}
