/*
 * Turns key presses in one window into commands. A filter on the whole application sees the
 * presses ahead of their widgets, passes on those outside the window, and looks the others up in
 * the accelerator entries. The first entry that matches runs its command and the press goes no
 * further; without a match it reaches the widget as usual.
 */
#include "platform/AccelTable.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace
{

// The Qt key of each keypad virtual key; with Num Lock off the keypad digits arrive as cursor
// keys (End, Down...) and match no entry.
struct KeypadKey
{
    WORD vk;
    Qt::Key key;
};

constexpr KeypadKey KEYPAD_KEYS[] = {
    {VK_NUMPAD0, Qt::Key_0}, {VK_NUMPAD1, Qt::Key_1}, {VK_NUMPAD2, Qt::Key_2},
    {VK_NUMPAD3, Qt::Key_3}, {VK_NUMPAD4, Qt::Key_4}, {VK_NUMPAD5, Qt::Key_5},
    {VK_NUMPAD6, Qt::Key_6}, {VK_NUMPAD7, Qt::Key_7}, {VK_NUMPAD8, Qt::Key_8},
    {VK_NUMPAD9, Qt::Key_9}, {VK_ADD, Qt::Key_Plus},  {VK_SUBTRACT, Qt::Key_Minus},
};

// The Qt key of each cursor key of the main keyboard.
constexpr KeypadKey CURSOR_KEYS[] = {
    {VK_LEFT, Qt::Key_Left},
    {VK_UP, Qt::Key_Up},
    {VK_RIGHT, Qt::Key_Right},
    {VK_DOWN, Qt::Key_Down},
};

constexpr Qt::KeyboardModifiers STATE_KEYS =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

Qt::KeyboardModifiers StateKeysOf(const ACCEL& accel)
{
    Qt::KeyboardModifiers modifiers;
    if (accel.fVirt & FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (accel.fVirt & FSHIFT)
        modifiers |= Qt::ShiftModifier;
    if (accel.fVirt & FALT)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

const KeypadKey* FindKeypadKey(WORD vk)
{
    const auto* found = std::find_if(std::begin(KEYPAD_KEYS), std::end(KEYPAD_KEYS),
                                     [vk](const KeypadKey& k) { return k.vk == vk; });
    return found == std::end(KEYPAD_KEYS) ? nullptr : found;
}

// Letters and the main keyboard's digits share their virtual-key and Qt codes.
bool KeyMatches(const ACCEL& accel, int nKey, Qt::KeyboardModifiers modifiers)
{
    // The state keys must match exactly: Ctrl+Shift+S does not run an entry for Ctrl+S. Masking
    // drops the other flags, such as the keypad's, which would otherwise spoil the comparison.
    if ((modifiers & STATE_KEYS) != StateKeysOf(accel))
        return false;
    // Qt gives the keypad's 1 and the main keyboard's 1 the same key code, so only the modifier
    // flag tells a keypad entry's key apart.
    if (const KeypadKey* keypad = FindKeypadKey(accel.key))
        return nKey == keypad->key && modifiers.testFlag(Qt::KeypadModifier);
    const auto* cursor = std::find_if(std::begin(CURSOR_KEYS), std::end(CURSOR_KEYS),
                                      [&](const KeypadKey& k) { return k.vk == accel.key; });
    if (cursor != std::end(CURSOR_KEYS))
        return nKey == cursor->key;
    // The keypad flag is not looked at here, so an entry for the digit 1 answers to the keypad's 1
    // too.
    return nKey == accel.key;
}

} // namespace

CAccelTable::CAccelTable(std::span<const ACCEL> entries, QWidget* pWindow, RunCommand run)
    : QObject(pWindow), m_entries(entries), m_pWindow(pWindow), m_run(std::move(run))
{
    QCoreApplication::instance()->installEventFilter(this);
}

UINT CAccelTable::Translate(int nKey, Qt::KeyboardModifiers modifiers) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [&](const ACCEL& accel) { return KeyMatches(accel, nKey, modifiers); });
    // 0 means no match, so an entry whose command is 0 never runs.
    return found == m_entries.end() ? 0 : found->cmd;
}

bool CAccelTable::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // An application filter also sees events sent to objects that are not widgets, such as a
    // QWindow; the cast below relies on their being turned away here.
    if (pEvent->type() != QEvent::KeyPress || !pWatched->isWidgetType())
        return false;
    // A dialog is a window of its own, so keys pressed in it do not run this window's commands.
    if (static_cast<QWidget*>(pWatched)->window() != m_pWindow)
        return false;
    const auto* key = static_cast<QKeyEvent*>(pEvent);
    const UINT nID = Translate(key->key(), key->modifiers());
    if (nID == 0)
        return false;
    m_run(nID);
    return true;
}
