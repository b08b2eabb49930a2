/*
 * Ties the life of a CWnd to its Qt widget and passes window calls on to it. DestroyWindow leaves
 * the deletion to Qt, whose destroyed signal leads through OnWidgetDestroyed to PostNcDestroy; the
 * destructor deletes the widget directly and skips that path. Painting, client size and mouse
 * capture go to the client widget, while showing and moving act on the window itself.
 */
#include "framework/Wnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScreen>

CWnd::~CWnd()
{
    DeleteWidget();
}

void CWnd::DeleteWidget()
{
    // Disconnected first, so that the deletion does not call back into an object that may be half
    // destroyed.
    QObject::disconnect(m_destroyedConnection);
    delete m_hWnd.data();
}

BOOL CWnd::DestroyWindow()
{
    QWidget* widget = m_hWnd.data();
    if (!widget)
        return FALSE;
    widget->hide();
    // The widget may be inside one of its own event handlers; Qt deletes it once that returns.
    widget->deleteLater();
    // TRUE means the deletion is scheduled: the widget still exists, hidden, until control returns
    // to the event loop.
    return TRUE;
}

void CWnd::AttachWidget(QWidget* widget)
{
    m_hWnd = widget;
    m_destroyedConnection =
        QObject::connect(widget, &QObject::destroyed, [this] { OnWidgetDestroyed(); });
}

void CWnd::OnWidgetDestroyed()
{
    QObject::disconnect(m_destroyedConnection);
    // Qt announces the end from inside the widget's destructor, before its guards are cleared:
    // the window is forgotten first, so that an object deleted in PostNcDestroy leaves it alone.
    m_hWnd.clear();
    // Stays last, since an override may delete this object and no member may be touched
    // afterwards.
    PostNcDestroy();
}

QWidget* CWnd::GetClientWidget() const
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_hWnd.data()))
        return area->viewport();
    return m_hWnd.data();
}

void CWnd::Invalidate(BOOL)
{
    if (QWidget* client = GetClientWidget())
        client->update();
}

void CWnd::UpdateWindow()
{
    // Unlike the update() in Invalidate, repaint() paints before it returns.
    if (QWidget* client = GetClientWidget())
        client->repaint();
}

void CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd)
        return;
    if (nCmdShow == SW_HIDE)
    {
        m_hWnd->hide();
        return;
    }
    m_hWnd->show();
    m_hWnd->raise();
    m_hWnd->activateWindow();
}

void CWnd::CenterWindow()
{
    if (!m_hWnd)
        return;
    QWidget* owner = m_hWnd->parentWidget();
    QRect area;
    if (owner && owner->isVisible() && !owner->isMinimized())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    // The frame's size includes the title bar and borders, so the whole window is centred, not
    // just its contents.
    QRect frame = m_hWnd->frameGeometry();
    frame.moveCenter(area.center());
    m_hWnd->move(frame.topLeft());
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL bRepaint)
{
    if (!m_hWnd)
        return;
    m_hWnd->setGeometry(x, y, width, height);
    if (bRepaint)
        m_hWnd->update();
}

void CWnd::GetClientRect(CRect* rect) const
{
    *rect = {};
    if (const QWidget* client = GetClientWidget())
        *rect = {0, 0, client->width(), client->height()};
}

void CWnd::SetCapture()
{
    if (QWidget* client = GetClientWidget())
        client->grabMouse();
}

void CWnd::ReleaseCapture()
{
    // Releases whichever of the program's widgets holds the mouse, not necessarily this window's.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (m_hWnd)
        m_hWnd->setAcceptDrops(bAccept != FALSE);
}
