#pragma once

#include "base/ArchiveException.h"
#include "base/File.h"
#include "base/Types.h"

#include <memory>
#include <span>

// A buffered reader over a CFile, in the framework's loading mode. Storing is never used: the
// program writes no archive.
class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
    };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    // Reads up to count bytes; fewer at the end of the data is not an error.
    UINT Read(void* buffer, UINT count);

    // The next two bytes as a little-endian word; end of file when fewer than two remain.
    CArchive& operator>>(WORD& value)
    {
        if (m_end - m_next < 2)
            FillAtLeast(2);
        value = static_cast<WORD>(m_next[0] | (m_next[1] << 8));
        m_next += 2;
        return *this;
    }

    // The bytes not yet read that the buffer holds, refilled first when fewer than want are
    // there, as far as the data and the buffer's size allow; never raises end of file. A reader
    // that finds a whole record among them can decode it with one check of the length.
    std::span<const BYTE> Buffered(UINT want)
    {
        if (static_cast<UINT>(m_end - m_next) < want)
            FillUpTo(want);
        return {m_next, m_end};
    }
    // Moves on past count of the bytes that Buffered gave.
    void Skip(UINT count) { m_next += count; }

    void Close() {}

private:
    // Refills the buffer so that it holds at least need bytes, keeping those not yet read.
    void FillAtLeast(UINT need);
    // The same up to want bytes, or fewer where the data ends first.
    void FillUpTo(UINT want);

    CFile* m_file;
    UINT m_mode;
    UINT m_bufferSize;
    std::unique_ptr<BYTE[]> m_buffer;
    BYTE* m_next;
    BYTE* m_end;
};
