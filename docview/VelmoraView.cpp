#include "docview/VelmoraView.h"

#include "base/File.h"
#include "base/MessageBox.h"
#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "framework/CmdUI.h"
#include "framework/Dc.h"
#include "framework/FileDialog.h"
#include "framework/MessageMap.h"
#include "framework/WaitCursor.h"
#include "framework/WinApp.h"
#include "geodata/PathHelpers.h"
#include "imaging/ChangePicture.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerRenderer.h"
#include "res/Resource.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

// m_nLayer goes to BuildLayerPicture unconverted, so both constants for the block-kind map have to
// agree.
static_assert(CVelmoraDoc::LAYER_BLOCKTYPE == RENDER_BLOCK_KINDS);

namespace
{

constexpr int MIN_ZOOM = 1;
constexpr int MAX_ZOOM = 8;

// Every zoom from the farthest to the closest: the divisors of the picture, then the
// magnifications of the picture at divisor 1.
struct ZoomStepEntry
{
    int zoom;
    int magnify;
};
constexpr ZoomStepEntry ZOOM_STEPS[] = {
    {8, 1}, {4, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 16},
};
constexpr int ACTUAL_SIZE_STEP = 3;
constexpr int LAST_ZOOM_STEP = static_cast<int>(std::size(ZOOM_STEPS)) - 1;
// Points kept across a zoom are placed to this fraction of a cell.
constexpr int SUBCELLS = 16;

// The grids over a magnified picture: 8 x 8 block borders from 4 pixels a cell, cell borders
// from 16, in colours that no grey picture has, so that they show on any height.
constexpr int BLOCK_GRID_MAGNIFY = 4;
constexpr int CELL_GRID_MAGNIFY = 16;
constexpr QRgb BLOCK_GRID_COLOUR = qRgb(255, 0, 255);
constexpr QRgb CELL_GRID_COLOUR = qRgb(0, 200, 200);

// The keys that scroll, and the scroll code each stands for.
constexpr struct
{
    int nKey;
    int nBar;
    UINT nSBCode;
} SCROLL_KEYS[] = {
    {Qt::Key_Left, SB_HORZ, SB_LINELEFT}, {Qt::Key_Right, SB_HORZ, SB_LINERIGHT},
    {Qt::Key_Up, SB_VERT, SB_LINEUP},     {Qt::Key_Down, SB_VERT, SB_LINEDOWN},
    {Qt::Key_PageUp, SB_VERT, SB_PAGEUP}, {Qt::Key_PageDown, SB_VERT, SB_PAGEDOWN},
};

// Pixels x0 .. x0 + w - 1 of a row of cells enlarged M times: each cell's colour M times over.
template <int M> void SpreadRowOf(const QRgb* cells, int x0, int w, QRgb* out)
{
    const QRgb* cell = cells + x0 / M;
    QRgb* const end = out + w;
    // The part of the first cell in view, the whole cells, the part of the last.
    for (QRgb* const headEnd = std::min(out + (M - x0 % M) % M, end); out < headEnd; ++out)
        *out = *cell;
    if (x0 % M != 0)
        ++cell;
    for (const QRgb* const fullEnd = cell + (end - out) / M; cell < fullEnd; ++cell, out += M)
    {
        const QRgb colour = *cell;
        for (int i = 0; i < M; ++i)
            out[i] = colour;
    }
    for (; out < end; ++out)
        *out = *cell;
}

void SpreadRow(const QRgb* cells, int x0, int m, int w, QRgb* out)
{
    switch (m)
    {
    case 2:
        return SpreadRowOf<2>(cells, x0, w, out);
    case 4:
        return SpreadRowOf<4>(cells, x0, w, out);
    case 8:
        return SpreadRowOf<8>(cells, x0, w, out);
    default:
        return SpreadRowOf<16>(cells, x0, w, out);
    }
}

// The grid over w pixels of enlarged cells from pixel x0 on: one-pixel lines on the first pixel
// column and row of each block from BLOCK_GRID_MAGNIFY on, of each cell at CELL_GRID_MAGNIFY;
// a block's line over a cell's.
class CMagnifiedGrid
{
public:
    CMagnifiedGrid(int m, int x0, int w) : m_m(m), m_x0(x0), m_w(w) {}

