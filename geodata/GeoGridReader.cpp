#include "geodata/GeoGridReader.h"

#include "geodata/GeoGrid.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/ProgressScope.h"
#include "platform/StreamingStore.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

namespace
{

// Words are copied from the archive's buffer as they lie there, little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr WORD TYPE_FLAT = 0x0000;
constexpr WORD TYPE_COMPLEX = 0x0040;
constexpr int CELLS_PER_BLOCK = CGeoGrid::BLOCK_SIZE * CGeoGrid::BLOCK_SIZE;
// Bytes of a complex block record, the largest of fixed size; a buffer that holds fewer is
// refilled before a block is decoded from it.
constexpr UINT COMPLEX_RECORD = 2 + 2 * CELLS_PER_BLOCK;

// The file runs down each column of blocks while the grid lies in rows, so a block written
// straight into the grid touches a new page with every row, and rows of neighbouring block
// columns that share cache lines are evicted before they are reused. The reader therefore
// decodes STRIP_BLOCKS block columns into a strip, which has the grid's layout but only
// STRIP_WIDTH cells a row, and copies it into the grid row by row in runs of whole cache lines.
constexpr int STRIP_BLOCKS = 8;
constexpr int STRIP_WIDTH = STRIP_BLOCKS * CGeoGrid::BLOCK_SIZE;

// Column of block column bx's first cell within its strip.
inline int StripColumn(int bx)
{
    return bx % STRIP_BLOCKS * CGeoGrid::BLOCK_SIZE;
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
    void Skip(std::size_t words) { m_next += 2 * words; }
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
    void Skip(std::size_t words)
    {
        for (; words > 0; --words)
            Next();
    }

private:
    CArchive& m_ar;
};

} // namespace

// All 0 between strips.
struct CGeoGridReader::BlockStrip
{
    short height[CGeoGrid::MAX_LAYERS][CGeoGrid::GRID_SIZE][STRIP_WIDTH];
    BYTE kind[CGeoGrid::GRID_SIZE][STRIP_WIDTH];
    // Layers 0..layers-1 may hold values; the others are still 0.
    int layers;
};

CGeoGridReader::CGeoGridReader(CGeoGrid& grid, CArchive& ar)
    : m_grid(grid), m_ar(ar), m_strip(std::make_unique<BlockStrip>())
{
}

CGeoGridReader::~CGeoGridReader() = default;

void CGeoGridReader::Read()
{
    CProgressScope progress("Reading data file ...");
    m_grid.Clear();
    m_ar.Read(m_grid.m_header, CGeoGrid::HEADER_SIZE);

    int bx = 0;
    try
    {
        for (; bx < CGeoGrid::BLOCKS_PER_SIDE; ++bx)
        {
            progress.SetPercent(bx * 100.0 / (CGeoGrid::BLOCKS_PER_SIDE - 1));
            for (int by = 0; by < CGeoGrid::BLOCKS_PER_SIDE; ++by)
                ReadBlock(bx, by);
            if (bx % STRIP_BLOCKS == STRIP_BLOCKS - 1)
                FlushStrip(bx / STRIP_BLOCKS);
        }
    }
    catch (...)
    {
        // The grid keeps what was read before the error.
        FlushStrip(bx / STRIP_BLOCKS);
        throw;
    }
}

// A block is decoded straight from the archive's buffer when the buffer holds all of it, if need
// be after a refill. Only a block larger than the buffer, or one that the data ends inside, is
// read word by word, so that end of file comes at exactly the word where the data ends. A try
// that comes up short leaves the strip as reading the same words one by one would, and the
// reading that follows starts the block over.
void CGeoGridReader::ReadBlock(int bx, int by)
{
    for (const UINT want : {COMPLEX_RECORD, std::numeric_limits<UINT>::max()})
    {
        CBufferedWords buffered(m_ar.Buffered(want));
        if (DecodeBlock(buffered, bx, by))
        {
            m_ar.Skip(buffered.Consumed());
            return;
        }
    }
    CArchiveWords words(m_ar);
    DecodeBlock(words, bx, by);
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
    UseStripLayers(layers);
}

void CGeoGridReader::UseStripLayers(int layers)
{
    m_strip->layers = std::max(m_strip->layers, layers);
}

