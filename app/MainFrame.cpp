#include "app/MainFrame.h"

#include "app/CellPanel.h"
#include "app/VelmoraApp.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "geodata/RegionWorld.h"
#include "platform/AccelTable.h"
#include "platform/CmdUI.h"
#include "platform/FileException.h"
#include "platform/MessageMap.h"
#include "platform/QtProfile.h"
#include "platform/ResourceModule.h"
#include "platform/WindowStyles.h"
#include "res/Resource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace
{

// The panes from left to right: the message pane, then the program's own.
constexpr UINT indicators[] = {
    ID_SEPARATOR,        ID_INDICATOR_SIZE,   ID_INDICATOR_ZOOM,
    ID_INDICATOR_CURSOR, ID_INDICATOR_HEIGHT, ID_INDICATOR_BLOCK,
};

// The text of a pane with nothing to show.
constexpr const char* DASH = " - ";

// A block kind as the block-type word of the file, byte by byte in file order.
const char* BlockKindWord(BYTE kind)
{
    switch (kind)
    {
    case BLOCK_FLAT:
        return "0000";
    case BLOCK_COMPLEX:
        return "4000";
    default:
        return "40+00";
    }
}

// Where the settings keep whether the cell dock shows.
constexpr const char* SETTINGS_SECTION = "Settings";
constexpr const char* CELL_PANEL_ENTRY = "CellInspector";
constexpr const char* SHOWN = "1";
constexpr const char* HIDDEN = "0";

bool IsCellPanelRemembered()
{
    const CWinApp* pApp = AfxGetApp();
    return pApp && CQtProfile(REGISTRY_KEY, pApp->m_pszAppName)
                           .GetProfileString(SETTINGS_SECTION, CELL_PANEL_ENTRY, HIDDEN) == SHOWN;
}

void RememberCellPanel(bool bShown)
{
    if (const CWinApp* pApp = AfxGetApp())
        CQtProfile(REGISTRY_KEY, pApp->m_pszAppName)
            .WriteProfileString(SETTINGS_SECTION, CELL_PANEL_ENTRY, bShown ? SHOWN : HIDDEN);
}

// Where each step of the World menu goes, in regions east and south.
struct WorldStep
{
    UINT id;
    int dx;
    int dy;
};

constexpr WorldStep WORLD_STEPS[] = {
    {ID_WORLD_NORTH, 0, -1},
    {ID_WORLD_SOUTH, 0, 1},
    {ID_WORLD_WEST, -1, 0},
    {ID_WORLD_EAST, 1, 0},
};

const WorldStep& StepOf(UINT nID)
{
    return *std::find_if(std::begin(WORLD_STEPS), std::end(WORLD_STEPS),
                         [nID](const WorldStep& step) { return step.id == nID; });
}

} // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    return TRUE;
}

int CMainFrame::OnCreate(CREATESTRUCT* lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return -1;
    if (!m_wndStatusBar.SetIndicators(indicators, static_cast<int>(std::size(indicators))))
        return -1;
    SetStatusRefresh(this);
    CreateCellDock();
    new CAccelTable(AfxLoadAccelerators(IDR_CELL_PANEL), GetSafeHwnd(),
                    [this](UINT nID) { RunEnabledCommand(this, nID); });
    new CAccelTable(AfxLoadAccelerators(IDR_WORLD), GetSafeHwnd(),
                    [this](UINT nID) { RunEnabledCommand(this, nID); });
    return 0;
}

void CMainFrame::CreateCellDock()
{
    auto* pWindow = static_cast<QMainWindow*>(GetSafeHwnd());
    m_pCellDock = new QDockWidget("Cell", pWindow);
    m_pCellDock->setObjectName("CellInspector");
    pWindow->addDockWidget(Qt::RightDockWidgetArea, m_pCellDock);
    SetCellDockVisible(IsCellPanelRemembered());
    // The dock's own showing and hiding, by its item or by its close button; the main window's
    // hiding does not report here, so closing the program keeps what was chosen.
    QObject::connect(m_pCellDock, &QDockWidget::visibilityChanged, m_pCellDock,
                     [](bool bVisible) { RememberCellPanel(bVisible); });
}

// The inspector's widgets (a table with its headers, over a megabyte) are made when the dock
// first shows, so that a start without it does not pay for them.
void CMainFrame::SetCellDockVisible(bool bVisible)
{
    if (bVisible && !m_pCellPanel)
    {
        m_pCellPanel = new CCellPanel(m_pCellDock);
        m_pCellDock->setWidget(m_pCellPanel);
    }
    m_pCellDock->setVisible(bVisible);
}

CMainFrame::~CMainFrame()
{
    // A window still shown when the frame ends hides its dock on the way out: that is no choice
    // to remember.
    if (m_pCellDock)
        QObject::disconnect(m_pCellDock, &QDockWidget::visibilityChanged, nullptr, nullptr);
    if (GetStatusRefresh() == this)
        SetStatusRefresh(nullptr);
}

void CMainFrame::SetPane(UINT nID, const char* lpszText)
{
    const int nIndex = m_wndStatusBar.CommandToIndex(nID);
    if (nIndex > 0)
        m_wndStatusBar.SetPaneText(nIndex, lpszText, TRUE);
}