    void MarkColumns(QRgb* row) const
    {
        if (m_m >= CELL_GRID_MAGNIFY)
            Mark(row, 1, CELL_GRID_COLOUR);
        if (m_m >= BLOCK_GRID_MAGNIFY)
            Mark(row, CGeoGrid::BLOCK_SIZE, BLOCK_GRID_COLOUR);
    }

    // Fills the first pixel row of cell row r when a line runs there; false when none does.
    bool MarkRow(int r, QRgb* row) const
    {
        const bool bBlock = m_m >= BLOCK_GRID_MAGNIFY && r % CGeoGrid::BLOCK_SIZE == 0;
        if (!bBlock && m_m < CELL_GRID_MAGNIFY)
            return false;
        std::fill(row, row + m_w, bBlock ? BLOCK_GRID_COLOUR : CELL_GRID_COLOUR);
        if (!bBlock)
            Mark(row, CGeoGrid::BLOCK_SIZE, BLOCK_GRID_COLOUR);
        return true;
    }

private:
    // The first pixel of every nCells-th cell.
    void Mark(QRgb* row, int nCells, QRgb colour) const
    {
        const int step = nCells * m_m;
        for (int x = (m_x0 + step - 1) / step * step - m_x0; x < m_w; x += step)
            row[x] = colour;
    }

    int m_m;
    int m_x0;
    int m_w;
};

// Division that rounds toward minus infinity, for points left of or above the picture.
int FloorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}
// Pixels per line step of each bar.
constexpr int H_LINE_STEP = 4;
constexpr int V_LINE_STEP = 5;
// The pinned cell's marker: a ring this many pixels around the cell's pixel, in a colour that no
// grey picture has.
constexpr int PIN_MARKER_RADIUS = 4;
constexpr QRgb PIN_MARKER_COLOUR = qRgb(255, 0, 0);

constexpr const char* PNG_EXTENSION = ".png";
constexpr const char* PNG_FILTER = "PNG files|*.png|All Files|*.*||";
constexpr DWORD PNG_DIALOG_FLAGS = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;

// The file's name with the PNG extension, as geodata render names its outputs, in the folder of
// the last file used (the file's own until another is chosen).
std::string ProposePictureFileName(const std::string& docPath)
{
    const CWinApp* pApp = AfxGetApp();
    const std::string lastFolder = pApp ? pApp->GetLastFolder() : std::string();
    const std::string folder = lastFolder.empty()         ? GetPathDirectory(docPath.c_str(), true)
                               : lastFolder.back() == '/' ? lastFolder
                                                          : lastFolder + "/";
    return folder + GetPathFileName(docPath.c_str(), false) + PNG_EXTENSION;
}

