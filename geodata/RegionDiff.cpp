#include "geodata/RegionDiff.h"

#include "geodata/ValueCounts.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr int SIZE = CGeoGrid::GRID_SIZE;
constexpr int BLOCK = CGeoGrid::BLOCK_SIZE;
constexpr int BLOCKS_PER_SIDE = CGeoGrid::BLOCKS_PER_SIDE;

bool RowsEqual(const void* a, const void* b, std::size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

// What one layer's row holds of changes, counted in 16 bits (a row has 2048 cells).
struct RowTally
{
    short cells = 0;
    short appeared = 0;
    short disappeared = 0;
    // Below 0 when a change does not fit 16 bits, and most and least are not to be trusted.
    short wrapped = 0;
    short most = 0;
    short least = 0;
};

// One branch-free pass over a row in 16-bit lanes, which the compiler turns into vector
// instructions; a change is taken as it wraps in 16 bits, which `wrapped` tells. Where every cell
// of both versions has a value in the layer, the counts need not be read.
template <bool EVERY_CELL_HAS>
RowTally TallyRow(const short* a, const BYTE* countA, const short* b, const BYTE* countB, int layer,
                  std::uint8_t* rowChanged)
{
    RowTally t;
    const BYTE above = static_cast<BYTE>(layer);
    for (int x = 0; x < SIZE; ++x)
    {
        const short hasA = EVERY_CELL_HAS || countA[x] > above;
        const short hasB = EVERY_CELL_HAS || countB[x] > above;
        const short both = static_cast<short>(hasA & hasB);
        const short by = static_cast<short>(static_cast<WORD>(b[x] - a[x]) * both);
        const short changed = static_cast<short>((hasA ^ hasB) | (by != 0));
        t.appeared = static_cast<short>(t.appeared + (hasB & ~hasA));
        t.disappeared = static_cast<short>(t.disappeared + (hasA & ~hasB));
        t.cells = static_cast<short>(t.cells + changed);
        // b - a overflows when a and b differ in sign and the result's sign is not b's.
        t.wrapped = static_cast<short>(t.wrapped | ((a[x] ^ b[x]) & (b[x] ^ by) & -both));
        t.most = by > t.most ? by : t.most;
        t.least = by < t.least ? by : t.least;
        rowChanged[x] = static_cast<std::uint8_t>(rowChanged[x] | changed);
    }
    return t;
}

// How many values each cell of row y holds.
void RowValues(const CGeoGrid& grid, const CValueCounts& counts, int y, BYTE* values)
{
    if (grid.IsEmpty())
    {
        std::memset(values, 0, SIZE);
        return;
    }
    const BYTE* kind = grid.m_kind + static_cast<std::size_t>(y) * SIZE;
    const BYTE* count = counts.m_count + static_cast<std::size_t>(y) * SIZE;
    // A row without a multi-layer cell leaves the counts' memory unread, which may never have
    // been written.
    if (!std::memchr(kind, BLOCK_MULTILAYER, SIZE))
    {
        for (int x = 0; x < SIZE; ++x)
            values[x] = static_cast<BYTE>(CValueCounts::Values(kind[x], 0));
        return;
    }
    for (int x = 0; x < SIZE; ++x)
        values[x] = static_cast<BYTE>(CValueCounts::Values(kind[x], count[x]));
}

BYTE Fewest(const BYTE* counts)
{
    BYTE fewest = CValueCounts::MOST;
    for (int x = 0; x < SIZE; ++x)
        fewest = counts[x] < fewest ? counts[x] : fewest;
    return fewest;
}
} // namespace

CRegionDiff::CRegionDiff(const CGeoGrid& a, const CValueCounts& countsA, const CGeoGrid& b,
                         const CValueCounts& countsB)
    : m_headerSame(RowsEqual(a.m_header, b.m_header, CGeoGrid::HEADER_SIZE)),
      m_layerCountA(a.GetLayerCount()), m_layerCountB(b.GetLayerCount())
{
    CompareKinds(a, b);
    BYTE valuesA[SIZE], valuesB[SIZE];
    for (int y = 0; y < SIZE; ++y)
    {
        RowValues(a, countsA, y, valuesA);
        RowValues(b, countsB, y, valuesB);
        CompareRow(a, valuesA, b, valuesB, y);
    }
}

long CRegionDiff::GetKindChangedBlocks() const
{
    return static_cast<long>(m_kindChanged.count());
}

// Every cell of a block has the block's kind, so its top-left cell tells it. A grid that holds
// nothing has no blocks, whatever its zeroed kinds read as.
void CRegionDiff::CompareKinds(const CGeoGrid& a, const CGeoGrid& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return;
    for (int by = 0; by < BLOCKS_PER_SIDE; ++by)
    {
        for (int bx = 0; bx < BLOCKS_PER_SIDE; ++bx)
        {
            const int cell = by * BLOCK * SIZE + bx * BLOCK;
            const BYTE from = a.m_kind[cell];
            const BYTE to = b.m_kind[cell];
            if (from == to || from >= KINDS || to >= KINDS)
                continue;
            ++m_kindChanges[from][to];
            m_kindChanged.set(static_cast<std::size_t>(BlockIndex(bx, by)));
            m_changedBlocks.set(static_cast<std::size_t>(BlockIndex(bx, by)));
        }
    }
}

