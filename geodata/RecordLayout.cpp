#include "geodata/RecordLayout.h"

#include "base/Archive.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace
{
constexpr int CELLS_PER_BLOCK = CGeoGrid::BLOCK_SIZE * CGeoGrid::BLOCK_SIZE;
constexpr WORD FLAT_TYPE = CGeoGrid::FLAT_TYPE_WORD;
constexpr WORD COMPLEX_TYPE = CGeoGrid::COMPLEX_TYPE_WORD;
constexpr std::uint64_t FLAT_PAYLOAD = 2 * sizeof(WORD);
constexpr std::uint64_t COMPLEX_PAYLOAD = CELLS_PER_BLOCK * sizeof(WORD);
// What the buffered walk asks of the archive: a multi-layer record of up to 15 values a cell.
constexpr UINT BUFFERED_RECORD_BYTES = sizeof(WORD) + CELLS_PER_BLOCK * 16 * sizeof(WORD);

WORD Word(const BYTE* at)
{
    return static_cast<WORD>(at[0] | at[1] << 8);
}
} // namespace

CRecordLayout::CRecordLayout(CArchive& ar)
    : m_offsets(RECORD_COUNT), m_kinds(RECORD_COUNT), m_countsAt(RECORD_COUNT, -1),
      // Room for a count of every cell: it costs memory only where a file's multi-layer blocks
      // fill it, and in huge pages a fresh process faults it in 2 MiB at a time.
      m_cellCounts(std::size_t{RECORD_COUNT} * CELLS_PER_BLOCK)
{
    m_end = ar.Read(m_header, CGeoGrid::HEADER_SIZE);
    for (int record = 0; record < RECORD_COUNT; ++record)
        ScanRecord(ar, record);
}

void CRecordLayout::ScanRecord(CArchive& ar, int record)
{
    m_offsets[record] = m_end;
    if (ScanBufferedMultiLayerRecord(ar, record))
        return;
    WORD type = 0;
    ar >> type;
    m_end += sizeof(WORD);
    if (type == FLAT_TYPE)
    {
        m_kinds[record] = BLOCK_FLAT;
        Skip(ar, FLAT_PAYLOAD);
        m_layerCount = std::max(m_layerCount, 2);
        m_fewestValues = std::min<int>(m_fewestValues, CValueCounts::FLAT_VALUES);
    }
    else if (type == COMPLEX_TYPE)
    {
        m_kinds[record] = BLOCK_COMPLEX;
        Skip(ar, COMPLEX_PAYLOAD);
        m_layerCount = std::max(m_layerCount, 1);
        m_fewestValues = std::min<int>(m_fewestValues, CValueCounts::COMPLEX_VALUES);
    }
    else if (type > COMPLEX_TYPE)
    {
        m_kinds[record] = BLOCK_MULTILAYER;
        ScanMultiLayerRecord(ar, record);
    }
    else
        AfxThrowArchiveException(CArchiveException::badSchema, ar.GetFile()->GetFilePath());
}

// A multi-layer record that lies whole in the archive's buffer, walked there in one pointer walk;
// false, with nothing read, for any other record. The walk does only what finds the next count
// word; the block's most and fewest values come from its kept counts afterwards.
bool CRecordLayout::ScanBufferedMultiLayerRecord(CArchive& ar, int record)
{
    constexpr int BLOCK = CGeoGrid::BLOCK_SIZE;
    const std::span<const BYTE> bytes = ar.Buffered(BUFFERED_RECORD_BYTES);
    if (bytes.size() < sizeof(WORD) || Word(bytes.data()) <= COMPLEX_TYPE)
        return false;
    const std::size_t size = bytes.size();
    BYTE* const counts = &Counts()[m_countsEnd];
    std::size_t at = sizeof(WORD);
    for (int x = 0; x < BLOCK; ++x)
        for (int y = 0; y < BLOCK; ++y)
        {
            if (at + sizeof(WORD) > size)
                return false;
            const WORD values = Word(bytes.data() + at);
            at += sizeof(WORD) * (std::size_t{values} + 1);
            counts[y * BLOCK + x] = static_cast<BYTE>(std::min<int>(values, CValueCounts::MOST));
        }
    if (at > size)
        return false;
    m_kinds[record] = BLOCK_MULTILAYER;
    m_countsAt[record] = static_cast<int>(m_countsEnd);
    m_countsEnd += CELLS_PER_BLOCK;
    BYTE most = 0;
    BYTE fewest = CValueCounts::MOST;
    for (int cell = 0; cell < CELLS_PER_BLOCK; ++cell)
    {
        most = std::max(most, counts[cell]);
        fewest = std::min(fewest, counts[cell]);
    }
    m_layerCount = std::max<int>(m_layerCount, std::min<int>(most, CGeoGrid::MAX_LAYERS));
    m_fewestValues = std::min<int>(m_fewestValues, fewest);
    ar.Skip(static_cast<UINT>(at));
    m_end += at;
    return true;
}

