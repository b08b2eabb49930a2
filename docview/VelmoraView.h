#pragma once

#include "docview/LayerView.h"
#include "imaging/DibImage.h"
#include "imaging/Hillshade.h"
#include "imaging/PictureAnalysis.h"
#include "platform/Geometry.h"
#include "platform/View.h"

#include <QImage>

#include <optional>

class CCmdUI;
class CVelmoraDoc;

// The one view of the geodata document: shows the picture of the selected layer, or of the
// block-kind map, pixel for pixel at the view's zoom divisor, scrolled with the two window
// scroll bars or by dragging with the left button. The cell under the pointer goes to the
// status bar; a left click without a drag pins a cell, marked on the map.
class CVelmoraView : public CView, public CLayerView
{
public:
    // Points g_pView at the new view.
    CVelmoraView();
    // Clears g_pView.
    ~CVelmoraView() override;

    // Adds both window scroll bars to the base view's styles.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Ends the enhanced view and builds the picture (none for an empty grid), then sets the
    // scroll ranges and repaints.
    void OnUpdate(CDocView* pSender, long lHint, void* pHint) override;
    // The visible part of the picture at the client's top-left, the window colour beyond it.
    void OnDraw(CDC* pDC) override;

    CVelmoraDoc* GetDocument() const;

    // Builds, or rebuilds in place, m_image for the document's selection at m_nZoom. The grid
    // holds data and the selection is one of its layers or the block-kind map.
    void CreateLayerBitmap() override;
    void Invalidate(BOOL bErase = TRUE) override;

    // Range 0..picture size and page = client size on each bar; the bars keep their positions
    // within what that allows.
    virtual void UpdateScrollRanges();
    // The horizontal and vertical scroll positions: the picture pixel at the client's top-left.
    CPoint GetScrollOffset() const;
    // Sets both scroll positions, each kept within what its bar allows, and repaints.
    void ScrollTo(CPoint offset);
    // Scrolls so that cell (x, y) lies under client point pt, as far as the bars allow.
    void ScrollCellTo(CPoint cell, CPoint pt);

    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, void* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, void* pScrollBar) override;
    // Dragging with the left button pans the picture along with the pointer. A press and release
    // within the drag threshold is a click: it pins the cell under it, or lets go of the pinned
    // cell when it is that cell or lies beyond the picture.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnCancelMode() override;
    // Ctrl+wheel steps through the zoom divisors as Zoom in and Zoom out do, keeping the cell
    // under the pointer where it is; the plain wheel scrolls.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // The pinned cell; none before the first click, after a new document and once let go.
    std::optional<CPoint> GetPinnedCell() const { return m_pinnedCell; }

    // Display › Zoom in / Zoom out: the divisor halves or doubles within 1..8, the picture is
    // rebuilt and the scroll positions are kept.
    void OnUpdateZoomIn(CCmdUI* pCmdUI);
    void OnZoomIn();
    void OnUpdateZoomOut(CCmdUI* pCmdUI);
    void OnZoomOut();
    // Display › Enhanced view: stretches the grey scale to the values the picture holds, or
    // restores the plain one.
    void OnUpdateEnhancedView(CCmdUI* pCmdUI);
    void OnEnhancedView();
    // Display › Relief shading and Display › Colour relief: the shown height layer lit by the
    // sun, coloured by its heights, or both. Each stays on across layers, zooms and files; the
    // block-kind map shows as it always does.
    void OnUpdateReliefShading(CCmdUI* pCmdUI);
    void OnReliefShading();
    void OnUpdateColourRelief(CCmdUI* pCmdUI);
    void OnColourRelief();

    // Zoom divisor: 1, 2, 4 or 8.
    int m_nZoom = 2;
    CDibImage m_image;
    // The shown picture in screen colours: m_image, its relief shading, or the tinted m_image
    // lit by the shading. Made again whenever their pixels or colour tables change: a paint
    // copies the visible part of it.
    QImage m_screenImage;
    bool m_bReliefShading = false;
    bool m_bColourRelief = false;
    // The relief shading of the shown layer while it is on screen, null otherwise.
    CDibImage m_shade;
    // The sun of the relief shading stands at the upper left of the screen, where readers of
    // relief maps expect it: the shade's rows count northward, so that is azimuth 225.
    static constexpr HillshadeLight SCREEN_LIGHT{225.0};
    // The client area's size as last seen.
    CSize m_sizeClient;
    bool m_bDragging = false;
    // Pointer and scroll positions at the press that began the drag.
    CPoint m_ptDragStart;
    CPoint m_ptScrollStart;
    // Whether the press that began the drag is still a click: no move beyond the threshold.
    bool m_bClickPending = false;
    std::optional<CPoint> m_pinnedCell;
    // Wheel turns not yet worth a whole notch (high-resolution wheels, touchpads).
    int m_nWheelDelta = 0;

private:
    bool HasData() const;
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    void RefreshScreenImage();
    bool ShowsHeightLayer() const;
    bool ShowsColourRelief() const;
    // Builds the relief shading while it is on for a height layer, drops it otherwise.
    void BuildShade();
    // The picture whose colour table the enhanced view stretches, and in which scale.
    CDibImage& StretchedPicture();
    MakeColorTable StretchedScale() const;
    // Installs the colour table that the modes ask for and shows the result.
    void ApplyDisplayModes();
    // The cell that client point pt shows at the zoom and scroll positions; may lie beyond the
    // grid.
    CPoint CellAt(CPoint pt) const;
    void EndClickPastThreshold(CPoint point);
    void PinCellAt(CPoint point);
    void DrawPinMarker(QPainter& painter, CPoint scroll) const;
    // Rebuilds the picture at a new divisor; the bars keep their positions.
    void ApplyZoom(int nZoom);
    // Rebuilds the picture at a new divisor with the cell under client point pt kept there.
    void ApplyZoomAt(int nZoom, CPoint pt);
    // One scroll message on nBar: the step for nSBCode, kept within the bar's range.
    void Scroll(int nBar, UINT nSBCode, int nLine, int nHalfPage);
    void SetBarRange(int nBar, int nMax, int nPage);
    void SetBarPosition(int nBar, int nPos);
};
