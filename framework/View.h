#pragma once

#include "framework/CreateStruct.h"
#include "framework/DocView.h"
#include "framework/WindowScrollBar.h"
#include "framework/Wnd.h"

#include <memory>

class CDC;
class QWidget;

// A view window: the child of a frame that shows its document, with the two window scroll bars
// when its style asks for them. Painting goes to OnDraw; the background is never erased.
class CView : public CWnd, public CDocView
{
public:
    CView() = default;
    ~CView() override;

    // Makes the window inside parent; the styles come from PreCreateWindow.
    BOOL Create(QWidget* parent);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    virtual void OnDraw(CDC* pDC) = 0;
    void OnPaint() override;

    BOOL GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask = SIF_ALL) const;
    BOOL SetScrollInfo(int nBar, SCROLLINFO* pInfo, BOOL bRedraw = TRUE);

private:
    CWindowScrollBar* Bar(int nBar) const;

    std::unique_ptr<CWindowScrollBar> m_bars[2];
};
