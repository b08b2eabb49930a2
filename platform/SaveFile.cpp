#include "platform/SaveFile.h"

#include "platform/FullPath.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int MAX_NAME_ATTEMPTS = 100;
// Room for ".", the name and ".<pid>-<n>" within a file name of 255 bytes.
constexpr std::size_t MAX_STEM_LENGTH = 200;

// The file that writing to path would change: a link is followed to its (perhaps missing) file.
std::string ResolveTarget(const std::string& path)
{
    const std::string full = AfxFullPath(path);
    std::error_code ec;
    if (!std::filesystem::is_symlink(full, ec))
        return full;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(full, ec);
    return ec ? full : resolved.string();
}

// 0 when the chosen name may be replaced, else the errno value that says why not.
int CheckTarget(const std::string& target, mode_t& mode)
{
    struct stat info = {};
    if (::stat(target.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return EACCES;
    if (::access(target.c_str(), W_OK) != 0)
        return errno;
    mode = info.st_mode & 07777;
    return 0;
}

// Makes a new, empty, hidden file beside target; returns its path, or empty with errno set.
std::string CreateTemporaryBeside(const std::string& target)
{
    const std::filesystem::path path(target);
    // Only the start of a long name, so that the suffix still fits the name length limit.
    const std::string name = path.filename().string().substr(0, MAX_STEM_LENGTH);
    const std::string stem = (path.parent_path() / ("." + name)).string();
    static unsigned s_counter = 0;
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt)
    {
        const std::string temporary =
            stem + "." + std::to_string(::getpid()) + "-" + std::to_string(++s_counter);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::close(fd);
            return temporary;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void SetError(CFileException* error, int osError, const std::string& target)
{
    if (error)
        *error = CFileException(CFileException::OsErrorToCause(osError), osError, target);
}

// Flushes the file's bytes to the disk, so that a failure shows before the rename.
int SyncToDisk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

CSaveFile::~CSaveFile()
{
    RemoveTemporary();
}

bool CSaveFile::Open(const std::string& path, UINT openFlags, CFileException* error)
{
    RemoveTemporary();
    const std::string target = ResolveTarget(path);
    if ((openFlags & (modeCreate | modeWrite)) != (modeCreate | modeWrite))
    {
        SetError(error, EINVAL, target);
        return false;
    }
    mode_t mode = 0;
    const int targetError = CheckTarget(target, mode);
    if (targetError != 0)
    {
        SetError(error, targetError, target);
        return false;
    }
    const std::string temp = CreateTemporaryBeside(target);
    if (temp.empty())
    {
        SetError(error, errno, target);
        return false;
    }
    // A replaced file keeps its permissions; a new one has those of any new file.
    if (mode != 0 && ::chmod(temp.c_str(), mode) != 0)
    {
        const int osError = errno;
        ::unlink(temp.c_str());
        SetError(error, osError, target);
        return false;
    }
    CFileException openError;
    if (!CFile::Open(temp, modeCreate | modeWrite, &openError))
    {
        ::unlink(temp.c_str());
        openError.m_strFileName = target;
        if (error)
            *error = openError;
        return false;
    }
    m_strTempPath = temp;
    m_strTargetPath = target;
    SetFilePath(target);
    return true;
}

void CSaveFile::Commit()
{
    Close();
    if (const int osError = SyncToDisk(m_strTempPath); osError != 0)
        AfxThrowOsFileException(osError, m_strTargetPath);
    if (::rename(m_strTempPath.c_str(), m_strTargetPath.c_str()) != 0)
        AfxThrowOsFileException(errno, m_strTargetPath);
    m_strTempPath.clear();
}

void CSaveFile::RemoveTemporary()
{
    if (m_strTempPath.empty())
        return;
    ::unlink(m_strTempPath.c_str());
    m_strTempPath.clear();
}