// Cells not decoded yet are 0 in the strip as in the cleared grid, so a strip cut short by an
// error leaves the grid as if every block had been written into it directly.
void CGeoGridReader::FlushStrip(int strip)
{
    BlockStrip& s = *m_strip;
    const int x0 = strip * STRIP_WIDTH;
    for (int y = 0; y < CGeoGrid::GRID_SIZE; ++y)
    {
        const int row = y * CGeoGrid::GRID_SIZE + x0;
        for (int k = 0; k < s.layers; ++k)
            StreamCopy(&m_grid.m_height[k][row], s.height[k][y], sizeof(s.height[k][y]));
        StreamCopy(&m_grid.m_kind[row], s.kind[y], sizeof(s.kind[y]));
    }
    StreamFence();
    std::memset(s.height, 0, s.layers * sizeof(s.height[0]));
    std::memset(s.kind, 0, sizeof(s.kind));
    s.layers = 0;
}

template <typename Words> bool CGeoGridReader::DecodeFlatBlock(Words& words, int bx, int by)
{
    if (!words.Has(2))
        return false;
    UseLayers(2);
    const auto a = static_cast<short>(words.Next());
    const auto b = static_cast<short>(words.Next());
    BlockStrip& s = *m_strip;
    const int x = StripColumn(bx);
    for (int y = by * CGeoGrid::BLOCK_SIZE; y < (by + 1) * CGeoGrid::BLOCK_SIZE; ++y)
    {
        std::fill_n(&s.height[0][y][x], CGeoGrid::BLOCK_SIZE, a);
        std::fill_n(&s.height[1][y][x], CGeoGrid::BLOCK_SIZE, b);
        std::fill_n(&s.kind[y][x], CGeoGrid::BLOCK_SIZE, BLOCK_FLAT);
    }
    return true;
}

template <typename Words> bool CGeoGridReader::DecodeComplexBlock(Words& words, int bx, int by)
{
    if (!words.Has(CELLS_PER_BLOCK))
        return false;
    UseLayers(1);
    BlockStrip& s = *m_strip;
    const int x0 = StripColumn(bx);
    for (int x = x0; x < x0 + CGeoGrid::BLOCK_SIZE; ++x)
    {
        for (int y = by * CGeoGrid::BLOCK_SIZE; y < (by + 1) * CGeoGrid::BLOCK_SIZE; ++y)
        {
            s.height[0][y][x] = static_cast<short>(words.Next());
            // A cell read on its own keeps its kind should the data end at the next word.
            if constexpr (Words::MAY_END_INSIDE_A_RECORD)
                s.kind[y][x] = BLOCK_COMPLEX;
        }
    }
    for (int y = by * CGeoGrid::BLOCK_SIZE; y < (by + 1) * CGeoGrid::BLOCK_SIZE; ++y)
        std::fill_n(&s.kind[y][x0], CGeoGrid::BLOCK_SIZE, BLOCK_COMPLEX);
    return true;
}

template <typename Words> bool CGeoGridReader::DecodeMultiLayerBlock(Words& words, int bx, int by)
{
    BlockStrip& s = *m_strip;
    const int x0 = StripColumn(bx);
    for (int x = x0; x < x0 + CGeoGrid::BLOCK_SIZE; ++x)
    {
        for (int y = by * CGeoGrid::BLOCK_SIZE; y < (by + 1) * CGeoGrid::BLOCK_SIZE; ++y)
        {
            if (!words.Has(1))
                return false;
            const WORD count = words.Next();
            s.kind[y][x] = BLOCK_MULTILAYER;
            const int kept = std::min<int>(count, CGeoGrid::MAX_LAYERS);
            // Counted before the values arrive, so that a file ending among them still leaves
            // the strip to be copied and emptied whole.
            UseStripLayers(kept);
            if (!words.Has(count))
                return false;
            for (int i = 0; i < kept; ++i)
                s.height[i][y][x] = static_cast<short>(words.Next());
            words.Skip(count - kept);
            m_grid.m_nLayerCount =
                std::min<WORD>(std::max(m_grid.m_nLayerCount, count), CGeoGrid::MAX_LAYERS);
        }
    }
    return true;
}
