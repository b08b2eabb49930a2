#include "geodata/GeoGridReader.h"

#include "base/Archive.h"
#include "base/File.h"
#include "base/ProgressScope.h"
#include "base/StreamingStore.h"
#include "geodata/GeoGrid.h"
#include "geodata/GeoGridStripSink.h"
#include "geodata/ValueCounts.h"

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

constexpr WORD TYPE_FLAT = CGeoGrid::FLAT_TYPE_WORD;
constexpr WORD TYPE_COMPLEX = CGeoGrid::COMPLEX_TYPE_WORD;
constexpr int GRID_SIZE = CGeoGrid::GRID_SIZE;
constexpr int BLOCK_SIZE = CGeoGrid::BLOCK_SIZE;
constexpr int CELLS_PER_BLOCK = BLOCK_SIZE * BLOCK_SIZE;
constexpr int BLOCK_COUNT = CGeoGrid::BLOCKS_PER_SIDE * CGeoGrid::BLOCKS_PER_SIDE;
// Bytes of a complex block record, the largest of fixed size; a buffer that holds fewer is
// refilled before a block is decoded from it.
constexpr UINT COMPLEX_RECORD = 2 + 2 * CELLS_PER_BLOCK;
// Bytes after the type word of a multi-layer record whose cells have up to eight values each, at
// the most.
constexpr std::size_t SHORT_CELLS_BYTES = CELLS_PER_BLOCK * 2 * (1 + CGeoGrid::MAX_LAYERS);

// The file runs down each column of blocks while the grid lies in rows, so a block written
// straight into the grid touches a new page with every row, and each cache line of a row is
// fetched to be filled by four blocks in turn. The reader therefore decodes STRIP_BLOCKS block
// columns into a strip, each block's rows in a place of their own (a flat block only its two
// values), and then writes the strip into the grid row after row, each row of every layer in one
// run of STRIP_WIDTH cells with stores that bypass the cache.
constexpr int STRIP_BLOCKS = CGeoGridStripSink::STRIP_BLOCKS;
constexpr int STRIP_WIDTH = CGeoGridStripSink::STRIP_WIDTH;
constexpr int STRIP_BLOCK_COUNT = STRIP_BLOCKS * CGeoGrid::BLOCKS_PER_SIDE;

// A strip's blocks lie row by row: block (bx, by) is number StripBlock(bx, by) of its strip.
constexpr int StripBlock(int bx, int by)
{
    return by * STRIP_BLOCKS + bx % STRIP_BLOCKS;
}

// Eight cells of a layer, filled with one 16-byte store.
using BlockRow = std::array<short, BLOCK_SIZE>;

static_assert(BLOCK_SIZE == 8);

constexpr BlockRow FilledRow(short value)
{
    return {value, value, value, value, value, value, value, value};
}

constexpr BlockRow ZERO_ROW{};

// A row of eight cells into a run of the grid that nothing reads soon; `to` is 16-byte aligned.
inline void StreamRow(short* to, const BlockRow& row)
{
#if defined(__SSE2__)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.data())));
#else
    std::memcpy(to, row.data(), sizeof(row));
#endif
}

// The same for the eight bytes of two blocks' kinds or counts each; `to` is 16-byte aligned.
inline void StreamBytes(BYTE* to, const std::array<BYTE, BLOCK_SIZE>& left,
                        const std::array<BYTE, BLOCK_SIZE>& right)
{
#if defined(__SSE2__)
    const __m128i bytes =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(left.data())),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(right.data())));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), bytes);
#else
    std::memcpy(to, left.data(), sizeof(left));
    std::memcpy(to + sizeof(left), right.data(), sizeof(right));
#endif
}

constexpr std::array<BYTE, BLOCK_SIZE> FilledBytes(BYTE value)
{
    return {value, value, value, value, value, value, value, value};
}

constexpr std::array<BYTE, BLOCK_SIZE> NO_COUNTS{};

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

