/*
 * Keeps the application's shared parts and steers the file commands through them. The constructor
 * publishes the object for AfxGetApp; separate calls then add the settings, the recent-file list
 * and the document template with its frame host. SetRegistryKey has to come before
 * LoadStdProfileSettings, which reads the list only when a profile exists, while the list and the
 * template may arrive in either order. New, Open, the recent files and the command line all reach
 * the document through the template.
 */
#include "framework/WinApp.h"

#include "base/MessageBox.h"
#include "framework/AfxRes.h"
#include "framework/CommandLineInfo.h"
#include "framework/Document.h"
#include "framework/FileDialog.h"
#include "framework/MessageMap.h"
#include "framework/QtProfile.h"
#include "framework/RecentFileList.h"
#include "framework/ResourceModule.h"
#include "framework/SingleDocTemplate.h"
#include "framework/Wnd.h"

#include <QCoreApplication>

namespace
{

CWinApp* g_pApp = nullptr;

constexpr const char* OPEN_DIALOG_TITLE = "Open";
constexpr const char* ALL_FILES_FILTER = "All Files (*.*)|*.*||";

const char* DefaultAppName()
{
    const char* name = AfxLoadString(AFX_IDS_APP_TITLE);
    return name ? name : "";
}

} // namespace

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

// The pointer is stored, not the text, so the caller's string must outlive the application object.
CWinApp::CWinApp(const char* pszAppName) : m_pszAppName(pszAppName ? pszAppName : DefaultAppName())
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the pointer over, and its registration must
    // survive this destructor.
    if (g_pApp == this)
        g_pApp = nullptr;
}

int CWinApp::Run()
{
    return QCoreApplication::exec();
}

int CWinApp::ExitInstance()
{
    if (m_pRecentFileList && m_pProfile)
        m_pRecentFileList->WriteList(*m_pProfile);
    m_pMainWnd = nullptr;
    // The frame goes before the template for the same reason as in AddDocTemplate.
    m_pFrameHost.reset();
    m_pDocTemplate.reset();
    return 0;
}

void CWinApp::SetRegistryKey(const char* pszRegistryKey)
{
    m_pProfile = std::make_unique<CQtProfile>(pszRegistryKey, m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_pRecentFileList.reset();
    if (nMaxMRU != 0)
    {
        m_pRecentFileList = std::make_unique<CRecentFileList>(static_cast<int>(nMaxMRU));
        if (m_pProfile)
            m_pRecentFileList->ReadList(*m_pProfile);
    }
    // The template is handed a plain pointer to the list, so it must be told of the replacement,
    // and gets null when nMaxMRU is 0.
    if (m_pDocTemplate)
        m_pDocTemplate->SetRecentFileList(m_pRecentFileList.get());
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate,
                             FrameFactory createFrame, ViewFactory createView)
{
    // The old frame goes before the document that its view shows.
    m_pFrameHost =
        std::make_unique<CTemplateFrameHost>(pTemplate->GetResourceID(), createFrame, createView);
    m_pDocTemplate = std::move(pTemplate);
    m_pDocTemplate->SetFrameHost(m_pFrameHost.get());
    m_pDocTemplate->SetRecentFileList(m_pRecentFileList.get());
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) const
{
    // The last argument marks the final parameter: of three, only i = 2 passes true.
    for (std::size_t i = 0; i < m_arguments.size(); ++i)
        rCmdInfo.ParseParam(m_arguments[i].c_str(), FALSE, i + 1 == m_arguments.size());
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        // This class's own map has no entry for ID_FILE_NEW, so a derived OnCmdMsg gets the first
        // chance and OnFileNew is the fallback.
        if (!OnCmdMsg(ID_FILE_NEW, nullptr))
            OnFileNew();
        // OnFileNew returns nothing, so success is judged by whether a main window exists.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) != nullptr;
    }
    return FALSE;
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName)
{
    if (!m_pDocTemplate)
        return nullptr;
    // The file that is open already is not read again: its frame comes to the front with the
    // document and its views as they are.
    if (CDocument* pOpenDocument = m_pDocTemplate->MatchOpenDocument(lpszFileName))
    {
        m_pDocTemplate->ActivateFrame();
        return pOpenDocument;
    }
    return ReopenDocumentFile(lpszFileName);
}

