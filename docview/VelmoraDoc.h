#pragma once

#include "docview/ComparedVersion.h"
#include "framework/Document.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"

#include <functional>
#include <memory>
#include <string>

class CCmdUI;
class CFile;

// The document of the viewer: the grid of the open geodata file and the selection of what the
// view shows. It is loaded through the framework's open and never saved.
class CVelmoraDoc : public CDocument
{
public:
    // Values of m_nLayer besides the height layers 0..7.
    static constexpr int LAYER_NONE = -2;
    static constexpr int LAYER_BLOCKTYPE = -1;

    // Defined out of line: a defaulted constructor would have make_unique zero all 68 MiB of
    // the grid once more before the grid clears itself.
    CVelmoraDoc();

    // Selection LAYER_NONE, grid cleared.
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* pszPathName) override;
    // Loading reads the grid and selects layer 0; storing writes nothing.
    void Serialize(CArchive& ar) override;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Writes an export to path: beside the chosen name and put in its place only once complete,
    // so that a failed write leaves neither a partial file nor a damaged earlier one, and never
    // over the open file under any of its names. The outcome is reported in a message box.
    void WriteExport(const std::string& path, const std::function<void(CFile&)>& write) const;

    // Whenever the grid holds data: LAYER_BLOCKTYPE or a layer below its layer count.
    int m_nLayer = LAYER_NONE;
    CGeoGrid m_grid;
    // How many values the file holds for each cell of m_grid, filled by every load.
    CValueCounts m_counts;
    // The version that the open file is compared with, while the comparison lasts; a new
    // document ends it.
    std::unique_ptr<CComparedVersion> m_compared;

protected:
    // Layers menu: the loaded layers and the block-kind map can be chosen; the shown one is
    // checked.
    void OnUpdateLayer(CCmdUI* pCmdUI);
    void OnLayer(UINT nID);
    // File › Export layer Raw: the shown height layer as a raw file of 16-bit values.
    void OnUpdateExportRaw(CCmdUI* pCmdUI);
    void OnExportRaw();

    // File › Compare with...: chooses a second version of the region, whose changes the view
    // shows over the open file; the same command again ends the comparison. Checked while a
    // comparison lasts, enabled while a file is loaded.
    void OnUpdateFileCompare(CCmdUI* pCmdUI);
    void OnFileCompare();

private:
    bool CanExportRaw() const;
    // Reads path and compares the open file with it; a file that cannot be read is reported as
    // an open reports it, and no comparison starts.
    void StartComparison(const std::string& path);
    void ShowComparison();
};
