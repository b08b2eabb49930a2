/*
 * Sets up the main window's status bar, its cell and histogram docks and the watch on the open
 * file, and handles the commands that go with them. Status updates arrive through UpdateViewPanes
 * and UpdateCellPanes, which also refresh the docks; the refreshes skip hidden docks, and the
 * histogram and file watch compare update counts to avoid repeated work. Commands come in through
 * OnCmdMsg. Those that load a file note the layer and view state first and put them back
 * afterwards, since opening resets part of it.
 */
#include "app/MainFrame.h"

#include "app/CellPanel.h"
#include "app/FileWatch.h"
#include "app/GoToCellDialog.h"
#include "app/HistogramPanel.h"
#include "base/FileException.h"
#include "base/MessageBox.h"
#include "docview/StatusPanes.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/CmdUI.h"
#include "framework/MessageMap.h"
#include "framework/Profile.h"
#include "framework/WinApp.h"
#include "framework/WindowStyles.h"
#include "geodata/RegionWorld.h"
#include "imaging/HeightHistogram.h"
#include "res/Resource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace
{

// The panes from left to right: the message pane, then the program's own.
constexpr UINT indicators[] = {
    ID_SEPARATOR,        ID_INDICATOR_SIZE,   ID_INDICATOR_ZOOM,
    ID_INDICATOR_CURSOR, ID_INDICATOR_HEIGHT, ID_INDICATOR_BLOCK,
};

// Where the settings keep whether each dock shows.
constexpr const char* SETTINGS_SECTION = "Settings";
constexpr const char* CELL_PANEL_ENTRY = "CellInspector";
constexpr const char* HISTOGRAM_ENTRY = "Histogram";
constexpr const char* SHOWN = "1";
constexpr const char* HIDDEN = "0";

// Null without an application or a profile; then docks start hidden and their state is not saved.
IProfile* Settings()
{
    const CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetProfile() : nullptr;
}

bool IsDockRemembered(const char* entry)
{
    const IProfile* pSettings = Settings();
    // HIDDEN is passed as the default, and any text other than SHOWN counts as hidden.
    return pSettings && pSettings->GetProfileString(SETTINGS_SECTION, entry, HIDDEN) == SHOWN;
}

void RememberDock(const char* entry, bool bShown)
{
    if (IProfile* pSettings = Settings())
        pSettings->WriteProfileString(SETTINGS_SECTION, entry, bShown ? SHOWN : HIDDEN);
}

// Where each step of the World menu goes, in regions east and south.
struct WorldStep
{
    UINT id;
    int dx;
    int dy;
};

// Rows of regions count southwards, so north is -1. The table needs an entry for each id that
// OnCmdMsg routes to OnWorldStep.
constexpr WorldStep WORLD_STEPS[] = {
    {ID_WORLD_NORTH, 0, -1},
    {ID_WORLD_SOUTH, 0, 1},
    {ID_WORLD_WEST, -1, 0},
    {ID_WORLD_EAST, 1, 0},
};

// The result of the search is dereferenced untested, so nID must be one of the ids in WORLD_STEPS.
const WorldStep& StepOf(UINT nID)
{
    return *std::find_if(std::begin(WORLD_STEPS), std::end(WORLD_STEPS),
                         [nID](const WorldStep& step) { return step.id == nID; });
}

} // namespace

CMainFrame::CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    return TRUE;
}

// A return of -1 reports that creation failed. The docks and the file watch are made only after
// the status bar is complete.
int CMainFrame::OnCreate(CREATESTRUCT* lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return -1;
    if (!m_wndStatusBar.SetIndicators(indicators, static_cast<int>(std::size(indicators))))
        return -1;
    // Registers this frame for the pane updates; the destructor takes it back.
    SetStatusRefresh(this);
    CreateCellDock();
    CreateHistogramDock();
    // The callback holds this; the watch belongs to the frame and goes with it.
    m_pFileWatch = std::make_unique<CFileWatch>([this] { AskToReload(); });
    for (const UINT nIDResource :
         {IDR_CELL_PANEL, IDR_EXPORT_PICTURE, IDR_VIEW_KEYS, IDR_COMPARE, IDR_WORLD})
        LoadAccelTable(nIDResource);
    return 0;
}

