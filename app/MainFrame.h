#pragma once

#include "docview/StatusRefresh.h"
#include "geodata/CellRecord.h"
#include "platform/FrameWnd.h"
#include "platform/Geometry.h"
#include "platform/StatusBar.h"

#include <QDockWidget>
#include <QPointer>

#include <optional>
#include <string>

class CCellPanel;

// The viewer's main window: the frame around the map view, with a status bar that shows the
// grid size, the zoom, the cell under the pointer, its height in the shown layer and its block
// kind. The panes are written only by the two refresh operations, which the frame takes on
// (RefreshViewStatus, RefreshCellStatus) from its creation until it goes. The same refreshes
// feed the "Cell" dock, which shows every value of the pinned cell, or else of the cell under
// the pointer; whether the dock shows is kept in the settings.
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

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Display › Cell inspector: shows or hides the dock, checked while it shows.
    void OnUpdateViewCellPanel(CCmdUI* pCmdUI);
    void OnViewCellPanel();
    // Ctrl+C: the pinned cell as one line of text on the clipboard; enabled while a cell is
    // pinned.
    void OnUpdateEditCopyCell(CCmdUI* pCmdUI);
    void OnEditCopyCell();

    // World › North, South, West, East: the region beside the open one, opened as Open does,
    // with the layer, zoom and modes kept and the view at the border just crossed; enabled while
    // the open region's folder holds that neighbour.
    void OnUpdateWorldStep(CCmdUI* pCmdUI);
    void OnWorldStep(UINT nID);

    QDockWidget* GetCellDock() const { return m_pCellDock; }

protected:
    // The base frame, then the status bar with its six panes and the cell dock with its keys;
    // -1 when the frame or the bar fails.
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;

    CStatusBar m_wndStatusBar;

private:
    // Writes the pane of nID, when the bar has it past the message pane.
    void SetPane(UINT nID, const char* lpszText);
    void CreateCellDock();
    void SetCellDockVisible(bool bVisible);
    void RefreshCellPanel();
    std::optional<CellRecord> PinnedCellRecord() const;
    // The file of the open region's neighbour in the direction of a step, if its folder has it.
    std::optional<std::string> NeighbourPath(UINT nID) const;

    // Gone with the window, which may go before the frame.
    QPointer<QDockWidget> m_pCellDock;
    CCellPanel* m_pCellPanel = nullptr;
    // The cell under the pointer as last reported; outside the grid before the first report.
    CPoint m_ptPointerCell{-1, -1};
};
