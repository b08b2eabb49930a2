#include "geodata/GeoGridReader.h"

#include "geodata/GeoGrid.h"
#include "geodata/GeoGridStripSink.h"
#include "geodata/ValueCounts.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/ProgressScope.h"
#include "platform/StreamingStore.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

namespace
{

// Words are copied from the archive's buffer as they lie there, little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr WORD TYPE_FLAT = 0x0000;
constexpr WORD TYPE_COMPLEX = 0x0040;
constexpr int GRID_SIZE = CGeoGrid::GRID_SIZE;
constexpr int BLOCK_SIZE = CGeoGrid::BLOCK_SIZE;
constexpr int CELLS_PER_BLOCK = BLOCK_SIZE * BLOCK_SIZE;
constexpr int BLOCK_COUNT = CGeoGrid::BLOCKS_PER_SIDE * CGeoGrid::BLOCKS_PER_SIDE;
// Bytes of a complex block record, the largest of fixed size; a buffer that holds fewer is
// refilled before a block is decoded from it.
constexpr UINT COMPLEX_RECORD = 2 + 2 * CELLS_PER_BLOCK;

// The file runs down each column of blocks while the grid lies in rows, so a block written
// straight into the grid touches a new page with every row, and each cache line of a row is
// fetched to be filled by four blocks in turn. The reader therefore decodes STRIP_BLOCKS block
// columns into a strip, which has the grid's layout but only STRIP_WIDTH cells a row, and copies
// it into the grid with stores that bypass the cache. Such stores run at full speed only in runs
// of several cache lines a row (256 bytes: 1.6 times a memset, 64 bytes: 4 times), so the strip
// is wider than the cache holds.
constexpr int STRIP_BLOCKS = CGeoGridStripSink::STRIP_BLOCKS;
constexpr int STRIP_WIDTH = CGeoGridStripSink::STRIP_WIDTH;

// Column of block column bx's first cell within its strip.
constexpr int StripColumn(int bx)
{
    return bx % STRIP_BLOCKS * BLOCK_SIZE;
}

// Eight cells of a layer, filled with one 16-byte store.
using BlockRow = std::array<short, BLOCK_SIZE>;

static_assert(BLOCK_SIZE == 8);

constexpr BlockRow FilledRow(short value)
{
    return {value, value, value, value, value, value, value, value};
}

inline void StoreRow(short* to, const BlockRow& row)
{
    std::memcpy(to, row.data(), sizeof(row));
}

// Eight little-endian words from `from` into `to`, those from number `kept` on as zeros. Words
// after the kept ones are read only when all eight lie in memory that may be read.
inline void LoadCell(const BYTE* from, int kept, bool mayReadEight, short* to)
{
    if (!mayReadEight)
    {
        for (int k = 0; k < CGeoGrid::MAX_LAYERS; ++k)
        {
            WORD word = 0;
            if (k < kept)
                std::memcpy(&word, from + 2 * k, sizeof(word));
            to[k] = static_cast<short>(word);
        }
        return;
    }
#if defined(__SSE2__)
    static constexpr auto KEEP_MASKS = []
    {
        std::array<std::array<WORD, CGeoGrid::MAX_LAYERS>, CGeoGrid::MAX_LAYERS + 1> masks{};
        for (int kept = 0; kept <= CGeoGrid::MAX_LAYERS; ++kept)
            for (int k = 0; k < kept; ++k)
                masks[kept][k] = 0xFFFF;
        return masks;
    }();
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(KEEP_MASKS[kept].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_and_si128(words, mask));
#else
    LoadCell(from, kept, false, to);
#endif
}

// Writes the transpose of the 8 x 8 words at `from` (rows fromStride words apart) to `to` (rows
// toStride words apart).
inline void Transpose(const void* from, std::size_t fromStride, short* to, std::size_t toStride)
{
    const auto* in = static_cast<const BYTE*>(from);
#if defined(__SSE2__)
    __m128i r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i * fromStride));
    __m128i t[8], u[8];
    for (int i = 0; i < 4; ++i)
    {
        t[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i)
    {
        u[4 * i] = _mm_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
    }
    for (int i = 0; i < 4; ++i)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i * toStride),
                         _mm_unpacklo_epi64(u[i], u[i + 4]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (2 * i + 1) * toStride),
                         _mm_unpackhi_epi64(u[i], u[i + 4]));
    }
