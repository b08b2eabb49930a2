#pragma once

#include "platform/ArchiveException.h"
#include "platform/File.h"
#include "platform/Types.h"

#include <memory>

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

    void Close() {}

private:
    // Refills the buffer so that it holds at least need bytes, keeping those not yet read.
    void FillAtLeast(UINT need);

    CFile* m_file;
    UINT m_mode;
    UINT m_bufferSize;
    std::unique_ptr<BYTE[]> m_buffer;
    BYTE* m_next;
    BYTE* m_end;
};
