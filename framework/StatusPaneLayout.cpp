/*
 * Places widgets in one row for Qt. The width hint and the placement both build on the same sum of
 * the later items' hints, so gaps count alike in both. Items are owned here until takeAt hands one
 * back, and adding or taking one invalidates the layout.
 */
#include "framework/StatusPaneLayout.h"

#include <algorithm>

CStatusPaneLayout::CStatusPaneLayout(int nFirstPaneMinWidth)
    : m_nFirstPaneMinWidth(nFirstPaneMinWidth)
{
    setContentsMargins(0, 0, 0, 0);
}

CStatusPaneLayout::~CStatusPaneLayout()
{
    qDeleteAll(m_items);
}

void CStatusPaneLayout::addItem(QLayoutItem* pItem)
{
    m_items.append(pItem);
    invalidate();
}

int CStatusPaneLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* CStatusPaneLayout::itemAt(int nIndex) const
{
    return m_items.value(nIndex);
}

QLayoutItem* CStatusPaneLayout::takeAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= count())
        return nullptr;
    QLayoutItem* pItem = m_items.takeAt(nIndex);
    invalidate();
    return pItem;
}

int CStatusPaneLayout::OtherPanesWidth() const
{
    int nWidth = 0;
    for (qsizetype i = 1; i < m_items.size(); ++i)
        nWidth += PANE_GAP + m_items[i]->sizeHint().width();
    return nWidth;
}

int CStatusPaneLayout::Height() const
{
    int nHeight = 0;
    for (const QLayoutItem* pItem : m_items)
        nHeight = std::max(nHeight, pItem->sizeHint().height());
    return nHeight;
}

QSize CStatusPaneLayout::sizeHint() const
{
    return {m_nFirstPaneMinWidth + OtherPanesWidth(), Height()};
}

QSize CStatusPaneLayout::minimumSize() const
{
    // Zero width lets the window shrink below the hint, while the height is still held.
    return {0, Height()};
}

void CStatusPaneLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (m_items.isEmpty())
        return;
    const int nHeight = rect.height();
    // With a minimum of 480 and later panes of 60 and 40, those need 112: a width of 1000 gives
    // the first pane 888, but 500 gives it 480 and the row runs past the right edge.
    const int nFirst = std::max(m_nFirstPaneMinWidth, rect.width() - OtherPanesWidth());
    m_items[0]->setGeometry(QRect(rect.left(), rect.top(), nFirst, nHeight));
    int x = rect.left() + nFirst;
    for (qsizetype i = 1; i < m_items.size(); ++i)
    {
        x += PANE_GAP;
        const int nWidth = m_items[i]->sizeHint().width();
        m_items[i]->setGeometry(QRect(x, rect.top(), nWidth, nHeight));
        x += nWidth;
    }
}