CDocument* CWinApp::ReopenDocumentFile(const char* lpszFileName)
{
    if (!m_pDocTemplate)
        return nullptr;
    CDocument* pDocument = m_pDocTemplate->OpenDocumentFile(lpszFileName);
    // A null name asks for a new document, which has no file to remember.
    if (pDocument && lpszFileName)
        RememberLastFile(pDocument->GetPathName());
    return pDocument;
}

namespace
{

constexpr const char* SETTINGS_SECTION = "Settings";
constexpr const char* LAST_FOLDER_ENTRY = "LastFolder";

} // namespace

std::string CWinApp::GetLastFolder() const
{
    return m_pProfile ? m_pProfile->GetProfileString(SETTINGS_SECTION, LAST_FOLDER_ENTRY) : "";
}

void CWinApp::RememberLastFile(const std::string& pathName)
{
    // "/data/a.dat" has its last slash at 5 and stores "/data"; "/a.dat" has it at 0 and keeps
    // that one character, "/", instead of an empty folder. A name without a slash leaves the
    // stored folder alone.
    const std::string::size_type slash = pathName.rfind('/');
    if (m_pProfile && slash != std::string::npos)
        m_pProfile->WriteProfileString(SETTINGS_SECTION, LAST_FOLDER_ENTRY,
                                       pathName.substr(0, slash == 0 ? 1 : slash));
}

void CWinApp::OnFileNew()
{
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(nullptr);
    else
        AfxMessageBox(AFX_FAILED_TO_CREATE_DOC);
}

void CWinApp::OnFileOpen()
{
    // The template's file type first, then every file.
    std::string filter;
    std::string defaultExt;
    if (m_pDocTemplate)
    {
        defaultExt = m_pDocTemplate->GetDocString(CSingleDocTemplate::filterExt);
        const std::string name = m_pDocTemplate->GetDocString(CSingleDocTemplate::filterName);
        // Both parts are needed for a usable pair: "Maps" and ".map" give "Maps|*.map|", and the
        // all-files filter appended below brings the closing "||".
        if (!name.empty() && !defaultExt.empty())
            filter = name + "|*" + defaultExt + "|";
    }
    filter += ALL_FILES_FILTER;

    CFileDialog dialog(TRUE, defaultExt.c_str(), nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       filter.c_str());
    dialog.m_ofn.title = OPEN_DIALOG_TITLE;
    if (dialog.DoModal() != IDOK)
        return;
    OpenDocumentFile(dialog.GetPathName().c_str());
}

BOOL CWinApp::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    using Entry = CommandEntry<CWinApp>;
    static constexpr Entry messageMap[] = {
        Entry::UpdateUIRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnUpdateRecentFileMenu),
        Entry::CommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile),
        Entry::Command(ID_APP_EXIT, &CWinApp::OnAppExit),
    };
    return DispatchCommand(this, messageMap, nID, pCmdUI);
}

void CWinApp::OnAppExit()
{
    if (QWidget* window = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr)
        window->close();
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    // The map sends only IDs from ID_FILE_MRU_FILE1 up, so the index is never negative; only its
    // upper end needs a check.
    const int nIndex = static_cast<int>(pCmdUI->m_nID - ID_FILE_MRU_FILE1);
    pCmdUI->Enable(m_pRecentFileList && nIndex < m_pRecentFileList->GetSize() &&
                   !(*m_pRecentFileList)[nIndex].empty());
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    const int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (!m_pRecentFileList || nIndex >= m_pRecentFileList->GetSize() ||
        (*m_pRecentFileList)[nIndex].empty())
        return;
    // A copy, because a successful open can change the list while the name is still in use.
    const std::string pathName = (*m_pRecentFileList)[nIndex];
    if (!OpenDocumentFile(pathName.c_str()))
        m_pRecentFileList->Remove(nIndex);
}
