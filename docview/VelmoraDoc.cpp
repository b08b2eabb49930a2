/*
 * Holds the loaded grid, its value counts, the shown selection and an optional comparison, and
 * answers the menu commands that work on them. OnCmdMsg routes both the queries for an item's
 * state and the commands themselves; the command handlers test the grid again instead of relying
 * on a disabled item. Layer and comparison commands change the document first and then ask g_pView
 * to rebuild its picture and repaint. Without a view the change of state still stands.
 */
#include "docview/VelmoraDoc.h"

#include "base/Archive.h"
#include "base/Exception.h"
#include "base/MessageBox.h"
#include "base/SaveFile.h"
#include "docview/LayerView.h"
#include "framework/CmdUI.h"
#include "framework/FileDialog.h"
#include "framework/MessageMap.h"
#include "framework/WaitCursor.h"
#include "geodata/PathHelpers.h"
#include "res/Resource.h"

CVelmoraDoc::CVelmoraDoc() = default;

namespace
{

constexpr const char* RAW_EXTENSION = ".raw";
constexpr const char* RAW_FILTER = "Raw files|*.raw|All Files|*.*||";
constexpr DWORD RAW_DIALOG_FLAGS = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
constexpr const char* COMPARE_EXTENSION = ".dat";
constexpr const char* COMPARE_FILTER = "Velmora Files (*.dat)|*.dat|All Files|*.*||";
constexpr DWORD COMPARE_DIALOG_FLAGS = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;

// What a Layers item shows, check mark first.
struct LayerItemState
{
    int nCheck;
    BOOL bEnable;
};

LayerItemState LayerItem(const CGeoGrid& grid, int nSelected, UINT nID)
{
    if (grid.IsEmpty())
        return {0, FALSE};
    if (nID == ID_LAYER_BLOCKTYPE)
        return {nSelected == CVelmoraDoc::LAYER_BLOCKTYPE, TRUE};
    // Relies on the layer IDs running consecutively from ID_LAYER_0, which is why the block-kind
    // ID is handled before. With 3 layers loaded, ID_LAYER_0 + 3 gives 3 >= 3 and is disabled.
    const int nLayer = static_cast<int>(nID - ID_LAYER_0);
    if (nLayer >= grid.GetLayerCount())
        return {0, FALSE};
    return {nLayer == nSelected, TRUE};
}

} // namespace

void CVelmoraDoc::DeleteContents()
{
    m_nLayer = LAYER_NONE;
    // The comparison was computed from m_grid and m_counts, so it goes before they are cleared.
    m_compared.reset();
    m_grid.Clear();
    m_counts.Clear();
    CDocument::DeleteContents();
}

BOOL CVelmoraDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

BOOL CVelmoraDoc::OnOpenDocument(const char* pszPathName)
{
    return CDocument::OnOpenDocument(pszPathName);
}

void CVelmoraDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    m_grid.Load(ar, m_counts);
    // Reached only when Load has not thrown, so a failed load selects no layer.
    m_nLayer = 0;
}

BOOL CVelmoraDoc::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    using Entry = CommandEntry<CVelmoraDoc>;
    static constexpr Entry messageMap[] = {
        Entry::UpdateUIRange(ID_LAYER_0, ID_LAYER_BLOCKTYPE, &CVelmoraDoc::OnUpdateLayer),
        Entry::CommandRange(ID_LAYER_0, ID_LAYER_BLOCKTYPE, &CVelmoraDoc::OnLayer),
        Entry::UpdateUI(ID_FILE_EXPORT_RAW, &CVelmoraDoc::OnUpdateExportRaw),
        Entry::Command(ID_FILE_EXPORT_RAW, &CVelmoraDoc::OnExportRaw),
        Entry::UpdateUI(ID_FILE_COMPARE, &CVelmoraDoc::OnUpdateFileCompare),
        Entry::Command(ID_FILE_COMPARE, &CVelmoraDoc::OnFileCompare),
    };
    // The base class gets a command only when no entry here has handled it.
    return DispatchCommand(this, messageMap, nID, pCmdUI) || CDocument::OnCmdMsg(nID, pCmdUI);
}

void CVelmoraDoc::OnUpdateLayer(CCmdUI* pCmdUI)
{
    const LayerItemState state = LayerItem(m_grid, m_nLayer, pCmdUI->m_nID);
    pCmdUI->SetCheck(state.nCheck);
    pCmdUI->Enable(state.bEnable);
}

