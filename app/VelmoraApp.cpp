#include "app/VelmoraApp.h"

#include "app/MainFrame.h"
#include "app/VersionInfo.h"
#include "app/WndAbout.h"
#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "platform/CommandLineInfo.h"
#include "platform/MessageMap.h"
#include "platform/SingleDocTemplate.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "res/VersionBlock.h"

#include <QGuiApplication>

// The program's resources are there before the application object takes its name from them,
// as a program file carries its resources: definitions in one file are made in their order.
static const CProgramResourcesScope s_resources;

CVelmoraApp theApp;

namespace
{
// The name of the installed desktop entry, GEOVIEW_APP_ID.desktop, which the window manager
// matches.
constexpr char DESKTOP_FILE_NAME[] = GEOVIEW_APP_ID;
} // namespace

BOOL CVelmoraApp::InitInstance()
{
    CWinApp::InitInstance();
    SetRegistryKey(REGISTRY_KEY);
    NameApplication();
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

std::string CVelmoraApp::GetVersionString()
{
    // Naming the block links it into every program that asks for the version.
    static_cast<void>(EmbeddedVersionBlock());
    return CVersionInfo(nullptr).GetFileVersionString();
}

void CVelmoraApp::NameApplication() const
{
    QCoreApplication::setOrganizationName(REGISTRY_KEY);
    QCoreApplication::setApplicationName(m_pszAppName);
    QCoreApplication::setApplicationVersion(QString::fromStdString(GetVersionString()));
    QGuiApplication::setDesktopFileName(DESKTOP_FILE_NAME);
}

void CVelmoraApp::OnAppAbout()
{
    CWndAbout::ShowNew(new CWndAbout);
}
