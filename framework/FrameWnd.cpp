/*
 * Builds top-level windows and connects their menus, keys, view and bars to the command handlers.
 * LoadFrame makes a main window around a view and leaves the object to its caller, while Create
 * makes a bare window that takes its object with it. A menu item and an accelerator key both pass
 * their id to RunEnabledCommand with this frame as the target, and OnCmdMsg offers an id to one
 * receiver after another. The message pane follows the menus: it is cleared when a pop-up opens,
 * shows prompts while items are pointed at, and returns to the idle text when the pop-up closes.
 */
#include "framework/FrameWnd.h"

#include "base/ProgressScope.h"
#include "framework/AccelTable.h"
#include "framework/ActionCmdUI.h"
#include "framework/AfxRes.h"
#include "framework/Document.h"
#include "framework/MessageMap.h"
#include "framework/PopupMenu.h"
#include "framework/RecentFileList.h"
#include "framework/ResourceIcon.h"
#include "framework/ResourceModule.h"
#include "framework/StatusBar.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "framework/WindowStyles.h"
#include "framework/WndBridge.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <string_view>

namespace
{

// A string resource up to its first "\n": a command's status-bar prompt, a frame's title. Empty
// without the string.
std::string FirstLineOf(UINT nID)
{
    const char* text = AfxLoadString(nID);
    if (!text)
        return {};
    const std::string_view whole(text);
    // Without a "\n" find returns npos, and substr then takes the whole string.
    return std::string(whole.substr(0, whole.find('\n')));
}

bool IsRecentFileItem(const QAction* action)
{
    const UINT nID = CActionCmdUI::CommandOf(action);
    // The greyed placeholder carries ID_FILE_MRU_FILE1 and so counts as a recent-file item too.
    return nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST;
}

// A title shown as it stands: Qt would take "[*]" for its modified-document mark.
QString LiteralTitle(const std::string& title)
{
    return QString::fromStdString(title).replace("[*]", "[*][*]");
}

} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The menus and keys call back into the frame: they go before the frame's own parts.
    DeleteWidget();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Create turns this bit into the frame style of its scroll area; LoadFrame only passes it on
    // to OnCreate.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, CCreateContext* pContext)
{
    CREATESTRUCT cs;
    if (!PreCreateWindow(cs))
        return FALSE;
    auto* window = new CWndBridge<QMainWindow>(this);
    AttachWidget(window);
    m_strTitle = FirstLineOf(nIDResource);
    window->setWindowIcon(AfxLoadIcon(nIDResource));
    // Three quarters of the usable screen in each direction: 1920 x 1080 gives 1440 x 810.
    if (const QScreen* screen = window->screen())
        window->resize(screen->availableGeometry().size() * 3 / 4);
    CreateMenuBar(nIDResource);

    // OnCreate receives only the CREATESTRUCT, so the context reaches it through this member. It
    // is cleared right afterwards because the context belongs to the caller and may end after
    // LoadFrame.
    m_pCreateContext = pContext;
    const int nResult = OnCreate(&cs);
    m_pCreateContext = nullptr;
    if (nResult == -1)
    {
        // LoadFrame does not set m_bAutoDelete, so the object outlives its window here and stays
        // with the caller.
        DestroyWindow();
        return FALSE;
    }
    LoadAccelTable(nIDResource);
    // This and the title come after OnCreate, so that a status bar added there gets the idle text
    // and the title finds the active view's document.
    ShowIdleMessage();
    OnUpdateFrameTitle();
    return TRUE;
}

