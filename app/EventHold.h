#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

// While it lives, one window alone receives events: everything that would reach another window
// of the program, and so run the program's code, waits or is refused. Input, window changes,
// timers and the program's own events wait and are posted again when the hold ends, so that they
// arrive once control is back in the event loop; a paint becomes a repaint request. Drags and drops
// are refused, since their data goes with the drag, and so are queued calls, which cannot be kept
// for later. Events of objects that are not windows (Qt's own machinery) go through.
class CEventHold : public QObject
{
public:
    explicit CEventHold(const QWidget& window);
    CEventHold(const CEventHold&) = delete;
    CEventHold& operator=(const CEventHold&) = delete;
    ~CEventHold() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool IsOwnWindow(const QObject* receiver) const;
    void Defer(QObject* receiver, const QEvent& event);
    void RepaintLater(QObject* receiver, const QEvent& event);

    const QWidget& m_window;
    // What the held events become once the hold ends, in the order they came.
    std::vector<std::function<void()>> m_afterwards;
};