void CRecordLayout::ScanMultiLayerRecord(CArchive& ar, int record)
{
    BYTE* const counts = &Counts()[m_countsEnd];
    for (int cell = 0; cell < CELLS_PER_BLOCK; ++cell)
    {
        WORD values = 0;
        ar >> values;
        m_end += sizeof(WORD);
        Skip(ar, std::uint64_t{values} * sizeof(WORD));
        counts[CountIndex(cell)] = static_cast<BYTE>(std::min<int>(values, CValueCounts::MOST));
        m_layerCount = std::max(m_layerCount, std::min<int>(values, CGeoGrid::MAX_LAYERS));
        m_fewestValues = std::min<int>(m_fewestValues, values);
    }
    m_countsAt[record] = static_cast<int>(m_countsEnd);
    m_countsEnd += CELLS_PER_BLOCK;
}

void CRecordLayout::Skip(CArchive& ar, std::uint64_t bytes)
{
    m_end += bytes;
    while (bytes > 0)
    {
        const UINT want = static_cast<UINT>(std::min<std::uint64_t>(bytes, 1u << 16));
        const std::span<const BYTE> buffered = ar.Buffered(want);
        const UINT step = static_cast<UINT>(std::min<std::uint64_t>(buffered.size(), bytes));
        // The reader reads words: a payload cut anywhere is a word that is not there.
        if (step == 0)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        ar.Skip(step);
        bytes -= step;
    }
}

int CRecordLayout::GetValueCount(int x, int y) const
{
    const int record = RecordOf(x, y);
    switch (m_kinds[record])
    {
    case BLOCK_FLAT:
        return CValueCounts::FLAT_VALUES;
    case BLOCK_COMPLEX:
        return CValueCounts::COMPLEX_VALUES;
    default:
        return Counts()[m_countsAt[record] + y % CGeoGrid::BLOCK_SIZE * CGeoGrid::BLOCK_SIZE +
                        x % CGeoGrid::BLOCK_SIZE];
    }
}

void CRecordLayout::ReadValueCounts(int x, int y, int step, int count, BYTE* out) const
{
    if (step != 1)
    {
        for (BYTE* const end = out + count; out != end; ++out, x += step)
            *out = static_cast<BYTE>(GetValueCount(x, y));
        return;
    }
    // A run of each block that the row crosses: the block's row of counts, or its kind's. Whole
    // blocks, all but the ends of a row, are runs of a fixed length.
    constexpr int BLOCK = CGeoGrid::BLOCK_SIZE;
    const int blockRow = y / BLOCK;
    const int rowStart = y % BLOCK * BLOCK;
    const auto copyRun = [&](int record, int from, auto length)
    {
        switch (m_kinds[record])
        {
        case BLOCK_FLAT:
            return std::fill_n(out, length, CValueCounts::FLAT_VALUES);
        case BLOCK_COMPLEX:
            return std::fill_n(out, length, CValueCounts::COMPLEX_VALUES);
        default:
            return std::copy_n(&Counts()[m_countsAt[record] + rowStart + from], length, out);
        }
    };
    for (BYTE* const end = out + count; out != end;)
    {
        const int record = x / BLOCK * CGeoGrid::BLOCKS_PER_SIDE + blockRow;
        const int inBlock = std::min<int>(BLOCK - x % BLOCK, static_cast<int>(end - out));
        out = inBlock == BLOCK ? copyRun(record, 0, std::integral_constant<int, BLOCK>())
                               : copyRun(record, x % BLOCK, inBlock);
        x += inBlock;
    }
}

std::array<long, 3> CRecordLayout::CountBlockKinds() const
{
    std::array<long, 3> counts = {};
    for (const BYTE kind : m_kinds)
        ++counts[kind];
    return counts;
}

void CRecordLayout::DecodeLayer(CArchive& ar, int layer, short* cells) const
{
    BYTE header[CGeoGrid::HEADER_SIZE];
    ar.Read(header, CGeoGrid::HEADER_SIZE);
    std::vector<BYTE> large;
    for (int record = 0; record < RECORD_COUNT; ++record)
    {
        const std::uint64_t size =
            (record + 1 < RECORD_COUNT ? m_offsets[record + 1] : m_end) - m_offsets[record];
        std::span<const BYTE> bytes = ar.Buffered(static_cast<UINT>(size));
        if (bytes.size() >= size)
            ar.Skip(static_cast<UINT>(size));
        else
        {
            // A record larger than the archive's buffer.
            large.resize(size);
            if (ar.Read(large.data(), static_cast<UINT>(size)) != size)
                AfxThrowArchiveException(CArchiveException::endOfFile);
            bytes = large;
        }
        if (!DecodeRecord(record, bytes.data(), size, layer, cells))
            AfxThrowArchiveException(CArchiveException::badSchema, ar.GetFile()->GetFilePath());
    }
}