#else
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = 0; j < 8; ++j)
            std::memcpy(&to[j * toStride + i], in + 2 * (i * fromStride + j), sizeof(short));
#endif
}

// Grid index of the top-left cell of block (bx, by); cell (dx, dy) of the block lies
// dy * GRID_SIZE + dx further on, in every layer and in the kinds.
constexpr int BlockOrigin(int bx, int by)
{
    return by * BLOCK_SIZE * GRID_SIZE + bx * BLOCK_SIZE;
}

// Block record number `record` runs down block column record / BLOCKS_PER_SIDE.
constexpr int RecordOrigin(int record)
{
    return BlockOrigin(record / CGeoGrid::BLOCKS_PER_SIDE, record % CGeoGrid::BLOCKS_PER_SIDE);
}

// Cells of a block come in file order down each column: cell number c is (c / 8, c % 8).
constexpr int CellOffset(int cell)
{
    return cell % BLOCK_SIZE * GRID_SIZE + cell / BLOCK_SIZE;
}

// Words from the bytes that the archive has buffered, with the length checked by whole records.
class CBufferedWords
{
public:
    static constexpr bool MAY_END_INSIDE_A_RECORD = false;

    explicit CBufferedWords(std::span<const BYTE> bytes)
        : m_begin(bytes.data()), m_next(bytes.data()), m_end(bytes.data() + bytes.size())
    {
    }

    bool Has(std::size_t words) const
    {
        return static_cast<std::size_t>(m_end - m_next) >= 2 * words;
    }
    WORD Next()
    {
        WORD word;
        std::memcpy(&word, m_next, sizeof(word));
        m_next += sizeof(word);
        return word;
    }
    // The bytes from the next word on, and their end, for decoding in bulk.
    const BYTE* Peek() const { return m_next; }
    const BYTE* End() const { return m_end; }
    void Skip(std::size_t words) { m_next += 2 * words; }
    void SkipTo(const BYTE* next) { m_next = next; }
    UINT Consumed() const { return static_cast<UINT>(m_next - m_begin); }

private:
    const BYTE* m_begin;
    const BYTE* m_next;
    const BYTE* m_end;
};

// Words read one by one from the archive, which raises end of file at the first word that the
// data lacks.
class CArchiveWords
{
public:
    static constexpr bool MAY_END_INSIDE_A_RECORD = true;

    explicit CArchiveWords(CArchive& ar) : m_ar(ar) {}

    bool Has(std::size_t) const { return true; }
    WORD Next()
    {
        WORD word;
        m_ar >> word;
        return word;
    }

private:
    CArchive& m_ar;
};

} // namespace

// Every cell of layers 0..m_layers-1 that the load has reached is written, so the strip needs no
// clearing between block columns; cells that no block has reached yet hold anything, and a
// failed load zeroes them in the grid after copying the strip.
struct CGeoGridReader::BlockStrip
{
    CGeoGridStripSink::LayerRows height[CGeoGrid::MAX_LAYERS];
    CGeoGridStripSink::KindRows kind;
    // Written only when the load fills counts.
    CGeoGridStripSink::KindRows count;
};

CGeoGridReader::CGeoGridReader(CGeoGrid& grid, CArchive& ar, CGeoGrid::LayerSet keep,
                               CValueCounts* counts)
    : CGeoGridReader(grid, ar, keep, counts, nullptr)
{
}

CGeoGridReader::CGeoGridReader(CGeoGrid& grid, CArchive& ar, CGeoGridStripSink& sink)
    : CGeoGridReader(grid, ar, CGeoGrid::LayerSet{}, nullptr, &sink)
{
}

CGeoGridReader::CGeoGridReader(CGeoGrid& grid, CArchive& ar, CGeoGrid::LayerSet keep,
                               CValueCounts* counts, CGeoGridStripSink* sink)
    : m_grid(grid), m_ar(ar), m_keep(keep), m_counts(counts), m_sink(sink), m_strip(TakeStrip()),
      m_image()
{
}

