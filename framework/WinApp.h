#pragma once

#include "framework/CmdTarget.h"
#include "framework/CreateContext.h"
#include "framework/TemplateFrameHost.h"

#include <memory>
#include <string>
#include <vector>

class CCommandLineInfo;
class CDocument;
class CRecentFileList;
class CSingleDocTemplate;
class CWnd;
class IProfile;

// The application: its name and settings, its one document template with the main frame, the
// recent-file list, the command line and the message loop. Commands that no window takes end
// here: Exit, and the recent files. There is one application object at a time (AfxGetApp).
class CWinApp : public CCmdTarget
{
public:
    // Without a name the application takes string 57344 as its name.
    explicit CWinApp(const char* pszAppName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    // Runs the message loop until the main window is gone; returns its exit code.
    virtual int Run();
    // Writes the recent-file list to the settings and closes the document with its frame,
    // while the toolkit still runs. Returns the program's exit code, 0.
    virtual int ExitInstance();

    // The settings live under this organisation, in the application's name.
    void SetRegistryKey(const char* pszRegistryKey);
    // Reads the recent-file list of at most nMaxMRU entries from the settings (0: no list).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);

    // Takes the application's document template, and the classes of its frame and view.
    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate, FrameFactory createFrame,
                        ViewFactory createView);

    // The program's parameters, the bytes of each as given: the program's command line has
    // taken its options out, so none is a flag.
    void SetArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    // Hands every parameter to rCmdInfo.ParseParam.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo) const;
    // A new document, or the file that the command line names. FALSE when that fails or no main
    // window was made.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // Opens the file into the document; null when that fails (the reason has been shown). The
    // file that the document holds already is not read again: its frame is only made active.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    // Reads the file into the document again, also when it is the open one already; null when
    // that fails (the reason has been shown).
    CDocument* ReopenDocumentFile(const char* lpszFileName);
    // The folder of the file used last: opened, or chosen in a file dialog. Kept in the settings
    // across runs; empty before the first.
    std::string GetLastFolder() const;
    void RememberLastFile(const std::string& pathName);
    // The settings of SetRegistryKey; null before it.
    IProfile* GetProfile() const { return m_pProfile.get(); }
    // The files that opened last; the template adds to it. Null without LoadStdProfileSettings.
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    // File › New: a new, empty document.
    void OnFileNew();
    // File › Open: the Open dialog, then the chosen file.
    void OnFileOpen();

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName;

protected:
    // File › Exit: the main window is asked to close.
    void OnAppExit();
    // A recent-file item is enabled while the list has its entry.
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    // Opens that entry; an entry that fails to open leaves the list.
    void OnOpenRecentFile(UINT nID);

private:
    std::unique_ptr<IProfile> m_pProfile;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    std::unique_ptr<CTemplateFrameHost> m_pFrameHost;
    std::vector<std::string> m_arguments;
};

// The application object; null while there is none.
CWinApp* AfxGetApp();
// Its main window; null while there is none.
CWnd* AfxGetMainWnd();
