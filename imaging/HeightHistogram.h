#pragma once

#include "base/Types.h"
#include "imaging/PictureAnalysis.h"

#include <cstdint>
#include <optional>
#include <vector>

class CGeoGrid;
class CValueCounts;

// How many cells of one height layer have each height, for the histogram of the shown layer.
// Flat cells are counted apart from the others, since the layer picture shows a height of a flat
// block in a grey of its own; that lets the histogram tell which heights a range of the
// picture's values stands for.
class CHeightHistogram
{
public:
    struct HeightSpan
    {
        int lo;
        int hi;
        bool operator==(const HeightSpan&) const = default;
    };

    CHeightHistogram();

    // Counts the cells of layer 0..7 that hold a value in it (by counts; every cell without
    // them). An empty grid counts nothing.
    void Build(const CGeoGrid& grid, int nLayer, const CValueCounts* counts);

    int GetLayer() const { return m_nLayer; }
    std::int64_t GetTotal() const { return m_nTotal; }
    // The lowest and highest height counted; none when nothing was.
    std::optional<HeightSpan> GetSpan() const;
    // The cells of height h, -32768..32767.
    std::int64_t Count(int h) const;
    // Whether cells of height h show a picture value within range.
    bool ShowsWithin(int h, ValueRange range) const;
    // The lowest and highest heights whose cells show a value within range; none when no
    // counted cell does.
    std::optional<HeightSpan> HeightsWithin(ValueRange range) const;

    static constexpr int HEIGHTS = 65536;
    static constexpr int LOWEST = -32768;

private:
    int m_nLayer = 0;
    std::int64_t m_nTotal = 0;
    // Indexed by height + 32768.
    std::vector<std::uint32_t> m_flat;
    std::vector<std::uint32_t> m_other;
};
