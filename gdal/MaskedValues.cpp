/*
 * Walks the grid row by row, pairing each value with its mask byte, and hands the marked ones to a
 * callback. Summarise and CountInto each supply one: the first gathers sums and extremes, the
 * second fills buckets. The sources must be prepared beforehand, as ReadRow has no way to report
 * an error.
 */
#include "gdal/MaskedValues.h"

#include "geodata/GeoGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

template <class Take> void CMaskedValues::ForEachValue(Take take) const
{
    std::vector<short> values(CGeoGrid::GRID_SIZE);
    std::vector<BYTE> held(CGeoGrid::GRID_SIZE);
    for (int y = 0; y < CGeoGrid::GRID_SIZE; ++y)
    {
        m_values.ReadRow(0, y, 1, CGeoGrid::GRID_SIZE, values.data());
        m_mask.ReadRow(0, y, 1, CGeoGrid::GRID_SIZE, held.data());
        for (int x = 0; x < CGeoGrid::GRID_SIZE; ++x)
            if (held[x])
                take(values[x]);
    }
}

CMaskedValues::Summary CMaskedValues::Summarise() const
{
    Summary summary;
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    double sum = 0;
    double squares = 0;
    ForEachValue(
        [&](short value)
        {
            ++summary.count;
            lowest = std::min<int>(lowest, value);
            highest = std::max<int>(highest, value);
            sum += value;
            squares += double(value) * value;
        });
    // With nothing marked the defaults of 0 stand, and the divisions below are not reached.
    if (summary.count == 0)
        return summary;
    summary.min = lowest;
    summary.max = highest;
    summary.mean = sum / summary.count;
    // Rounding can take the difference slightly below 0 for near-equal values; the clamp keeps the
    // root from being NaN.
    summary.stdDev =
        std::sqrt(std::max(0.0, squares / summary.count - summary.mean * summary.mean));
    return summary;
}

void CMaskedValues::CountInto(double min, double max, int buckets, GUIntBig* histogram,
                              bool includeOutOfRange) const
{
    std::fill(histogram, histogram + buckets, GUIntBig{0});
    // An empty range keeps its one value in the first bucket.
    const double scale = max > min ? buckets / (max - min) : 0;
    ForEachValue(
        [&](short value)
        {
            // With min 0, max 10 and 5 buckets, 7 gives floor(3.5) = 3, and 10 gives 5, which
            // counts as outside. At scale 0 the product is 0 for any value, so one above max needs
            // its own test.
            const double index =
                value < min || (scale == 0 && value > max) ? -1 : std::floor((value - min) * scale);
            if (index < 0 || index >= buckets)
            {
                if (includeOutOfRange)
                    ++histogram[index < 0 ? 0 : buckets - 1];
                return;
            }
            ++histogram[static_cast<int>(index)];
        });
}
