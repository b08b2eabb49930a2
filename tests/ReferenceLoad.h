#pragma once

#include "base/Types.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"

#include <string>
#include <vector>

// How a load ended: the archive error's cause (-1 for none) and the file name it carried.
struct CReferenceLoadResult
{
    int cause = -1;
    std::string fileName;
};

// Reads the bytes into a cleared grid and counts one word at a time, every value straight into
// its cell, as the file format describes it: what any load of the same bytes must leave,
// whether it completes or breaks off. The bad-schema error names "/geo/cut.dat".
CReferenceLoadResult ReferenceLoad(const std::vector<BYTE>& bytes, CGeoGrid& grid,
                                   CValueCounts& counts);