void CMainFrame::CreateCellDock()
{
    // The cast is unchecked: the frame's window has to be a QMainWindow.
    auto* pWindow = static_cast<QMainWindow*>(GetSafeHwnd());
    m_pCellDock = new QDockWidget("Cell", pWindow);
    m_pCellDock->setObjectName("CellInspector");
    pWindow->addDockWidget(Qt::RightDockWidgetArea, m_pCellDock);
    // Done before the signal is connected, so that restoring the remembered state is not itself
    // recorded as a choice.
    SetCellDockVisible(IsDockRemembered(CELL_PANEL_ENTRY));
    // The dock's own showing and hiding, by its item or by its close button. Only a dock hidden
    // itself counts: one that goes with its main window (the program's end, by any way out) keeps
    // what was chosen.
    QObject::connect(m_pCellDock, &QDockWidget::visibilityChanged, m_pCellDock,
                     [this] { OnCellDockShownOrHidden(); });
}

void CMainFrame::OnCellDockShownOrHidden()
{
    // isHidden is asked rather than the signal's own argument, because a dock behind another one's
    // tab is reported as not visible without having been hidden.
    RememberDock(CELL_PANEL_ENTRY, !m_pCellDock->isHidden());
    LetTheViewPinWhileTheDockShows();
}

void CMainFrame::LetTheViewPinWhileTheDockShows()
{
    // Without an active view there is nothing to set.
    if (auto* pView = static_cast<CVelmoraView*>(GetActiveView()))
        pView->SetPinning(!m_pCellDock->isHidden());
}

void CMainFrame::CreateHistogramDock()
{
    auto* pWindow = static_cast<QMainWindow*>(GetSafeHwnd());
    m_pHistogramDock = new QDockWidget("Histogram", pWindow);
    m_pHistogramDock->setObjectName("Histogram");
    m_pHistogramPanel = new CHistogramPanel(m_pHistogramDock);
    m_pHistogramDock->setWidget(m_pHistogramPanel);
    pWindow->addDockWidget(Qt::RightDockWidgetArea, m_pHistogramDock);
    m_pHistogramDock->setVisible(IsDockRemembered(HISTOGRAM_ENTRY));
    // The dock's own showing and hiding, by its item or its close button; a main window that
    // goes hides its docks too, which is no choice to remember.
    QObject::connect(m_pHistogramDock, &QDockWidget::visibilityChanged, m_pHistogramDock,
                     [this, pWindow](bool bVisible)
                     {
                         // RefreshHistogram skips a hidden dock, so whatever changed meanwhile is
                         // caught up on here.
                         if (bVisible)
                             RefreshHistogram();
                         if (pWindow->isVisible())
                             RememberDock(HISTOGRAM_ENTRY, bVisible);
                     });
}

// Compares a key of update count, layer and stretched range with the one last shown. An equal key
// ends the call, a new range alone only redraws, and a new count or layer also counts the heights
// again. This keeps the call cheap enough to make on every repaint.
void CMainFrame::RefreshHistogram()
{
    if (!m_pHistogramDock || m_pHistogramDock->isHidden())
        return;
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const auto* pView = static_cast<const CVelmoraView*>(GetActiveView());
    // A negative layer number is no height layer, so it has no histogram.
    const bool bHeights = pDoc && pView && !pDoc->m_grid.IsEmpty() && pDoc->m_nLayer >= 0;
    if (!bHeights)
    {
        // Forgets the old key, so that the next document or layer is built and shown even if its
        // key happens to be the same.
        m_histogramShown.reset();
        m_pHistogramPanel->ShowHistogram(nullptr, std::nullopt);
        return;
    }
    const std::optional<ValueRange> stretched = pView->GetStretchedRange();
    HistogramKey key{pView->GetUpdateCount(), pDoc->m_nLayer, std::nullopt};
    if (stretched)
        key.stretched = std::pair(stretched->lo, stretched->hi);
    if (m_histogramShown == key)
        return;
    // Switching the stretch on turns the range from none into a pair but leaves count and layer
    // equal, so Build is skipped and only the marks change.
    if (!m_histogramShown || m_histogramShown->nUpdates != key.nUpdates ||
        m_histogramShown->nLayer != key.nLayer)
    {
        // Made at first need and then reused. The panel keeps this pointer between calls, so the
        // object must not be replaced while it is shown.
        if (!m_pHistogram)
            m_pHistogram = std::make_unique<CHeightHistogram>();
        m_pHistogram->Build(pDoc->m_grid, pDoc->m_nLayer, &pDoc->m_counts);
    }
    m_histogramShown = key;
    m_pHistogramPanel->ShowHistogram(m_pHistogram.get(), stretched);
}

