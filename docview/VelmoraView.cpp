#include "docview/VelmoraView.h"

#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "imaging/ColourRelief.h"
#include "imaging/GreyRamp.h"
#include "imaging/Hillshade.h"
#include "imaging/LayerPicture.h"
#include "imaging/LayerRenderer.h"
#include "imaging/TintedShade.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/MessageMap.h"
#include "res/Resource.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

static_assert(CVelmoraDoc::LAYER_BLOCKTYPE == RENDER_BLOCK_KINDS);

namespace
{

constexpr int MIN_ZOOM = 1;
constexpr int MAX_ZOOM = 8;
// Pixels per line step of each bar.
constexpr int H_LINE_STEP = 4;
constexpr int V_LINE_STEP = 5;
// The pinned cell's marker: a ring this many pixels around the cell's pixel, in a colour that no
// grey picture has.
constexpr int PIN_MARKER_RADIUS = 4;
constexpr QRgb PIN_MARKER_COLOUR = qRgb(255, 0, 0);

// Where a scroll code asks the bar to go; the ends (SB_LEFT, SB_RIGHT) and the end of a
// scroll stay where they are.
int RequestedPosition(UINT nSBCode, const SCROLLINFO& info, int nLine, int nHalfPage)
{
    switch (nSBCode)
    {
    case SB_LINELEFT:
        return info.nPos - nLine;
    case SB_LINERIGHT:
        return info.nPos + nLine;
    case SB_PAGELEFT:
        return info.nPos - nHalfPage;
    case SB_PAGERIGHT:
        return info.nPos + nHalfPage;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return info.nTrackPos;
    default:
        return info.nPos;
    }
}

} // namespace

CVelmoraView::CVelmoraView()
{
    g_pView = this;
}

CVelmoraView::~CVelmoraView()
{
    g_pView = nullptr;
}

void CVelmoraView::Invalidate(BOOL bErase)
{
    CView::Invalidate(bErase);
}

BOOL CVelmoraView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_HSCROLL | WS_VSCROLL;
    return CView::PreCreateWindow(cs);
}

void CVelmoraView::OnUpdate(CDocView*, long, void*)
{
    m_bEnhanced = false;
    m_pinnedCell.reset();
    if (HasData())
        CreateLayerBitmap(); // makes the screen copy too
    else
    {
        m_image.Destroy();
        m_shade.Destroy();
        RefreshScreenImage();
    }
    UpdateScrollRanges();
    Invalidate(FALSE);
}

void CVelmoraView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    m_sizeClient = {client.Width(), client.Height()};
    RefreshViewStatus();
    if (m_image.IsNull())
    {
        pDC->FillSolidRect(0, 0, client.Width(), client.Height(), GetSysColor(COLOR_WINDOW));
        return;
    }
    const CPoint scroll = GetScrollOffset();
    const int w = m_image.GetWidth() - scroll.x;
    const int h = m_image.GetHeight() - scroll.y;
    const auto [cx, cy] = m_sizeClient;
    // The rest of the picture from the scroll position on, cut to the client as a device
    // context clips a copy.
    pDC->GetPainter().drawImage(QPoint(0, 0), m_screenImage,
                                QRect(scroll.x, scroll.y, std::min(w, cx), std::min(h, cy)));

    // The margins right of and below the picture; they overlap in the corner.
    CBrush brush(GetSysColor(COLOR_WINDOW));
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    if (w < cx)
        pDC->PatBlt(w, 0, cx - w, cy, PATCOPY);
    if (h < cy)
        pDC->PatBlt(0, h, cx, cy - h, PATCOPY);
    pDC->SelectObject(pOldBrush);
    if (m_pinnedCell)
        DrawPinMarker(pDC->GetPainter(), scroll);
}

void CVelmoraView::DrawPinMarker(QPainter& painter, CPoint scroll) const
{
    const int x = m_pinnedCell->x / m_nZoom - scroll.x;
    const int y = m_pinnedCell->y / m_nZoom - scroll.y;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(PIN_MARKER_COLOUR), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(x - PIN_MARKER_RADIUS, y - PIN_MARKER_RADIUS, 2 * PIN_MARKER_RADIUS,
                           2 * PIN_MARKER_RADIUS));
    painter.restore();
}

