/*
 * Puts the framework's file calls on a POSIX file descriptor that the object owns. Open stores the
 * descriptor only after the folder and lock checks have passed, so a failed open leaves the object
 * closed. Reads and writes repeat the system call until the count is reached, and their failures
 * are thrown with the file's path.
 */
#include "platform/File.h"

#include "platform/FullPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int ToPosixFlags(UINT openFlags)
{
    int flags = O_CLOEXEC;
    if (openFlags & CFile::modeReadWrite)
        flags |= O_RDWR;
    else if (openFlags & CFile::modeWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (openFlags & CFile::modeCreate)
        flags |= O_CREAT | O_TRUNC;
    return flags;
}

} // namespace

CFile::CFile(const std::string& path, UINT openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    // Closes directly instead of through Close, which throws on failure: an exception leaving a
    // destructor would end the program.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFile::Open(const std::string& path, UINT openFlags, CFileException* error)
{
    // A file still open is closed first; a failure of that close is thrown, not reported through
    // error.
    Close();
    m_strFilePath = AfxFullPath(path);
    const int fd = ::open(path.c_str(), ToPosixFlags(openFlags), 0666);
    int osError = fd < 0 ? errno : 0;
    // A folder opens for reading on POSIX, but it is no file to read.
    struct stat info
    {
    };
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    {
        osError = EISDIR;
        ::close(fd);
    }
    // Others may not write while we read: an advisory lock is the nearest POSIX has, and it
    // only keeps out writers that lock too. A file system without locks opens unlocked.
    else if (fd >= 0 && (openFlags & shareDenyWrite) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
             errno == EWOULDBLOCK)
    {
        // Kept before the close, which may change errno.
        osError = errno;
        ::close(fd);
    }
    if (osError != 0)
    {
        if (error)
            *error =
                CFileException(CFileException::OsErrorToCause(osError), osError, m_strFilePath);
        return false;
    }
    m_fd = fd;
    return true;
}

UINT CFile::Read(void* buffer, UINT count)
{
    auto* out = static_cast<char*>(buffer);
    UINT total = 0;
    // One call may return fewer bytes than asked: given 60 of 100, the loop asks for the other 40.
    // Only a return of 0 means the end of the data, and then the total is short.
    while (total < count)
    {
        const ssize_t n = ::read(m_fd, out + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            AfxThrowOsFileException(errno, m_strFilePath);
        if (n == 0)
            break;
        total += static_cast<UINT>(n);
    }
    return total;
}

void CFile::Write(const void* buffer, UINT count)
{
    const auto* in = static_cast<const char*>(buffer);
    UINT total = 0;
    while (total < count)
    {
        const ssize_t n = ::write(m_fd, in + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            AfxThrowOsFileException(errno, m_strFilePath);
        // A write that takes nothing without an error would repeat forever, so it counts as a full
        // disk.
        if (n == 0)
            AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFilePath);
        total += static_cast<UINT>(n);
    }
}

std::uint64_t CFile::GetLength() const
{
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0)
        AfxThrowOsFileException(errno, m_strFilePath);
    return static_cast<std::uint64_t>(info.st_size);
}

std::string CFile::GetFilePath() const
{
    return m_strFilePath;
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before the close, so that after a failure the destructor does not close the same
    // number again, which may by then belong to another file.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        AfxThrowOsFileException(errno, m_strFilePath);
}
