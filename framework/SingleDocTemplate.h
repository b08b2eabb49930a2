#pragma once

#include "base/Types.h"

#include <memory>
#include <string>

class CDocument;
class CRecentFileList;

// What the template asks of the window layer: the main frame with its view. Without a host the
// template runs headless: no frame, and views are attached with CDocument::AddView.
class IFrameHost
{
public:
    virtual ~IFrameHost() = default;
    // Makes the main frame with its view of pDocument (the view adds itself to the document);
    // false when the frame cannot be made.
    virtual bool CreateFrame(CDocument* pDocument) = 0;
    // Destroys the frame made for a document whose first new or open failed.
    virtual void DestroyFrame() = 0;
    // Shows the frame (bMakeVisible) and makes it active, after its views' initial update.
    virtual void ActivateFrame(bool bMakeVisible) = 0;
    // The document's title changed: refresh the frame's title (CSingleDocTemplate::GetFrameTitle).
    virtual void UpdateFrameTitle(CDocument* pDocument) = 0;
};

// Makes the template's document: the document class's run-time class.
using DocumentFactory = std::unique_ptr<CDocument> (*)();

template <class TDocument> std::unique_ptr<CDocument> CreateDocumentObject()
{
    return std::make_unique<TDocument>();
}

// The framework's report of a document, or its frame, that could not be made.
constexpr const char* AFX_FAILED_TO_CREATE_DOC = "Failed to create empty document.";

// The single-document template: it owns the one document of the application, creates it (and
// the frame with its view) on the first new or open, and reuses it for every later file.
class CSingleDocTemplate
{
public:
    // Fields of the template string, separated by "\n".
    enum DocStringIndex
    {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };

    // docStrings is the template string of resource nIDResource.
    CSingleDocTemplate(UINT nIDResource, std::string docStrings, DocumentFactory createDocument);
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;
    ~CSingleDocTemplate();

    UINT GetResourceID() const { return m_nIDResource; }
    // The field of the template string, empty when it has none.
    std::string GetDocString(DocStringIndex index) const;

    void SetFrameHost(IFrameHost* pHost) { m_pHost = pHost; }
    // The list that opened files are added to (null: none).
    void SetRecentFileList(CRecentFileList* pList) { m_pRecentFileList = pList; }

    // The document, null until the first successful new or open.
    CDocument* GetDocument() const { return m_pOnlyDoc.get(); }

    // The document, when it holds the file that pszPathName names: the two paths are equal byte
    // for byte in their absolute, lexically normal form. Null otherwise, and for a document
    // without a file.
    CDocument* MatchOpenDocument(const char* pszPathName) const;
    // Shows the document's frame and makes it active, leaving its views as they are.
    void ActivateFrame();

    // pszPathName null: a new, empty document titled "Untitled". Otherwise opens that file
    // (made absolute) into the document. Null on failure: the reason has been reported,
    // "Failed to create empty document." when the document or its frame could not be made.
    // After a failed open the document keeps its file when the file could not be opened, and
    // is otherwise a new, empty document that its views have been told about.
    CDocument* OpenDocumentFile(const char* pszPathName, bool bMakeVisible = true);

    // Titles the document with the document name of the template string, or "Untitled".
    void SetDefaultTitle(CDocument* pDocument);
    // Gives every view of the document its initial update, then shows the frame.
    void InitialUpdateFrame(CDocument* pDocument, bool bMakeVisible);

    // The main frame's title: the window title, then " - " and the document's title.
    std::string GetFrameTitle() const;

private:
    friend class CDocument;

    // Makes the document and, with a host, its frame; false, with neither left, when one of
    // them cannot be made, also for lack of memory.
    bool CreateDocumentAndFrame();
    void AddToRecentFileList(const std::string& pathName);
    void OnDocumentTitleChanged(CDocument* pDocument);
    // Undoes the creation of the document (and frame) whose first new or open failed.
    void DestroyCreated();

    UINT m_nIDResource;
    std::string m_strDocStrings;
    DocumentFactory m_createDocument;
    IFrameHost* m_pHost = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;
    std::unique_ptr<CDocument> m_pOnlyDoc;
};
