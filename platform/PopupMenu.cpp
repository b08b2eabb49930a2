/*
 * Reports the menu item under the pointer through a callback when the pointer moves onto it, not
 * on every mouse move.
 */
#include "platform/PopupMenu.h"

#include <QMouseEvent>

CPopupMenu::CPopupMenu(const QString& title, QWidget* pParent, OnPointAt onPointAt)
    : QMenu(title, pParent), m_onPointAt(std::move(onPointAt))
{
    // Without this reset, reopening the menu on the item pointed at last would report nothing.
    QObject::connect(this, &QMenu::aboutToShow, this, [this] { m_pLastPointed = nullptr; });
}

void CPopupMenu::mouseMoveEvent(QMouseEvent* pEvent)
{
    QMenu::mouseMoveEvent(pEvent);
    // Between items (the menu's margins) the pane keeps what it shows.
    const QAction* pItem = actionAt(pEvent->position().toPoint());
    if (pItem && pItem != m_pLastPointed)
        m_onPointAt(pItem);
    // Null between items, so coming back to the same item reports it again.
    m_pLastPointed = pItem;
}
