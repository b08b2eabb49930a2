/*
 * Builds a scroll area widget for a view and links it to the view's handlers. Creation asks
 * PreCreateWindow for the styles, then attaches the widget and makes the scroll bars. Painting
 * reaches OnDraw through a paint DC, and bar notifications reach OnHScroll or OnVScroll.
 */
#include "framework/View.h"

#include "framework/PaintDC.h"
#include "framework/WndBridge.h"

#include <QAbstractScrollArea>
#include <QFrame>

CView::~CView() = default;

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CView::Create(QWidget* parent)
{
    CREATESTRUCT cs;
    // Asked before any widget exists, so an override can still change the styles, or refuse by
    // returning FALSE with nothing to undo.
    if (!PreCreateWindow(cs))
        return FALSE;
    auto* area = new CWndBridge<QAbstractScrollArea>(this, parent);
    area->setFrameStyle(ClientEdgeFrameStyle(cs.dwExStyle));
    QWidget* client = area->viewport();
    // Every pixel is painted by OnDraw: nothing to erase first.
    client->setAttribute(Qt::WA_OpaquePaintEvent);
    client->setAttribute(Qt::WA_NoSystemBackground);
    client->setMouseTracking(true);
    area->setFocusPolicy(Qt::StrongFocus);
    AttachWidget(area);
    // Binds the bar's index into a callback, so one factory serves both bars.
    const auto scroller = [this](int nBar)
    {
        return [this, nBar](UINT code)
        {
            if (nBar == SB_HORZ)
                OnHScroll(code, 0, nullptr);
            else
                OnVScroll(code, 0, nullptr);
        };
    };
    if (cs.style & WS_HSCROLL)
        m_bars[SB_HORZ] = std::make_unique<CWindowScrollBar>(area, SB_HORZ, scroller(SB_HORZ));
    else
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (cs.style & WS_VSCROLL)
        m_bars[SB_VERT] = std::make_unique<CWindowScrollBar>(area, SB_VERT, scroller(SB_VERT));
    else
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return TRUE;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

CWindowScrollBar* CView::Bar(int nBar) const
{
    // Null for an index other than the two bars, and for a bar that the style did not request; the
    // callers turn that into FALSE.
    return nBar == SB_HORZ || nBar == SB_VERT ? m_bars[nBar].get() : nullptr;
}

BOOL CView::GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask) const
{
    CWindowScrollBar* bar = Bar(nBar);
    if (!bar)
        return FALSE;
    pInfo->fMask = nMask;
    return bar->GetScrollInfo(*pInfo);
}

BOOL CView::SetScrollInfo(int nBar, SCROLLINFO* pInfo, BOOL bRedraw)
{
    CWindowScrollBar* bar = Bar(nBar);
    if (!bar)
        return FALSE;
    bar->SetScrollInfo(*pInfo, bRedraw);
    return TRUE;
}
