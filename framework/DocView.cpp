/*
 * Ties a view to its document: unhandled commands pass to it, and destruction unlinks the view.
 */
#include "framework/DocView.h"

#include "framework/Document.h"

CDocView::~CDocView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CDocView::OnUpdate(CDocView*, long, void*) {}

BOOL CDocView::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, pCmdUI);
}
