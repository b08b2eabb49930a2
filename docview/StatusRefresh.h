#pragma once

// The status bar's panes as the document's view reaches them: the window that shows them (the
// application's main frame) installs itself as their target; without one the refresh does
// nothing.
class IStatusRefresh
{
public:
    // The zoom and size panes.
    virtual void UpdateViewPanes() = 0;
    // The cursor, height and block-kind panes for cell (x, y), which may lie outside the grid.
    virtual void UpdateCellPanes(int x, int y) = 0;

protected:
    ~IStatusRefresh() = default;
};

// Installs the panes' target (null: none); returns the previous one.
IStatusRefresh* SetStatusRefresh(IStatusRefresh* pTarget);
// The target installed now, null when there is none.
IStatusRefresh* GetStatusRefresh();

// The status bar's two refresh entry points, called by the view while it paints and while the
// pointer moves over it, and by the start-up.
// Refreshes the zoom and size panes.
void RefreshViewStatus();
// Refreshes the cursor, height and block-kind panes for cell (x, y); a cell outside the grid
// shows the dash text.
void RefreshCellStatus(int x, int y);
