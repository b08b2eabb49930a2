/*
 * Loads a geo file one word at a time into a grid and its value counts, writing their fields
 * directly. ReferenceLoad clears both, takes the header and then calls ReadRecord for 256 * 256
 * blocks. One CWordReader serves them all, so each record starts where the one before ended. The
 * first record that fails ends the load, and what was stored up to there stays in the grid.
 */
#include "tests/ReferenceLoad.h"

#include "base/ArchiveException.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int N = CGeoGrid::GRID_SIZE;

// Keeps a reference to the bytes, which must outlive it. m_next never passes their end, so the
// unsigned subtraction in Next cannot wrap.
class CWordReader
{
public:
    explicit CWordReader(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}

    void ReadHeader(BYTE* header)
    {
        // Data shorter than a header is copied as far as it goes, and the next read then finds the
        // end.
        m_next = std::min<std::size_t>(m_bytes.size(), CGeoGrid::HEADER_SIZE);
        std::memcpy(header, m_bytes.data(), m_next);
    }
    // False at the end of the data.
    bool Next(WORD& word)
    {
        // A single byte left over counts as the end too.
        if (m_bytes.size() - m_next < 2)
            return false;
        // Low byte first: 0x34 0x12 gives 0x1234.
        word = static_cast<WORD>(m_bytes[m_next] | m_bytes[m_next + 1] << 8);
        m_next += 2;
        return true;
    }

private:
    const std::vector<BYTE>& m_bytes;
    std::size_t m_next = 0;
};

// Only ever raises the count, and caps it at MAX_LAYERS.
void RaiseLayerCount(CGeoGrid& grid, int count)
{
    grid.m_nLayerCount =
        static_cast<WORD>(std::min(std::max<int>(grid.m_nLayerCount, count), CGeoGrid::MAX_LAYERS));
}

// One block record into the grid; the error's cause when it cannot be read whole.
int ReadRecord(CWordReader& words, CGeoGrid& grid, CValueCounts& counts, int bx, int by)
{
    // Success is -1, as the caller takes a result of 0 or more for a cause.
    WORD type = 0;
    if (!words.Next(type))
        return CArchiveException::endOfFile;
    const auto cellAt = [&](int dx, int dy) { return (8 * by + dy) * N + 8 * bx + dx; };
    if (type == 0)
    {
        RaiseLayerCount(grid, 2);
        WORD a = 0, b = 0;
        if (!words.Next(a) || !words.Next(b))
            return CArchiveException::endOfFile;
        for (int dx = 0; dx < 8; ++dx)
            for (int dy = 0; dy < 8; ++dy)
            {
                const int cell = cellAt(dx, dy);
                grid.m_height[0][cell] = static_cast<short>(a);
                grid.m_height[1][cell] = static_cast<short>(b);
                grid.m_kind[cell] = BLOCK_FLAT;
                counts.m_count[cell] = 2;
            }
        return -1;
    }
    if (type < 64)
        return CArchiveException::badSchema;
    for (int dx = 0; dx < 8; ++dx)
        for (int dy = 0; dy < 8; ++dy)
        {
            const int cell = cellAt(dx, dy);
            WORD word = 0;
            if (type == 64)
            {
                RaiseLayerCount(grid, 1);
                if (!words.Next(word))
                    return CArchiveException::endOfFile;
                grid.m_height[0][cell] = static_cast<short>(word);
                grid.m_kind[cell] = BLOCK_COMPLEX;
                counts.m_count[cell] = 1;
                continue;
            }
            WORD n = 0;
            if (!words.Next(n))
                return CArchiveException::endOfFile;
            grid.m_kind[cell] = BLOCK_MULTILAYER;
            for (int i = 0; i < n; ++i)
            {
                if (!words.Next(word))
                    return CArchiveException::endOfFile;
                // Values beyond the kept layers are still read, or the next cell's count would be
                // taken from among them.
                if (i < CGeoGrid::MAX_LAYERS)
                    grid.m_height[i][cell] = static_cast<short>(word);
                // Updated with each value, so a cell cut short keeps the number of values it did
                // get.
                counts.m_count[cell] = static_cast<BYTE>(std::min(i + 1, CValueCounts::MOST));
            }
            RaiseLayerCount(grid, n);
        }
    return -1;
}

} // namespace

CReferenceLoadResult ReferenceLoad(const std::vector<BYTE>& bytes, CGeoGrid& grid,
                                   CValueCounts& counts)
{
    grid.Clear();
    counts.Clear();
    CWordReader words(bytes);
    words.ReadHeader(grid.m_header);
    // Blocks come column by column: block (1, 0) is record 256.
    for (int bx = 0; bx < 256; ++bx)
        for (int by = 0; by < 256; ++by)
            if (const int cause = ReadRecord(words, grid, counts, bx, by); cause >= 0)
                return {cause, cause == CArchiveException::badSchema ? "/geo/cut.dat" : ""};
    return {};
}
