/*
 * Plays a block of memory as a file, read once from front to back.
 */
#include "base/MemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

CMemFile::CMemFile(const void* data, std::size_t size, std::string path)
    : m_data(static_cast<const BYTE*>(data)), m_size(size)
{
    SetFilePath(std::move(path));
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // m_position never passes m_size, so the difference cannot wrap. With 10 bytes and the
    // position at 8, a read of 4 gives 2 and the next gives 0.
    const std::size_t n = std::min<std::size_t>(count, m_size - m_position);
    if (n > 0)
        std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void*, UINT)
{
    AfxThrowFileException(CFileException::accessDenied, EACCES, GetFilePath());
}
