#include "geodata/RegionDiff.h"

#include "geodata/ValueCounts.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int SIZE = CGeoGrid::GRID_SIZE;
constexpr int BLOCK = CGeoGrid::BLOCK_SIZE;
constexpr int BLOCKS_PER_SIDE = CGeoGrid::BLOCKS_PER_SIDE;

bool RowsEqual(const void* a, const void* b, std::size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

void Keep(CRegionDiff::Extreme& extreme, int change, int x, int y, bool larger)
{
    if (!extreme.IsFound() || (larger ? change > extreme.change : change < extreme.change))
        extreme = {change, x, y};
}
} // namespace

CRegionDiff::CRegionDiff(const CGeoGrid& a, const CValueCounts& countsA, const CGeoGrid& b,
                         const CValueCounts& countsB)
    : m_headerSame(RowsEqual(a.m_header, b.m_header, CGeoGrid::HEADER_SIZE)),
      m_layerCountA(a.GetLayerCount()), m_layerCountB(b.GetLayerCount())
{
    CompareKinds(a, b);
    for (int y = 0; y < SIZE; ++y)
        CompareRow(a, countsA.m_count + y * SIZE, b, countsB.m_count + y * SIZE, y);
}

long CRegionDiff::GetKindChangedBlocks() const
{
    return static_cast<long>(m_kindChanged.count());
}

// Every cell of a block has the block's kind, so its top-left cell tells it.
void CRegionDiff::CompareKinds(const CGeoGrid& a, const CGeoGrid& b)
{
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
    const std::size_t offset = static_cast<std::size_t>(y) * SIZE;
    for (int layer = 0; layer < GetLayers(); ++layer)
    {
        const short* rowA = a.m_height[layer] + offset;
        const short* rowB = b.m_height[layer] + offset;
        if (countsSame && RowsEqual(rowA, rowB, SIZE * sizeof(short)))
            continue;
        CompareLayerRow(rowA, countA, rowB, countB, layer, y, rowChanged);
        anyChanged = true;
    }
    if (!anyChanged)
        return;
    for (int x = 0; x < SIZE; ++x)
    {
        if (!rowChanged[x])
            continue;
        ++m_changedCells;
        m_changedBlocks.set(static_cast<std::size_t>(BlockIndex(x / BLOCK, y / BLOCK)));
    }
}

void CRegionDiff::CompareLayerRow(const short* a, const BYTE* countA, const short* b,
                                  const BYTE* countB, int layer, int y, std::uint8_t* rowChanged)
{
    LayerChange& change = m_layers[layer];
    for (int x = 0; x < SIZE; ++x)
    {
        const bool hasA = countA[x] > layer;
        const bool hasB = countB[x] > layer;
        if (hasA != hasB)
        {
            ++(hasB ? change.appeared : change.disappeared);
        }
        else if (!hasA || a[x] == b[x])
        {
            continue;
        }
        else
        {
            const int by = b[x] - a[x];
            Keep(by > 0 ? change.rise : change.fall, by, x, y, by > 0);
        }
        ++change.cells;
        rowChanged[x] = 1;
    }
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