// The bytes after a cell's `count` values at `from`. The next cell's count lies there, so in a
// run of multi-layer cells each count's address would wait on the load of the one before (a
// chain of about 6 cycles a cell); taking the few common counts as branches lets the processor
// predict the next address instead. The empty statements keep the compiler from folding the
// cases back into one sum.
inline const BYTE* PastValues(const BYTE* from, WORD count)
{
    const auto past = [from]<int VALUES>()
    {
        const BYTE* next = from + 2 * VALUES;
        asm("" : "+r"(next));
        return next;
    };
    switch (count)
    {
    case 0:
        return past.template operator()<0>();
    case 1:
        return past.template operator()<1>();
    case 2:
        return past.template operator()<2>();
    case 3:
        return past.template operator()<3>();
    case 4:
        return past.template operator()<4>();
    case 5:
        return past.template operator()<5>();
    case 6:
        return past.template operator()<6>();
    case 7:
        return past.template operator()<7>();
    case 8:
        return past.template operator()<8>();
    default:
        return from + 2 * std::size_t{count};
    }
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

// Whether `bytes` begin a multi-layer block record that they may not hold whole. Such a block
// waits for the refill that the reader asks for, which lets it take all its cells with one check.
bool AwaitsRefill(std::span<const BYTE> bytes)
{
    if (bytes.size() < 2 || bytes.size() >= 2 + SHORT_CELLS_BYTES)
        return false;
    WORD type;
    std::memcpy(&type, bytes.data(), sizeof(type));
    return type > TYPE_COMPLEX;
}

} // namespace

// Every block that the load has reached has its kind and, by its kind, its values: a flat block
// its two, a complex block layer 0 of its image, a multi-layer block layers 0..m_layers-1 of it
// and its counts. So the strip needs no clearing between block columns; a block that the load
// has not reached holds anything until a failed load marks it empty.
struct CGeoGridReader::BlockStrip
{
    // Each block's rows of layer k, top to bottom; a layer's pages are touched only once a block
    // has values in it.
    BlockRow image[CGeoGrid::MAX_LAYERS][STRIP_BLOCK_COUNT][BLOCK_SIZE];
    // The two values of each flat block, each filling a row.
    BlockRow flat[STRIP_BLOCK_COUNT][2];
    // How many values each cell of a multi-layer block holds, by rows; only when the load fills
    // counts.
    std::array<BYTE, BLOCK_SIZE> count[STRIP_BLOCK_COUNT][BLOCK_SIZE];
    BYTE kind[STRIP_BLOCK_COUNT];
};

// The strip's rows as a sink takes them; made only for a load into a sink.
struct CGeoGridReader::SinkRows
{
    CGeoGridStripSink::LayerRows height[CGeoGrid::MAX_LAYERS];
    CGeoGridStripSink::KindRows kind;
    CGeoGridStripSink::KindRows count;
};

// Where the rows of a strip go: the first cell of row 0 in each layer that is written (null for
// the others), in the kinds and in the counts (null without them), and the cells from one row
// to the next.
struct CGeoGridReader::RowTarget
{
    short* height[CGeoGrid::MAX_LAYERS];
    BYTE* kind;
    BYTE* count;
    std::size_t stride;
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
    : m_grid(grid), m_ar(ar), m_keep(keep), m_counts(counts), m_sink(sink),
      m_keepsCounts(counts || (sink && sink->WantsCounts())), m_strip(TakeStrip()),
      m_sinkRows(sink ? std::make_unique_for_overwrite<SinkRows>() : nullptr), m_image()
{
}

// A thread's loads follow one another, so each keeps the strip of the one before: its pages
// are mapped and faulted in once per thread, not once per file.
thread_local std::unique_ptr<CGeoGridReader::BlockStrip> CGeoGridReader::s_spareStrip;
thread_local bool CGeoGridReader::s_keepStrips = true;

CGeoGridReader::~CGeoGridReader()
{
    if (s_keepStrips)
        s_spareStrip = std::move(m_strip);
}

void CGeoGridReader::KeepStrips(bool keep)
{
    s_keepStrips = keep;
    if (!keep)
        s_spareStrip.reset();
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
            for (by = 0; by < CGeoGrid::BLOCKS_PER_SIDE;)
                ReadBlocks(bx, by);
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
            EmptyUnreadBlocks(bx, by);
            CopyStripToGrid(bx / STRIP_BLOCKS, record);
            StoreBegunCells(record);
            ZeroUnread(record);
        }
        EndLoad(record + 1);
        throw;
    }
    EndLoad(BLOCK_COUNT);
}

