#pragma once

#include "platform/Geometry.h"

#include <vector>

// Stands in for the main frame's status refresh (docview/StatusRefresh.h) in programs without
// the frame: it records the calls instead of filling panes.
struct StatusRefreshLog
{
    int nViewRefreshes = 0;
    // The cells of RefreshCellStatus, in call order.
    std::vector<CPoint> cells;
};

// The calls recorded so far; tests clear it as they please.
StatusRefreshLog& RecordedStatusRefreshes();
