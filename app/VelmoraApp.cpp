#include "app/VelmoraApp.h"

#include "app/MainFrame.h"
#include "app/WndAbout.h"
#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "platform/CommandLineInfo.h"
#include "platform/MessageMap.h"
#include "platform/SingleDocTemplate.h"
#include "res/Resource.h"
#include "res/StringTable.h"

// The document and the view name their commands themselves; they must be the menus' ids.
static_assert(UINT(CVelmoraDoc::ID_LAYER_0) == UINT(ID_LAYER_0));
static_assert(UINT(CVelmoraDoc::ID_LAYER_BLOCKTYPE) == UINT(ID_LAYER_BLOCKTYPE));
static_assert(UINT(CVelmoraDoc::ID_FILE_EXPORT_RAW) == UINT(ID_FILE_EXPORT_RAW));
static_assert(UINT(CVelmoraView::ID_DISPLAY_ENHANCED) == UINT(ID_DISPLAY_ENHANCED));
static_assert(UINT(CVelmoraView::ID_DISPLAY_ZOOMIN) == UINT(ID_DISPLAY_ZOOMIN));
static_assert(UINT(CVelmoraView::ID_DISPLAY_ZOOMOUT) == UINT(ID_DISPLAY_ZOOMOUT));

CVelmoraApp theApp;

BOOL CVelmoraApp::InitInstance()
{
    CWinApp::InitInstance();
    SetRegistryKey("Harrowen");
    LoadStdProfileSettings(8);

    const char* docStrings = LoadResourceString(IDR_MAINFRAME);
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, docStrings ? docStrings : "",
                                                        &CreateDocumentObject<CVelmoraDoc>),
                   &CreateFrameObject<CMainFrame>, &CreateViewObject<CVelmoraView>);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles(TRUE);

    RefreshViewStatus();
    RefreshCellStatus(-1, -1);
    return TRUE;
}

BOOL CVelmoraApp::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    using Entry = CommandEntry<CVelmoraApp>;
    // Constant but not constexpr: g++ does not take the base handlers' conversion as a constant.
    static const Entry messageMap[] = {
        Entry::Command(ID_APP_ABOUT, &CVelmoraApp::OnAppAbout),
        Entry::Command(ID_FILE_NEW, &CVelmoraApp::OnFileNew),
        Entry::Command(ID_FILE_OPEN, &CVelmoraApp::OnFileOpen),
    };
    return DispatchCommand(this, messageMap, nID, pCmdUI) || CWinApp::OnCmdMsg(nID, pCmdUI);
}

void CVelmoraApp::OnAppAbout()
{
    CWndAbout::ShowNew(new CWndAbout);
}
