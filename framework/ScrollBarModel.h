#pragma once

#include "framework/ScrollInfo.h"

// The state of one window scroll bar, kept by the rule that views rely on: the position stays
// within nMin .. nMax - max(nPage - 1, 0), is re-clamped whenever range or page change, and the
// bar is hidden while nPage exceeds nMax - nMin.
class CScrollBarModel
{
public:
    // Applies the members that fMask names; returns the position afterwards.
    int SetInfo(const SCROLLINFO& info);
    // Fills the members that fMask names.
    void GetInfo(SCROLLINFO& info) const;
    // The thumb's position while it is dragged, reported as nTrackPos.
    void SetTrackPos(int pos) { m_nTrackPos = pos; }

    int GetPos() const { return m_nPos; }
    int GetMinPos() const { return m_nMin; }
    int GetMaxPos() const;
    UINT GetPage() const { return m_nPage; }
    bool IsVisible() const;

private:
    int Clamp(int pos) const;

    int m_nMin = 0;
    int m_nMax = 0;
    UINT m_nPage = 0;
    int m_nPos = 0;
    int m_nTrackPos = 0;
};
