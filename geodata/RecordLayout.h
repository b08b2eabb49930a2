#pragma once

#include "geodata/AnonymousMemory.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <vector>

class CArchive;

// Where each of a region file's 65,536 block records lies and what its block-type and count
// words say, found in one pass over those words alone, stepping over the heights undecoded. A
// scan succeeds exactly when a load of the same bytes would: it raises the reader's errors for
// the same files (a bad block type, or a record that the file ends in). It also gives what a
// load gives besides the heights: the header, the layer count, each cell's block kind and how
// many values each cell holds.
class CRecordLayout
{
public:
    static constexpr int RECORD_COUNT = CGeoGrid::BLOCKS_PER_SIDE * CGeoGrid::BLOCKS_PER_SIDE;

    // Scans the archive from its start; raises CArchiveException as CGeoGrid::Load does.
    explicit CRecordLayout(CArchive& ar);

    // The record of block (bx, by) is number bx * 256 + by; its offset is its block-type word's.
    std::uint64_t GetOffset(int record) const { return m_offsets[record]; }
    // The bytes that the header and the records take: what follows is never read.
    std::uint64_t GetEnd() const { return m_end; }
    const BYTE* GetHeader() const { return m_header; }
    int GetLayerCount() const { return m_layerCount; }
    // BLOCK_FLAT, BLOCK_COMPLEX or BLOCK_MULTILAYER.
    BYTE GetKind(int record) const { return m_kinds[record]; }
    BYTE GetCellKind(int x, int y) const { return m_kinds[RecordOf(x, y)]; }
    // How many values the file holds for cell (x, y), CValueCounts::MOST at most: layer k of the
    // cell holds a value exactly when k is below it.
    int GetValueCount(int x, int y) const;
    // GetValueCount of `count` cells of row y, from column x on and `step` columns apart.
    void ReadValueCounts(int x, int y, int step, int count, BYTE* out) const;
    // The fewest values that any cell holds.
    int GetFewestValues() const { return m_fewestValues; }
    // Decodes one layer of the same bytes (an archive from their start) into `cells`, 2048 x 2048
    // values row by row that read 0 beforehand: each cell gets its value in that layer, as a
    // load gives it, and cells without one stay 0. Only that layer's words are read out of each
    // record. Raises CArchiveException when the bytes are no longer those that were scanned.
    void DecodeLayer(CArchive& ar, int layer, short* cells) const;
    // How many blocks of each kind, by BLOCK_FLAT, BLOCK_COMPLEX, BLOCK_MULTILAYER.
    std::array<long, 3> CountBlockKinds() const;

private:
    static int RecordOf(int x, int y)
    {
        return x / CGeoGrid::BLOCK_SIZE * CGeoGrid::BLOCKS_PER_SIDE + y / CGeoGrid::BLOCK_SIZE;
    }

    void ScanRecord(CArchive& ar, int record);
    bool ScanBufferedMultiLayerRecord(CArchive& ar, int record);
    void ScanMultiLayerRecord(CArchive& ar, int record);
    // Steps over `bytes` bytes of the archive; end of file when fewer remain.
    void Skip(CArchive& ar, std::uint64_t bytes);
    BYTE* Counts() const { return static_cast<BYTE*>(m_cellCounts.Data()); }
    // Where the count of a block's cell number `cell`, in file order (down each column), lies
    // in the block's counts, which run row by row.
    static constexpr int CountIndex(int cell)
    {
        return cell % CGeoGrid::BLOCK_SIZE * CGeoGrid::BLOCK_SIZE + cell / CGeoGrid::BLOCK_SIZE;
    }
    // Decodes record `record`, whose bytes are `bytes`, into `cells`; false when they do not
    // hold that record.
    bool DecodeRecord(int record, const BYTE* bytes, std::size_t size, int layer,
                      short* cells) const;
    // The same for a multi-layer record, whose top left cell is `topLeft` in the cells.
    bool DecodeMultiLayerRecord(int record, const BYTE* bytes, std::size_t size, int layer,
                                short* topLeft) const;
    // The same for one with a cell of CValueCounts::MOST values or more, walked by its words.
    bool DecodeLongMultiLayerRecord(int record, const BYTE* bytes, std::size_t size, int layer,
                                    short* topLeft) const;

    BYTE m_header[CGeoGrid::HEADER_SIZE] = {};
    std::uint64_t m_end = 0;
    int m_layerCount = 0;
    int m_fewestValues = CValueCounts::MOST;
    std::vector<std::uint64_t> m_offsets;
    std::vector<BYTE> m_kinds;
    // For each record, where its cells' counts start in m_cellCounts (multi-layer blocks only),
    // row by row in the block.
    std::vector<int> m_countsAt;
    CAnonymousMemory m_cellCounts;
    std::size_t m_countsEnd = 0;
};
