#pragma once

#include <QPoint>

#include <vector>

// Real input for tests on an X server: key presses, pointer moves and button presses sent
// through the server with the XTest extension, so that they reach the program as a user's
// would, through Qt's xcb key and pointer handling. Keys are named by X key symbols (XK_KP_Add,
// XK_o...). Each call returns once the server has taken the events.
class CXTestInput
{
public:
    // Connects to the display that DISPLAY names.
    CXTestInput();
    ~CXTestInput();
    CXTestInput(const CXTestInput&) = delete;
    CXTestInput& operator=(const CXTestInput&) = delete;

    // False without a display or without the XTest extension.
    bool IsReady() const { return m_display != nullptr; }

    // Presses the keys of held in their order, taps key, then lets go of held in reverse.
    void Key(unsigned long key, const std::vector<unsigned long>& held = {});
    void SetNumLock(bool bOn);

    // Global (screen) coordinates.
    void MoveTo(QPoint point);
    void Button(int nButton, bool bPress);
    void Click(int nButton, QPoint point);
    // Presses the left button at the first point, moves through the others and lets go there.
    void Drag(const std::vector<QPoint>& path);
    // One notch of the wheel where the pointer is, away from the user or towards, with the keys
    // of held pressed meanwhile.
    void Wheel(bool bAway, const std::vector<unsigned long>& held = {});

private:
    bool IsNumLockOn() const;
    void SendKey(unsigned long key, bool bPress);
    void Sync();

    struct _XDisplay* m_display = nullptr;
};
