/*
 * Counts view refreshes and collects refreshed cells in one static log, created on first use and
 * shared program-wide.
 */
#include "tests/StatusRefreshLog.h"

#include "docview/StatusRefresh.h"

StatusRefreshLog& RecordedStatusRefreshes()
{
    static StatusRefreshLog log;
    return log;
}

void RefreshViewStatus()
{
    ++RecordedStatusRefreshes().nViewRefreshes;
}

void RefreshCellStatus(int x, int y)
{
    RecordedStatusRefreshes().cells.push_back({x, y});
}
