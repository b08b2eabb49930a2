/*
 * Carries the enabled and checked state of a command over to a Qt action, whose data holds the
 * command number.
 */
#include "platform/ActionCmdUI.h"

#include <QAction>

CActionCmdUI::CActionCmdUI(QAction* pAction) : CCmdUI(CommandOf(pAction)), m_pAction(pAction) {}

void CActionCmdUI::Enable(BOOL bOn)
{
    CCmdUI::Enable(bOn);
    m_pAction->setEnabled(bOn != FALSE);
}

void CActionCmdUI::SetCheck(int nCheck)
{
    CCmdUI::SetCheck(nCheck);
    m_pAction->setCheckable(true);
    m_pAction->setChecked(nCheck != 0);
}

void CActionCmdUI::Update(CCmdTarget* pTarget)
{
    DoUpdate(pTarget, true);
    // When the update left the enabled state alone, the action is switched on, so a disabling from
    // an earlier update does not stick.
    if (!m_bEnableChanged)
        m_pAction->setEnabled(true);
}

UINT CActionCmdUI::CommandOf(const QAction* pAction)
{
    return pAction->data().toUInt();
}