// An indexed picture with its colour table, as Qt writes a palette PNG of it.
QImage IndexedImage(const CDibImage& image)
{
    QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    RGBQUAD table[CDibSection::COLOR_COUNT];
    image.GetColorTable(0, CDibSection::COLOR_COUNT, table);
    QList<QRgb> colours;
    for (const RGBQUAD& entry : table)
        colours.push_back(qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
    out.setColorTable(colours);
    for (int r = 0; r < image.GetHeight(); ++r)
        std::copy_n(image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch(),
                    image.GetWidth(), out.scanLine(r));
    return out;
}

// Where a scroll code asks the bar to go; the ends (SB_LEFT, SB_RIGHT) and the end of a
// scroll stay where they are.
int RequestedPosition(UINT nSBCode, const SCROLLINFO& info, int nLine, int nHalfPage)
{
    // The horizontal codes serve the vertical bar too, since SB_LINEUP equals SB_LINELEFT and the
    // other pairs match likewise. The result may lie outside the bar's range; Scroll bounds it.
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
    ++m_nUpdates;
    m_bEnhanced = false;
    m_pinnedCell.reset();
    m_changeStep.reset();
    if (HasData())
        CreateLayerBitmap(); // makes the screen copy too
    else
    {
        m_picture.Destroy();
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
    if (m_picture.IsNull())
    {
        pDC->FillSolidRect(0, 0, client.Width(), client.Height(), GetSysColor(COLOR_WINDOW));
        return;
    }
    const CPoint scroll = GetScrollOffset();
    const CSize shown = ShownSize();
    const int w = shown.cx - scroll.x;
    const int h = shown.cy - scroll.y;
    const auto [cx, cy] = m_sizeClient;
    // The rest of the picture from the scroll position on, cut to the client as a device
    // context clips a copy.
    if (m_nMagnify > 1)
        DrawMagnified(pDC->GetPainter(), scroll);
    else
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
    if (GetPinnedCell())
        DrawPinMarker(pDC->GetPainter(), scroll);
}

// Only the cells in view are enlarged, each into a square of whole pixels: each row of cells is
// spread once, with the grid's columns, and copied down its square's rows; the grid's rows are
// one colour. The result is drawn unscaled.
void CVelmoraView::DrawMagnified(QPainter& painter, CPoint scroll)
{
    const int m = m_nMagnify;
    const CSize shown = ShownSize();
    const int w = std::min(m_sizeClient.cx, shown.cx - scroll.x);
    const int h = std::min(m_sizeClient.cy, shown.cy - scroll.y);
    if (w <= 0 || h <= 0 || m_screenImage.depth() != 32)
        return;
    if (m_magnified.width() < w || m_magnified.height() < h)
        m_magnified = QImage(m_sizeClient.cx, m_sizeClient.cy, QImage::Format_RGB32);
    m_spreadRow.resize(static_cast<std::size_t>(w));
    const CMagnifiedGrid grid(m, scroll.x, w);
    const auto nRowBytes = static_cast<std::size_t>(w) * sizeof(QRgb);
    for (int y = 0; y < h;)
    {
        const int py = scroll.y + y;
        const int r = py / m;
        const int nRows = std::min(m - py % m, h - y);
        SpreadRow(reinterpret_cast<const QRgb*>(m_screenImage.constScanLine(r)), scroll.x, m, w,
                  m_spreadRow.data());
        grid.MarkColumns(m_spreadRow.data());
        int k = 0;
        if (py % m == 0 && grid.MarkRow(r, reinterpret_cast<QRgb*>(m_magnified.scanLine(y))))
            k = 1;
        for (; k < nRows; ++k)
            std::memcpy(m_magnified.scanLine(y + k), m_spreadRow.data(), nRowBytes);
        y += nRows;
    }
    painter.drawImage(QPoint(0, 0), m_magnified, QRect(0, 0, w, h));
}

void CVelmoraView::DrawPinMarker(QPainter& painter, CPoint scroll) const
{
    // A ring around the cell's pixel, or around its square when magnified.
    const QRect cell = CellRect(*m_pinnedCell, scroll);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(PIN_MARKER_COLOUR), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(-PIN_MARKER_RADIUS, -PIN_MARKER_RADIUS, PIN_MARKER_RADIUS - 1,
                                   PIN_MARKER_RADIUS - 1));
    painter.restore();
}

QRect CVelmoraView::CellRect(CPoint cell, CPoint scroll) const
{
    if (m_nMagnify > 1)
        return QRect(cell.x * m_nMagnify - scroll.x, cell.y * m_nMagnify - scroll.y, m_nMagnify,
                     m_nMagnify);
    return QRect(cell.x / m_nZoom - scroll.x, cell.y / m_nZoom - scroll.y, 1, 1);
}

CSize CVelmoraView::ShownSize() const
{
    if (m_picture.IsNull())
        return {0, 0};
    return {m_picture.GetWidth() * m_nMagnify, m_picture.GetHeight() * m_nMagnify};
}

CVelmoraDoc* CVelmoraView::GetDocument() const
{
    return static_cast<CVelmoraDoc*>(CDocView::GetDocument());
}

void CVelmoraView::CreateLayerBitmap()
{
    const CVelmoraDoc* pDoc = GetDocument();
    if (pDoc->m_compared)
    {
        BuildComparedPicture();
        return;
    }
    m_picture.Build(Source(), Modes());
    RefreshScreenImage();
}

// The change from the open file to the compared version, in place of every display mode.
void CVelmoraView::BuildComparedPicture()
{
    const CVelmoraDoc* pDoc = GetDocument();
    const CComparedVersion& compared = *pDoc->m_compared;
    m_picture.Destroy();
    BuildChangePicture(m_picture.m_image, pDoc->m_grid, pDoc->m_counts, compared.GetGrid(),
                       compared.GetCounts(), compared.GetDiff(), pDoc->m_nLayer, m_nZoom);
    RefreshScreenImage();
}

HeightSource CVelmoraView::Source() const
{
    const CVelmoraDoc* pDoc = GetDocument();
    return HeightSource::Of(pDoc->m_grid, pDoc->m_nLayer, &pDoc->m_counts);
}

PictureModes CVelmoraView::Modes() const
{
    return {m_nZoom, m_bEnhanced, m_bReliefShading, m_bColourRelief, HillshadeLight{}};
}

void CVelmoraView::RefreshScreenImage()
{
    if (m_picture.IsNull())
        m_screenImage = QImage();
    else if (m_picture.IsRgb())
        m_screenImage = m_picture.GetRgb().ToScreenImage();
    else
        m_screenImage = m_picture.GetIndexed().ToScreenImage();
}

void CVelmoraView::UpdateScrollRanges()
{
    const CSize shown = ShownSize();
    SetBarRange(SB_HORZ, shown.cx, m_sizeClient.cx);
    SetBarRange(SB_VERT, shown.cy, m_sizeClient.cy);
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
    // Reports the erase as done without painting; OnDraw covers the whole client, so erasing first
    // would only add flicker.
    return TRUE;
}

void CVelmoraView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // Stored before the ranges are set, because the client size is the bars' page.
    m_sizeClient = {cx, cy};
    UpdateScrollRanges();
}

