/*
 * Stores a scroll bar's range, page and position as the mask selects, and derives the highest
 * reachable position from range and page.
 */
#include "framework/ScrollBarModel.h"

#include <algorithm>

int CScrollBarModel::SetInfo(const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE)
    {
        m_nMin = info.nMin;
        m_nMax = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        m_nPage = info.nPage;
    if (info.fMask & SIF_POS)
        m_nPos = info.nPos;
    // Runs after range, page and position are all stored, because the limit depends on the new
    // range and page.
    m_nPos = Clamp(m_nPos);
    return m_nPos;
}

void CScrollBarModel::GetInfo(SCROLLINFO& info) const
{
    if (info.fMask & SIF_RANGE)
    {
        info.nMin = m_nMin;
        info.nMax = m_nMax;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = m_nPage;
    if (info.fMask & SIF_POS)
        info.nPos = m_nPos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = m_nTrackPos;
}

int CScrollBarModel::GetMaxPos() const
{
    // Widened so that the subtraction cannot overflow int. Range 0..99 with page 10 gives 99 - 9 =
    // 90; page 200 gives -100, which is raised to nMin.
    const long long page = static_cast<long long>(m_nPage);
    const long long last = static_cast<long long>(m_nMax) - std::max(page - 1, 0LL);
    return static_cast<int>(std::max<long long>(last, m_nMin));
}

bool CScrollBarModel::IsVisible() const
{
    return static_cast<long long>(m_nPage) <= static_cast<long long>(m_nMax) - m_nMin;
}

int CScrollBarModel::Clamp(int pos) const
{
    return std::clamp(pos, m_nMin, GetMaxPos());
}
