#include "framework/WindowScrollBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace
{

struct ActionCode
{
    int action;
    UINT code;
};

const ActionCode s_actionCodes[] = {
    {QAbstractSlider::SliderSingleStepSub, SB_LINELEFT},
    {QAbstractSlider::SliderSingleStepAdd, SB_LINERIGHT},
    {QAbstractSlider::SliderPageStepSub, SB_PAGELEFT},
    {QAbstractSlider::SliderPageStepAdd, SB_PAGERIGHT},
    {QAbstractSlider::SliderMove, SB_THUMBTRACK},
    {QAbstractSlider::SliderToMinimum, SB_LEFT},
    {QAbstractSlider::SliderToMaximum, SB_RIGHT},
};

// Window scroll bars are drawn in the classic style, as the framework's are: both bars move at
// every step of a drag, and the platform's shaded bars cost several times the picture's own copy.
// One style serves every bar and goes with the application.
QStyle* ClassicBarStyle()
{
    static QPointer<QStyle> style;
    if (!style && qApp)
    {
        style = QStyleFactory::create("Windows");
        if (style)
            style->setParent(qApp);
    }
    return style;
}

} // namespace

CWindowScrollBar::CWindowScrollBar(QAbstractScrollArea* area, int bar, ScrollHandler onScroll)
    : m_area(area), m_bar(bar), m_onScroll(std::move(onScroll))
{
    QScrollBar* qbar = Bar();
    qbar->setSingleStep(1);
    qbar->setStyle(ClassicBarStyle());
    // The bar's own menu would move it past the owner ("Scroll here"), so it has none.
    qbar->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(qbar, &QAbstractSlider::actionTriggered, area,
                     [this](int action) { OnAction(action); });
    QObject::connect(qbar, &QAbstractSlider::sliderReleased, area, [this] { OnReleased(); });
    Mirror();
}

void CWindowScrollBar::SetScrollInfo(const SCROLLINFO& info, BOOL)
{
    m_model.SetInfo(info);
    Mirror();
}

BOOL CWindowScrollBar::GetScrollInfo(SCROLLINFO& info) const
{
    m_model.GetInfo(info);
    return TRUE;
}

QScrollBar* CWindowScrollBar::Bar() const
{
    return m_bar == SB_HORZ ? m_area->horizontalScrollBar() : m_area->verticalScrollBar();
}

void CWindowScrollBar::Mirror()
{
    if (!m_area)
        return;
    m_mirroring = true;
    QScrollBar* qbar = Bar();
    qbar->setRange(m_model.GetMinPos(), m_model.GetMaxPos());
    qbar->setPageStep(std::max<int>(1, static_cast<int>(m_model.GetPage())));
    qbar->setValue(m_model.GetPos());
    const Qt::ScrollBarPolicy policy =
        m_model.IsVisible() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (m_bar == SB_HORZ)
        m_area->setHorizontalScrollBarPolicy(policy);
    else
        m_area->setVerticalScrollBarPolicy(policy);
    m_mirroring = false;
}

void CWindowScrollBar::OnAction(int action)
{
    if (m_mirroring)
        return;
    QScrollBar* qbar = Bar();
    const auto entry = std::find_if(std::begin(s_actionCodes), std::end(s_actionCodes),
                                    [action](const ActionCode& e) { return e.action == action; });
    if (entry == std::end(s_actionCodes))
        return;
    m_model.SetTrackPos(qbar->sliderPosition());
    // Qt has already moved the slider; put it back so that only the owner's decision moves it.
    qbar->setSliderPosition(m_model.GetPos());
    m_onScroll(entry->code);
}

void CWindowScrollBar::OnReleased()
{
    m_model.SetTrackPos(Bar()->sliderPosition());
    m_onScroll(SB_THUMBPOSITION);
    m_onScroll(SB_ENDSCROLL);
}
