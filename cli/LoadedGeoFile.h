#pragma once

#include "geodata/GeoGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CArchive;
class CGeoGridStripSink;

// A geodata file read whole into a grid, as the viewer opens it: read with others denied
// writing, through a 4096-byte archive buffer; a file of length 0 opens with nothing loaded.
class CLoadedGeoFile
{
public:
    // Raises CToolError, in the viewer's words and prefixed with path, when the file cannot be
    // read or is not a geodata file. Only the layers in `keep` are filled; the others read as
    // zeros, as in a file that has no values there.
    explicit CLoadedGeoFile(const std::string& path,
                            CGeoGrid::LayerSet keep = CGeoGrid::ALL_LAYERS);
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

    CLoadedGeoFile(const std::string& path, const LoadInto& load);
    void Load(const LoadInto& load);

    std::string m_path;
    std::uint64_t m_size = 0;
    std::unique_ptr<CGeoGrid> m_grid;
};
