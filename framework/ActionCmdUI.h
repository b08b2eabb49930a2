#pragma once

#include "framework/CmdUI.h"

class QAction;

// The update state of one menu item, shown on its QAction: Enable greys it, SetCheck gives it a
// check mark.
class CActionCmdUI : public CCmdUI
{
public:
    // The action carries its command id as its data.
    explicit CActionCmdUI(QAction* pAction);

    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;

    // Runs the item's update handler along pTarget's route. An item that no map handles is
    // greyed; one that a map runs and whose update handler leaves it alone is enabled.
    void Update(CCmdTarget* pTarget);

    // The command id that an action of the menu bar carries.
    static UINT CommandOf(const QAction* pAction);

private:
    QAction* m_pAction;
};