void CVelmoraView::OnHScroll(UINT nSBCode, UINT, void*)
{
    // A page step is half the client, so half of what was shown stays in sight.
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
    // With the mouse captured, moves and the release arrive even from outside the window.
    SetCapture();
    m_ptDragStart = point;
    m_ptScrollStart = GetScrollOffset();
}

void CVelmoraView::OnLButtonUp(UINT, CPoint point)
{
    // A release with no press before it, or after OnCancelMode ended the drag, is ignored.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    ReleaseCapture();
    // The release point is tested too, as it may lie farther off than the last reported move.
    EndClickPastThreshold(point);
    if (m_bClickPending)
        PinCellAt(point);
}

void CVelmoraView::EndClickPastThreshold(CPoint point)
{
    // Both axes are summed: 6 across and 5 down count as 11. Once cleared, the flag stays down
    // until the next press, so coming back to the start does not make a click again.
    const int nDistance = std::abs(point.x - m_ptDragStart.x) + std::abs(point.y - m_ptDragStart.y);
    if (nDistance >= QApplication::startDragDistance())
        m_bClickPending = false;
}

void CVelmoraView::SetPinning(bool bPinning)
{
    if (m_bPinning == bPinning)
        return;
    m_bPinning = bPinning;
    if (m_pinnedCell)
        Invalidate(FALSE);
}

void CVelmoraView::PinCellAt(CPoint point)
{
    if (!m_bPinning)
        return;
    const CPoint cell = CellAt(point);
    const bool bOnPicture = HasData() && CGeoGrid::Contains(cell.x, cell.y);
    const bool bPinnedAlready =
        m_pinnedCell && m_pinnedCell->x == cell.x && m_pinnedCell->y == cell.y;
    if (bOnPicture && !bPinnedAlready)
        m_pinnedCell = cell;
    else
        m_pinnedCell.reset();
    Invalidate(FALSE);
}

void CVelmoraView::PinCell(CPoint cell)
{
    m_pinnedCell = cell;
    Invalidate(FALSE);
}

void CVelmoraView::CentreOnCell(CPoint cell)
{
    const QRect rect = CellRect(cell, {0, 0});
    ScrollTo({rect.left() + rect.width() / 2 - m_sizeClient.cx / 2,
              rect.top() + rect.height() / 2 - m_sizeClient.cy / 2});
}

CVelmoraView::ViewState CVelmoraView::SaveState() const
{
    return {m_bEnhanced, m_pinnedCell, GetScrollOffset()};
}

void CVelmoraView::RestoreState(const ViewState& state)
{
    if (!HasData())
        return;
    if (state.bEnhanced && !m_bEnhanced)
        OnEnhancedView();
    m_pinnedCell = state.pinnedCell;
    ScrollTo(state.scroll);
}

std::optional<ValueRange> CVelmoraView::GetStretchedRange() const
{
    // A layer choice or a file ends the enhanced view without a new stretch; a zoom keeps both.
    if (!m_bEnhanced)
        return std::nullopt;
    return m_picture.GetGreyStretch();
}

CPoint CVelmoraView::GetCentreCell() const
{
    return CellAt(ClientCentre());
}

void CVelmoraView::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging)
    {
        EndClickPastThreshold(point);
        // From the state at the press, never accumulated: dragging back restores the start.
        ScrollTo({m_ptScrollStart.x + m_ptDragStart.x - point.x,
                  m_ptScrollStart.y + m_ptDragStart.y - point.y});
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
    const QRect rect = CellRect(cell, {0, 0});
    ScrollTo({rect.left() - pt.x, rect.top() - pt.y});
}

