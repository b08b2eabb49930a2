#include "framework/StatusBar.h"

#include "framework/FrameWnd.h"
#include "framework/ResourceModule.h"
#include "framework/StatusPaneLayout.h"
#include "framework/WindowStyles.h"

#include <QBackingStore>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>

namespace
{

// True while the pane's window is in the middle of a paint (the view refreshes the panes from
// its own paint): the window then paints the changed pane itself, as it may not paint twice at
// a time.
bool IsWindowPainting(const QWidget* widget)
{
    QBackingStore* store = widget->backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    return device && device->paintingActive();
}

} // namespace

CStatusBar::~CStatusBar()
{
    if (m_pFrame)
        m_pFrame->RemoveControlBar(this);
}

BOOL CStatusBar::Create(CFrameWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    auto* frameWindow = qobject_cast<QMainWindow*>(pParentWnd->GetSafeHwnd());
    if (!frameWindow)
        return FALSE;
    auto* bar = new QStatusBar(frameWindow);
    frameWindow->setStatusBar(bar);
    // The message pane is never narrower than a quarter of the screen, as on the original
    // platform; the panes after it give way at the right edge instead.
    m_pPaneStrip = new QWidget;
    m_pPaneStrip->setLayout(new CStatusPaneLayout(bar->screen()->geometry().width() / 4));
    bar->addWidget(m_pPaneStrip, 1);
    bar->setVisible((dwStyle & WS_VISIBLE) != 0);
    AttachWidget(bar);
    m_nID = nID;
    m_pFrame = pParentWnd;
    m_pFrame->AddControlBar(this);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    for (int i = 0; i < nIDCount; ++i)
    {
        if (lpIDArray[i] != 0 && !AfxLoadString(lpIDArray[i]))
            return FALSE;
    }
    RemovePanes();
    const QFontMetrics metrics(GetSafeHwnd()->font());
    for (int i = 0; i < nIDCount; ++i)
    {
        const UINT nID = lpIDArray[i];
        if (nID == 0)
        {
            QLabel* label = AddPane("");
            // A long prompt is clipped instead of widening the bar.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_panes.push_back({nID, label, {}});
            continue;
        }
        const char* sample = AfxLoadString(nID);
        QLabel* label = AddPane(sample);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(metrics.horizontalAdvance(QString::fromUtf8(sample)) +
                             2 * label->frameWidth());
        m_panes.push_back({nID, label, sample});
    }
    return TRUE;
}

QLabel* CStatusBar::AddPane(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setIndent(0);
    label->setTextFormat(Qt::PlainText);
    m_pPaneStrip->layout()->addWidget(label);
    return label;
}

void CStatusBar::RemovePanes()
{
    for (const Pane& pane : m_panes)
        delete pane.pLabel.data();
    m_panes.clear();
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i)
    {
        if (m_panes[i].nID == nIDFind)
            return static_cast<int>(i);
    }
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, const char* lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return FALSE;
    Pane& pane = m_panes[nIndex];
    if (pane.strText == lpszNewText)
        return TRUE;
    pane.strText = lpszNewText;
    if (!pane.pLabel)
        return FALSE;
    pane.pLabel->setText(QString::fromUtf8(lpszNewText));
    if (bUpdate && !IsWindowPainting(pane.pLabel))
        pane.pLabel->repaint();
    return TRUE;
}

std::string CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size()))
        return {};
    return m_panes[nIndex].strText;
}
