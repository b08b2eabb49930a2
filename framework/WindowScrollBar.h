#pragma once

#include "framework/ScrollBarModel.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>

class QScrollBar;

// One window scroll bar of a scroll area. The bar's state is the model's; Qt's bar only mirrors
// it. The user's actions on the bar become scroll codes for the owner to decide on, instead of
// moving the bar by themselves.
class CWindowScrollBar
{
public:
    using ScrollHandler = std::function<void(UINT code)>;

    CWindowScrollBar(QAbstractScrollArea* area, int bar, ScrollHandler onScroll);

    void SetScrollInfo(const SCROLLINFO& info, BOOL redraw);
    BOOL GetScrollInfo(SCROLLINFO& info) const;

private:
    QScrollBar* Bar() const;
    void Mirror();
    void OnAction(int action);
    void OnReleased();

    // Null once the area is gone with its window; the bar then keeps only its state.
    QPointer<QAbstractScrollArea> m_area;
    int m_bar;
    ScrollHandler m_onScroll;
    CScrollBarModel m_model;
    bool m_mirroring = false;
};
