#pragma once

#include "docview/LayerView.h"
#include "framework/Geometry.h"
#include "framework/View.h"
#include "imaging/ModePicture.h"

#include <QByteArray>
#include <QImage>

#include <optional>
#include <string>
#include <vector>

class CCmdUI;
class CVelmoraDoc;

// The one view of the geodata document: shows the picture of the selected layer, or of the
// block-kind map, pixel for pixel at the view's zoom divisor, scrolled with the two window
// scroll bars or by dragging with the left button. The cell under the pointer goes to the
// status bar; while pinning is on, a left click without a drag pins a cell, marked on the map.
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
    // The arrow keys scroll by a line and Page Up / Page Down by a page, as the scroll bars'
    // line and page codes do; the same keys of the keypad (Num Lock off) do nothing.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // Ctrl+wheel steps through the zoom divisors and the magnifications, from 12 % to 1600 %,
    // keeping the point under the pointer where it is; the plain wheel scrolls.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // The pinned cell; none before the first click, after a new document, once let go and while
    // pinning is off.
    std::optional<CPoint> GetPinnedCell() const { return m_bPinning ? m_pinnedCell : std::nullopt; }
    // Clicks pin cells, and the pinned cell shows, only while the window shows what is pinned
    // (the Cell inspector): a dock that floats or hides for a moment keeps its cell.
    void SetPinning(bool bPinning);
    // Pins a cell of the grid as a click on it does.
    void PinCell(CPoint cell);
    // Scrolls so that the cell sits at the centre of the client area, as far as the bars let.
    void CentreOnCell(CPoint cell);
    // The cell at the centre of the client area.
    CPoint GetCentreCell() const;
    // What a reload of the file gives back: the enhanced view, the pinned cell and the scroll
    // positions. The zoom and the modes stay with the view across files by themselves.
    struct ViewState
    {
        bool bEnhanced = false;
        std::optional<CPoint> pinnedCell;
        CPoint scroll;
    };
    ViewState SaveState() const;
    // After the file has been read again: the enhanced view stretches the new picture.
    void RestoreState(const ViewState& state);
    // How many times the view has been updated for a document: once for every file opened.
    unsigned GetUpdateCount() const { return m_nUpdates; }
    // The values of m_image that the enhanced view's table spreads over, while it is on and
    // stretches m_image (not the relief shading alone).
    std::optional<ValueRange> GetStretchedRange() const;

    // Display › Zoom in / Zoom out: the divisor halves or doubles within 1..8, the picture is
    // rebuilt and the scroll positions are kept. Zoom in stops at 100 %; Zoom out above it
    // steps down the magnifications first, keeping the cell at the centre.
    void OnUpdateZoomIn(CCmdUI* pCmdUI);
    void OnZoomIn();
    void OnUpdateZoomOut(CCmdUI* pCmdUI);
    void OnZoomOut();
    // Display › Magnify: one step closer, up to 16 pixels a cell; Display › Actual size: one
    // pixel a cell. Both keep the cell at the centre of the view where it is.
    void OnUpdateMagnify(CCmdUI* pCmdUI);
    void OnMagnify();
    void OnUpdateActualSize(CCmdUI* pCmdUI);
    void OnActualSize();
    // Home and End: to the picture's top-left corner and to its bottom-right one.
    void OnUpdateScrollEnds(CCmdUI* pCmdUI);
    void OnScrollStart();
    void OnScrollEnd();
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
    // File › Export Picture: the whole picture as shown (zoom, modes and table) as a PNG file,
    // written as the raw export writes: complete or not at all.
    void OnUpdateExportPicture(CCmdUI* pCmdUI);
    void OnExportPicture();
    // Display › Next change (F8) and Previous change (Shift+F8): scrolls the next or previous
    // changed block of the comparison, north to south and west to east, to the centre.
    void OnUpdateChangeStep(CCmdUI* pCmdUI);
    void OnNextChange();
    void OnPreviousChange();

    int GetZoom() const { return m_nZoom; }
    int GetMagnify() const { return m_nMagnify; }

    // Zoom divisor: 1, 2, 4 or 8.
    int m_nZoom = 2;
    // Screen pixels a side for each cell, 1, 2, 4, 8 or 16; above 1 only at divisor 1, whose
    // picture the paint enlarges. Scroll positions count screen pixels of the enlarged picture.
    int m_nMagnify = 1;
    // The picture of the document's selection in the view's modes; its m_image is the layer
    // picture of the original.
    CModePicture m_picture;
    // The shown picture in screen colours, made again whenever the picture's pixels or colour
    // tables change: a paint copies the visible part of it.
    QImage m_screenImage;
    bool m_bReliefShading = false;
    bool m_bColourRelief = false;
    // The enlarged cells in view, made at every paint above 100 %; kept for the next.
    QImage m_magnified;
    std::vector<QRgb> m_spreadRow;
    // The client area's size as last seen.
    CSize m_sizeClient;
    bool m_bDragging = false;
    // Pointer and scroll positions at the press that began the drag.
    CPoint m_ptDragStart;
    CPoint m_ptScrollStart;
    // Whether the press that began the drag is still a click: no move beyond the threshold.
    bool m_bClickPending = false;
    std::optional<CPoint> m_pinnedCell;
    bool m_bPinning = false;
    // Wheel turns not yet worth a whole notch (high-resolution wheels, touchpads).
    int m_nWheelDelta = 0;
    unsigned m_nUpdates = 0;
    // The changed block that the last step scrolled to, and where the view then stood.
    struct ChangeStep
    {
        CPoint block;
        CPoint scroll;
    };
    std::optional<ChangeStep> m_changeStep;

private:
    bool HasData() const;
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    void RefreshScreenImage();
    // The shown picture as a PNG file's bytes: a palette PNG of an indexed picture, an RGB one of
    // the shaded colour relief. Empty when it cannot be encoded.
    QByteArray EncodePicture() const;
    bool ShowsHeightLayer() const;
    // The document's selection as the picture reads it, and the view's modes.
    HeightSource Source() const;
    PictureModes Modes() const;
    bool IsComparing() const;
    void BuildComparedPicture();
    void StepToChange(bool bForward);
    static CPoint BlockAt(CPoint cell);
    // Stretches what the modes now show afresh, as the enhanced view says, and shows it.
    void ApplyDisplayModes();
    // The cell that client point pt shows at the zoom and scroll positions; may lie beyond the
    // grid.
    CPoint CellAt(CPoint pt) const;
    // The picture's size on the screen: its pixels times the magnification; 0 without one.
    CSize ShownSize() const;
    // The client rectangle that cell shows in at the scroll position scroll.
    QRect CellRect(CPoint cell, CPoint scroll) const;
    void DrawMagnified(QPainter& painter, CPoint scroll);
    // The place of the current divisor and magnification among the zoom steps.
    int ZoomStep() const;
    // Goes to zoom step nStep with the point under client point pt kept there.
    void ApplyZoomStepAt(int nStep, CPoint pt);
    CPoint ClientCentre() const;
    void EndClickPastThreshold(CPoint point);
    void PinCellAt(CPoint point);
    void DrawPinMarker(QPainter& painter, CPoint scroll) const;
    // Rebuilds the picture at a new divisor; the bars keep their positions.
    void ApplyZoom(int nZoom);
    // One scroll message on nBar: the step for nSBCode, kept within the bar's range.
    void Scroll(int nBar, UINT nSBCode, int nLine, int nHalfPage);
    void SetBarRange(int nBar, int nMax, int nPage);
    void SetBarPosition(int nBar, int nPos);
};
