#pragma once

#include "docview/StatusRefresh.h"
#include "platform/FrameWnd.h"
#include "platform/StatusBar.h"

// The viewer's main window: the frame around the map view, with a status bar that shows the
// grid size, the zoom, the cell under the pointer, its height in the shown layer and its block
// kind. The panes are written only by the two refresh operations, which the frame takes on
// (RefreshViewStatus, RefreshCellStatus) from its creation until it goes.
class CMainFrame : public CFrameWnd, public IStatusRefresh
{
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The zoom and size panes, from the active document and view.
    void UpdateViewPanes() override;
    // The cursor, height and block-kind panes for cell (x, y), which may lie outside the grid.
    void UpdateCellPanes(int x, int y) override;

protected:
    // The base frame, then the status bar with its six panes; -1 when either fails.
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;

    CStatusBar m_wndStatusBar;

private:
    // Writes the pane of nID, when the bar has it past the message pane.
    void SetPane(UINT nID, const char* lpszText);
};
