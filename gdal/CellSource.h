#pragma once

// The framework's TRUE and FALSE are constants; GDAL defines them as macros, which must come
// after them.
#include "base/Types.h"

#include <gdal_priv.h>

// What a band's cells come from: one of a region's 2048 x 2048 grids of values (a height layer,
// the block-kind map, a layer's mask), read at any step without GDAL's block cache.
class CCellSource
{
public:
    virtual ~CCellSource() = default;

    virtual GDALDataType GetType() const = 0;
    // Makes the cells readable, the first time it is called; safe from several threads at once.
    virtual CPLErr Prepare() const { return CE_None; }
    // Writes `count` cells of row y, from column x on and `step` columns apart, in the source's
    // type; only after Prepare has succeeded.
    virtual void ReadRow(int x, int y, int step, int count, void* out) const = 0;
};