// The inspector's widgets (a table with its headers, over a megabyte) are made when the dock
// first shows, so that a start without it does not pay for them.
void CMainFrame::SetCellDockVisible(bool bVisible)
{
    // Made once: hiding the dock later keeps the panel, so m_pCellPanel stays null only until the
    // first showing.
    if (bVisible && !m_pCellPanel)
    {
        m_pCellPanel = new CCellPanel(m_pCellDock);
        m_pCellDock->setWidget(m_pCellPanel);
    }
    m_pCellDock->setVisible(bVisible);
    // Called directly as well as from the signal, which is not yet connected when CreateCellDock
    // restores the dock.
    LetTheViewPinWhileTheDockShows();
}

CMainFrame::~CMainFrame()
{
    // A window still shown when the frame ends hides its dock on the way out: that is no choice
    // to remember.
    if (m_pCellDock)
        QObject::disconnect(m_pCellDock, &QDockWidget::visibilityChanged, nullptr, nullptr);
    // Only this frame's own registration is cleared; one made since by another stays.
    if (GetStatusRefresh() == this)
        SetStatusRefresh(nullptr);
}

void CMainFrame::SetPane(UINT nID, const char* lpszText)
{
    const int nIndex = m_wndStatusBar.CommandToIndex(nID);
    // Index 0 is the message pane, which is not written here, and a negative index would be an id
    // without a pane.
    if (nIndex > 0)
        m_wndStatusBar.SetPaneText(nIndex, lpszText, TRUE);
}

void CMainFrame::UpdateViewPanes()
{
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const auto* pView = static_cast<const CVelmoraView*>(GetActiveView());
    // Stays empty without a document, a view or a filled grid; StatusPanes::ForView then supplies
    // the texts for that case.
    std::optional<StatusPanes::ViewScale> scale;
    if (pDoc && pView && !pDoc->m_grid.IsEmpty())
        scale = StatusPanes::ViewScale{pView->GetZoom(), pView->GetMagnify()};
    const StatusPanes::ViewTexts texts = StatusPanes::ForView(scale);
    SetPane(ID_INDICATOR_ZOOM, texts.zoom.c_str());
    SetPane(ID_INDICATOR_SIZE, texts.size.c_str());
    // Every repaint passes here: after a pin, a new layer or a new document.
    RefreshCellPanel();
    // Safe to repeat on every repaint, as is the call after it: both return at once while the
    // view's update count and the rest of what they compare are unchanged.
    RefreshHistogram();
    FollowDocumentFile();
}

void CMainFrame::UpdateCellPanes(int x, int y)
{
    // Stored first, because RefreshCellPanel reads the pointer's cell from here. It also lets
    // later repaints refresh the panel without a mouse move.
    m_ptPointerCell = {x, y};
    RefreshCellPanel();

    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const StatusPanes::CellTexts texts =
        pDoc ? StatusPanes::ForCell(ReadCellRecord(pDoc->m_grid, x, y), pDoc->m_nLayer)
             : StatusPanes::ForCell(std::nullopt, CVelmoraDoc::LAYER_NONE);
    SetPane(ID_INDICATOR_CURSOR, texts.cursor.c_str());
    SetPane(ID_INDICATOR_HEIGHT, texts.height.c_str());
    SetPane(ID_INDICATOR_BLOCK, texts.block.c_str());
}

