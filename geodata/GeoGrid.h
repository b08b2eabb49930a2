#pragma once

#include "platform/Types.h"

class CArchive;
class CFile;

enum : BYTE
{
    BLOCK_FLAT = 0,
    BLOCK_COMPLEX = 1,
    BLOCK_MULTILAYER = 2,
};

// The whole content of one geodata file: 2048 x 2048 cells, eight height layers each, the block
// kind of every cell and the file's header. Fixed in size (68 MiB); it never allocates, so hold
// it by value inside a heap object.
class CGeoGrid
{
public:
    static constexpr int GRID_SIZE = 2048;
    static constexpr int CELL_COUNT = GRID_SIZE * GRID_SIZE;
    static constexpr int MAX_LAYERS = 8;
    static constexpr int BLOCK_SIZE = 8;
    static constexpr int BLOCKS_PER_SIDE = GRID_SIZE / BLOCK_SIZE;
    static constexpr int HEADER_SIZE = 18;
    static constexpr UINT LAYER_BYTES = CELL_COUNT * sizeof(short);

    CGeoGrid();
    virtual ~CGeoGrid() = default;

    void Clear();
    bool IsEmpty() const { return m_nLayerCount == 0; }
    int GetLayerCount() const { return m_nLayerCount; }

    // Reads a whole geodata file (CGeoGridReader); raises CArchiveException on a bad or
    // truncated file.
    void Load(CArchive& ar);
    // Writes all 8,388,608 bytes of one layer in a single write.
    void WriteLayer(BYTE nLayer, CFile* pFile) const;

    WORD m_nLayerCount;
    // On a cache-line boundary, so that the reader fills whole lines of every row.
    alignas(64) short m_height[MAX_LAYERS][CELL_COUNT];
    BYTE m_kind[CELL_COUNT];
    BYTE m_header[HEADER_SIZE];
};
