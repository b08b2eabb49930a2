#pragma once

#include "geodata/GeoGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CArchive;
class CGeoGridStripSink;
class CValueCounts;

// A geodata file read whole into a grid, as the viewer opens it: read with others denied
// writing, through a 4096-byte archive buffer; a file of length 0 opens with nothing loaded.
class CLoadedGeoFile
{
public:
    // Raises CToolError, in the viewer's words and prefixed with path, when the file cannot be
    // read or is not a geodata file. Only the layers in `keep` are filled; the others read as
    // zeros, as in a file that has no values there.
    // Given counts, the load fills them too (all 0 for a file of length 0).
    explicit CLoadedGeoFile(const std::string& path, CGeoGrid::LayerSet keep = CGeoGrid::ALL_LAYERS,
                            CValueCounts* counts = nullptr);
    // The same into `grid`, which the caller keeps and which may hold an earlier file.
    CLoadedGeoFile(const std::string& path, CGeoGrid& grid, CGeoGrid::LayerSet keep,
                   CValueCounts* counts = nullptr);
    // The same with the layers and kinds sent to `sink` (CGeoGrid::Load): the grid holds only the
    // header and the layer count.
    CLoadedGeoFile(const std::string& path, CGeoGridStripSink& sink);
    ~CLoadedGeoFile();

    const std::string& GetPath() const { return m_path; }
    std::uint64_t GetSize() const { return m_size; }
    // False for a file of length 0: no record was read and the grid is empty.
    bool HasRecords() const { return m_size != 0; }
    const CGeoGrid& GetGrid() const { return *m_grid; }

    // Raises a usage error unless the file has that selection: a layer below its layer count,
    // or the block-kind map of a file with layers; a file error for a file without layers.
    void RequireSelection(int selection) const;

private:
    using LoadInto = std::function<void(CGeoGrid& grid, CArchive& ar)>;

    // Into `grid`, or into a grid of its own when it is null.
    CLoadedGeoFile(const std::string& path, CGeoGrid* grid, const LoadInto& load);
    CLoadedGeoFile(const std::string& path, CGeoGrid* grid, CGeoGrid::LayerSet keep,
                   CValueCounts* counts);
    void Load(const LoadInto& load);

    std::string m_path;
    std::uint64_t m_size = 0;
    // Null when the grid is the caller's.
    std::unique_ptr<CGeoGrid> m_ownGrid;
    CGeoGrid* m_grid;
};