void CRegionDiff::CompareRow(const CGeoGrid& a, const BYTE* countA, const CGeoGrid& b,
                             const BYTE* countB, int y)
{
    std::uint8_t rowChanged[SIZE];
    const bool countsSame = RowsEqual(countA, countB, SIZE);
    bool anyChanged = !countsSame;
    if (countsSame)
        std::memset(rowChanged, 0, sizeof rowChanged);
    else
        for (int x = 0; x < SIZE; ++x)
        {
            rowChanged[x] = countA[x] != countB[x];
            m_countChangedCells += rowChanged[x];
        }
    // With the same counts, every cell below the fewest has a value in both versions.
    const int fewest = countsSame ? Fewest(countA) : 0;
    const std::size_t offset = static_cast<std::size_t>(y) * SIZE;
    for (int layer = 0; layer < GetLayers(); ++layer)
    {
        const short* rowA = a.m_height[layer] + offset;
        const short* rowB = b.m_height[layer] + offset;
        if (countsSame && RowsEqual(rowA, rowB, SIZE * sizeof(short)))
            continue;
        CompareLayerRow(rowA, countA, rowB, countB, layer, layer < fewest, y, rowChanged);
        anyChanged = true;
    }
    if (anyChanged)
        MarkChangedCells(rowChanged, y);
}

// The flags are 0 or 1, so the eight of a block read as one word are its count of changes
// spread over its bytes.
void CRegionDiff::MarkChangedCells(const std::uint8_t* rowChanged, int y)
{
    for (int bx = 0; bx < BLOCKS_PER_SIDE; ++bx)
    {
        std::uint64_t flags;
        std::memcpy(&flags, rowChanged + bx * BLOCK, sizeof flags);
        if (flags == 0)
            continue;
        // The flags' bytes summed into the top byte.
        m_changedCells += static_cast<long>((flags * 0x0101010101010101ULL) >> 56);
        m_changedBlocks.set(static_cast<std::size_t>(BlockIndex(bx, y / BLOCK)));
    }
}

void CRegionDiff::CompareLayerRow(const short* a, const BYTE* countA, const short* b,
                                  const BYTE* countB, int layer, bool everyCellHas, int y,
                                  std::uint8_t* rowChanged)
{
    const RowTally tally = everyCellHas ? TallyRow<true>(a, countA, b, countB, layer, rowChanged)
                                        : TallyRow<false>(a, countA, b, countB, layer, rowChanged);
    LayerChange& change = m_layers[layer];
    change.cells += tally.cells;
    change.appeared += tally.appeared;
    change.disappeared += tally.disappeared;
    const auto [most, least] = tally.wrapped < 0 ? ExactExtremes(a, countA, b, countB, layer)
                                                 : std::pair<int, int>{tally.most, tally.least};
    if (most > 0 && (!change.rise.IsFound() || most > change.rise.change))
        change.rise = {most, FirstChangeOf(a, countA, b, countB, layer, most), y};
    if (least < 0 && (!change.fall.IsFound() || least < change.fall.change))
        change.fall = {least, FirstChangeOf(a, countA, b, countB, layer, least), y};
}

std::pair<int, int> CRegionDiff::ExactExtremes(const short* a, const BYTE* countA, const short* b,
                                               const BYTE* countB, int layer)
{
    int most = 0;
    int least = 0;
    for (int x = 0; x < SIZE; ++x)
    {
        const int by = (b[x] - a[x]) * (countA[x] > layer && countB[x] > layer);
        most = std::max(most, by);
        least = std::min(least, by);
    }
    return {most, least};
}

int CRegionDiff::FirstChangeOf(const short* a, const BYTE* countA, const short* b,
                               const BYTE* countB, int layer, int by)
{
    for (int x = 0; x < SIZE; ++x)
        if (countA[x] > layer && countB[x] > layer && b[x] - a[x] == by)
            return x;
    return -1;
}

std::vector<CRegionDiff::Rectangle> CRegionDiff::GetRectangles() const
{
    // In blocks while they grow; the open ones reach the row above.
    std::vector<Rectangle> done;
    std::vector<Rectangle> open;
    for (int by = 0; by <= BLOCKS_PER_SIDE; ++by)
    {
        std::vector<Rectangle> next;
        for (int bx = 0; by < BLOCKS_PER_SIDE && bx < BLOCKS_PER_SIDE;)
        {
            if (!IsBlockChanged(bx, by))
            {
                ++bx;
                continue;
            }
            const int first = bx;
            while (bx < BLOCKS_PER_SIDE && IsBlockChanged(bx, by))
                ++bx;
            const auto above = std::find_if(open.begin(), open.end(),
                                            [&](const Rectangle& r)
                                            { return r.x == first && r.width == bx - first; });
            if (above == open.end())
            {
                next.push_back({first, by, bx - first, 1});
                continue;
            }
            next.push_back({above->x, above->y, above->width, above->height + 1});
            open.erase(above);
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    std::sort(done.begin(), done.end(),
              [](const Rectangle& l, const Rectangle& r)
              { return l.y != r.y ? l.y < r.y : l.x < r.x; });
    for (Rectangle& r : done)
        r = {r.x * BLOCK, r.y * BLOCK, r.width * BLOCK, r.height * BLOCK};
    return done;
}
