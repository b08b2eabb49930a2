#pragma once

// The framework's TRUE and FALSE are constants; GDAL defines them as macros, which must come
// after them.
#include "platform/Types.h"

#include <gdal_priv.h>

// One band of a region dataset: 2048 x 2048 cells that lie row after row in the dataset's
// grid (a height layer, or the block-kind map), read a whole row at a time.
class CVelmoraBand : public GDALRasterBand
{
public:
    CVelmoraBand(GDALDataset* dataset, int band, GDALDataType type, const void* cells,
                 const char* description);

protected:
    // Copies a row out of the grid, which no one changes after the open: reads on several
    // threads at once are safe.
    CPLErr IReadBlock(int blockX, int blockY, void* data) override;

private:
    const void* m_cells;
    int m_cellBytes;
};