CPoint CVelmoraView::CellAt(CPoint pt) const
{
    const CPoint scroll = GetScrollOffset();
    if (m_nMagnify > 1)
        return {FloorDiv(pt.x + scroll.x, m_nMagnify), FloorDiv(pt.y + scroll.y, m_nMagnify)};
    return {(pt.x + scroll.x) * m_nZoom, (pt.y + scroll.y) * m_nZoom};
}

void CVelmoraView::OnCancelMode()
{
    // Ends the drag without pinning a cell; the scroll position reached so far is kept.
    if (m_bDragging)
    {
        m_bDragging = false;
        ReleaseCapture();
        Invalidate(FALSE);
    }
    CView::OnCancelMode();
}

void CVelmoraView::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    // The keypad's digits with Num Lock off do nothing, as they always did.
    if (!(nFlags & KF_EXTENDED))
        return;
    for (const auto& key : SCROLL_KEYS)
    {
        if (static_cast<UINT>(key.nKey) != nChar)
            continue;
        if (key.nBar == SB_HORZ)
            OnHScroll(key.nSBCode, 0, nullptr);
        else
            OnVScroll(key.nSBCode, 0, nullptr);
    }
}

void CVelmoraView::OnUpdateScrollEnds(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_picture.IsNull());
}

void CVelmoraView::OnScrollStart()
{
    ScrollTo({0, 0});
}

// The bars take the end to their last position.
void CVelmoraView::OnScrollEnd()
{
    const CSize shown = ShownSize();
    ScrollTo({shown.cx, shown.cy});
}

BOOL CVelmoraView::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    using Entry = CommandEntry<CVelmoraView>;
    static constexpr Entry messageMap[] = {
        Entry::Command(ID_DISPLAY_ZOOMIN, &CVelmoraView::OnZoomIn),
        Entry::UpdateUI(ID_DISPLAY_ZOOMIN, &CVelmoraView::OnUpdateZoomIn),
        Entry::Command(ID_DISPLAY_ZOOMOUT, &CVelmoraView::OnZoomOut),
        Entry::UpdateUI(ID_DISPLAY_ZOOMOUT, &CVelmoraView::OnUpdateZoomOut),
        Entry::Command(ID_DISPLAY_MAGNIFY, &CVelmoraView::OnMagnify),
        Entry::UpdateUI(ID_DISPLAY_MAGNIFY, &CVelmoraView::OnUpdateMagnify),
        Entry::Command(ID_DISPLAY_ACTUAL_SIZE, &CVelmoraView::OnActualSize),
        Entry::UpdateUI(ID_DISPLAY_ACTUAL_SIZE, &CVelmoraView::OnUpdateActualSize),
        Entry::Command(ID_VIEW_SCROLL_START, &CVelmoraView::OnScrollStart),
        Entry::UpdateUI(ID_VIEW_SCROLL_START, &CVelmoraView::OnUpdateScrollEnds),
        Entry::Command(ID_VIEW_SCROLL_END, &CVelmoraView::OnScrollEnd),
        Entry::UpdateUI(ID_VIEW_SCROLL_END, &CVelmoraView::OnUpdateScrollEnds),
        Entry::Command(ID_DISPLAY_ENHANCED, &CVelmoraView::OnEnhancedView),
        Entry::UpdateUI(ID_DISPLAY_ENHANCED, &CVelmoraView::OnUpdateEnhancedView),
        Entry::Command(ID_DISPLAY_RELIEF_SHADING, &CVelmoraView::OnReliefShading),
        Entry::UpdateUI(ID_DISPLAY_RELIEF_SHADING, &CVelmoraView::OnUpdateReliefShading),
        Entry::Command(ID_DISPLAY_COLOUR_RELIEF, &CVelmoraView::OnColourRelief),
        Entry::UpdateUI(ID_DISPLAY_COLOUR_RELIEF, &CVelmoraView::OnUpdateColourRelief),
        Entry::Command(ID_FILE_EXPORT_PICTURE, &CVelmoraView::OnExportPicture),
        Entry::UpdateUI(ID_FILE_EXPORT_PICTURE, &CVelmoraView::OnUpdateExportPicture),
        Entry::Command(ID_VIEW_NEXT_CHANGE, &CVelmoraView::OnNextChange),
        Entry::UpdateUI(ID_VIEW_NEXT_CHANGE, &CVelmoraView::OnUpdateChangeStep),
        Entry::Command(ID_VIEW_PREVIOUS_CHANGE, &CVelmoraView::OnPreviousChange),
        Entry::UpdateUI(ID_VIEW_PREVIOUS_CHANGE, &CVelmoraView::OnUpdateChangeStep),
    };
    return DispatchCommand(this, messageMap, nID, pCmdUI) || CView::OnCmdMsg(nID, pCmdUI);
}