void CMainFrame::RefreshCellPanel()
{
    // The panel is null until the dock first shows. A hidden one is left as it is, and
    // OnViewCellPanel refreshes it when it opens.
    if (!m_pCellPanel || m_pCellDock->isHidden())
        return;
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const auto* pView = static_cast<const CVelmoraView*>(GetActiveView());
    if (!pDoc || !pView)
    {
        m_pCellPanel->ShowCell(std::nullopt, CVelmoraDoc::LAYER_NONE, false);
        return;
    }
    const std::optional<CPoint> pinned = pView->GetPinnedCell();
    // A pinned cell takes precedence; without one the panel follows the pointer.
    const CPoint cell = pinned.value_or(m_ptPointerCell);
    const std::optional<CellRecord> record =
        ReadCellRecord(pDoc->m_grid, cell.x, cell.y, &pDoc->m_counts);
    // With a cell pinned, the way from it to the pointer's cell.
    std::optional<CellMeasure> measure;
    // Read only with a pin, since otherwise both ends of the measure would be the same cell.
    const std::optional<CellRecord> pointer =
        pinned ? ReadCellRecord(pDoc->m_grid, m_ptPointerCell.x, m_ptPointerCell.y) : std::nullopt;
    // Both cells must have been read; if either is missing, the measure stays empty and its fields
    // show dashes.
    if (record && pointer)
        measure = MeasureCells(*record, *pointer, pDoc->m_nLayer);
    // Null outside a comparison. The compared record is read at the same x and y as the main one,
    // so the two columns of heights describe the same place.
    const CComparedVersion* pCompared = pDoc->m_compared.get();
    m_pCellPanel->ShowCell(
        record, pDoc->m_nLayer, pinned.has_value(), measure,
        pCompared ? ReadCellRecord(pCompared->GetGrid(), cell.x, cell.y, &pCompared->GetCounts())
                  : std::nullopt);
}

// Used both to enable the copy command and to carry it out, so the item is enabled exactly when
// there is a record to copy.
std::optional<CellRecord> CMainFrame::PinnedCellRecord() const
{
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const auto* pView = static_cast<const CVelmoraView*>(GetActiveView());
    const std::optional<CPoint> pinned = pView ? pView->GetPinnedCell() : std::nullopt;
    if (!pDoc || !pinned)
        return std::nullopt;
    return ReadCellRecord(pDoc->m_grid, pinned->x, pinned->y, &pDoc->m_counts);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    using Entry = CommandEntry<CMainFrame>;
    // The frame's own entries are tried first, and only what they do not handle goes on to
    // CFrameWnd. The two range entries rely on the four World ids lying between ID_WORLD_NORTH and
    // ID_WORLD_EAST.
    static constexpr Entry messageMap[] = {
        Entry::Command(ID_VIEW_CELL_PANEL, &CMainFrame::OnViewCellPanel),
        Entry::UpdateUI(ID_VIEW_CELL_PANEL, &CMainFrame::OnUpdateViewCellPanel),
        Entry::Command(ID_EDIT_COPY_CELL, &CMainFrame::OnEditCopyCell),
        Entry::UpdateUI(ID_EDIT_COPY_CELL, &CMainFrame::OnUpdateEditCopyCell),
        Entry::Command(ID_FILE_RELOAD, &CMainFrame::OnFileReload),
        Entry::UpdateUI(ID_FILE_RELOAD, &CMainFrame::OnUpdateFileReload),
        Entry::Command(ID_VIEW_HISTOGRAM, &CMainFrame::OnViewHistogram),
        Entry::UpdateUI(ID_VIEW_HISTOGRAM, &CMainFrame::OnUpdateViewHistogram),
        Entry::Command(ID_DISPLAY_GOTO_CELL, &CMainFrame::OnGoToCell),
        Entry::UpdateUI(ID_DISPLAY_GOTO_CELL, &CMainFrame::OnUpdateGoToCell),
        Entry::CommandRange(ID_WORLD_NORTH, ID_WORLD_EAST, &CMainFrame::OnWorldStep),
        Entry::UpdateUIRange(ID_WORLD_NORTH, ID_WORLD_EAST, &CMainFrame::OnUpdateWorldStep),
    };
    return DispatchCommand(this, messageMap, nID, pCmdUI) || CFrameWnd::OnCmdMsg(nID, pCmdUI);
}

void CMainFrame::OnUpdateViewCellPanel(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pCellDock->isHidden() ? 0 : 1);
}

void CMainFrame::OnViewCellPanel()
{
    // The old hidden state is the new visible one, so each call toggles the dock.
    SetCellDockVisible(m_pCellDock->isHidden());
    // Fills the panel at once: updates made while the dock was hidden were skipped.
    RefreshCellPanel();
}

void CMainFrame::OnUpdateEditCopyCell(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(PinnedCellRecord().has_value());
}

void CMainFrame::OnEditCopyCell()
{
    const std::optional<CellRecord> record = PinnedCellRecord();
    if (!record)
        return;
    // The document needs no test here, since a record is only returned when there is one.
    const int nShownLayer = static_cast<const CVelmoraDoc*>(GetActiveDocument())->m_nLayer;
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(FormatCellLine(*record, nShownLayer)));
}

