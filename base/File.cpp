#include "base/File.h"

#include "base/FullPath.h"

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

bool ReadsFrom(UINT openFlags)
{
    return !(openFlags & CFile::modeWrite);
}

// A regular file that claims length 0 but has bytes (as the files of /proc do) cannot be told
// from an empty file by its length, so it has no length to be read by.
int CheckLengthIsKnown(int fd, const struct stat& info)
{
    if (info.st_size != 0)
        return 0;
    char probe = 0;
    const ssize_t n = ::pread(fd, &probe, 1, 0);
    if (n < 0)
        return errno;
    return n == 0 ? 0 : EACCES;
}

// 0 when a newly opened file may be used as asked, else the errno value that says why not.
int CheckOpenedFile(int fd, UINT openFlags)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return errno;
    // A folder opens for reading on POSIX, but it is no file to read.
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (ReadsFrom(openFlags))
    {
        // Only regular files are read: a FIFO or a device has no length and may never end.
        // Refused like a folder, with access denied, the framework's nearest text for a name
        // that is not a file to read.
        if (!S_ISREG(info.st_mode))
            return EACCES;
        if (const int osError = CheckLengthIsKnown(fd, info); osError != 0)
            return osError;
    }
    // Others may not write while we read: an advisory lock is the nearest POSIX has, and it
    // only keeps out writers that lock too. A file system without locks opens unlocked.
    if ((openFlags & CFile::shareDenyWrite) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
        errno == EWOULDBLOCK)
        return EWOULDBLOCK;
    // From here on reads and writes wait as usual.
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

// Calls transfer(done), which moves the bytes after the first `done` of count, until all have
// gone or a call moves none; a call that a signal broke off is made again. Returns the bytes
// moved.
template <typename Transfer>
UINT TransferAll(UINT count, const std::string& path, Transfer transfer)
{
    UINT total = 0;
    while (total < count)
    {
        const ssize_t n = transfer(total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            AfxThrowOsFileException(errno, path);
        if (n == 0)
            break;
        total += static_cast<UINT>(n);
    }
    return total;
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
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFile::Open(const std::string& path, UINT openFlags, CFileException* error)
{
    Close();
    m_strFilePath = AfxFullPath(path);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    const int fd = ::open(path.c_str(), ToPosixFlags(openFlags) | O_NONBLOCK, 0666);
    const int osError = fd < 0 ? errno : CheckOpenedFile(fd, openFlags);
    if (osError != 0)
    {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = CFileException::FromOsError(osError, m_strFilePath);
        return false;
    }
    m_fd = fd;
    return true;
}

void CFile::Attach(int fd, std::string path)
{
    Close();
    m_fd = fd;
    m_strFilePath = std::move(path);
}

UINT CFile::Read(void* buffer, UINT count)
{
    auto* out = static_cast<char*>(buffer);
    return TransferAll(count, m_strFilePath,
                       [&](UINT done) { return ::read(m_fd, out + done, count - done); });
}

void CFile::Write(const void* buffer, UINT count)
{
    const auto* in = static_cast<const char*>(buffer);
    if (TransferAll(count, m_strFilePath,
                    [&](UINT done) { return ::write(m_fd, in + done, count - done); }) < count)
        AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFilePath);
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
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        AfxThrowOsFileException(errno, m_strFilePath);
}