// A thread's loads follow one another, so each keeps the strip of the one before: its 4.5 MiB
// are mapped and faulted in once per thread, not once per file.
thread_local std::unique_ptr<CGeoGridReader::BlockStrip> CGeoGridReader::s_spareStrip;

CGeoGridReader::~CGeoGridReader()
{
    s_spareStrip = std::move(m_strip);
}

std::unique_ptr<CGeoGridReader::BlockStrip> CGeoGridReader::TakeStrip()
{
    return s_spareStrip ? std::move(s_spareStrip) : std::make_unique_for_overwrite<BlockStrip>();
}

// Every cell of the layers that this or an earlier load used is written once, values and zeros
// alike, so nothing needs clearing before: the grid only hands back the layers above. Should the
// file break off, what the earlier load left after the break is zeroed then.
void CGeoGridReader::Read()
{
    CProgressScope progress("Reading data file ...");
    m_layers = BeginLoad();
    int bx = 0, by = 0;
    try
    {
        m_ar.Read(m_grid.m_header, CGeoGrid::HEADER_SIZE);
        for (; bx < CGeoGrid::BLOCKS_PER_SIDE; ++bx)
        {
            progress.SetPercent(bx * 100.0 / (CGeoGrid::BLOCKS_PER_SIDE - 1));
            for (by = 0; by < CGeoGrid::BLOCKS_PER_SIDE; ++by)
                ReadBlock(bx, by);
            if (bx % STRIP_BLOCKS == STRIP_BLOCKS - 1)
                FlushStrip(bx / STRIP_BLOCKS);
        }
    }
    catch (...)
    {
        // The grid keeps what was read before the error; the strip's cells after it are
        // zeroed with the rest.
        const int record = bx * CGeoGrid::BLOCKS_PER_SIDE + by;
        if (!m_sink)
        {
            CopyStripToGrid(bx / STRIP_BLOCKS, record);
            StoreBegunCells(record);
            ZeroUnread(record);
        }
        EndLoad(record + 1);
        throw;
    }
    EndLoad(BLOCK_COUNT);
}

int CGeoGridReader::BeginLoad()
{
    if (!m_sink)
        return m_grid.BeginLoad(m_keep);
    m_grid.Clear();
    return 0;
}

void CGeoGridReader::EndLoad(int records)
{
    if (m_sink)
        return m_grid.EndLoad(0, 0);
    m_grid.EndLoad(m_valueLayers, records);
    if (m_counts)
        m_counts->SetWrittenRecords(records);
}

CGeoGrid::LayerSet CGeoGridReader::GridLayers() const
{
    return m_keep & CGeoGrid::LayerSet((1u << m_layers) - 1);
}

// A block is decoded straight from the archive's buffer when the buffer holds all of it, if need
// be after a refill. Only a block larger than the buffer, or one that the data ends inside, is
// read word by word, so that end of file comes at exactly the word where the data ends. A try
// that comes up short leaves the block's image as reading the same words one by one would, and
// the reading that follows starts the block over.
void CGeoGridReader::ReadBlock(int bx, int by)
{
    for (const UINT want : {COMPLEX_RECORD, std::numeric_limits<UINT>::max()})
    {
        CBufferedWords buffered(m_ar.Buffered(want));
        if (DecodeBlock(buffered, bx, by))
        {
            m_ar.Skip(buffered.Consumed());
            m_cellsBegun = 0;
            return;
        }
    }
    CArchiveWords words(m_ar);
    DecodeBlock(words, bx, by);
    m_cellsBegun = 0;
}

template <typename Words> bool CGeoGridReader::DecodeBlock(Words& words, int bx, int by)
{
    if (!words.Has(1))
        return false;
    const WORD type = words.Next();
    if (type == TYPE_FLAT)
        return DecodeFlatBlock(words, bx, by);
    if (type == TYPE_COMPLEX)
        return DecodeComplexBlock(words, bx, by);
    if (type < TYPE_COMPLEX)
        AfxThrowArchiveException(CArchiveException::badSchema, m_ar.GetFile()->GetFilePath());
    return DecodeMultiLayerBlock(words, bx, by);
}

void CGeoGridReader::UseLayers(int layers)
{
    m_grid.m_nLayerCount = std::max<WORD>(m_grid.m_nLayerCount, layers);
    WriteLayers(layers);
}

