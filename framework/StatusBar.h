#pragma once

#include "framework/Wnd.h"

#include <QPointer>

#include <string>
#include <vector>

class CFrameWnd;
class QLabel;

// The status bar at the bottom of a frame: a row of panes, one per indicator id. The pane of id
// 0 is the message pane, which takes the free room (at least a quarter of the screen's width)
// and shows the frame's prompts; every other
// pane is as wide as the sample text that the string table holds under its id, measured once in
// the bar's font, and shows that text until it is written.
class CStatusBar : public CWnd
{
public:
    CStatusBar() = default;
    // Leaves its frame.
    ~CStatusBar() override;

    // Makes the bar at the bottom of pParentWnd; nID is the bar's id among the frame's bars.
    BOOL Create(CFrameWnd* pParentWnd, DWORD dwStyle, UINT nID);
    // Makes one pane per id, from left to right. FALSE when a non-zero id has no string.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    UINT GetDlgCtrlID() const { return m_nID; }
    // The index of the pane of nIDFind, -1 when there is none.
    int CommandToIndex(UINT nIDFind) const;
    // Writes the pane's text; nothing happens when the pane already shows it. With bUpdate the
    // pane repaints at once.
    BOOL SetPaneText(int nIndex, const char* lpszNewText, BOOL bUpdate = TRUE);
    std::string GetPaneText(int nIndex) const;

private:
    struct Pane
    {
        UINT nID;
        // Null once the bar's window is gone with its frame.
        QPointer<QLabel> pLabel;
        std::string strText;
    };

    QLabel* AddPane(const char* text);
    void RemovePanes();

    CFrameWnd* m_pFrame = nullptr;
    UINT m_nID = 0;
    // The panes' row inside the bar, gone with the bar's window.
    QPointer<QWidget> m_pPaneStrip;
    std::vector<Pane> m_panes;
};
