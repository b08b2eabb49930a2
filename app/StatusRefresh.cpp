#include "docview/StatusRefresh.h"

#include "app/MainFrame.h"
#include "app/VelmoraApp.h"

namespace
{

// The application's main frame while it has a window; null otherwise.
CMainFrame* MainFrameWithWindow()
{
    CWnd* pMainWnd = theApp.m_pMainWnd;
    if (!pMainWnd || !pMainWnd->GetSafeHwnd())
        return nullptr;
    return dynamic_cast<CMainFrame*>(pMainWnd);
}

} // namespace

void RefreshViewStatus()
{
    if (CMainFrame* pFrame = MainFrameWithWindow())
        pFrame->UpdateViewPanes();
}

void RefreshCellStatus(int x, int y)
{
    if (CMainFrame* pFrame = MainFrameWithWindow())
        pFrame->UpdateCellPanes(x, y);
}
