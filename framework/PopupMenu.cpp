#include "framework/PopupMenu.h"

#include <QKeyEvent>
#include <QMouseEvent>

CPopupMenu::CPopupMenu(const QString& title, QWidget* pParent, OnPointAt onPointAt)
    : QMenu(title, pParent), m_onPointAt(std::move(onPointAt))
{
    QObject::connect(this, &QMenu::aboutToShow, this, [this] { m_pLastPointed = nullptr; });
}

void CPopupMenu::mouseMoveEvent(QMouseEvent* pEvent)
{
    QMenu::mouseMoveEvent(pEvent);
    // Between items (the menu's margins) the pane keeps what it shows.
    const QAction* pItem = actionAt(pEvent->position().toPoint());
    if (pItem && pItem != m_pLastPointed)
        m_onPointAt(pItem);
    m_pLastPointed = pItem;
}

// Qt's menus look up a mnemonic only for a key without modifiers, and the keypad's digits carry
// the keypad modifier.
void CPopupMenu::keyPressEvent(QKeyEvent* pEvent)
{
    if (!pEvent->modifiers().testFlag(Qt::KeypadModifier) || pEvent->text().size() != 1)
    {
        QMenu::keyPressEvent(pEvent);
        return;
    }
    QKeyEvent typed(pEvent->type(), pEvent->key(), pEvent->modifiers() & ~Qt::KeypadModifier,
                    pEvent->nativeScanCode(), pEvent->nativeVirtualKey(), pEvent->nativeModifiers(),
                    pEvent->text(), pEvent->isAutoRepeat(), static_cast<quint16>(pEvent->count()));
    QMenu::keyPressEvent(&typed);
    pEvent->setAccepted(typed.isAccepted());
}
