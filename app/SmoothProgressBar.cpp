/*
 * Draws a position in a range as a horizontal fill, by two routes that must agree on geometry and
 * colours. SetPos turns the old and new positions into pixel widths through FilledWidth and draws
 * just the columns between them, by a direct fill if ScreenFill gives one, else by a synchronous
 * repaint. paintEvent rebuilds the picture from m_nPos, so the position is stored before either
 * route draws.
 */
#include "app/SmoothProgressBar.h"

#include "app/XcbRectFill.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>
#include <cstdlib>

CSmoothProgressBar::CSmoothProgressBar(QWidget* parent) : QWidget(parent)
{
    // Qt then erases nothing beforehand, so paintEvent has to cover each pixel itself: the bevel
    // and the two fills together do.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSmoothProgressBar::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    // An upper end below the lower one collapses the range to a single value; std::clamp in SetPos
    // needs the ends in order.
    m_nUpper = std::max(nLower, nUpper);
    m_nPos = m_nLower;
    update();
}

void CSmoothProgressBar::SetPos(int nPos)
{
    nPos = std::clamp(nPos, m_nLower, m_nUpper);
    if (nPos == m_nPos)
        return;
    const int from = FilledWidth(m_nPos);
    const int to = FilledWidth(nPos);
    m_nPos = nPos;
    // At least one column, so that every new position is drawn even on a bar too narrow for it.
    const QRect inside = Inside();
    const QRect columns(inside.x() + std::min(from, to), inside.y(),
                        std::max(std::abs(to - from), 1), inside.height());
    // The fill works in the top-level window's coordinates, hence mapTo. With equal widths the one
    // column is the first empty one, so the base colour is right for it.
    if (CXcbRectFill* fill = ScreenFill())
        fill->Fill(QRect(mapTo(window(), columns.topLeft()), columns.size()),
                   palette().color(to > from ? QPalette::Highlight : QPalette::Base));
    else
        repaint(columns);
}

CSmoothProgressBar::~CSmoothProgressBar() = default;

// Only on screen: a window not yet exposed keeps a paint's region to paint once it is.
CXcbRectFill* CSmoothProgressBar::ScreenFill()
{
    const QWidget& top = *window();
    const QWindow* handle = top.windowHandle();
    if (!handle || !handle->isExposed())
        return nullptr;
    if (top.internalWinId() != m_fillWindow || top.devicePixelRatioF() != m_fillRatio)
    {
        m_fillWindow = top.internalWinId();
        m_fillRatio = top.devicePixelRatioF();
        m_screenFill = CXcbRectFill::For(top);
    }
    return m_screenFill.get();
}

QRect CSmoothProgressBar::Inside() const
{
    return rect().adjusted(1, 1, -1, -1);
}

int CSmoothProgressBar::FilledWidth(int nPos) const
{
    const int span = m_nUpper - m_nLower;
    // Rounds down: 50 pixels over 0 to 100 give 5 at position 11 and 6 at 12. An empty range gives
    // 0 and avoids dividing by zero.
    return span > 0 ? Inside().width() * (nPos - m_nLower) / span : 0;
}

void CSmoothProgressBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect inside = Inside();
    // The columns that SetPos repaints lie inside the bevel, so such a paint leaves it alone.
    if (!inside.contains(event->rect()))
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
    const int filled = FilledWidth(m_nPos);
    painter.fillRect(inside.x(), inside.y(), filled, inside.height(),
                     palette().color(QPalette::Highlight));
    painter.fillRect(inside.x() + filled, inside.y(), inside.width() - filled, inside.height(),
                     palette().color(QPalette::Base));
}
