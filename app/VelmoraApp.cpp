#include "app/VelmoraApp.h"

#include "app/MainFrame.h"
#include "app/WndAbout.h"
#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "platform/CommandLineInfo.h"
#include "platform/MessageMap.h"
#include "platform/SingleDocTemplate.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"

// The program's resources are there before the application object takes its name from them,
// as a program file carries its resources: definitions in one file are made in their order.
static const CProgramResourcesScope s_resources;

CVelmoraApp theApp;

BOOL CVelmoraApp::InitInstance()
{
    CWinApp::InitInstance();
    SetRegistryKey(REGISTRY_KEY);
    LoadStdProfileSettings(8);

    const char* docStrings = AfxLoadString(IDR_MAINFRAME);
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
