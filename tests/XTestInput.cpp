/*
 * Feeds synthetic key and pointer events to the X server over one connection, opened by the
 * constructor and closed by the destructor. SendKey turns a key symbol into a keycode and only
 * queues the event, so the public calls that send events finish with Sync, directly or through
 * MoveTo and Button. IsReady must be true before any input call, as none of them tests the
 * connection.
 */
#include "tests/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

CXTestInput::CXTestInput()
{
    m_display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // Closing and nulling here makes IsReady false and keeps the destructor from closing a second
    // time.
    if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor))
    {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

CXTestInput::~CXTestInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void CXTestInput::Key(unsigned long key, const std::vector<unsigned long>& held)
{
    for (unsigned long modifier : held)
        SendKey(modifier, true);
    SendKey(key, true);
    SendKey(key, false);
    for (auto it = std::rbegin(held); it != std::rend(held); ++it)
        SendKey(*it, false);
    Sync();
}

void CXTestInput::SetNumLock(bool bOn)
{
    // A tap toggles Num Lock, so it is sent only when the state differs.
    if (IsNumLockOn() != bOn)
        Key(XK_Num_Lock);
}

bool CXTestInput::IsNumLockOn() const
{
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    // The modifier bit for Num Lock depends on the keyboard map; with none bound the mask is 0 and
    // the result false.
    const unsigned mask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
    return (state.locked_mods & mask) != 0;
}

void CXTestInput::SendKey(unsigned long key, bool bPress)
{
    const KeyCode code = XKeysymToKeycode(m_display, key);
    if (code == 0)
        throw std::runtime_error("the X server's keyboard has no key for this symbol");
    XTestFakeKeyEvent(m_display, code, bPress ? True : False, CurrentTime);
}

void CXTestInput::MoveTo(QPoint point)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    Sync();
}

void CXTestInput::Button(int nButton, bool bPress)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(nButton), bPress ? True : False,
                         CurrentTime);
    Sync();
}

void CXTestInput::Click(int nButton, QPoint point)
{
    MoveTo(point);
    Button(nButton, true);
    Button(nButton, false);
}

void CXTestInput::Drag(const std::vector<QPoint>& path)
{
    // path must hold at least one point; a single point gives a press and release in place.
    MoveTo(path.front());
    Button(1, true);
    for (std::size_t i = 1; i < path.size(); ++i)
        MoveTo(path[i]);
    Button(1, false);
}

void CXTestInput::Wheel(bool bAway, const std::vector<unsigned long>& held)
{
    // X reports the wheel as buttons 4 (away) and 5 (towards).
    const int nButton = bAway ? 4 : 5;
    for (unsigned long modifier : held)
        SendKey(modifier, true);
    XTestFakeButtonEvent(m_display, nButton, True, CurrentTime);
    XTestFakeButtonEvent(m_display, nButton, False, CurrentTime);
    for (auto it = std::rbegin(held); it != std::rend(held); ++it)
        SendKey(*it, false);
    Sync();
}

void CXTestInput::Sync()
{
    XSync(m_display, False);
}