void CVelmoraDoc::OnLayer(UINT nID)
{
    if (m_grid.IsEmpty())
        return;
    int nLayer = LAYER_BLOCKTYPE; // applied even when already shown
    if (nID != ID_LAYER_BLOCKTYPE)
    {
        nLayer = static_cast<int>(nID - ID_LAYER_0);
        // Choosing the height layer already shown returns early and so leaves an enhanced view as
        // it is.
        if (nLayer >= m_grid.GetLayerCount() || nLayer == m_nLayer)
            return;
    }
    // Stored before the view is called, so that a picture built from the selection uses the new
    // one.
    m_nLayer = nLayer;
    if (g_pView)
    {
        g_pView->m_bEnhanced = false;
        g_pView->CreateLayerBitmap();
        g_pView->Invalidate(FALSE);
    }
}

void CVelmoraDoc::OnUpdateExportRaw(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanExportRaw());
}

void CVelmoraDoc::OnExportRaw()
{
    if (!CanExportRaw())
        return;
    // m_nLayer is at least 0 from here on, which the cast to BYTE below needs: LAYER_BLOCKTYPE,
    // -1, would turn into 255.
    const std::string proposed = ProposeRawFileName(GetPathName(), m_nLayer);
    CFileDialog dialog(FALSE, RAW_EXTENSION, proposed.c_str(), RAW_DIALOG_FLAGS, RAW_FILTER);
    if (dialog.DoModal() != IDOK)
        return;
    WriteExport(dialog.GetPathName(),
                [this](CFile& file) { m_grid.WriteLayer(static_cast<BYTE>(m_nLayer), &file); });
}

// The callback returns nothing, so it has to signal a failed write by throwing a CException; that
// skips Commit and the success message, and the error is reported instead.
void CVelmoraDoc::WriteExport(const std::string& path,
                              const std::function<void(CFile&)>& write) const
{
    CSaveFile file(GetPathName());
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite))
    {
        AfxMessageBox("Can't create file", MB_ICONERROR);
        return;
    }
    CWaitCursor wait;
    try
    {
        write(file);
        file.Commit();
        AfxMessageBox("File saved\r\n\"" + path + "\"", MB_ICONINFORMATION);
    }
    catch (const CException& e)
    {
        e.ReportError();
    }
}

void CVelmoraDoc::OnUpdateFileCompare(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_grid.IsEmpty());
    pCmdUI->SetCheck(m_compared ? 1 : 0);
}

void CVelmoraDoc::OnFileCompare()
{
    // Ending a comparison needs no file, so it comes before the dialog and returns without opening
    // one.
    if (m_compared)
    {
        m_compared.reset();
        ShowComparison();
        return;
    }
    if (m_grid.IsEmpty())
        return;
    CFileDialog dialog(TRUE, COMPARE_EXTENSION, nullptr, COMPARE_DIALOG_FLAGS, COMPARE_FILTER);
    if (dialog.DoModal() == IDOK)
        StartComparison(dialog.GetPathName());
}

void CVelmoraDoc::StartComparison(const std::string& path)
{
    try
    {
        // Lives inside the try block, so the wait cursor is gone before a handler shows its
        // message box.
        CWaitCursor wait;
        // The new version is complete before it is assigned; if reading it throws, m_compared
        // keeps its former value.
        m_compared = std::make_unique<CComparedVersion>(path, m_grid, m_counts);
    }
    catch (const CException& e)
    {
        ReportSaveLoadException(path.c_str(), e);
        return;
    }
    catch (const std::bad_alloc&)
    {
        AfxMessageBox("Failed to open document.", MB_ICONEXCLAMATION);
        return;
    }
    ShowComparison();
}

// The change picture, or the plain one again, of the shown selection.
void CVelmoraDoc::ShowComparison()
{
    // m_compared is already set or reset by now, so without a view only the redrawing is left out.
    if (!g_pView)
        return;
    g_pView->m_bEnhanced = false;
    g_pView->CreateLayerBitmap();
    g_pView->Invalidate(FALSE);
}

// Shared by the menu item and the command so that both agree; the test for 0 or more rules out
// LAYER_BLOCKTYPE (-1) as well as LAYER_NONE (-2).
bool CVelmoraDoc::CanExportRaw() const
{
    return !m_grid.IsEmpty() && m_nLayer >= 0;
}