CVelmoraDoc* CVelmoraView::GetDocument() const
{
    return static_cast<CVelmoraDoc*>(CDocView::GetDocument());
}

void CVelmoraView::CreateLayerBitmap()
{
    const CVelmoraDoc* pDoc = GetDocument();
    BuildLayerPicture(m_image, pDoc->m_grid, pDoc->m_nLayer, m_nZoom, m_bEnhanced);
    // An enhanced picture carries its table over; otherwise the tint replaces the plain grey.
    if (ShowsColourRelief() && !m_bEnhanced)
        InstallReliefTable(m_image, false);
    BuildShade();
    RefreshScreenImage();
}

void CVelmoraView::RefreshScreenImage()
{
    if (m_image.IsNull())
        m_screenImage = QImage();
    else if (m_shade.IsNull())
        m_screenImage = m_image.ToScreenImage();
    else if (ShowsColourRelief())
        m_screenImage = ShadeTintedPicture(m_image, m_shade);
    else
        m_screenImage = m_shade.ToScreenImage();
}

void CVelmoraView::UpdateScrollRanges()
{
    const bool bPicture = !m_image.IsNull();
    SetBarRange(SB_HORZ, bPicture ? m_image.GetWidth() : 0, m_sizeClient.cx);
    SetBarRange(SB_VERT, bPicture ? m_image.GetHeight() : 0, m_sizeClient.cy);
}

CPoint CVelmoraView::GetScrollOffset() const
{
    SCROLLINFO horz;
    SCROLLINFO vert;
    GetScrollInfo(SB_HORZ, &horz, SIF_POS);
    GetScrollInfo(SB_VERT, &vert, SIF_POS);
    return {horz.nPos, vert.nPos};
}

BOOL CVelmoraView::OnEraseBkgnd(CDC*)
{
    CRect client;
    GetClientRect(&client);
    m_sizeClient = {client.Width(), client.Height()};
    return TRUE;
}

void CVelmoraView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    m_sizeClient = {cx, cy};
    UpdateScrollRanges();
}

void CVelmoraView::OnHScroll(UINT nSBCode, UINT, void*)
{
    Scroll(SB_HORZ, nSBCode, H_LINE_STEP, m_sizeClient.cx / 2);
}

void CVelmoraView::OnVScroll(UINT nSBCode, UINT, void*)
{
    Scroll(SB_VERT, nSBCode, V_LINE_STEP, m_sizeClient.cy / 2);
}

void CVelmoraView::OnLButtonDown(UINT, CPoint point)
{
    m_bDragging = true;
    m_bClickPending = true;
    SetCapture();
    m_ptDragStart = point;
    m_ptScrollStart = GetScrollOffset();
}

void CVelmoraView::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    ReleaseCapture();
    EndClickPastThreshold(point);
    if (m_bClickPending)
        PinCellAt(point);
}

void CVelmoraView::EndClickPastThreshold(CPoint point)
{
    const int nDistance = std::abs(point.x - m_ptDragStart.x) + std::abs(point.y - m_ptDragStart.y);
    if (nDistance >= QApplication::startDragDistance())
        m_bClickPending = false;
}

void CVelmoraView::PinCellAt(CPoint point)
{
    const CPoint cell = CellAt(point);
    const bool bOnPicture = HasData() && cell.x >= 0 && cell.x < CGeoGrid::GRID_SIZE &&
                            cell.y >= 0 && cell.y < CGeoGrid::GRID_SIZE;
    const bool bPinnedAlready =
        m_pinnedCell && m_pinnedCell->x == cell.x && m_pinnedCell->y == cell.y;
    if (bOnPicture && !bPinnedAlready)
        m_pinnedCell = cell;
    else
        m_pinnedCell.reset();
    Invalidate(FALSE);
}

void CVelmoraView::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging)
    {
        EndClickPastThreshold(point);
        // From the state at the press, never accumulated: dragging back restores the start.
        SetBarPosition(SB_HORZ, m_ptScrollStart.x + m_ptDragStart.x - point.x);
        SetBarPosition(SB_VERT, m_ptScrollStart.y + m_ptDragStart.y - point.y);
        Invalidate(FALSE);
    }
    const CPoint cell = CellAt(point);
    RefreshCellStatus(cell.x, cell.y);
}

