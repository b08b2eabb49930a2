/*
 * Asks a command's route for its state before the command is shown or run.
 */
#include "framework/CmdUI.h"

#include "framework/CmdTarget.h"

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn != FALSE;
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, bool bDisableIfNoHandler)
{
    m_bEnableChanged = false;
    const BOOL bUpdated = pTarget->OnCmdMsg(m_nID, this);
    if (bDisableIfNoHandler && !m_bEnableChanged)
    {
        // The second pass runs no handler. It keeps an item enabled when its update handler never
        // called Enable but some map can still run the command.
        m_bHandlerQuery = true;
        const BOOL bHasHandler = pTarget->OnCmdMsg(m_nID, this);
        m_bHandlerQuery = false;
        if (!bHasHandler)
            Enable(FALSE);
    }
    return bUpdated;
}

BOOL RunEnabledCommand(CCmdTarget* pTarget, UINT nID)
{
    CCmdUI state(nID);
    pTarget->OnCmdMsg(nID, &state);
    if (!state.IsEnabled())
        return FALSE;
    return pTarget->OnCmdMsg(nID, nullptr);
}
