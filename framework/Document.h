#pragma once

#include "base/Types.h"
#include "framework/CmdTarget.h"

#include <string>
#include <vector>

class CArchive;
class CDocView;
class CFile;
class CException;
class CSingleDocTemplate;

// The data of the application, loaded from a file and shown by its views. The template creates
// it and tells it which file to open; the document tells its template when its title changes
// and when a file should go on the recent-file list.
class CDocument : public CCmdTarget
{
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
    // The views that still show the document are left without one.
    ~CDocument() override;

    // The absolute path of the open file, empty for a new document.
    const std::string& GetPathName() const { return m_strPathName; }
    // Takes the absolute form of path, the file's name as the title and, with bAddToMRU, puts
    // the file on the recent-file list.
    void SetPathName(const std::string& path, bool bAddToMRU = true);
    const std::string& GetTitle() const { return m_strTitle; }
    // Sets the title and has the frame's title refreshed.
    void SetTitle(const std::string& title);
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Empties the document's data; the base has none.
    virtual void DeleteContents() {}
    // An empty, untitled, unmodified document: DeleteContents, no path. TRUE.
    virtual BOOL OnNewDocument();
    // Loads the file: opened for reading with others denied writing (on failure the error is
    // reported and the document is untouched), then DeleteContents, the modified flag set
    // while loading and, unless the file is empty, Serialize through an archive under the wait
    // cursor. A load error empties the document again, shows it in the views and is reported.
    // FALSE on any failure.
    virtual BOOL OnOpenDocument(const char* pszPathName);
    // Reads (or would write) the document's data; the base has none.
    virtual void Serialize(CArchive& ar);
    // The message box of a failed open: "Unexpected file format." for an archive error, the
    // file error's own text (with the path when it names no file), or the error's message.
    virtual void ReportSaveLoadException(const char* pszPathName, const CException& e);

    void AddView(CDocView* pView);
    void RemoveView(CDocView* pView);
    const std::vector<CDocView*>& GetViews() const { return m_viewList; }
    // Calls OnUpdate of every view but pSender.
    void UpdateAllViews(CDocView* pSender, long lHint = 0, void* pHint = nullptr);

protected:
    std::string m_strTitle;
    std::string m_strPathName;
    BOOL m_bModified = FALSE;

private:
    friend class CSingleDocTemplate;

    void EmptyAfterFailedLoad(CFile& file);

    CSingleDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CDocView*> m_viewList;
};
