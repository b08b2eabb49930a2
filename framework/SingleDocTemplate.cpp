/*
 * Creates, reuses and discards the application's single document together with its main frame.
 * OpenDocumentFile drives the work: it makes both if there is no document yet, resets or loads the
 * document, and on success updates the views before the frame is activated. A failure destroys the
 * document only if the same call created it. Without a frame host the same path runs with the
 * frame steps skipped.
 */
#include "framework/SingleDocTemplate.h"

#include "base/FullPath.h"
#include "base/MessageBox.h"
#include "framework/DocView.h"
#include "framework/Document.h"
#include "framework/RecentFileList.h"
#include "framework/WaitCursor.h"

#include <new>

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, std::string docStrings,
                                       DocumentFactory createDocument)
    : m_nIDResource(nIDResource), m_strDocStrings(std::move(docStrings)),
      m_createDocument(createDocument)
{
}

// Defined here, where CDocument is a complete type, because the unique_ptr member has to delete
// it.
CSingleDocTemplate::~CSingleDocTemplate() = default;

std::string CSingleDocTemplate::GetDocString(DocStringIndex index) const
{
    std::size_t start = 0;
    for (int field = 0; field < index; ++field)
    {
        start = m_strDocStrings.find('\n', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    // For "App\nDoc\nNew" and index 1, start is 4 and the next newline is at 7, giving "Doc". In
    // the last field find returns npos, and the huge count makes substr run to the end.
    return m_strDocStrings.substr(start, m_strDocStrings.find('\n', start) - start);
}

CDocument* CSingleDocTemplate::MatchOpenDocument(const char* pszPathName) const
{
    if (!m_pOnlyDoc || !pszPathName || m_pOnlyDoc->GetPathName().empty())
        return nullptr;
    return m_pOnlyDoc->GetPathName() == AfxFullPath(pszPathName) ? m_pOnlyDoc.get() : nullptr;
}

void CSingleDocTemplate::ActivateFrame()
{
    if (m_pHost)
        m_pHost->ActivateFrame(true);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* pszPathName, bool bMakeVisible)
{
    // Remembered because a failure below may destroy only a document made by this call; a reused
    // one has to survive.
    const bool bCreated = !m_pOnlyDoc;
    if (bCreated && !CreateDocumentAndFrame())
    {
        AfxMessageBox(AFX_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    CDocument* pDocument = m_pOnlyDoc.get();

    if (pszPathName == nullptr)
    {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument())
        {
            if (bCreated)
                DestroyCreated();
            return nullptr;
        }
    }
    else
    {
        CWaitCursor wait;
        const std::string pathName = AfxFullPath(pszPathName);
        const BOOL bWasModified = pDocument->IsModified();
        // Cleared before the load so that the flag tells afterwards how a failure went: still
        // clear means the document was not touched and gets its old flag back, set means its
        // content is gone.
        pDocument->SetModifiedFlag(FALSE);
        if (!pDocument->OnOpenDocument(pathName.c_str()))
        {
            if (bCreated)
            {
                DestroyCreated();
            }
            else if (!pDocument->IsModified())
            {
                // The file could not even be opened: the document is as it was.
                pDocument->SetModifiedFlag(bWasModified);
            }
            else
            {
                // The failed load emptied the document, and the views show it: make it a new
                // one.
                SetDefaultTitle(pDocument);
                pDocument->OnNewDocument();
            }
            return nullptr;
        }
        // Set only after a successful load, in the absolute form that MatchOpenDocument compares
        // with.
        pDocument->SetPathName(pathName);
    }

    InitialUpdateFrame(pDocument, bMakeVisible);
    return pDocument;
}

bool CSingleDocTemplate::CreateDocumentAndFrame()
{
    try
    {
        m_pOnlyDoc = m_createDocument();
        // Linked before CreateFrame runs, so the document already knows its template while the
        // frame and view are made.
        if (m_pOnlyDoc)
            m_pOnlyDoc->m_pDocTemplate = this;
        if (m_pOnlyDoc && (!m_pHost || m_pHost->CreateFrame(m_pOnlyDoc.get())))
            return true;
    }
    catch (const std::bad_alloc&)
    {
        // The document carries all its data from the start; without the memory for it, or for
        // the frame, neither is left, and the caller reports a document that was not made.
    }
    // Reached by a null document, a refused frame and a caught bad_alloc alike, so the next open
    // starts again from nothing.
    m_pOnlyDoc.reset();
    return false;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    const std::string name = GetDocString(docName);
    pDocument->SetTitle(name.empty() ? "Untitled" : name);
}

void CSingleDocTemplate::InitialUpdateFrame(CDocument* pDocument, bool bMakeVisible)
{
    for (CDocView* pView : pDocument->GetViews())
        pView->OnInitialUpdate();
    if (m_pHost)
        m_pHost->ActivateFrame(bMakeVisible);
}

std::string CSingleDocTemplate::GetFrameTitle() const
{
    std::string title = GetDocString(windowTitle);
    if (m_pOnlyDoc)
        title += " - " + m_pOnlyDoc->GetTitle();
    return title;
}

void CSingleDocTemplate::AddToRecentFileList(const std::string& pathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(pathName);
}

void CSingleDocTemplate::OnDocumentTitleChanged(CDocument* pDocument)
{
    if (m_pHost)
        m_pHost->UpdateFrameTitle(pDocument);
}

void CSingleDocTemplate::DestroyCreated()
{
    // The frame goes first, while the document it was made for still exists.
    if (m_pHost)
        m_pHost->DestroyFrame();
    m_pOnlyDoc.reset();
}
