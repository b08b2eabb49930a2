#pragma once

#include "gdal/CellSource.h"

#include <cstdint>

// The statistics of a height layer over the cells that its mask marks, since GDAL's own leave
// masks aside and would count every cell without a value as a height of 0.
class CMaskedValues
{
public:
    struct Summary
    {
        std::int64_t count = 0;
        double min = 0;
        double max = 0;
        double mean = 0;
        double stdDev = 0;
    };

    // `values` an Int16 source, `mask` its Byte mask, both prepared.
    CMaskedValues(const CCellSource& values, const CCellSource& mask)
        : m_values(values), m_mask(mask)
    {
    }

    Summary Summarise() const;
    // GDAL's buckets: value v goes to floor((v - min) * buckets / (max - min)); values outside
    // go to the end buckets with includeOutOfRange, else nowhere.
    void CountInto(double min, double max, int buckets, GUIntBig* histogram,
                   bool includeOutOfRange) const;

private:
    // Calls `take` with each value that the mask marks, row by row.
    template <class Take> void ForEachValue(Take take) const;

    const CCellSource& m_values;
    const CCellSource& m_mask;
};