void CMainFrame::OnUpdateGoToCell(CCmdUI* pCmdUI)
{
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    pCmdUI->Enable(pDoc && !pDoc->m_grid.IsEmpty() && GetActiveView());
}

void CMainFrame::OnGoToCell()
{
    auto* pView = static_cast<CVelmoraView*>(GetActiveView());
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    if (!pView || !pDoc || pDoc->m_grid.IsEmpty())
        return;
    // Starts from the pinned cell, or else from the middle of the view. The clamp below brings a
    // centre beyond the grid back to its edge, -5 to 0 for instance, so the dialog does not open
    // with numbers it would reject itself.
    const CPoint start = pView->GetPinnedCell().value_or(pView->GetCentreCell());
    CGoToCellDialog dialog({std::clamp(start.x, 0, CGeoGrid::GRID_SIZE - 1),
                            std::clamp(start.y, 0, CGeoGrid::GRID_SIZE - 1)},
                           GetSafeHwnd());
    dialog.exec();
    // None after Cancel, and then the view stays where it was.
    const std::optional<CellPlace> cell = dialog.GetCell();
    if (!cell)
        return;
    pView->CentreOnCell({cell->x, cell->y});
    // Pins only while the dock shows, the same rule as in LetTheViewPinWhileTheDockShows.
    if (!m_pCellDock->isHidden())
        pView->PinCell({cell->x, cell->y});
}

void CMainFrame::OnUpdateViewHistogram(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pHistogramDock->isHidden() ? 0 : 1);
}

void CMainFrame::OnViewHistogram()
{
    m_pHistogramDock->setVisible(m_pHistogramDock->isHidden());
    RefreshHistogram();
}

// Starts the watch anew only when the view's update count has moved. This runs on every repaint,
// and an unconditional Watch would each time take the file's present state as the known one and
// drop a change still waiting to settle.
void CMainFrame::FollowDocumentFile()
{
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const auto* pView = static_cast<const CVelmoraView*>(GetActiveView());
    if (!pDoc || !pView || m_nWatchedUpdate == pView->GetUpdateCount())
        return;
    m_nWatchedUpdate = pView->GetUpdateCount();
    m_pFileWatch->Watch(pDoc->GetPathName());
}

void CMainFrame::AskToReload()
{
    // One question at a time; changes while it is open are answered by it.
    if (m_bAskingToReload || m_pFileWatch->GetPathName().empty())
        return;
    // The message box runs an event loop of its own, in which the watch can report another change;
    // the flag turns that call away.
    m_bAskingToReload = true;
    const int nAnswer = AfxMessageBox(
        m_pFileWatch->GetPathName() + " has changed on the disk.\nDo you want to load it again?",
        MB_YESNO | MB_ICONQUESTION);
    // Cleared before the reload, so that changes reported from then on are asked about again.
    m_bAskingToReload = false;
    if (nAnswer == IDYES)
        ReloadDocument();
}

void CMainFrame::OnUpdateFileReload(CCmdUI* pCmdUI)
{
    const CDocument* pDoc = GetActiveDocument();
    pCmdUI->Enable(pDoc && !pDoc->GetPathName().empty() && GetActiveView());
}

void CMainFrame::OnFileReload()
{
    ReloadDocument();
}

// Reads the same path again and keeps what the user was looking at. Layer and view state are noted
// before the reopen and restored after it, the layer first. If the read fails, nothing is
// restored.
void CMainFrame::ReloadDocument()
{
    auto* pDoc = static_cast<CVelmoraDoc*>(GetActiveDocument());
    auto* pView = static_cast<CVelmoraView*>(GetActiveView());
    CWinApp* pApp = AfxGetApp();
    if (!pDoc || !pView || !pApp || pDoc->GetPathName().empty())
        return;
    const std::string pathName = pDoc->GetPathName();
    const int nLayer = pDoc->m_nLayer;
    const CVelmoraView::ViewState state = pView->SaveState();
    // A failed read has been reported and left the document empty, as any open does.
    if (!pApp->ReopenDocumentFile(pathName.c_str()))
        return;
    // Watched from the version just read, before anything can change it again.
    FollowDocumentFile();
    // Layer 0 needs no command, since an open starts there. A layer that the new version lacks
    // also stays at 0: with layer 4 shown and 3 layers read, 4 < 3 fails. ID_LAYER_0 plus the
    // number requires the layer ids to be consecutive.
    if (nLayer == CVelmoraDoc::LAYER_BLOCKTYPE)
        pDoc->OnCmdMsg(ID_LAYER_BLOCKTYPE, nullptr);
    else if (nLayer > 0 && nLayer < pDoc->m_grid.GetLayerCount())
        pDoc->OnCmdMsg(ID_LAYER_0 + static_cast<UINT>(nLayer), nullptr);
    pView->RestoreState(state);
}