// The strip's cells decoded before had no values in the new layers.
void CGeoGridReader::WriteLayers(int layers)
{
    m_valueLayers = std::max(m_valueLayers, layers);
    if (layers <= m_layers)
        return;
    std::memset(m_strip->height[m_layers], 0, (layers - m_layers) * sizeof(m_strip->height[0]));
    m_layers = layers;
}

void CGeoGridReader::FlushStrip(int strip)
{
    if (!m_sink)
        return CopyStripToGrid(strip, BLOCK_COUNT);
    m_sink->TakeStrip(strip, std::span(m_strip->height, m_layers), m_strip->kind);
}

// The strip's whole block columns before `reached` go in full, the column that `reached` lies in
// down to its block; each row is shorter than the one above or as long.
void CGeoGridReader::CopyStripToGrid(int strip, int reached)
{
    const BlockStrip& s = *m_strip;
    const CGeoGrid::LayerSet layers = GridLayers();
    const int x0 = strip * STRIP_WIDTH;
    const int inStrip = std::clamp(reached - strip * STRIP_BLOCKS * CGeoGrid::BLOCKS_PER_SIDE, 0,
                                   STRIP_BLOCKS * CGeoGrid::BLOCKS_PER_SIDE);
    const int wholeColumns = inStrip / CGeoGrid::BLOCKS_PER_SIDE;
    const int rowsOfNext = inStrip % CGeoGrid::BLOCKS_PER_SIDE * BLOCK_SIZE;
    for (int y = 0; y < CGeoGrid::GRID_SIZE; ++y)
    {
        const int cells = (wholeColumns + (y < rowsOfNext ? 1 : 0)) * BLOCK_SIZE;
        if (cells == 0)
            break;
        const int row = y * CGeoGrid::GRID_SIZE + x0;
        for (int k = 0; k < m_layers; ++k)
            if (layers[k])
                StreamCopy(&m_grid.m_height[k][row], s.height[k][y], cells * sizeof(short));
        StreamCopy(&m_grid.m_kind[row], s.kind[y], cells);
        if (m_counts)
            StreamCopy(&m_counts->m_count[row], s.count[y], cells);
    }
    StreamFence();
}

// Row dy of the block holds cells dy, 8 + dy, ..., 56 + dy of the image: their transpose gives
// the row in every layer.
void CGeoGridReader::StoreBlock(int bx, int by)
{
    BlockStrip& s = *m_strip;
    const int x = StripColumn(bx);
    for (int dy = 0; dy < BLOCK_SIZE; ++dy)
    {
        const int y = by * BLOCK_SIZE + dy;
        short layerRows[CGeoGrid::MAX_LAYERS][BLOCK_SIZE];
        Transpose(m_image.cell[dy], BLOCK_SIZE * CGeoGrid::MAX_LAYERS, layerRows[0], BLOCK_SIZE);
        for (int k = 0; k < m_layers; ++k)
            std::memcpy(&s.height[k][y][x], layerRows[k], sizeof(layerRows[k]));
        std::fill_n(&s.kind[y][x], BLOCK_SIZE, m_image.kind);
        if (m_counts)
            for (int dx = 0; dx < BLOCK_SIZE; ++dx)
                s.count[y][x + dx] = m_image.count[dx * BLOCK_SIZE + dy];
    }
}

void CGeoGridReader::StoreBegunCells(int record)
{
    const CGeoGrid::LayerSet layers = GridLayers();
    for (int cell = 0; cell < m_cellsBegun; ++cell)
    {
        const int at = RecordOrigin(record) + CellOffset(cell);
        for (int k = 0; k < m_layers; ++k)
            if (layers[k])
                m_grid.m_height[k][at] = m_image.cell[cell][k];
        m_grid.m_kind[at] = m_image.kind;
        if (m_counts)
            m_counts->m_count[at] = m_image.count[cell];
    }
}

