#pragma once

#include "docview/StatusRefresh.h"
#include "framework/FrameWnd.h"
#include "framework/Geometry.h"
#include "framework/StatusBar.h"
#include "geodata/CellRecord.h"

#include <QDockWidget>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <utility>

class CCellPanel;
class CFileWatch;
class CHeightHistogram;
class CHistogramPanel;

// The viewer's main window: the frame around the map view, with a status bar that shows the
// grid size, the zoom, the cell under the pointer, its height in the shown layer and its block
// kind. The panes are written only by the two refresh operations, which the frame takes on
// (RefreshViewStatus, RefreshCellStatus) from its creation until it goes. The same refreshes
// feed the "Cell" dock, which shows every value of the pinned cell, or else of the cell under
// the pointer; whether the dock shows is kept in the settings.
class CMainFrame : public CFrameWnd, public IStatusRefresh
{
public:
    CMainFrame();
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

    // Display › Go to cell: centres the view on the cell that the dialog names, and pins it
    // while the Cell dock shows; enabled while a file is shown.
    void OnUpdateGoToCell(CCmdUI* pCmdUI);
    void OnGoToCell();

    // Display › Histogram: shows or hides the histogram dock, checked while it shows; the
    // settings keep whether it shows.
    void OnUpdateViewHistogram(CCmdUI* pCmdUI);
    void OnViewHistogram();

    // File › Reload (F5): reads the open file again, then gives back the layer, the enhanced
    // view, the pinned cell and the scroll positions; enabled while a file is open. The same
    // follows a yes when the file changes on the disk and the frame asks whether to load it.
    void OnUpdateFileReload(CCmdUI* pCmdUI);
    void OnFileReload();
    // World › North, South, West, East: the region beside the open one, opened as Open does,
    // with the layer, zoom and modes kept and the view at the border just crossed; enabled while
    // the open region's folder holds that neighbour.
    void OnUpdateWorldStep(CCmdUI* pCmdUI);
    void OnWorldStep(UINT nID);

    QDockWidget* GetCellDock() const { return m_pCellDock; }
    QDockWidget* GetHistogramDock() const { return m_pHistogramDock; }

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
    // Remembers a dock shown or hidden by the user.
    void OnCellDockShownOrHidden();
    void LetTheViewPinWhileTheDockShows();
    void RefreshCellPanel();
    void CreateHistogramDock();
    // Watches the document's file anew after every update of the view (a file opened).
    void FollowDocumentFile();
    void AskToReload();
    void ReloadDocument();
    // Counts the shown layer again when the layer or the file changed since, and shows it.
    void RefreshHistogram();
    std::optional<CellRecord> PinnedCellRecord() const;
    // The file of the open region's neighbour in the direction of a step, if its folder has it.
    std::optional<std::string> NeighbourPath(UINT nID) const;

    // Gone with the window, which may go before the frame.
    QPointer<QDockWidget> m_pCellDock;
    CCellPanel* m_pCellPanel = nullptr;
    QPointer<QDockWidget> m_pHistogramDock;
    CHistogramPanel* m_pHistogramPanel = nullptr;
    std::unique_ptr<CHeightHistogram> m_pHistogram;
    // What the histogram dock shows: the view's update count, the layer and the stretch.
    struct HistogramKey
    {
        unsigned nUpdates = 0;
        int nLayer = 0;
        std::optional<std::pair<int, int>> stretched;
        bool operator==(const HistogramKey&) const = default;
    };
    std::optional<HistogramKey> m_histogramShown;
    std::unique_ptr<CFileWatch> m_pFileWatch;
    std::optional<unsigned> m_nWatchedUpdate;
    bool m_bAskingToReload = false;
    // The cell under the pointer as last reported; outside the grid before the first report.
    CPoint m_ptPointerCell{-1, -1};
};
