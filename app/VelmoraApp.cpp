#include "app/VelmoraApp.h"

#include "app/MainFrame.h"
#include "app/VersionInfo.h"
#include "app/WndAbout.h"
#include "app/WorldWindow.h"
#include "docview/StatusRefresh.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/CommandLineInfo.h"
#include "framework/MessageMap.h"
#include "framework/SingleDocTemplate.h"
#include "geodata/GeoGrid.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "res/VersionBlock.h"

#include "base/FileException.h"
#include "base/MessageBox.h"
#include "framework/FileDialog.h"
#include "framework/FrameWnd.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>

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
    // A file is opened now and then, and its picture is made right after its load: what the load
    // decoded through is handed back rather than kept beside the picture.
    CGeoGrid::KeepLoadMemoryOnThisThread(false);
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
        Entry::Command(ID_FILE_OPEN_WORLD, &CVelmoraApp::OnFileOpenWorld),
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

CDocument* CVelmoraApp::OpenDocumentFile(const char* lpszFileName)
{
    std::error_code error;
    if (!lpszFileName || !std::filesystem::is_directory(lpszFileName, error))
        return CWinApp::OpenDocumentFile(lpszFileName);
    // The world's window belongs to the main window, which a start with a folder makes empty.
    if (!m_pMainWnd)
        OnFileNew();
    auto* pFrame = static_cast<CFrameWnd*>(m_pMainWnd);
    if (!pFrame)
        return nullptr;
    OpenWorld(lpszFileName);
    return pFrame->GetActiveDocument();
}

void CVelmoraApp::OnFileOpenWorld()
{
    const std::string folder = AfxChooseFolder(ID_FILE_OPEN_WORLD);
    if (!folder.empty())
        OpenWorld(folder);
}

void CVelmoraApp::OpenWorld(const std::string& folder)
{
    CRegionWorld world;
    try
    {
        world = CRegionWorld::Gather({folder});
    }
    catch (const CFileException& e)
    {
        e.ReportError();
        return;
    }
    if (world.IsEmpty())
    {
        std::string text = AfxLoadString(IDS_WORLD_EMPTY);
        text.replace(text.find("%1"), 2, folder);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    CWorldWindow* window = nullptr;
    try
    {
        window = new CWorldWindow(
            std::move(world), folder,
            [this](const std::string& path, CPoint cell) { OpenRegionAt(path, cell); },
            m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
    }
    catch (const std::exception& e)
    {
        AfxMessageBox(folder + ": " + e.what(), MB_ICONEXCLAMATION);
        return;
    }
    // Shown once the event loop runs, so that it lies above a main window that a start with a
    // folder shows only after this.
    QTimer::singleShot(0, window,
                       [window]
                       {
                           window->show();
                           window->raise();
                           window->activateWindow();
                       });
}

void CVelmoraApp::OpenRegionAt(const std::string& path, CPoint cell)
{
    if (!OpenDocumentFile(path.c_str()) || !m_pMainWnd)
        return;
    auto* pView = static_cast<CVelmoraView*>(static_cast<CFrameWnd*>(m_pMainWnd)->GetActiveView());
    if (!pView)
        return;
    // The client area is the scroll area's viewport.
    QWidget* view = static_cast<QAbstractScrollArea*>(pView->GetSafeHwnd())->viewport();
    QPoint point = view->mapFromGlobal(QCursor::pos());
    if (!view->rect().contains(point))
        point = view->rect().center();
    pView->ScrollCellTo(cell, {point.x(), point.y()});
    m_pMainWnd->GetSafeHwnd()->raise();
    m_pMainWnd->GetSafeHwnd()->activateWindow();
}