// Only the grid's layers below m_layers can hold anything there: the others were handed back,
// and the strip's copy wrote no further. Nothing lies beyond what the earlier loads wrote.
void CGeoGridReader::ZeroUnread(int record)
{
    const int bx = record / CGeoGrid::BLOCKS_PER_SIDE, by = record % CGeoGrid::BLOCKS_PER_SIDE;
    const int x = bx * BLOCK_SIZE, y = by * BLOCK_SIZE;
    if (record < BLOCK_COUNT)
    {
        for (int cell = m_cellsBegun; cell < CELLS_PER_BLOCK; ++cell)
        {
            const int cx = x + cell / BLOCK_SIZE, cy = y + cell % BLOCK_SIZE;
            ZeroArea(cx, cx + 1, cy, cy + 1);
        }
    }
    const int countsEnd = m_counts ? m_counts->GetWrittenRecords() : 0;
    ZeroRecords(record + 1, std::max(m_grid.GetWrittenRecords(), countsEnd));
}

// Runs down each block column as the file does: whole columns at once, the rest block by block.
void CGeoGridReader::ZeroRecords(int from, int to)
{
    constexpr int COLUMN = CGeoGrid::BLOCKS_PER_SIDE;
    while (from < to)
    {
        const int bx = from / COLUMN, by = from % COLUMN;
        if (by == 0 && to - from >= COLUMN)
        {
            const int columns = (to - from) / COLUMN;
            ZeroArea(bx * BLOCK_SIZE, (bx + columns) * BLOCK_SIZE, 0, GRID_SIZE);
            from += columns * COLUMN;
            continue;
        }
        const int byEnd = std::min(COLUMN, by + (to - from));
        ZeroArea(bx * BLOCK_SIZE, (bx + 1) * BLOCK_SIZE, by * BLOCK_SIZE, byEnd * BLOCK_SIZE);
        from += byEnd - by;
    }
}

void CGeoGridReader::ZeroArea(int x0, int x1, int y0, int y1)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    const CGeoGrid::LayerSet layers = GridLayers();
    if (x0 == 0 && x1 == GRID_SIZE)
    {
        if (m_counts)
            m_counts->ZeroRows(y0, y1);
        return m_grid.ZeroRows(layers, y0, y1);
    }
    const auto cells = static_cast<std::size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y)
    {
        const int at = y * GRID_SIZE + x0;
        for (int k = 0; k < m_layers; ++k)
            if (layers[k])
                std::memset(&m_grid.m_height[k][at], 0, cells * sizeof(short));
        std::memset(&m_grid.m_kind[at], 0, cells);
        if (m_counts)
            std::memset(&m_counts->m_count[at], 0, cells);
    }
}

template <typename Words> bool CGeoGridReader::DecodeFlatBlock(Words& words, int bx, int by)
{
    if (!words.Has(2))
        return false;
    UseLayers(2);
    const BlockRow a = FilledRow(static_cast<short>(words.Next()));
    const BlockRow b = FilledRow(static_cast<short>(words.Next()));
    BlockStrip& s = *m_strip;
    const int layers = m_layers;
    const int x = StripColumn(bx);
    for (int y = by * BLOCK_SIZE; y < (by + 1) * BLOCK_SIZE; ++y)
    {
        StoreRow(&s.height[0][y][x], a);
        StoreRow(&s.height[1][y][x], b);
        for (int k = 2; k < layers; ++k)
            StoreRow(&s.height[k][y][x], BlockRow{});
        std::fill_n(&s.kind[y][x], BLOCK_SIZE, BLOCK_FLAT);
        if (m_counts)
            std::fill_n(&s.count[y][x], BLOCK_SIZE, CValueCounts::FLAT_VALUES);
    }
    return true;
}

