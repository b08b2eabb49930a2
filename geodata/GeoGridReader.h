#pragma once

#include "base/Types.h"
#include "geodata/GeoGrid.h"

#include <memory>

class CArchive;
class CGeoGridStripSink;
class CValueCounts;

// One load of a geodata file into a grid: the header, then the block records in file order.
// The state of the load belongs to the reader, so that loads of different grids can run at once
// on different threads.
class CGeoGridReader
{
public:
    // Into the layers in `keep` of the grid, and its kinds; with `counts`, also the number of
    // values of each cell.
    CGeoGridReader(CGeoGrid& grid, CArchive& ar, CGeoGrid::LayerSet keep,
                   CValueCounts* counts = nullptr);
    // Into `sink`: the grid gets only the header and the layer count.
    CGeoGridReader(CGeoGrid& grid, CArchive& ar, CGeoGridStripSink& sink);
    ~CGeoGridReader();
    CGeoGridReader(const CGeoGridReader&) = delete;
    CGeoGridReader& operator=(const CGeoGridReader&) = delete;

    // Whether this thread's readers leave their strip to the next one, as they do unless told
    // not to; told not to, the thread's spare strip goes at once.
    static void KeepStrips(bool keep);

    // Reads the whole file into the grid, which then holds nothing of what it held before;
    // raises CArchiveException on a bad or truncated file, leaving the grid with what was read
    // before the error and zeros everywhere else, and the counts of what was read (a sink gets
    // no part of the strip that the error came in).
    void Read();

private:
    static constexpr int BLOCK_SIZE = CGeoGrid::BLOCK_SIZE;

    struct BlockStrip;
    struct SinkRows;
    struct RowTarget;

    // One block's cells in file order, each with its eight layers and how many values it has
    // read, and their kind. Every cell that a try has started on holds its values and zeros
    // above them.
    struct BlockImage
    {
        short cell[BLOCK_SIZE * BLOCK_SIZE][CGeoGrid::MAX_LAYERS];
        BYTE count[BLOCK_SIZE * BLOCK_SIZE];
        BYTE kind;
    };

    // The strip that the last reader of this thread left, or a new one.
    static std::unique_ptr<BlockStrip> TakeStrip();

    // Readies the grid and returns the layers that every cell must write.
    int BeginLoad();
    // Reads blocks bx, by, by + 1, ... as far as the archive's buffer holds them, at least one;
    // moves by past them.
    void ReadBlocks(int bx, int& by);
    void ReadBlock(int bx, int by);
    // How many bytes the first try at the next block wants buffered.
    UINT FirstWant();
    // Each decodes one block record from a source of words (the archive's buffer, or the archive
    // word by word) and returns false, without moving the archive on, when the source does not
    // hold the whole record.
    template <typename Words> bool DecodeBlock(Words& words, int bx, int by);
    template <typename Words> bool DecodeFlatBlock(Words& words, int bx, int by);
    template <typename Words> bool DecodeComplexBlock(Words& words, int bx, int by);
    template <typename Words> bool DecodeMultiLayerBlock(Words& words, int bx, int by);
    // Decodes multi-layer cells from `next`, which holds 64 cells of up to eight values, into
    // the image from cell 0 on, while each has at most eight; moves `next` past them, raises
    // `deepest` to their most values and returns the first cell not decoded.
    int DecodeShortCells(const BYTE*& next, WORD& deepest);
    // Readies image cell `cell` for the values of a multi-layer cell that keeps `kept` of them,
    // which may not all come; returns the cell's layers.
    short* BeginMultiLayerCell(int cell, int kept);
    // A multi-layer cell with `count` values has been read.
    void CountValues(WORD count);
    // A block that fills layers 0..layers-1 of every cell.
    void UseLayers(int layers);
    // Cells of this load may hold values in layers 0..layers-1, which every later cell writes.
    void WriteLayers(int layers);
    // Hands the whole strip number `strip` on to its destination.
    void FlushStrip(int strip);
    // Copies strip number `strip` into the grid: its blocks before block record `reached` (in
    // file order), all of them for a whole strip.
    void CopyStripToGrid(int strip, int reached);
    // Writes the rows of the strip's first `reached` blocks in file order (STRIP_BLOCK_COUNT:
    // every row) to `to`.
    void CopyStrip(const RowTarget& to, int reached);
    // Makes the strip's blocks from (bx, by) on, which the load has not reached, empty.
    void EmptyUnreadBlocks(int bx, int by);
    // The layers that this load writes into the grid.
    CGeoGrid::LayerSet GridLayers() const;
    // Stores the image of a whole block in the strip.
    void StoreBlock(int bx, int by);
    // Stores cells 0..m_cellsBegun-1 (in file order) of the image of block `record` in the grid.
    void StoreBegunCells(int record);
    // Zeros what the grid may hold of an earlier load from cell m_cellsBegun of block `record`
    // on.
    void ZeroUnread(int record);
    // The same for block records from..to-1, in file order.
    void ZeroRecords(int from, int to);
    // Tells the grid what this load may have left values in: its layers and its first `records`
    // block records.
    void EndLoad(int records);
    // The same for columns x0..x1-1 of rows y0..y1-1.
    void ZeroArea(int x0, int x1, int y0, int y1);

    CGeoGridReader(CGeoGrid& grid, CArchive& ar, CGeoGrid::LayerSet keep, CValueCounts* counts,
                   CGeoGridStripSink* sink);

    CGeoGrid& m_grid;
    CArchive& m_ar;
    // Layers of the grid that get values; none when the strips go to m_sink.
    CGeoGrid::LayerSet m_keep;
    // Where the counts of the cells go, if anywhere; never with m_sink.
    CValueCounts* m_counts;
    CGeoGridStripSink* m_sink;
    // Whether the strip keeps the counts of its multi-layer cells: for m_counts, or for a sink
    // that wants them.
    bool m_keepsCounts;
    std::unique_ptr<BlockStrip> m_strip;
    static thread_local std::unique_ptr<BlockStrip> s_spareStrip;
    static thread_local bool s_keepStrips;
    // Only for a load into a sink.
    std::unique_ptr<SinkRows> m_sinkRows;
    BlockImage m_image;
    // Layers that every cell from now on writes: the earlier ones and all this load has used.
    int m_layers = 0;
    // Layers that this load has put values in; the others end up all zeros, failed load or not.
    int m_valueLayers = 0;
    // Whether the strip holds a multi-layer block, whose image a new layer must clear.
    bool m_stripHasMultiLayer = false;
    // Cells of the current block, in file order, that a try has started on.
    int m_cellsBegun = 0;
};
