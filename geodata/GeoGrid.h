#pragma once

#include "base/Types.h"
#include "geodata/AnonymousMemory.h"

#include <array>
#include <bitset>

class CArchive;
class CFile;
class CGeoGridStripSink;
class CValueCounts;

enum : BYTE
{
    BLOCK_FLAT = 0,
    BLOCK_COMPLEX = 1,
    BLOCK_MULTILAYER = 2,
};

// The whole content of one geodata file: 2048 x 2048 cells, eight height layers each, the block
// kind of every cell and the file's header. The layers and kinds (68 MiB) lie in one mapping made
// with the grid, which keeps its address for the grid's life: loads and clears never allocate,
// and a layer costs memory only once a file puts values into it.
class CGeoGrid
{
public:
    static constexpr int GRID_SIZE = 2048;
    static constexpr int CELL_COUNT = GRID_SIZE * GRID_SIZE;
    static constexpr int MAX_LAYERS = 8;
    static constexpr int BLOCK_SIZE = 8;
    static constexpr int BLOCKS_PER_SIDE = GRID_SIZE / BLOCK_SIZE;
    static constexpr int HEADER_SIZE = 18;
    // The block-type words that begin a block record: flat, complex, and any word above the
    // complex one a multi-layer block; the words between are no block.
    static constexpr WORD FLAT_TYPE_WORD = 0x0000;
    static constexpr WORD COMPLEX_TYPE_WORD = 0x0040;
    static constexpr UINT LAYER_BYTES = CELL_COUNT * sizeof(short);
    // Layers by number, bit k for layer k.
    using LayerSet = std::bitset<MAX_LAYERS>;
    static constexpr LayerSet ALL_LAYERS{(1u << MAX_LAYERS) - 1};

    // Raises std::bad_alloc when the system has no memory for the mapping.
    CGeoGrid();
    virtual ~CGeoGrid() = default;
    CGeoGrid(const CGeoGrid&) = delete;
    CGeoGrid& operator=(const CGeoGrid&) = delete;

    // Whether cell (x, y) lies in the grid.
    static constexpr bool Contains(int x, int y)
    {
        return x >= 0 && x < GRID_SIZE && y >= 0 && y < GRID_SIZE;
    }

    void Clear();
    // How many blocks of each kind the grid holds, by BLOCK_FLAT, BLOCK_COMPLEX,
    // BLOCK_MULTILAYER.
    std::array<long, 3> CountBlockKinds() const;
    bool IsEmpty() const { return m_nLayerCount == 0; }
    int GetLayerCount() const { return m_nLayerCount; }

    // Reads a whole geodata file (CGeoGridReader); raises CArchiveException on a bad or
    // truncated file. Only the layers in `keep` get their values; the others read as zeros, and
    // the layer count, header and kinds are those of a full load.
    void Load(CArchive& ar, LayerSet keep = ALL_LAYERS);
    // The same, and the number of values that the file holds for each cell into `counts`.
    void Load(CArchive& ar, CValueCounts& counts, LayerSet keep = ALL_LAYERS);
    // The same, with the layers and kinds sent to `sink` instead: the grid keeps only the header
    // and the layer count, and zeros everywhere else.
    void Load(CArchive& ar, CGeoGridStripSink& sink);
    // Whether loads on the calling thread keep the memory they decode through (up to 4.4 MiB, for
    // a file of eight layers) for the thread's next load, which then need not fault it in again;
    // they do unless told not to. A program that loads seldom hands it back after each load, so
    // that it does not lie beside what is made of the grid next.
    static void KeepLoadMemoryOnThisThread(bool keep);
    // Writes all 8,388,608 bytes of one layer in a single write.
    void WriteLayer(BYTE nLayer, CFile* pFile) const;

    // For the reader, which writes every byte of the layers it fills instead of having the grid
    // cleared first. Empties the header and the layer count, hands back layers from the one it
    // returns on and those not in `keep`, and returns how many layers an earlier load may have
    // left values in: the load must write every cell of those in `keep` (and every kind byte) or
    // zero it.
    int BeginLoad(LayerSet keep);
    // Zeros rows y0..y1-1 of `layers` and of the kinds, handing back the pages that lie wholly
    // inside.
    void ZeroRows(LayerSet layers, int y0, int y1);
    // Block records, in file order, that an earlier load may have left values or kinds in: from
    // there on the grid holds only zeros, so a load that breaks off zeros no further.
    int GetWrittenRecords() const { return m_nWrittenRecords; }
    // Ends a load that may have left values in layers 0..layers-1 and in its first `records`
    // block records.
    void EndLoad(int layers, int records)
    {
        m_nWrittenLayers = layers;
        m_nWrittenRecords = records;
    }

    WORD m_nLayerCount;

private:
    // Layers that a load may have left values in; the others read as zeros.
    int m_nWrittenLayers;
    int m_nWrittenRecords;
    // Made before the arrays that refer into it.
    CAnonymousMemory m_memory;

public:
    // The rows start on page boundaries, so the reader fills whole cache lines of every row.
    short (&m_height)[MAX_LAYERS][CELL_COUNT];
    BYTE (&m_kind)[CELL_COUNT];
    BYTE m_header[HEADER_SIZE];
};