void CVelmoraView::ScrollTo(CPoint offset)
{
    SetBarPosition(SB_HORZ, offset.x);
    SetBarPosition(SB_VERT, offset.y);
    Invalidate(FALSE);
}

void CVelmoraView::ScrollCellTo(CPoint cell, CPoint pt)
{
    ScrollTo({cell.x / m_nZoom - pt.x, cell.y / m_nZoom - pt.y});
}

CPoint CVelmoraView::CellAt(CPoint pt) const
{
    const CPoint scroll = GetScrollOffset();
    return {(pt.x + scroll.x) * m_nZoom, (pt.y + scroll.y) * m_nZoom};
}

void CVelmoraView::OnCancelMode()
{
    if (m_bDragging)
    {
        m_bDragging = false;
        ReleaseCapture();
        Invalidate(FALSE);
    }
    CView::OnCancelMode();
}

BOOL CVelmoraView::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    using Entry = CommandEntry<CVelmoraView>;
    static constexpr Entry messageMap[] = {
        Entry::Command(ID_DISPLAY_ZOOMIN, &CVelmoraView::OnZoomIn),
        Entry::UpdateUI(ID_DISPLAY_ZOOMIN, &CVelmoraView::OnUpdateZoomIn),
        Entry::Command(ID_DISPLAY_ZOOMOUT, &CVelmoraView::OnZoomOut),
        Entry::UpdateUI(ID_DISPLAY_ZOOMOUT, &CVelmoraView::OnUpdateZoomOut),
        Entry::Command(ID_DISPLAY_ENHANCED, &CVelmoraView::OnEnhancedView),
        Entry::UpdateUI(ID_DISPLAY_ENHANCED, &CVelmoraView::OnUpdateEnhancedView),
        Entry::Command(ID_DISPLAY_RELIEF_SHADING, &CVelmoraView::OnReliefShading),
        Entry::UpdateUI(ID_DISPLAY_RELIEF_SHADING, &CVelmoraView::OnUpdateReliefShading),
        Entry::Command(ID_DISPLAY_COLOUR_RELIEF, &CVelmoraView::OnColourRelief),
        Entry::UpdateUI(ID_DISPLAY_COLOUR_RELIEF, &CVelmoraView::OnUpdateColourRelief),
    };
    return DispatchCommand(this, messageMap, nID, pCmdUI) || CView::OnCmdMsg(nID, pCmdUI);
}

void CVelmoraView::OnUpdateZoomIn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanZoomIn());
}

void CVelmoraView::OnZoomIn()
{
    if (CanZoomIn())
        ApplyZoom(m_nZoom / 2);
}

void CVelmoraView::OnUpdateZoomOut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanZoomOut());
}

void CVelmoraView::OnZoomOut()
{
    if (CanZoomOut())
        ApplyZoom(m_nZoom * 2);
}

void CVelmoraView::OnUpdateEnhancedView(CCmdUI* pCmdUI)
{
    // Without a picture there is nothing to stretch; the check mark is then left as it is.
    if (m_image.IsNull())
        pCmdUI->Enable(FALSE);
    else
        pCmdUI->SetCheck(m_bEnhanced ? 1 : 0);
}

void CVelmoraView::OnEnhancedView()
{
    m_bEnhanced = !m_bEnhanced;
    ApplyDisplayModes();
}

void CVelmoraView::OnUpdateReliefShading(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ShowsHeightLayer());
    pCmdUI->SetCheck(m_bReliefShading ? 1 : 0);
}

void CVelmoraView::OnReliefShading()
{
    if (!ShowsHeightLayer())
        return;
    m_bReliefShading = !m_bReliefShading;
    BuildShade();
    ApplyDisplayModes();
}

void CVelmoraView::OnUpdateColourRelief(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ShowsHeightLayer());
    pCmdUI->SetCheck(m_bColourRelief ? 1 : 0);
}

void CVelmoraView::OnColourRelief()
{
    if (!ShowsHeightLayer())
        return;
    m_bColourRelief = !m_bColourRelief;
    ApplyDisplayModes();
}

