#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CGeoGrid;

// A geodata file read whole into a grid, as the viewer opens it: read with others denied
// writing, through a 4096-byte archive buffer; a file of length 0 opens with nothing loaded.
class CLoadedGeoFile
{
public:
    // Raises CToolError, in the viewer's words and prefixed with path, when the file cannot be
    // read or is not a geodata file.
    explicit CLoadedGeoFile(const std::string& path);
    ~CLoadedGeoFile();

    const std::string& GetPath() const { return m_path; }
    std::uint64_t GetSize() const { return m_size; }
    // False for a file of length 0: no record was read and the grid is empty.
    bool HasRecords() const { return m_size != 0; }
    const CGeoGrid& GetGrid() const { return *m_grid; }

    // Raises a usage error unless the file has that selection: a layer below its layer count,
    // or the block-kind map of a file with layers.
    void RequireSelection(int selection) const;

private:
    void Load();

    std::string m_path;
    std::uint64_t m_size = 0;
    std::unique_ptr<CGeoGrid> m_grid;
};