void CMainFrame::UpdateViewPanes()
{
    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const auto* pView = static_cast<const CVelmoraView*>(GetActiveView());
    const bool bEmpty = !pDoc || !pView || pDoc->m_grid.IsEmpty();
    char szText[32];

    if (bEmpty)
        std::snprintf(szText, sizeof szText, "%s", DASH);
    else
        std::snprintf(szText, sizeof szText, " %i %% ", 100 / pView->m_nZoom);
    SetPane(ID_INDICATOR_ZOOM, szText);

    if (bEmpty)
        std::snprintf(szText, sizeof szText, "%s", DASH);
    else
        std::snprintf(szText, sizeof szText, " %i x %i ", CGeoGrid::GRID_SIZE, CGeoGrid::GRID_SIZE);
    SetPane(ID_INDICATOR_SIZE, szText);
    // Every repaint passes here: after a pin, a new layer or a new document.
    RefreshCellPanel();
}

void CMainFrame::UpdateCellPanes(int x, int y)
{
    m_ptPointerCell = {x, y};
    RefreshCellPanel();

    const auto* pDoc = static_cast<const CVelmoraDoc*>(GetActiveDocument());
    const bool bInside = pDoc && !pDoc->m_grid.IsEmpty() && x >= 0 && x < CGeoGrid::GRID_SIZE &&
                         y >= 0 && y < CGeoGrid::GRID_SIZE;
    const int nCell = bInside ? y * CGeoGrid::GRID_SIZE + x : 0;
    char szText[32];

    std::snprintf(szText, sizeof szText, "%s", DASH);
    if (bInside)
        std::snprintf(szText, sizeof szText, " %i,  %i ", x, y);
    SetPane(ID_INDICATOR_CURSOR, szText);

    std::snprintf(szText, sizeof szText, "%s", DASH);
    if (bInside && pDoc->m_nLayer >= 0 && pDoc->m_nLayer < CGeoGrid::MAX_LAYERS)
    {
        const short h = pDoc->m_grid.m_height[pDoc->m_nLayer][nCell];
        std::snprintf(szText, sizeof szText, " %i [0x%04X]", h, static_cast<unsigned>(WORD(h)));
    }
    SetPane(ID_INDICATOR_HEIGHT, szText);

    std::snprintf(szText, sizeof szText, "%s", DASH);
    if (bInside)
        std::snprintf(szText, sizeof szText, " 0x%s ", BlockKindWord(pDoc->m_grid.m_kind[nCell]));
    SetPane(ID_INDICATOR_BLOCK, szText);
}

void CMainFrame::RefreshCellPanel()
{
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
    const CPoint cell = pinned.value_or(m_ptPointerCell);
    m_pCellPanel->ShowCell(ReadCellRecord(pDoc->m_grid, cell.x, cell.y, &pDoc->m_counts),
                           pDoc->m_nLayer, pinned.has_value());
}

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
    static constexpr Entry messageMap[] = {
        Entry::Command(ID_VIEW_CELL_PANEL, &CMainFrame::OnViewCellPanel),
        Entry::UpdateUI(ID_VIEW_CELL_PANEL, &CMainFrame::OnUpdateViewCellPanel),
        Entry::Command(ID_EDIT_COPY_CELL, &CMainFrame::OnEditCopyCell),
        Entry::UpdateUI(ID_EDIT_COPY_CELL, &CMainFrame::OnUpdateEditCopyCell),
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
    SetCellDockVisible(m_pCellDock->isHidden());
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
    const int nShownLayer = static_cast<const CVelmoraDoc*>(GetActiveDocument())->m_nLayer;
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(FormatCellLine(*record, nShownLayer)));
}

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
    if (target.x < 0 || target.y < 0 || target.x > RegionPlace::MAX_INDEX ||
        target.y > RegionPlace::MAX_INDEX)
        return std::nullopt;
    try
    {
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
    pCmdUI->Enable(NeighbourPath(pCmdUI->m_nID).has_value());
}

void CMainFrame::OnWorldStep(UINT nID)
{
    const std::optional<std::string> path = NeighbourPath(nID);
    auto* pView = static_cast<CVelmoraView*>(GetActiveView());
    auto* pDoc = static_cast<CVelmoraDoc*>(GetActiveDocument());
    if (!path || !pView || !pDoc)
        return;
    const int nLayer = pDoc->m_nLayer;
    const bool bEnhanced = pView->m_bEnhanced;
    CPoint scroll = pView->GetScrollOffset();
    if (!AfxGetApp()->OpenDocumentFile(path->c_str()) || pDoc->m_grid.IsEmpty())
        return;
    // The open chose layer 0 and ended the enhanced view; the zoom and the relief modes stay.
    if (nLayer != pDoc->m_nLayer && nLayer >= 0)
        RunEnabledCommand(this, ID_LAYER_0 + nLayer);
    else if (nLayer == CVelmoraDoc::LAYER_BLOCKTYPE)
        RunEnabledCommand(this, ID_LAYER_BLOCKTYPE);
    if (bEnhanced)
        RunEnabledCommand(this, ID_DISPLAY_ENHANCED);
    // The border just crossed comes into view, at the same place along it.
    const WorldStep& step = StepOf(nID);
    const int nFar = CGeoGrid::GRID_SIZE / pView->m_nZoom;
    if (step.dx != 0)
        scroll.x = step.dx > 0 ? 0 : nFar;
    if (step.dy != 0)
        scroll.y = step.dy > 0 ? 0 : nFar;
    pView->ScrollTo(scroll);
}
