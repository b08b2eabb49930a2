#pragma once

#include "base/Types.h"

class CCmdTarget;

// The user-interface item of one command (a menu item or a key) while its update handler
// decides whether it is enabled and checked. This class keeps the state; the window layer
// derives from it to show the state on its menu item.
class CCmdUI
{
public:
    explicit CCmdUI(UINT nID = 0) : m_nID(nID) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked.
    virtual void SetCheck(int nCheck = 1);

    // Runs the update handler of m_nID along pTarget's route. With bDisableIfNoHandler an item
    // whose update handler did not enable or disable it, and which no map runs, is disabled.
    // Returns whether an update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, bool bDisableIfNoHandler);

    bool IsEnabled() const { return m_bEnabled; }
    int GetCheck() const { return m_nCheck; }

    // True while DoUpdate asks the route whether any map runs the command: a map answers
    // from its command entries and calls no handler.
    bool IsHandlerQuery() const { return m_bHandlerQuery; }

    UINT m_nID;
    // Set by Enable; DoUpdate clears it before the update handler runs.
    bool m_bEnableChanged = false;

private:
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bHandlerQuery = false;
};

// Runs command nID along pTarget's route as a chosen menu item or a pressed key does: its update
// handler runs first, and a command that it disables does not run. Returns whether it ran.
BOOL RunEnabledCommand(CCmdTarget* pTarget, UINT nID);