void CGeoGridReader::EndLoad(int records)
{
    if (m_sink)
        return m_grid.EndLoad(0, 0);
    m_grid.EndLoad(m_valueLayers, records);
}

int CGeoGridReader::BeginLoad()
{
    if (!m_sink)
        return m_grid.BeginLoad(m_keep);
    m_grid.Clear();
    return 0;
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
    for (const UINT want : {FirstWant(), std::numeric_limits<UINT>::max()})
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

// Decodes blocks from the archive's buffer for as long as it holds them whole; a block that it
// cannot hold is read on its own.
void CGeoGridReader::ReadBlocks(int bx, int& by)
{
    CBufferedWords buffered(m_ar.Buffered(FirstWant()));
    UINT consumed = 0;
    while (by < CGeoGrid::BLOCKS_PER_SIDE && !AwaitsRefill({buffered.Peek(), buffered.End()}) &&
           DecodeBlock(buffered, bx, by))
    {
        consumed = buffered.Consumed();
        m_cellsBegun = 0;
        ++by;
    }
    m_ar.Skip(consumed);
    if (consumed != 0)
        return;
    // By must name the block that an error comes in.
    ReadBlock(bx, by);
    ++by;
}

UINT CGeoGridReader::FirstWant()
{
    return AwaitsRefill(m_ar.Buffered(COMPLEX_RECORD)) ? 2 + SHORT_CELLS_BYTES : COMPLEX_RECORD;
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
    if (m_grid.m_nLayerCount >= layers && m_valueLayers >= layers)
        return;
    m_grid.m_nLayerCount = std::max<WORD>(m_grid.m_nLayerCount, layers);
    WriteLayers(layers);
}

// The strip's multi-layer blocks decoded before had no values in the new layers; the other
// blocks read no image there.
void CGeoGridReader::WriteLayers(int layers)
{
    m_valueLayers = std::max(m_valueLayers, layers);
    if (layers <= m_layers)
        return;
    if (m_stripHasMultiLayer)
        std::memset(m_strip->image[m_layers], 0, (layers - m_layers) * sizeof(m_strip->image[0]));
    m_layers = layers;
}

void CGeoGridReader::FlushStrip(int strip)
{
    if (!m_sink)
    {
        CopyStripToGrid(strip, BLOCK_COUNT);
        return;
    }
    SinkRows& rows = *m_sinkRows;
    RowTarget target{
        {}, &rows.kind[0][0], m_keepsCounts ? &rows.count[0][0] : nullptr, STRIP_WIDTH};
    for (int k = 0; k < m_layers; ++k)
        target.height[k] = &rows.height[k][0][0];
    CopyStrip(target, STRIP_BLOCK_COUNT);
    if (m_keepsCounts)
        m_sink->TakeCounts(strip, rows.count);
    m_sink->TakeStrip(strip, std::span(rows.height, m_layers), rows.kind);
    m_stripHasMultiLayer = false;
}

void CGeoGridReader::CopyStripToGrid(int strip, int reached)
{
    const CGeoGrid::LayerSet layers = GridLayers();
    const int x0 = strip * STRIP_WIDTH;
    RowTarget target{
        {}, &m_grid.m_kind[x0], m_counts ? &m_counts->m_count[x0] : nullptr, GRID_SIZE};
    for (int k = 0; k < m_layers; ++k)
        if (layers[k])
            target.height[k] = &m_grid.m_height[k][x0];
    CopyStrip(target, std::clamp(reached - strip * STRIP_BLOCK_COUNT, 0, STRIP_BLOCK_COUNT));
    StreamFence();
    m_stripHasMultiLayer = false;
}

// Blocks from (bx, by) on in file order, to the strip's end, read as empty flat blocks.
void CGeoGridReader::EmptyUnreadBlocks(int bx, int by)
{
    BlockStrip& s = *m_strip;
    for (int column = bx; column < (bx / STRIP_BLOCKS + 1) * STRIP_BLOCKS; ++column)
    {
        for (int row = column == bx ? by : 0; row < CGeoGrid::BLOCKS_PER_SIDE; ++row)
        {
            const int block = StripBlock(column, row);
            s.kind[block] = BLOCK_FLAT;
            s.flat[block][0] = s.flat[block][1] = ZERO_ROW;
        }
    }
}

// One block row of the strip at a time: where each block's rows of each layer come from, then
// its eight rows, each layer's row of the strip in one run. Of a strip that a load broke off in,
// the rows of blocks that it reached: the whole block columns, then the column it broke in down
// to its block. Blocks after it that share those rows go too, as the empty blocks they are: zeros
// and no values.
void CGeoGridReader::CopyStrip(const RowTarget& to, int reached)
{
    const BlockStrip& s = *m_strip;
    const int layers = m_layers;
    constexpr int COLUMN = CGeoGrid::BLOCKS_PER_SIDE;
    const int reachedColumns = (reached + COLUMN - 1) / COLUMN;
    const int blockRows = reachedColumns > 1 ? COLUMN : reached;
    // Kinds and counts go two blocks at a time.
    const int columns = std::min(STRIP_BLOCKS, (reachedColumns + 1) & ~1);
    for (int by = 0; by < blockRows; ++by)
    {
        // Row dy of block j in layer k is source[k][j][dy & rowMask[k][j]].
        const BlockRow* source[CGeoGrid::MAX_LAYERS][STRIP_BLOCKS];
        int rowMask[CGeoGrid::MAX_LAYERS][STRIP_BLOCKS];
        std::array<BYTE, BLOCK_SIZE> kinds[STRIP_BLOCKS];
        const std::array<BYTE, BLOCK_SIZE>* counts[STRIP_BLOCKS];
        int countMask[STRIP_BLOCKS];
        // Counts go only where a multi-layer block lies: the others' cells hold what their kind
        // says, and their counts' memory is never touched.
        bool counted[STRIP_BLOCKS / 2] = {};
        for (int j = 0; j < columns; ++j)
        {
            const int block = by * STRIP_BLOCKS + j;
            const BYTE kind = s.kind[block];
            kinds[j] = FilledBytes(kind);
            for (int k = 0; k < layers; ++k)
            {
                const bool hasImage = kind == BLOCK_MULTILAYER || (kind == BLOCK_COMPLEX && k == 0);
                source[k][j] = hasImage                      ? s.image[k][block]
                               : kind == BLOCK_FLAT && k < 2 ? &s.flat[block][k]
                                                             : &ZERO_ROW;
                rowMask[k][j] = hasImage ? BLOCK_SIZE - 1 : 0;
            }
            const bool multiLayer = kind == BLOCK_MULTILAYER;
            counts[j] = multiLayer ? s.count[block] : &NO_COUNTS;
            countMask[j] = multiLayer ? BLOCK_SIZE - 1 : 0;
            counted[j / 2] |= multiLayer;
        }
        for (int dy = 0; dy < BLOCK_SIZE; ++dy)
        {
            const std::size_t row = (by * BLOCK_SIZE + dy) * to.stride;
            for (int k = 0; k < layers; ++k)
                if (short* const out = to.height[k])
                    for (int j = 0; j < columns; ++j)
                        StreamRow(out + row + j * BLOCK_SIZE, source[k][j][dy & rowMask[k][j]]);
            for (int j = 0; j < columns; j += 2)
                StreamBytes(to.kind + row + j * BLOCK_SIZE, kinds[j], kinds[j + 1]);
            if (to.count)
                for (int j = 0; j < columns; j += 2)
                    if (counted[j / 2])
                        StreamBytes(to.count + row + j * BLOCK_SIZE, counts[j][dy & countMask[j]],
                                    counts[j + 1][dy & countMask[j + 1]]);
        }
    }
}

// Row dy of the block holds cells dy, 8 + dy, ..., 56 + dy of the image: their transpose gives
// the row in every layer.
void CGeoGridReader::StoreBlock(int bx, int by)
{
    BlockStrip& s = *m_strip;
    const int block = StripBlock(bx, by);
    s.kind[block] = m_image.kind;
    m_stripHasMultiLayer |= m_image.kind == BLOCK_MULTILAYER;
    for (int dy = 0; dy < BLOCK_SIZE; ++dy)
    {
        short layerRows[CGeoGrid::MAX_LAYERS][BLOCK_SIZE];
        Transpose(m_image.cell[dy], BLOCK_SIZE * CGeoGrid::MAX_LAYERS, layerRows[0], BLOCK_SIZE);
        for (int k = 0; k < m_layers; ++k)
            std::memcpy(&s.image[k][block][dy], layerRows[k], sizeof(layerRows[k]));
        if (m_keepsCounts)
            for (int dx = 0; dx < BLOCK_SIZE; ++dx)
                s.count[block][dy][dx] = m_image.count[dx * BLOCK_SIZE + dy];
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
        if (m_counts && m_image.kind == BLOCK_MULTILAYER)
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
    ZeroRecords(record + 1, m_grid.GetWrittenRecords());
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
        return m_grid.ZeroRows(layers, y0, y1);
    const auto cells = static_cast<std::size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y)
    {
        const int at = y * GRID_SIZE + x0;
        for (int k = 0; k < m_layers; ++k)
            if (layers[k])
                std::memset(&m_grid.m_height[k][at], 0, cells * sizeof(short));
        std::memset(&m_grid.m_kind[at], 0, cells);
    }
}

template <typename Words> bool CGeoGridReader::DecodeFlatBlock(Words& words, int bx, int by)
{
    if (!words.Has(2))
        return false;
    UseLayers(2);
    BlockStrip& s = *m_strip;
    const int block = StripBlock(bx, by);
    s.flat[block][0] = FilledRow(static_cast<short>(words.Next()));
    s.flat[block][1] = FilledRow(static_cast<short>(words.Next()));
    s.kind[block] = BLOCK_FLAT;
    return true;
}

// In bytes that hold 64 cells of up to eight values each, nothing is checked but each count.
int CGeoGridReader::DecodeShortCells(const BYTE*& next, WORD& deepest)
{
    const BYTE* at = next;
    WORD most = 0;
    int cell = 0;
    for (; cell < CELLS_PER_BLOCK; ++cell)
    {
        WORD count;
        std::memcpy(&count, at, sizeof(count));
        if (count > CGeoGrid::MAX_LAYERS)
            break;
        LoadCell(at + sizeof(count), count, true, m_image.cell[cell]);
        m_image.count[cell] = static_cast<BYTE>(count);
        most = std::max(most, count);
        at = PastValues(at + sizeof(count), count);
    }
    if (most > m_layers)
        WriteLayers(most);
    deepest = std::max(deepest, most);
    next = at;
    return cell;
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
        const int block = StripBlock(bx, by);
        Transpose(words.Peek(), BLOCK_SIZE, s.image[0][block][0].data(), BLOCK_SIZE);
        words.Skip(CELLS_PER_BLOCK);
        s.kind[block] = BLOCK_COMPLEX;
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
        int cell = 0;
        if (static_cast<std::size_t>(end - next) >= SHORT_CELLS_BYTES)
            cell = DecodeShortCells(next, deepest);
        for (; cell < CELLS_PER_BLOCK; ++cell)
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
            next = PastValues(next, count);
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
