/*
 * Carries a dialog's request to the installed host and the answer back. The constructor fills
 * m_ofn, DoModal lends it to the host by reference, and the host writes the chosen path over the
 * proposed name. All dialogs share the one host pointer, so it must be installed before DoModal
 * runs.
 */
#include "framework/FileDialog.h"

#include "base/MessageBox.h"
#include "framework/ResourceModule.h"

namespace
{

IFileDialogHost* g_host = nullptr;

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

IFileDialogHost* AfxSetFileDialogHost(IFileDialogHost* host)
{
    IFileDialogHost* previous = g_host;
    g_host = host;
    return previous;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                         DWORD dwFlags, const char* lpszFilter)
    : m_bOpenFileDialog(bOpenFileDialog != FALSE)
{
    m_ofn.defaultExt = TextOrEmpty(lpszDefExt);
    m_ofn.fileName = TextOrEmpty(lpszFileName);
    m_ofn.flags = dwFlags;
    m_ofn.filter = TextOrEmpty(lpszFilter);
}

int CFileDialog::DoModal()
{
    if (!g_host)
        return IDCANCEL;
    const bool bConfirmed =
        m_bOpenFileDialog ? g_host->GetOpenFileName(m_ofn) : g_host->GetSaveFileName(m_ofn);
    return bConfirmed ? IDOK : IDCANCEL;
}

std::string AfxChooseFolder(UINT nID)
{
    CFileDialog dialog(TRUE);
    dialog.m_ofn.folder = true;
    const std::string prompt = TextOrEmpty(AfxLoadString(nID));
    // "Open\nChoose" gives "Choose". Without "\n", find returns npos and npos + 1 wraps to 0, so
    // the whole string is the title.
    dialog.m_ofn.title = prompt.substr(prompt.find('\n') + 1);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}