BOOL CFrameWnd::Create(const char* lpszWindowName, DWORD dwStyle, const CRect& rect,
                       CWnd* pParentWnd)
{
    // From here on the object ends with its window, and without a window it ends at once.
    m_bAutoDelete = true;
    CREATESTRUCT cs;
    cs.style = dwStyle;
    if (!PreCreateWindow(cs))
    {
        // No window exists yet whose end could call this. It deletes the object, so no member may
        // be touched after it.
        PostNcDestroy();
        return FALSE;
    }
    // A scroll area without bars is a window whose client area (the viewport) sits inside the
    // edge that Qt draws, and the window layer already paints and measures such a client.
    QWidget* owner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    auto* window = new CWndBridge<QAbstractScrollArea>(this, owner);
    Qt::WindowFlags flags = Qt::Window;
    if (cs.style & WS_POPUP)
        flags |= Qt::FramelessWindowHint;
    window->setWindowFlags(flags);
    // The client edge sinks two pixels into the screen, drawn from the palette whatever the
    // style: dark outside shadow on top and left, light outside midlight on bottom and right.
    window->setFrameStyle(ClientEdgeFrameStyle(cs.dwExStyle));
    window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt no longer clears the viewport before a paint event, so the paint handler has to cover the
    // whole area that it is asked to paint.
    window->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    window->setFocusPolicy(Qt::StrongFocus);
    // Takes the keyboard focus as soon as the window is activated.
    window->setFocus();
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    window->setWindowTitle(LiteralTitle(m_strTitle));
    window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // The window must be attached before OnCreate, which may already ask for GetSafeHwnd().
    AttachWidget(window);
    if (OnCreate(&cs) == -1)
    {
        // Gone at once, not later: its end deletes this object before Create returns.
        delete window;
        return FALSE;
    }
    return TRUE;
}

void CFrameWnd::CalcWindowRect(CRect* lpClientRect) const
{
    // Only a window from Create is a QFrame. With an edge of 2, a client of (100, 100, 300, 200)
    // becomes (98, 98, 302, 202); for LoadFrame's QMainWindow the edge is 0 and the rectangle
    // stays as it is.
    const auto* frame = qobject_cast<const QFrame*>(GetSafeHwnd());
    const int edge = frame ? frame->frameWidth() : 0;
    lpClientRect->left -= edge;
    lpClientRect->top -= edge;
    lpClientRect->right += edge;
    lpClientRect->bottom += edge;
}

int CFrameWnd::OnCreate(CREATESTRUCT*)
{
    // A frame without a context or a view class succeeds with no view. Create never sets a
    // context, which keeps CreateView, and its cast to QMainWindow, away from bare windows.
    if (m_pCreateContext && m_pCreateContext->m_pNewViewClass && !CreateView(m_pCreateContext))
        return -1;
    return 0;
}

