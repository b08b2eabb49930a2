#pragma once

// The framework's TRUE and FALSE are constants; GDAL defines them as macros, which must come
// after them.
#include "platform/Types.h"

#include <gdal_priv.h>

#include <memory>
#include <string>

class CGeoGrid;
class CVelmoraName;

// A region file opened through GDAL: its height layers as Int16 bands, or its block-kind map
// as one Byte band. The file is read whole at the open and the grid is never changed after it.
class CVelmoraDataset : public GDALDataset
{
public:
    ~CVelmoraDataset() override;

    // Cheap: the name's prefix, or a .dat file long enough to hold every block record.
    static int Identify(GDALOpenInfo* openInfo);
    // Reads the file; a file that does not read is an error when the name is prefixed, and
    // quietly no dataset otherwise, so that GDAL's other drivers may take it.
    static GDALDataset* Open(GDALOpenInfo* openInfo);

private:
    explicit CVelmoraDataset(std::unique_ptr<CGeoGrid> grid);

    static std::unique_ptr<CGeoGrid> LoadGrid(const std::string& path, bool reportErrors);
    void AddHeightBands();
    void AddKindsBand();
    void SetGridMetadata();
    void ListSubdatasets(const std::string& path);

    std::unique_ptr<CGeoGrid> m_grid;
};