bool CVelmoraView::ShowsHeightLayer() const
{
    return HasData() && GetDocument()->m_nLayer >= 0;
}

bool CVelmoraView::ShowsColourRelief() const
{
    return m_bColourRelief && ShowsHeightLayer();
}

void CVelmoraView::BuildShade()
{
    if (!m_bReliefShading || !ShowsHeightLayer())
    {
        m_shade.Destroy();
        return;
    }
    // As with the layer picture, an enhanced shade keeps its stretched table across a zoom.
    RGBQUAD table[CDibSection::COLOR_COUNT];
    const bool bCarryTable = m_bEnhanced && !m_shade.IsNull();
    if (bCarryTable)
        m_shade.GetColorTable(0, CDibSection::COLOR_COUNT, table);
    const CVelmoraDoc* pDoc = GetDocument();
    if (CHillshade(SCREEN_LIGHT).BuildPicture(m_shade, pDoc->m_grid, pDoc->m_nLayer, m_nZoom) &&
        bCarryTable)
        m_shade.SetColorTable(0, CDibSection::COLOR_COUNT, table);
}

// The shade alone is stretched in grey; a tint, lit or not, is spread over the layer's values.
CDibImage& CVelmoraView::StretchedPicture()
{
    return m_shade.IsNull() || ShowsColourRelief() ? m_image : m_shade;
}

MakeColorTable CVelmoraView::StretchedScale() const
{
    return ShowsColourRelief() ? &MakeReliefTint : &MakeGreyRamp;
}

void CVelmoraView::ApplyDisplayModes()
{
    InstallStretchedTable(StretchedPicture(), m_bEnhanced, StretchedScale());
    RefreshScreenImage();
    Invalidate(FALSE);
}

bool CVelmoraView::CanZoomIn() const
{
    return HasData() && m_nZoom > MIN_ZOOM;
}

bool CVelmoraView::CanZoomOut() const
{
    return HasData() && m_nZoom < MAX_ZOOM;
}

bool CVelmoraView::HasData() const
{
    return !GetDocument()->m_grid.IsEmpty();
}

BOOL CVelmoraView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (!(nFlags & MK_CONTROL))
        return FALSE;
    m_nWheelDelta += zDelta;
    for (; m_nWheelDelta >= WHEEL_DELTA; m_nWheelDelta -= WHEEL_DELTA)
    {
        if (CanZoomIn())
            ApplyZoomAt(m_nZoom / 2, pt);
    }
    for (; m_nWheelDelta <= -WHEEL_DELTA; m_nWheelDelta += WHEEL_DELTA)
    {
        if (CanZoomOut())
            ApplyZoomAt(m_nZoom * 2, pt);
    }
    return TRUE;
}

void CVelmoraView::ApplyZoomAt(int nZoom, CPoint pt)
{
    const CPoint cell = CellAt(pt);
    ApplyZoom(nZoom);
    SetBarPosition(SB_HORZ, cell.x / nZoom - pt.x);
    SetBarPosition(SB_VERT, cell.y / nZoom - pt.y);
}

void CVelmoraView::ApplyZoom(int nZoom)
{
    // The divisor first, so that the build samples at it; the ranges from the new picture.
    m_nZoom = nZoom;
    CreateLayerBitmap();
    UpdateScrollRanges();
    Invalidate(FALSE);
}

void CVelmoraView::Scroll(int nBar, UINT nSBCode, int nLine, int nHalfPage)
{
    SCROLLINFO info;
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_POS | SIF_TRACKPOS))
        return;
    // Bounded by the range only; the bar itself keeps the position within its last page.
    const int nNew = std::min(
        std::max(RequestedPosition(nSBCode, info, nLine, nHalfPage), info.nMin), info.nMax);
    if (nNew == info.nPos)
        return;
    SetBarPosition(nBar, nNew);
    Invalidate(FALSE);
}

void CVelmoraView::SetBarRange(int nBar, int nMax, int nPage)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = nMax;
    info.nPage = static_cast<UINT>(nPage);
    SetScrollInfo(nBar, &info, TRUE);
}

void CVelmoraView::SetBarPosition(int nBar, int nPos)
{
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = nPos;
    SetScrollInfo(nBar, &info, TRUE);
}
