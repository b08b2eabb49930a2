#pragma once

#include "base/Types.h"
#include "geodata/GeoGrid.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

class CValueCounts;

// What changed between two versions of a region, as the viewer reads them: the header, the layer
// count, every block's kind and, in every layer, each cell's value and whether the cell has one
// at all (a value that appears or disappears is a change; a stored 0 is a value). Two files of
// equal grids, counts and headers are the same, whatever bytes the reader skips.
class CRegionDiff
{
public:
    static constexpr int BLOCKS = CGeoGrid::BLOCKS_PER_SIDE * CGeoGrid::BLOCKS_PER_SIDE;
    static constexpr int KINDS = 3;

    // A cell where a layer's largest change happens: the change (B minus A) and the cell.
    struct Extreme
    {
        int change = 0;
        int x = -1;
        int y = -1;

        bool IsFound() const { return x >= 0; }
    };

    struct LayerChange
    {
        // Cells whose value differs, or that have a value in one version only.
        long cells = 0;
        long appeared = 0;
        long disappeared = 0;
        // Among the cells with a value in both versions: the largest rise and fall, each at
        // the first cell (row by row from the top) where it happens.
        Extreme rise;
        Extreme fall;
    };

    // A rectangle of changed blocks, in cells.
    struct Rectangle
    {
        int x;
        int y;
        int width;
        int height;
    };

    // Compares two loaded grids with the counts of values that their loads filled.
    CRegionDiff(const CGeoGrid& a, const CValueCounts& countsA, const CGeoGrid& b,
                const CValueCounts& countsB);

    bool IsSame() const { return m_changedBlocks.none() && HeaderIsSame() && LayerCountIsSame(); }
    bool HeaderIsSame() const { return m_headerSame; }
    bool LayerCountIsSame() const { return m_layerCountA == m_layerCountB; }
    int GetLayerCountA() const { return m_layerCountA; }
    int GetLayerCountB() const { return m_layerCountB; }
    // The larger of the two layer counts: no layer above it can change.
    int GetLayers() const { return m_layerCountA > m_layerCountB ? m_layerCountA : m_layerCountB; }

    const LayerChange& GetLayer(int layer) const { return m_layers[layer]; }
    // Cells with any change: in a layer, or in how many values they hold (also beyond eight).
    long GetChangedCells() const { return m_changedCells; }
    // Cells whose count of values differs.
    long GetCountChangedCells() const { return m_countChangedCells; }
    // Blocks whose kind went from one to another, by BLOCK_FLAT .. BLOCK_MULTILAYER.
    long GetKindChanges(int from, int to) const { return m_kindChanges[from][to]; }
    long GetKindChangedBlocks() const;
    bool IsKindChanged(int bx, int by) const { return m_kindChanged[BlockIndex(bx, by)]; }

    // Whether anything of block (bx, by) changed: a cell or the block's kind.
    bool IsBlockChanged(int bx, int by) const { return m_changedBlocks[BlockIndex(bx, by)]; }
    long GetChangedBlocks() const { return static_cast<long>(m_changedBlocks.count()); }
    // The changed blocks as rectangles, row by row from the top; a rectangle runs down as long
    // as the rows below change over the same columns.
    std::vector<Rectangle> GetRectangles() const;

    static int BlockIndex(int bx, int by) { return by * CGeoGrid::BLOCKS_PER_SIDE + bx; }

private:
    void CompareKinds(const CGeoGrid& a, const CGeoGrid& b);
    void CompareRow(const CGeoGrid& a, const BYTE* countA, const CGeoGrid& b, const BYTE* countB,
                    int y);
    void MarkChangedCells(const std::uint8_t* rowChanged, int y);
    // everyCellHas: every cell of the row has a value in the layer in both versions.
    void CompareLayerRow(const short* a, const BYTE* countA, const short* b, const BYTE* countB,
                         int layer, bool everyCellHas, int y, std::uint8_t* rowChanged);
    // The largest rise and fall of a row, 0 where there is none.
    static std::pair<int, int> ExactExtremes(const short* a, const BYTE* countA, const short* b,
                                             const BYTE* countB, int layer);
    // The first cell of a row whose value changed by `by`.
    static int FirstChangeOf(const short* a, const BYTE* countA, const short* b, const BYTE* countB,
                             int layer, int by);

    bool m_headerSame;
    int m_layerCountA;
    int m_layerCountB;
    std::array<LayerChange, CGeoGrid::MAX_LAYERS> m_layers{};
    long m_changedCells = 0;
    long m_countChangedCells = 0;
    std::array<std::array<long, KINDS>, KINDS> m_kindChanges{};
    std::bitset<BLOCKS> m_kindChanged;
    std::bitset<BLOCKS> m_changedBlocks;
};
