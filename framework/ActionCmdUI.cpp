#include "framework/ActionCmdUI.h"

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
    // Only a checked item shows a mark; an unchecked one looks like a plain item, not like an
    // empty box.
    m_pAction->setCheckable(nCheck != 0);
    m_pAction->setChecked(nCheck != 0);
}

void CActionCmdUI::Update(CCmdTarget* pTarget)
{
    DoUpdate(pTarget, true);
    if (!m_bEnableChanged)
        m_pAction->setEnabled(true);
}

UINT CActionCmdUI::CommandOf(const QAction* pAction)
{
    return pAction->data().toUInt();
}
