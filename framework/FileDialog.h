#pragma once

#include "base/Types.h"

#include <string>

// Flags of the file dialogs, with the framework's values.
enum : DWORD
{
    OFN_OVERWRITEPROMPT = 0x0002,
    OFN_HIDEREADONLY = 0x0004,
    OFN_PATHMUSTEXIST = 0x0800,
    OFN_FILEMUSTEXIST = 0x1000,
};

// What a file dialog is asked to show, and the name that the user confirmed.
struct FileDialogRequest
{
    // Empty: the dialog's own title.
    std::string title;
    // Added to a name typed without an extension, e.g. ".raw".
    std::string defaultExt;
    // Before the dialog the proposed name; after a confirmed dialog the chosen full path.
    std::string fileName;
    DWORD flags = 0;
    // Pairs of a shown name and its patterns, each part ended by "|", the whole by one more:
    // "Raw files|*.raw|All Files|*.*||".
    std::string filter;
    // An Open dialog that chooses an existing folder instead of a file.
    bool folder = false;
};

// Where file dialogs appear: the window layer installs one that shows the real dialogs; tests
// install CScriptedFileDialog. Without one every dialog is cancelled.
class IFileDialogHost
{
public:
    virtual ~IFileDialogHost() = default;
    // Each returns true, with request.fileName the chosen full path, when the user confirmed.
    virtual bool GetOpenFileName(FileDialogRequest& request) = 0;
    virtual bool GetSaveFileName(FileDialogRequest& request) = 0;
};

// Installs the host of all later dialogs (null: none); returns the previous one.
IFileDialogHost* AfxSetFileDialogHost(IFileDialogHost* host);

// A modal Open or Save dialog.
class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                const char* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const char* lpszFilter = nullptr);

    // IDOK when the user confirmed a name, IDCANCEL otherwise.
    int DoModal();
    // The chosen full path after IDOK.
    std::string GetPathName() const { return m_ofn.fileName; }

    FileDialogRequest m_ofn;

private:
    bool m_bOpenFileDialog;
};

// The Open dialog of a folder, titled with the short name of command nID (the text after "\n"
// of its string); the chosen folder, or empty when the dialog was cancelled.
std::string AfxChooseFolder(UINT nID);