void CVelmoraView::OnUpdateZoomIn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanZoomIn());
}

void CVelmoraView::OnZoomIn()
{
    // The test keeps the divisor from reaching 0, by which DrawPinMarker and ApplyZoomAt would
    // divide.
    if (CanZoomIn())
        ApplyZoom(m_nZoom / 2);
}

void CVelmoraView::OnUpdateZoomOut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanZoomOut());
}

void CVelmoraView::OnZoomOut()
{
    if (!CanZoomOut())
        return;
    if (m_nMagnify > 1)
        ApplyZoomStepAt(ZoomStep() - 1, ClientCentre());
    else
        ApplyZoom(m_nZoom * 2);
}

void CVelmoraView::OnUpdateMagnify(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasData() && ZoomStep() < LAST_ZOOM_STEP);
}

void CVelmoraView::OnMagnify()
{
    if (HasData() && ZoomStep() < LAST_ZOOM_STEP)
        ApplyZoomStepAt(ZoomStep() + 1, ClientCentre());
}

void CVelmoraView::OnUpdateActualSize(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasData() && ZoomStep() != ACTUAL_SIZE_STEP);
}

void CVelmoraView::OnActualSize()
{
    if (HasData() && ZoomStep() != ACTUAL_SIZE_STEP)
        ApplyZoomStepAt(ACTUAL_SIZE_STEP, ClientCentre());
}

void CVelmoraView::OnUpdateEnhancedView(CCmdUI* pCmdUI)
{
    // Without a picture there is nothing to stretch; the check mark is then left as it is. The
    // change picture's colours are its own.
    if (m_picture.IsNull() || IsComparing())
        pCmdUI->Enable(FALSE);
    else
        pCmdUI->SetCheck(m_bEnhanced ? 1 : 0);
}

void CVelmoraView::OnEnhancedView()
{
    if (m_picture.IsNull() || IsComparing())
        return;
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
    CreateLayerBitmap();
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
    CreateLayerBitmap();
    ApplyDisplayModes();
}

void CVelmoraView::OnUpdateExportPicture(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_picture.IsNull());
}

void CVelmoraView::OnExportPicture()
{
    if (m_picture.IsNull())
        return;
    const std::string proposed = ProposePictureFileName(GetDocument()->GetPathName());
    CFileDialog dialog(FALSE, PNG_EXTENSION, proposed.c_str(), PNG_DIALOG_FLAGS, PNG_FILTER);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    const QByteArray png = EncodePicture();
    if (png.isEmpty())
    {
        AfxMessageBox("There is not enough memory for the picture.", MB_ICONERROR);
        return;
    }
    GetDocument()->WriteExport(dialog.GetPathName(), [&png](CFile& file)
                               { file.Write(png.constData(), static_cast<UINT>(png.size())); });
}

QByteArray CVelmoraView::EncodePicture() const
{
    const QImage image = m_picture.IsRgb() ? m_picture.GetRgb().ToScreenImage()
                                           : IndexedImage(m_picture.GetIndexed());
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

// A comparison shows its own picture; the modes stay as they are set until it ends.
bool CVelmoraView::ShowsHeightLayer() const
{
    return HasData() && GetDocument()->m_nLayer >= 0 && !IsComparing();
}

bool CVelmoraView::IsComparing() const
{
    return GetDocument()->m_compared != nullptr;
}

void CVelmoraView::OnUpdateChangeStep(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsComparing() && GetDocument()->m_compared->GetDiff().GetChangedBlocks() > 0);
}

void CVelmoraView::OnNextChange()
{
    StepToChange(true);
}

void CVelmoraView::OnPreviousChange()
{
    StepToChange(false);
}

