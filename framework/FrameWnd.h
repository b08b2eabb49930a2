#pragma once

#include "framework/CreateContext.h"
#include "framework/CreateStruct.h"
#include "framework/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CDocument;
class CStatusBar;
class CView;
class QAction;
class QMenu;
struct MenuPopup;

// A top-level frame window: the menu bar, the accelerator keys, the icon and the title of its
// resource id, the view that fills its client area and the bars around it. Commands from its
// menus and keys go to the active view (and its document), then to the frame's own map, then to
// the application. Before a pop-up opens, the update handler of each item decides whether the
// item is enabled and checked; before a key runs its command, the command's update handler
// decides whether it runs at all.
class CFrameWnd : public CWnd
{
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the window with the menu, accelerators, icon and title of nIDResource, and the view
    // that pContext names (OnCreate). FALSE when OnCreate fails.
    virtual BOOL LoadFrame(UINT nIDResource, CCreateContext* pContext = nullptr);
    // Makes a bare window of its own, hidden: no menu, keys or bars, the styles of dwStyle and
    // PreCreateWindow (WS_POPUP: no caption), at rect in screen coordinates, owned by
    // pParentWnd. The object must be on the heap: once its window is gone it deletes itself,
    // also when Create fails, before Create returns FALSE.
    virtual BOOL Create(const char* lpszWindowName, DWORD dwStyle, const CRect& rect,
                        CWnd* pParentWnd = nullptr);
    // Adds the sunken client edge.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Widens a client rectangle by the window's edge into the window rectangle around it.
    void CalcWindowRect(CRect* lpClientRect) const;
    // Shows the frame and makes it the active window.
    virtual void ActivateFrame();

    CView* GetActiveView() const { return m_pActiveView; }
    // The active view's document, null without a view.
    CDocument* GetActiveDocument() const;

    // The title: the resource's window title, " - " and the active document's title.
    void OnUpdateFrameTitle();
    // The text of the status bar's message pane.
    void SetMessageText(const char* lpszText);

    // The bars of the frame, by their ids.
    void AddControlBar(CStatusBar* pBar);
    void RemoveControlBar(CStatusBar* pBar);
    CStatusBar* GetControlBar(UINT nID) const;
    void ShowControlBar(CStatusBar* pBar, BOOL bShow);

    // Runs the update handlers of the pop-up's items; the File menu first gets the recent files.
    void OnInitMenuPopup(QMenu* pPopupMenu);

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    // A close request while a long step runs is refused: the step still needs the window.
    void OnClose() override;
    // Opens each file in turn, as the Open command would.
    void OnDropFiles(const QStringList& files) override;

protected:
    // During LoadFrame: makes the view of the create context. -1 fails the frame, 0 goes on.
    virtual int OnCreate(CREATESTRUCT* lpCreateStruct);
    // The main frame's end ends the application's message loop; a window made by Create
    // deletes its object.
    void PostNcDestroy() override;

    // The keys of accelerator table nIDResource run their enabled commands through the frame,
    // also from the windows that it owns.
    void LoadAccelTable(UINT nIDResource);

    // Display › Status bar: shows or hides the bar of that id, checked while it is shown.
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    void OnBarCheck(UINT nID);

private:
    BOOL CreateView(CCreateContext* pContext);
    void CreateMenuBar(UINT nIDResource);
    QMenu* CreatePopup(const MenuPopup& popup);
    void UpdateRecentFileItems(QMenu* pPopupMenu);
    QAction* InsertCommandItem(QMenu* pPopupMenu, QAction* pBefore, const QString& text, UINT nID);
    void ShowPrompt(UINT nID);
    // The pointer over a pop-up's item: its prompt, greyed or not; nothing over a separator.
    void OnPointAtItem(const QAction* pItem);
    void ShowIdleMessage();

    std::string m_strTitle;
    // Set by Create: the window owns the object.
    bool m_bAutoDelete = false;
    CCreateContext* m_pCreateContext = nullptr;
    std::unique_ptr<CView> m_pView;
    CView* m_pActiveView = nullptr;
    std::vector<CStatusBar*> m_listControlBars;
    // The text that the recent-file list's place shows while the list is empty.
    QString m_strRecentFilesPlaceholder;
};
