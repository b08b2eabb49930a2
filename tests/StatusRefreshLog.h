#pragma once

#include "docview/StatusRefresh.h"
#include "framework/Geometry.h"

#include <vector>

// Stands in for the main frame's status panes in programs without the frame: installed for its
// lifetime, it records the refreshes instead of filling panes.
class CStatusRefreshLog : public IStatusRefresh
{
public:
    CStatusRefreshLog() : m_pPrevious(SetStatusRefresh(this)) {}
    ~CStatusRefreshLog() { SetStatusRefresh(m_pPrevious); }
    CStatusRefreshLog(const CStatusRefreshLog&) = delete;
    CStatusRefreshLog& operator=(const CStatusRefreshLog&) = delete;

    void UpdateViewPanes() override { ++m_nViewRefreshes; }
    void UpdateCellPanes(int x, int y) override { m_cells.push_back({x, y}); }
    void Clear()
    {
        m_nViewRefreshes = 0;
        m_cells.clear();
    }

    int m_nViewRefreshes = 0;
    // The cells of the cell refreshes, in call order.
    std::vector<CPoint> m_cells;

private:
    IStatusRefresh* m_pPrevious;
};