BOOL CFrameWnd::CreateView(CCreateContext* pContext)
{
    // The local pointer owns the view until every step has succeeded; an early return destroys it
    // and leaves m_pActiveView null.
    std::unique_ptr<CView> pView = pContext->m_pNewViewClass();
    if (!pView)
        return FALSE;
    // The document comes before the view's window, so that it is already connected while that
    // window is being made.
    if (pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(pView.get());
    if (!pView->Create(GetSafeHwnd()))
        return FALSE;
    // Qt's main window takes over the view's widget, while m_pView keeps the view object itself.
    static_cast<QMainWindow*>(GetSafeHwnd())->setCentralWidget(pView->GetSafeHwnd());
    pView->GetSafeHwnd()->setFocus();
    m_pActiveView = pView.get();
    m_pView = std::move(pView);
    return TRUE;
}

void CFrameWnd::CreateMenuBar(UINT nIDResource)
{
    QMenuBar* menuBar = static_cast<QMainWindow*>(GetSafeHwnd())->menuBar();
    for (const MenuPopup& popup : AfxLoadMenu(nIDResource))
        menuBar->addMenu(CreatePopup(popup));
}

QMenu* CFrameWnd::CreatePopup(const MenuPopup& popup)
{
    auto* menu = new CPopupMenu(QString::fromUtf8(popup.text), GetSafeHwnd(),
                                [this](const QAction* pItem) { OnPointAtItem(pItem); });
    for (const MenuItem& item : popup.items)
    {
        if (item.kind == MenuItem::Separator)
        {
            menu->addSeparator();
            continue;
        }
        // The key after "\t" is shown at the right; only the accelerator table makes it work.
        QAction* action = InsertCommandItem(menu, nullptr, QString::fromUtf8(item.text), item.id);
        action->setEnabled(!item.greyed);
        // The first opening of this menu deletes the item, so its text is kept for later
        // placeholders.
        if (item.id == ID_FILE_MRU_FILE1)
            m_strRecentFilesPlaceholder = action->text();
    }
    // aboutToShow comes before the menu is visible, so changed items and states are in place when
    // it appears.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { OnInitMenuPopup(menu); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { ShowIdleMessage(); });
    return menu;
}

// A null pBefore appends the item. The menu is the action's parent, and the action is the context
// of both connections, so deleting the action also drops its handlers.
QAction* CFrameWnd::InsertCommandItem(QMenu* pPopupMenu, QAction* pBefore, const QString& text,
                                      UINT nID)
{
    auto* action = new QAction(text, pPopupMenu);
    action->setData(nID);
    pPopupMenu->insertAction(pBefore, action);
    QObject::connect(action, &QAction::triggered, action,
                     [this, nID] { RunEnabledCommand(this, nID); });
    QObject::connect(action, &QAction::hovered, action, [this, nID] { ShowPrompt(nID); });
    return action;
}

void CFrameWnd::LoadAccelTable(UINT nIDResource)
{
    // Needs the attached window. The keys take the same route as a click on a menu item.
    new CAccelTable(AfxLoadAccelerators(nIDResource), GetSafeHwnd(),
                    [this](UINT nID) { RunEnabledCommand(this, nID); });
}

void CFrameWnd::OnInitMenuPopup(QMenu* pPopupMenu)
{
    SetMessageText("");
    // Must run before the loop, so that the newly inserted items also go through their update
    // handlers.
    UpdateRecentFileItems(pPopupMenu);
    for (QAction* action : pPopupMenu->actions())
    {
        if (action->isSeparator())
            continue;
        CActionCmdUI state(action);
        state.Update(this);
    }
}

// The items between the File menu's separators show the recent-file list, "&1 path" and so on,
// or the greyed placeholder while the list is empty.
void CFrameWnd::UpdateRecentFileItems(QMenu* pPopupMenu)
{
    // A copy of the menu's list: deleting actions below changes the menu but not the range that
    // first and last point into.
    const QList<QAction*> actions = pPopupMenu->actions();
    const auto first = std::find_if(actions.begin(), actions.end(), IsRecentFileItem);
    if (first == actions.end())
        return;
    const auto last = std::find_if_not(first, actions.end(), IsRecentFileItem);
    // The first item after the old run marks the place for the new one; null means that the run
    // ended the menu.
    QAction* before = last == actions.end() ? nullptr : *last;
    std::for_each(first, last, [](QAction* action) { delete action; });

    const CWinApp* pApp = AfxGetApp();
    const CRecentFileList* pList = pApp ? pApp->GetRecentFileList() : nullptr;
    const int nCount = pList ? pList->GetSize() : 0;
    int nShown = 0;
    // Stops at the first empty slot: with four slots and paths in the first two, two items appear,
    // with ids ID_FILE_MRU_FILE1 and the one after it. The ids must stay within IsRecentFileItem's
    // range, or the next opening would not remove these items.
    while (nShown < nCount && !(*pList)[nShown].empty())
    {
        InsertCommandItem(pPopupMenu, before, QFile::decodeName(pList->GetMenuText(nShown).c_str()),
                          ID_FILE_MRU_FILE1 + nShown);
        ++nShown;
    }
    // The placeholder takes the first recent-file id, so the next opening finds the list's place
    // again.
    if (nShown == 0)
        InsertCommandItem(pPopupMenu, before, m_strRecentFilesPlaceholder, ID_FILE_MRU_FILE1)
            ->setEnabled(false);
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle()
{
    QWidget* window = GetSafeHwnd();
    if (!window)
        return;
    std::string title = m_strTitle;
    // "Viewer" with a document titled "scan.raw" gives "Viewer - scan.raw"; without a document the
    // frame's title stands alone.
    if (const CDocument* pDocument = GetActiveDocument())
        title += " - " + pDocument->GetTitle();
    window->setWindowTitle(LiteralTitle(title));
}

void CFrameWnd::ActivateFrame()
{
    ShowWindow(SW_SHOW);
}

void CFrameWnd::SetMessageText(const char* lpszText)
{
    // Without a status bar the text is dropped, so callers need not check for one.
    if (CStatusBar* pBar = GetControlBar(AFX_IDW_STATUS_BAR))
        pBar->SetPaneText(0, lpszText);
}

void CFrameWnd::ShowPrompt(UINT nID)
{
    // An id without a string clears the pane.
    SetMessageText(FirstLineOf(nID).c_str());
}

void CFrameWnd::OnPointAtItem(const QAction* pItem)
{
    if (pItem->isSeparator())
        SetMessageText("");
    else
        ShowPrompt(CActionCmdUI::CommandOf(pItem));
}

void CFrameWnd::ShowIdleMessage()
{
    ShowPrompt(AFX_IDS_IDLEMESSAGE);
}

void CFrameWnd::AddControlBar(CStatusBar* pBar)
{
    // The list holds plain pointers and does not own the bars, so a bar must be removed before it
    // ends.
    m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CStatusBar* pBar)
{
    std::erase(m_listControlBars, pBar);
}

CStatusBar* CFrameWnd::GetControlBar(UINT nID) const
{
    const auto found =
        std::find_if(m_listControlBars.begin(), m_listControlBars.end(),
                     [nID](const CStatusBar* pBar) { return pBar->GetDlgCtrlID() == nID; });
    return found == m_listControlBars.end() ? nullptr : *found;
}

void CFrameWnd::ShowControlBar(CStatusBar* pBar, BOOL bShow)
{
    if (QWidget* bar = pBar->GetSafeHwnd())
        bar->setVisible(bShow != FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // The command id doubles as the bar's control id, so the menu item and its bar must share one
    // number.
    const CStatusBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (!pBar || !pBar->GetSafeHwnd())
    {
        pCmdUI->Enable(FALSE);
        return;
    }
    // isHidden() reports the bar's own state; isVisible() would also be false whenever the frame
    // itself is hidden.
    pCmdUI->SetCheck(pBar->GetSafeHwnd()->isHidden() ? 0 : 1);
}

void CFrameWnd::OnBarCheck(UINT nID)
{
    if (CStatusBar* pBar = GetControlBar(nID); pBar && pBar->GetSafeHwnd())
        ShowControlBar(pBar, pBar->GetSafeHwnd()->isHidden());
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    // The first receiver that returns TRUE ends the search, so a view can take over a command that
    // the frame or the application also handles.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, pCmdUI))
        return TRUE;
    using Entry = CommandEntry<CFrameWnd>;
    // The command is a range of one id because only a range handler is given the id, which
    // OnBarCheck needs to find its bar.
    static constexpr Entry messageMap[] = {
        Entry::UpdateUI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu),
        Entry::CommandRange(ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck),
    };
    if (DispatchCommand(this, messageMap, nID, pCmdUI))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, pCmdUI);
}

void CFrameWnd::OnDropFiles(const QStringList& files)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    if (QWidget* window = GetSafeHwnd())
        window->activateWindow();
    // Names go out in the file system's encoding, and each encoded copy lives until its
    // OpenDocumentFile call returns.
    for (const QString& file : files)
        pApp->OpenDocumentFile(QFile::encodeName(file).constData());
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this)
    {
        // Cleared before the object can be deleted below, so that the application keeps no pointer
        // to a dead window.
        pApp->m_pMainWnd = nullptr;
        // Unlike exit(), quit() leaves no mark when no message loop runs yet.
        QCoreApplication::quit();
    }
    // Has to stay the last step, since no member exists after it.
    if (m_bAutoDelete)
        delete this;
}

void CFrameWnd::OnClose()
{
    // Leaving out CWnd::OnClose is what refuses the request.
    if (CProgressScope::IsAnyOpen())
        return;
    CWnd::OnClose();
}
