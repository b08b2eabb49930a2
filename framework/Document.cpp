/*
 * Loads a document from a file and keeps the document and its views linked in both directions.
 * OnOpenDocument opens the file before it touches the old data, then empties the document and
 * reads through Serialize. A failure after that point empties the document again and refreshes the
 * views before the message box appears. A successful load neither stores the path nor updates the
 * views, so the caller does both.
 */
#include "framework/Document.h"

#include "base/Archive.h"
#include "base/ArchiveException.h"
#include "base/File.h"
#include "base/FileException.h"
#include "base/FullPath.h"
#include "base/MessageBox.h"
#include "framework/DocView.h"
#include "framework/SingleDocTemplate.h"
#include "framework/WaitCursor.h"

#include <algorithm>
#include <filesystem>
#include <new>

namespace
{

constexpr int LOAD_BUFFER_SIZE = 4096;

// Closes a file whose load failed; a failure to close adds nothing to the report.
void ReleaseFile(CFile& file)
{
    try
    {
        file.Close();
    }
    catch (const CException&)
    {
    }
}

} // namespace

CDocument::~CDocument()
{
    // Clearing the back pointers keeps a view destroyed later from calling RemoveView on a dead
    // document.
    for (CDocView* pView : m_viewList)
        pView->m_pDocument = nullptr;
}

void CDocument::SetPathName(const std::string& path, bool bAddToMRU)
{
    m_strPathName = AfxFullPath(path);
    // The path is stored first, so the template's title callback already sees the new one.
    SetTitle(std::filesystem::path(m_strPathName).filename().string());
    if (bAddToMRU && m_pDocTemplate)
        m_pDocTemplate->AddToRecentFileList(m_strPathName);
}

void CDocument::SetTitle(const std::string& title)
{
    m_strTitle = title;
    if (m_pDocTemplate)
        m_pDocTemplate->OnDocumentTitleChanged(this);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* pszPathName)
{
    CFile file;
    CFileException openError;
    if (!file.Open(pszPathName, CFile::modeRead | CFile::shareDenyWrite, &openError))
    {
        ReportSaveLoadException(pszPathName, openError);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // until the load is complete
    try
    {
        CArchive loadArchive(&file, CArchive::load, LOAD_BUFFER_SIZE);
        CWaitCursor wait;
        if (file.GetLength() != 0)
            Serialize(loadArchive);
        // Both closes stay inside the try, so an error from either counts as a failed load. The
        // archive goes first because it works on the file.
        loadArchive.Close();
        file.Close();
    }
    catch (const CException& e)
    {
        // Unwinding has already destroyed the archive and the wait cursor object here.
        EmptyAfterFailedLoad(file);
        ReportSaveLoadException(pszPathName, e);
        return FALSE;
    }
    catch (const std::bad_alloc&)
    {
        EmptyAfterFailedLoad(file);
        AfxMessageBox("Failed to open document.", MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The views show the emptied document before the report's box, so that whatever the box leaves
// uncovered is painted from it, not from the previous file's picture.
void CDocument::EmptyAfterFailedLoad(CFile& file)
{
    ReleaseFile(file);
    DeleteContents();
    UpdateAllViews(nullptr);
}

void CDocument::Serialize(CArchive&) {}

void CDocument::ReportSaveLoadException(const char* pszPathName, const CException& e)
{
    std::string prompt;
    if (dynamic_cast<const CArchiveException*>(&e))
    {
        prompt = "Unexpected file format.";
    }
    else if (const auto* fileError = dynamic_cast<const CFileException*>(&e))
    {
        // The caught exception is const, so the path is filled into a copy.
        CFileException named = *fileError;
        if (named.m_strFileName.empty())
            named.m_strFileName = pszPathName;
        prompt = named.GetErrorMessage();
    }
    else
    {
        prompt = e.GetErrorMessage();
    }
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
}

void CDocument::AddView(CDocView* pView)
{
    // A view has one document at a time. Adding it again to the same document moves it to the end
    // of the list instead of listing it twice.
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CDocView* pView)
{
    std::erase(m_viewList, pView);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CDocView* pSender, long lHint, void* pHint)
{
    // OnUpdate must not add or remove views of this document, since that would invalidate the
    // loop's iterators.
    for (CDocView* pView : m_viewList)
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
}