// Works out the neighbour's place from the open file's path and looks for it in the same folder.
// From 20, 18 a step north gives 20, 17. No result means there is no path, the path gives no
// place, the step leaves the map or no such region was gathered.
std::optional<std::string> CMainFrame::NeighbourPath(UINT nID) const
{
    const CDocument* pDoc = GetActiveDocument();
    if (!pDoc || pDoc->GetPathName().empty())
        return std::nullopt;
    const std::string& path = pDoc->GetPathName();
    const std::optional<RegionPlace> place = RegionPlace::FromPath(path);
    if (!place)
        return std::nullopt;
    const WorldStep& step = StepOf(nID);
    const RegionPlace target{place->x + step.dx, place->y + step.dy};
    // MAX_INDEX is itself a valid index, so only a step beyond it is refused.
    if (target.x < 0 || target.y < 0 || target.x > RegionPlace::MAX_INDEX ||
        target.y > RegionPlace::MAX_INDEX)
        return std::nullopt;
    try
    {
        // The folder is gathered at each call, so files added or removed since the last one are
        // taken into account.
        const CRegionWorld world =
            CRegionWorld::Gather({std::filesystem::path(path).parent_path().string()});
        if (const CRegionWorld::Region* region = world.Find(target))
            return region->path;
    }
    catch (const CFileException&)
    {
    }
    return std::nullopt;
}

void CMainFrame::OnUpdateWorldStep(CCmdUI* pCmdUI)
{
    // The same search as the command's own, so an enabled item had a region to open when it was
    // last updated.
    pCmdUI->Enable(NeighbourPath(pCmdUI->m_nID).has_value());
}

// Opens the neighbouring region and carries over the layer, the enhanced view and the position
// along the border. pDoc and pView are used on both sides of the open, which relies on it keeping
// the same document and view objects.
void CMainFrame::OnWorldStep(UINT nID)
{
    const std::optional<std::string> path = NeighbourPath(nID);
    auto* pView = static_cast<CVelmoraView*>(GetActiveView());
    auto* pDoc = static_cast<CVelmoraDoc*>(GetActiveDocument());
    if (!path || !pView || !pDoc)
        return;
    const int nLayer = pDoc->m_nLayer;
    const bool bEnhanced = pView->m_bEnhanced;
    // A copy taken before the open; only the axis of the step is changed below.
    CPoint scroll = pView->GetScrollOffset();
    if (!AfxGetApp()->OpenDocumentFile(path->c_str()) || pDoc->m_grid.IsEmpty())
        return;
    // The open chose layer 0 and ended the enhanced view; the zoom and the relief modes stay.
    if (nLayer != pDoc->m_nLayer && nLayer >= 0)
        RunEnabledCommand(this, ID_LAYER_0 + nLayer);
    else if (nLayer == CVelmoraDoc::LAYER_BLOCKTYPE)
        RunEnabledCommand(this, ID_LAYER_BLOCKTYPE);
    // Runs after the layer has been chosen. The open has switched the enhanced view off, so the
    // command switches it on again.
    if (bEnhanced)
        RunEnabledCommand(this, ID_DISPLAY_ENHANCED);
    // The border just crossed comes into view, at the same place along it.
    const WorldStep& step = StepOf(nID);
    // The grid's full extent at the current scale. Multiplying before dividing matters in
    // integers: at magnify 1 and zoom 4 this is a quarter of GRID_SIZE, whereas 1 / 4 first would
    // give 0.
    const int nFar = CGeoGrid::GRID_SIZE * pView->GetMagnify() / pView->GetZoom();
    // Going east enters at the west edge, so x becomes 0; going west enters at the east edge, so x
    // becomes nFar. The y offset is kept.
    if (step.dx != 0)
        scroll.x = step.dx > 0 ? 0 : nFar;
    // Likewise, south starts at the top and north at the bottom. The size of the window is not
    // subtracted from nFar here.
    if (step.dy != 0)
        scroll.y = step.dy > 0 ? 0 : nFar;
    pView->ScrollTo(scroll);
}
