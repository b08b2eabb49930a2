/*
 * Forwards refresh requests to one installed target that is not owned here; SetStatusRefresh hands
 * back the previous one so that a caller can reinstate it.
 */
#include "docview/StatusRefresh.h"

namespace
{

IStatusRefresh* g_pStatusRefresh = nullptr;

} // namespace

IStatusRefresh* SetStatusRefresh(IStatusRefresh* pTarget)
{
    IStatusRefresh* pPrevious = g_pStatusRefresh;
    g_pStatusRefresh = pTarget;
    return pPrevious;
}

IStatusRefresh* GetStatusRefresh()
{
    return g_pStatusRefresh;
}

void RefreshViewStatus()
{
    if (g_pStatusRefresh)
        g_pStatusRefresh->UpdateViewPanes();
}

void RefreshCellStatus(int x, int y)
{
    if (g_pStatusRefresh)
        g_pStatusRefresh->UpdateCellPanes(x, y);
}