bool CRecordLayout::DecodeRecord(int record, const BYTE* bytes, std::size_t size, int layer,
                                 short* cells) const
{
    constexpr int BLOCK = CGeoGrid::BLOCK_SIZE;
    const int bx = record / CGeoGrid::BLOCKS_PER_SIDE;
    const int by = record % CGeoGrid::BLOCKS_PER_SIDE;
    short* const topLeft = cells + by * BLOCK * CGeoGrid::GRID_SIZE + bx * BLOCK;
    const WORD type = Word(bytes);
    const BYTE* const payload = bytes + sizeof(WORD);
    switch (m_kinds[record])
    {
    case BLOCK_FLAT:
        if (type != FLAT_TYPE || size != sizeof(WORD) + FLAT_PAYLOAD)
            return false;
        if (layer < CValueCounts::FLAT_VALUES)
            for (int y = 0; y < BLOCK; ++y)
                std::fill_n(topLeft + y * CGeoGrid::GRID_SIZE, BLOCK,
                            static_cast<short>(Word(payload + layer * sizeof(WORD))));
        return true;
    case BLOCK_COMPLEX:
        if (type != COMPLEX_TYPE || size != sizeof(WORD) + COMPLEX_PAYLOAD)
            return false;
        // The file holds the block column by column.
        if (layer == 0)
            for (int y = 0; y < BLOCK; ++y)
                for (int x = 0; x < BLOCK; ++x)
                    topLeft[y * CGeoGrid::GRID_SIZE + x] =
                        static_cast<short>(Word(payload + (x * BLOCK + y) * sizeof(WORD)));
        return true;
    default:
        return type > COMPLEX_TYPE && DecodeMultiLayerRecord(record, bytes, size, layer, topLeft);
    }
}

// The cells' places follow from the counts that the scan kept, which add up to the record's
// size, so the walk neither waits on each count word nor checks a bound; each word is still
// compared with its count, so bytes that changed since the scan fail. A cell without the layer
// gets 0 without a branch, since the counts do not repeat. A record with a cell of MOST values or
// more, kept as MOST, is walked by its count words.
bool CRecordLayout::DecodeMultiLayerRecord(int record, const BYTE* bytes, std::size_t size,
                                           int layer, short* topLeft) const
{
    constexpr int BLOCK = CGeoGrid::BLOCK_SIZE;
    const BYTE* const counts = &Counts()[m_countsAt[record]];
    if (std::find(counts, counts + CELLS_PER_BLOCK, CValueCounts::MOST) != counts + CELLS_PER_BLOCK)
        return DecodeLongMultiLayerRecord(record, bytes, size, layer, topLeft);
    const std::size_t wanted = sizeof(WORD) * (static_cast<std::size_t>(layer) + 1);
    std::size_t at = sizeof(WORD);
    unsigned changed = 0;
    for (int x = 0; x < BLOCK; ++x)
        for (int y = 0; y < BLOCK; ++y)
        {
            const BYTE values = counts[y * BLOCK + x];
            const std::size_t length = sizeof(WORD) * (std::size_t{values} + 1);
            changed |= Word(bytes + at) ^ values;
            // The layer's word, or the count word masked to 0 for a cell without the layer.
            const std::size_t held = wanted < length;
            const auto keep = static_cast<WORD>(0u - held);
            topLeft[y * CGeoGrid::GRID_SIZE + x] =
                static_cast<short>(Word(bytes + at + wanted * held) & keep);
            at += length;
        }
    return changed == 0 && at == size;
}

bool CRecordLayout::DecodeLongMultiLayerRecord(int record, const BYTE* bytes, std::size_t size,
                                               int layer, short* topLeft) const
{
    const BYTE* const counts = &Counts()[m_countsAt[record]];
    const BYTE* const end = bytes + size;
    const BYTE* at = bytes + sizeof(WORD);
    for (int i = 0; i < CELLS_PER_BLOCK; ++i)
    {
        if (end - at < 2)
            return false;
        const WORD values = Word(at);
        if (static_cast<std::size_t>(end - at) < sizeof(WORD) * (std::size_t{values} + 1) ||
            std::min<int>(values, CValueCounts::MOST) != counts[CountIndex(i)])
            return false;
        if (layer < values)
            topLeft[i % CGeoGrid::BLOCK_SIZE * CGeoGrid::GRID_SIZE + i / CGeoGrid::BLOCK_SIZE] =
                static_cast<short>(Word(at + sizeof(WORD) * (layer + 1)));
        at += sizeof(WORD) * (std::size_t{values} + 1);
    }
    return at == end;
}
