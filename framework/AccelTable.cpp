#include "framework/AccelTable.h"

#include <QApplication>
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
    {VK_NUMPAD0, Qt::Key_0},         {VK_NUMPAD1, Qt::Key_1},    {VK_NUMPAD2, Qt::Key_2},
    {VK_NUMPAD3, Qt::Key_3},         {VK_NUMPAD4, Qt::Key_4},    {VK_NUMPAD5, Qt::Key_5},
    {VK_NUMPAD6, Qt::Key_6},         {VK_NUMPAD7, Qt::Key_7},    {VK_NUMPAD8, Qt::Key_8},
    {VK_NUMPAD9, Qt::Key_9},         {VK_ADD, Qt::Key_Plus},     {VK_SUBTRACT, Qt::Key_Minus},
    {VK_MULTIPLY, Qt::Key_Asterisk}, {VK_DIVIDE, Qt::Key_Slash},
};

// Keys whose virtual-key and Qt codes differ, outside the keypad: the keypad's Home, End and
// arrows, its digits with Num Lock off, stay keys that do nothing.
constexpr KeypadKey NAMED_KEYS[] = {
    {VK_HOME, Qt::Key_Home}, {VK_END, Qt::Key_End},     {VK_LEFT, Qt::Key_Left},
    {VK_UP, Qt::Key_Up},     {VK_RIGHT, Qt::Key_Right}, {VK_DOWN, Qt::Key_Down},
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

template <std::size_t N> const KeypadKey* FindKey(const KeypadKey (&keys)[N], WORD vk)
{
    const auto* found = std::find_if(std::begin(keys), std::end(keys),
                                     [vk](const KeypadKey& k) { return k.vk == vk; });
    return found == std::end(keys) ? nullptr : found;
}

// Letters and the main keyboard's digits share their virtual-key and Qt codes; the function
// keys run in the same order in both.
bool KeyMatches(const ACCEL& accel, int nKey, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & STATE_KEYS) != StateKeysOf(accel))
        return false;
    if (const KeypadKey* keypad = FindKey(KEYPAD_KEYS, accel.key))
        return nKey == keypad->key && modifiers.testFlag(Qt::KeypadModifier);
    if (const KeypadKey* named = FindKey(NAMED_KEYS, accel.key))
        return nKey == named->key && !modifiers.testFlag(Qt::KeypadModifier);
    if (accel.key >= VK_F1 && accel.key <= VK_F24)
        return nKey == Qt::Key_F1 + (accel.key - VK_F1);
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
    return found == m_entries.end() ? 0 : found->cmd;
}

// The frame's own window, or a modeless window that it owns (a floating dock, the About window),
// as the framework's message loop gives such a window's keys to the frame's table. A menu that
// is open or a modal dialog takes its keys itself.
bool CAccelTable::IsFrameKey(const QWidget& receiver) const
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    const QWidget* window = receiver.window();
    const QWidget* owner = window->parentWidget();
    return window == m_pWindow || (owner && owner->window() == m_pWindow);
}

bool CAccelTable::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress || !pWatched->isWidgetType())
        return false;
    if (!IsFrameKey(*static_cast<QWidget*>(pWatched)))
        return false;
    const auto* key = static_cast<QKeyEvent*>(pEvent);
    const UINT nID = Translate(key->key(), key->modifiers());
    if (nID == 0)
        return false;
    m_run(nID);
    return true;
}