// From the block last stepped to while the view stays where the step left it, otherwise from
// the block at the centre of the client area.
void CVelmoraView::StepToChange(bool bForward)
{
    if (!IsComparing())
        return;
    const CPoint scroll = GetScrollOffset();
    const bool bStayed =
        m_changeStep && m_changeStep->scroll.x == scroll.x && m_changeStep->scroll.y == scroll.y;
    const CPoint from = bStayed ? m_changeStep->block : BlockAt(GetCentreCell());
    const auto block = GetDocument()->m_compared->FindChangedBlock(from.x, from.y, bForward);
    if (!block)
        return;
    const int nCentre = CGeoGrid::BLOCK_SIZE / 2;
    CentreOnCell({block->first * CGeoGrid::BLOCK_SIZE + nCentre,
                  block->second * CGeoGrid::BLOCK_SIZE + nCentre});
    m_changeStep = ChangeStep{{block->first, block->second}, GetScrollOffset()};
}

CPoint CVelmoraView::BlockAt(CPoint cell)
{
    return {cell.x / CGeoGrid::BLOCK_SIZE, cell.y / CGeoGrid::BLOCK_SIZE};
}

void CVelmoraView::ApplyDisplayModes()
{
    m_picture.Stretch(Source(), Modes());
    RefreshScreenImage();
    Invalidate(FALSE);
}

bool CVelmoraView::CanZoomIn() const
{
    return HasData() && m_nZoom > MIN_ZOOM;
}

bool CVelmoraView::CanZoomOut() const
{
    return HasData() && (m_nMagnify > 1 || m_nZoom < MAX_ZOOM);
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
        if (HasData() && ZoomStep() < LAST_ZOOM_STEP)
            ApplyZoomStepAt(ZoomStep() + 1, pt);
    }
    for (; m_nWheelDelta <= -WHEEL_DELTA; m_nWheelDelta += WHEEL_DELTA)
    {
        if (HasData() && ZoomStep() > 0)
            ApplyZoomStepAt(ZoomStep() - 1, pt);
    }
    return TRUE;
}

int CVelmoraView::ZoomStep() const
{
    const auto* found = std::find_if(std::begin(ZOOM_STEPS), std::end(ZOOM_STEPS),
                                     [this](const ZoomStepEntry& step) {
                                         return step.zoom == m_nZoom && step.magnify == m_nMagnify;
                                     });
    return static_cast<int>(found - std::begin(ZOOM_STEPS));
}

CPoint CVelmoraView::ClientCentre() const
{
    return {m_sizeClient.cx / 2, m_sizeClient.cy / 2};
}

// The point is kept to a sixteenth of a cell, so that a magnified cell stays under the pointer
// as closely as the screen shows it.
void CVelmoraView::ApplyZoomStepAt(int nStep, CPoint pt)
{
    const CPoint scroll = GetScrollOffset();
    const long long fx = static_cast<long long>(pt.x + scroll.x) * SUBCELLS * m_nZoom / m_nMagnify;
    const long long fy = static_cast<long long>(pt.y + scroll.y) * SUBCELLS * m_nZoom / m_nMagnify;
    const ZoomStepEntry& step = ZOOM_STEPS[nStep];
    m_nMagnify = step.magnify;
    if (step.zoom != m_nZoom)
        ApplyZoom(step.zoom);
    else
    {
        UpdateScrollRanges();
        Invalidate(FALSE);
    }
    const auto toPixels = [&step](long long f)
    { return static_cast<int>(f * step.magnify / (SUBCELLS * step.zoom)); };
    SetBarPosition(SB_HORZ, toPixels(fx) - pt.x);
    SetBarPosition(SB_VERT, toPixels(fy) - pt.y);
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
    // A step that changes nothing, such as one to the left at position 0, causes no repaint.
    if (nNew == info.nPos)
        return;
    SetBarPosition(nBar, nNew);
    Invalidate(FALSE);
}

void CVelmoraView::SetBarRange(int nBar, int nMax, int nPage)
{
    SCROLLINFO info;
    // Without SIF_POS the position is not set here; the bar moves it only if it no longer fits.
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = nMax;
    info.nPage = static_cast<UINT>(nPage);
    SetScrollInfo(nBar, &info, TRUE);
}

void CVelmoraView::SetBarPosition(int nBar, int nPos)
{
    SCROLLINFO info;
    // Only the position is taken from info, so range and page stay as they are.
    info.fMask = SIF_POS;
    info.nPos = nPos;
    SetScrollInfo(nBar, &info, TRUE);
}
