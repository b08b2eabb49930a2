#pragma once

#include <QMenu>

#include <functional>

// A pop-up of the frame's menu bar that reports every item the pointer moves onto, greyed items
// and separators included: Qt highlights neither, but the frame's message pane shows a greyed
// item's prompt as an enabled one's, and nothing over a separator. A keypad key types its
// character into the menu as the main keyboard's does, so that Num 1 picks the item of
// mnemonic 1.
class CPopupMenu : public QMenu
{
public:
    using OnPointAt = std::function<void(const QAction* pItem)>;

    CPopupMenu(const QString& title, QWidget* pParent, OnPointAt onPointAt);

protected:
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    OnPointAt m_onPointAt;
    const QAction* m_pLastPointed = nullptr;
};
