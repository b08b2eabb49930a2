#pragma once

#include <memory>

class CArchive;
class CGeoGrid;

// One load of a geodata file into a grid: the header, then the block records in file order.
// The state of the load (its decoding strip among it) belongs to the reader, so that loads of
// different grids can run at once on different threads.
class CGeoGridReader
{
public:
    CGeoGridReader(CGeoGrid& grid, CArchive& ar);
    ~CGeoGridReader();
    CGeoGridReader(const CGeoGridReader&) = delete;
    CGeoGridReader& operator=(const CGeoGridReader&) = delete;

    // Reads the whole file into the cleared grid; raises CArchiveException on a bad or truncated
    // file, leaving the grid with what was read before the error.
    void Read();

private:
    struct BlockStrip;

    void ReadBlock(int bx, int by);
    // Each decodes one block record from a source of words (the archive's buffer, or the archive
    // word by word) and returns false, without moving the archive on, when the source does not
    // hold the whole record.
    template <typename Words> bool DecodeBlock(Words& words, int bx, int by);
    template <typename Words> bool DecodeFlatBlock(Words& words, int bx, int by);
    template <typename Words> bool DecodeComplexBlock(Words& words, int bx, int by);
    template <typename Words> bool DecodeMultiLayerBlock(Words& words, int bx, int by);
    // A block that fills layers 0..layers-1 of every cell.
    void UseLayers(int layers);
    void UseStripLayers(int layers);
    // Copies strip number `strip` into the grid, then empties the strip for the next one.
    void FlushStrip(int strip);

    CGeoGrid& m_grid;
    CArchive& m_ar;
    std::unique_ptr<BlockStrip> m_strip;
};
