/*
 * Tallies a layer's cells by height in two tables, flat cells and the rest, and answers later
 * queries from those tables alone. Each Build replaces the previous tally. Both span queries share
 * one search inward from the two ends, differing only in the test they pass.
 */
#include "imaging/HeightHistogram.h"

#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/LayerRenderer.h"

#include <algorithm>

namespace
{

bool Within(BYTE value, ValueRange range)
{
    return value >= range.lo && value <= range.hi;
}

constexpr int FIRST_HEIGHT = CHeightHistogram::LOWEST;
constexpr int END_HEIGHT = FIRST_HEIGHT + CHeightHistogram::HEIGHTS;

// The lowest and highest height that counted(h) holds for; none when it holds for no height.
template <class Counted> std::optional<CHeightHistogram::HeightSpan> SpanOf(const Counted& counted)
{
    int lo = FIRST_HEIGHT;
    while (lo < END_HEIGHT && !counted(lo))
        ++lo;
    if (lo == END_HEIGHT)
        return std::nullopt;
    int hi = END_HEIGHT - 1;
    // No bound is needed, since the height found at lo stops this walk at the latest.
    while (!counted(hi))
        --hi;
    return CHeightHistogram::HeightSpan{lo, hi};
}

} // namespace

CHeightHistogram::CHeightHistogram() : m_flat(HEIGHTS), m_other(HEIGHTS) {}

void CHeightHistogram::Build(const CGeoGrid& grid, int nLayer, const CValueCounts* counts)
{
    m_nLayer = nLayer;
    std::fill(m_flat.begin(), m_flat.end(), 0);
    std::fill(m_other.begin(), m_other.end(), 0);
    m_nTotal = 0;
    if (grid.IsEmpty())
        return;
    const short* height = grid.m_height[nLayer];
    const BYTE* kind = grid.m_kind;
    const BYTE* count = counts ? counts->m_count : nullptr;
    // Shifted so that a signed height indexes directly: -32768 reaches element 0, and 0 reaches
    // element 32768.
    std::uint32_t* const flat = m_flat.data() - LOWEST;
    std::uint32_t* const other = m_other.data() - LOWEST;
    for (int i = 0; i < CGeoGrid::CELL_COUNT; ++i)
    {
        // A cell with 2 values fills layers 0 and 1, so it is skipped from layer 2 on.
        if (count && CValueCounts::Values(kind[i], count[i]) <= nLayer)
            continue;
        ++(kind[i] == BLOCK_FLAT ? flat : other)[height[i]];
        ++m_nTotal;
    }
}

std::optional<CHeightHistogram::HeightSpan> CHeightHistogram::GetSpan() const
{
    return SpanOf([this](int h) { return Count(h) != 0; });
}

std::int64_t CHeightHistogram::Count(int h) const
{
    return std::int64_t{m_flat[h - LOWEST]} + m_other[h - LOWEST];
}

bool CHeightHistogram::ShowsWithin(int h, ValueRange range) const
{
    const auto height = static_cast<short>(h);
    // BLOCK_COMPLEX stands for every kind but flat here, as Build pooled them.
    return (m_flat[h - LOWEST] && Within(LayerCellPixel(m_nLayer, BLOCK_FLAT, height), range)) ||
           (m_other[h - LOWEST] && Within(LayerCellPixel(m_nLayer, BLOCK_COMPLEX, height), range));
}

std::optional<CHeightHistogram::HeightSpan> CHeightHistogram::HeightsWithin(ValueRange range) const
{
    // Only the two ends are sure to show a value within range; heights between them may not.
    return SpanOf([this, range](int h) { return ShowsWithin(h, range); });
}
