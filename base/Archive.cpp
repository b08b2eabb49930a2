/*
 * Serves reads from one buffer, whose unread bytes lie between m_next and m_end, and turns to the
 * file when they run short. A refill first slides the unread bytes to the front, so a span from an
 * earlier Buffered call does not survive it.
 */
#include "base/Archive.h"

#include <algorithm>
#include <cstring>

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_bufferSize(static_cast<UINT>(std::max(bufferSize, 16))),
      m_buffer(new BYTE[m_bufferSize]), m_next(m_buffer.get()), m_end(m_buffer.get())
{
}

UINT CArchive::Read(void* buffer, UINT count)
{
    auto* out = static_cast<BYTE*>(buffer);
    const UINT buffered = std::min<UINT>(count, static_cast<UINT>(m_end - m_next));
    std::memcpy(out, m_next, buffered);
    m_next += buffered;
    if (buffered == count)
        return count;
    // The rest bypasses the buffer: with 10 bytes buffered and 100 asked for, the file is asked
    // for 90.
    return buffered + m_file->Read(out + buffered, count - buffered);
}

void CArchive::FillAtLeast(UINT need)
{
    FillUpTo(need);
    if (static_cast<UINT>(m_end - m_next) < need)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::FillUpTo(UINT want)
{
    const UINT kept = static_cast<UINT>(m_end - m_next);
    std::memmove(m_buffer.get(), m_next, kept);
    m_next = m_buffer.get();
    m_end = m_buffer.get() + kept;
    // The buffer cannot hold more than its size, so a larger want would never be met.
    want = std::min(want, m_bufferSize);
    while (static_cast<UINT>(m_end - m_next) < want)
    {
        const UINT room = m_bufferSize - static_cast<UINT>(m_end - m_buffer.get());
        const UINT got = m_file->Read(m_end, room);
        if (got == 0)
            return;
        m_end += got;
    }
}
