#pragma once

#include "base/Types.h"
#include "framework/Accel.h"

#include <QObject>

#include <functional>
#include <span>

class QKeyEvent;
class QWidget;

// A frame's accelerator table, matched against the key presses that reach any widget of its
// window, or of a modeless window that it owns, before that widget sees them, as the framework
// translates accelerators ahead of the focused window. While a menu is open or a modal dialog
// is up, no key is translated. The keypad entries (VK_ADD, VK_SUBTRACT, VK_NUMPAD0..9) match only
// keys that Qt marks with the keypad modifier, on every platform: Qt's own shortcut matching drops
// that modifier on some (xcb). Ctrl, Shift and Alt must be exactly the entry's.
class CAccelTable : public QObject
{
public:
    using RunCommand = std::function<void(UINT nID)>;

    // Watches the key presses of pWindow and its children; each match calls run with its command.
    CAccelTable(std::span<const ACCEL> entries, QWidget* pWindow, RunCommand run);

    // The command of the first entry that the key press matches, 0 when none does.
    UINT Translate(int nKey, Qt::KeyboardModifiers modifiers) const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool IsFrameKey(const QWidget& receiver) const;

    std::span<const ACCEL> m_entries;
    QWidget* m_pWindow;
    RunCommand m_run;
};
