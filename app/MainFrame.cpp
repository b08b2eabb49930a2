#include "app/MainFrame.h"

#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "platform/WindowStyles.h"
#include "res/Resource.h"

#include <cstdio>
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
    return 0;
}

CMainFrame::~CMainFrame()
{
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
}

void CMainFrame::UpdateCellPanes(int x, int y)
{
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