// The record runs down each column of the block, so its transpose gives the block's rows.
template <typename Words> bool CGeoGridReader::DecodeComplexBlock(Words& words, int bx, int by)
{
    if (!words.Has(CELLS_PER_BLOCK))
        return false;
    UseLayers(1);
    m_image.kind = BLOCK_COMPLEX;
    if constexpr (Words::MAY_END_INSIDE_A_RECORD)
    {
        for (int cell = 0; cell < CELLS_PER_BLOCK; ++cell)
        {
            std::fill(std::begin(m_image.cell[cell]), std::end(m_image.cell[cell]), 0);
            m_image.cell[cell][0] = static_cast<short>(words.Next());
            m_image.count[cell] = CValueCounts::COMPLEX_VALUES;
            // A cell read on its own is kept should the data end at the next word.
            m_cellsBegun = cell + 1;
        }
        StoreBlock(bx, by);
    }
    else
    {
        BlockStrip& s = *m_strip;
        const int x = StripColumn(bx), y = by * BLOCK_SIZE;
        Transpose(words.Peek(), BLOCK_SIZE, &s.height[0][y][x], STRIP_WIDTH);
        words.Skip(CELLS_PER_BLOCK);
        for (int dy = 0; dy < BLOCK_SIZE; ++dy)
        {
            for (int k = 1; k < m_layers; ++k)
                StoreRow(&s.height[k][y + dy][x], BlockRow{});
            std::fill_n(&s.kind[y + dy][x], BLOCK_SIZE, BLOCK_COMPLEX);
            if (m_counts)
                std::fill_n(&s.count[y + dy][x], BLOCK_SIZE, CValueCounts::COMPLEX_VALUES);
        }
    }
    return true;
}

// Every cell fills all eight layers of its image, values then zeros, with the same few steps
// whatever its count. A try that comes up short still counts the cells whose values it read.
template <typename Words> bool CGeoGridReader::DecodeMultiLayerBlock(Words& words, int bx, int by)
{
    m_image.kind = BLOCK_MULTILAYER;
    if constexpr (Words::MAY_END_INSIDE_A_RECORD)
    {
        for (int cell = 0; cell < CELLS_PER_BLOCK; ++cell)
        {
            const WORD count = words.Next();
            const int kept = std::min<int>(count, CGeoGrid::MAX_LAYERS);
            short* const image = BeginMultiLayerCell(cell, kept);
            // The values read count even when the data ends before the last of them.
            for (int i = 0; i < count; ++i)
            {
                const WORD value = words.Next();
                if (i < kept)
                    image[i] = static_cast<short>(value);
                m_image.count[cell] = static_cast<BYTE>(std::min(i + 1, CValueCounts::MOST));
            }
            CountValues(count);
        }
    }
    else
    {
        const BYTE* next = words.Peek();
        const BYTE* const end = words.End();
        WORD deepest = m_grid.m_nLayerCount;
        for (int cell = 0; cell < CELLS_PER_BLOCK; ++cell)
        {
            const std::size_t left = static_cast<std::size_t>(end - next);
            if (left < 2)
            {
                m_cellsBegun = std::max(m_cellsBegun, cell);
                CountValues(deepest);
                return false;
            }
            WORD count;
            std::memcpy(&count, next, sizeof(count));
            next += sizeof(count);
            const int kept = std::min<int>(count, CGeoGrid::MAX_LAYERS);
            if (left - 2 < 2 * std::size_t{count})
            {
                BeginMultiLayerCell(cell, kept);
                CountValues(deepest);
                return false;
            }
            if (kept > m_layers)
                WriteLayers(kept);
            short* const image = m_image.cell[cell];
            LoadCell(next, kept, left - 2 >= sizeof(m_image.cell[cell]), image);
            m_image.count[cell] = static_cast<BYTE>(std::min<int>(count, CValueCounts::MOST));
            next += 2 * std::size_t{count};
            deepest = std::max(deepest, count);
        }
        words.SkipTo(next);
        CountValues(deepest);
    }
    StoreBlock(bx, by);
    return true;
}

// The cell has its kind from now on, and zeros above the values read, should they not all come;
// its count is the values read.
short* CGeoGridReader::BeginMultiLayerCell(int cell, int kept)
{
    WriteLayers(kept);
    short* const image = m_image.cell[cell];
    // A try before this one may have started on the cell, and then read at least as much.
    if (cell >= m_cellsBegun)
        std::fill_n(image, CGeoGrid::MAX_LAYERS, 0);
    m_image.count[cell] = 0;
    m_cellsBegun = std::max(m_cellsBegun, cell + 1);
    return image;
}

void CGeoGridReader::CountValues(WORD count)
{
    m_grid.m_nLayerCount =
        std::min<WORD>(std::max(m_grid.m_nLayerCount, count), CGeoGrid::MAX_LAYERS);
    m_valueLayers = std::max<int>(m_valueLayers, m_grid.m_nLayerCount);
}
