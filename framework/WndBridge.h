#pragma once

#include "framework/DropFilesEvent.h"
#include "framework/Wnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QUrl>
#include <QWheelEvent>

#include <utility>

// Mouse flags of the framework from a Qt mouse event.
inline UINT MouseFlags(const QSinglePointEvent* event)
{
    UINT flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

inline CPoint ClientPoint(const QSinglePointEvent* event)
{
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

// The Qt widget of a CWnd: turns the widget's events into the window's message handlers.
// QtBase is the Qt class the window is made of (QWidget, QAbstractScrollArea, QMainWindow...).
template <class QtBase> class CWndBridge : public QtBase
{
public:
    template <class... Args>
    explicit CWndBridge(CWnd* owner, Args&&... args)
        : QtBase(std::forward<Args>(args)...), m_owner(owner)
    {
    }

protected:
    // A window shown or resized has its background erased before the next paint, as the
    // window system asks for then; repaints the window requests itself do not erase.
    void paintEvent(QPaintEvent*) override
    {
        if (m_bErasePending)
        {
            m_bErasePending = false;
            m_owner->OnEraseBkgnd(nullptr);
        }
        m_owner->OnPaint();
    }

    void showEvent(QShowEvent* event) override
    {
        QtBase::showEvent(event);
        m_bErasePending = true;
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QtBase::resizeEvent(event);
        m_bErasePending = true;
        m_owner->OnSize(0, event->size().width(), event->size().height());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner->OnLButtonDown(MouseFlags(event), ClientPoint(event));
        else if (event->button() == Qt::RightButton)
            m_owner->OnRButtonDown(MouseFlags(event), ClientPoint(event));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner->OnLButtonUp(MouseFlags(event), ClientPoint(event));
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_owner->OnMouseMove(MouseFlags(event), ClientPoint(event));
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const auto zDelta = static_cast<short>(event->angleDelta().y());
        if (!m_owner->OnMouseWheel(MouseFlags(event), zDelta, ClientPoint(event)))
            QtBase::wheelEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        m_owner->OnKeyDown(
            static_cast<UINT>(event->key()), static_cast<UINT>(event->isAutoRepeat() ? 2 : 1),
            event->modifiers().testFlag(Qt::KeypadModifier) ? 0u : UINT{KF_EXTENDED});
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QtBase::focusOutEvent(event);
        m_owner->OnKillFocus(nullptr);
    }

    // Deactivation of the window reaches its child widgets too (activation changes reach only
    // the window itself), so a child that holds the mouse hears of it as well.
    bool event(QEvent* event) override
    {
        if (event->type() == CDropFilesEvent::Type())
        {
            m_owner->OnDropFiles(static_cast<CDropFilesEvent*>(event)->Files());
            return true;
        }
        const bool bHandled = QtBase::event(event);
        if (event->type() == QEvent::WindowDeactivate)
            m_owner->OnCancelMode();
        return bHandled;
    }

    // The window decides itself whether and how it goes (OnClose).
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        m_owner->OnClose();
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override
    {
        QStringList files;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        event->acceptProposedAction();
        // The files open after the drop has ended, so that the dragging program is not kept
        // waiting through loads and their messages.
        QCoreApplication::postEvent(this, new CDropFilesEvent(files));
    }

private:
    CWnd* m_owner;
    bool m_bErasePending = true;
};
