#include "platform/SaveFile.h"

#include "platform/FullPath.h"

#include <atomic>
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

// As many links as the system itself follows before it calls the chain a loop.
constexpr int MAX_LINKS_FOLLOWED = 40;

// The file that writing to path changes: a chain of links is followed to its last file, which
// may not exist yet. Empty, with the errno value in osError, when the links cannot be read.
std::string ResolveTarget(const std::string& path, int& osError)
{
    std::filesystem::path target(path);
    for (int links = 0; links < MAX_LINKS_FOLLOWED; ++links)
    {
        std::error_code ec;
        if (!std::filesystem::is_symlink(target, ec))
            return target.string();
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
        {
            osError = ec.value();
            return {};
        }
        // A relative link is relative to its own folder; an absolute one replaces the path.
        target = target.parent_path() / next;
    }
    osError = ELOOP;
    return {};
}

struct TargetState
{
    bool exists = false;
    mode_t mode = 0;
};

// 0 when the chosen name may be replaced, else the errno value that says why not.
int CheckTarget(const std::string& target, TargetState& state)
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
    state = {true, static_cast<mode_t>(info.st_mode & 07777)};
    return 0;
}

// Makes a new, empty, hidden file beside target; returns its path, or empty with errno set.
std::string CreateTemporaryBeside(const std::string& target)
{
    const std::filesystem::path path(target);
    // Only the start of a long name, so that the suffix still fits the name length limit.
    const std::string name = path.filename().string().substr(0, MAX_STEM_LENGTH);
    const std::string stem = (path.parent_path() / ("." + name)).string();
    // Outputs may be written on several threads at once (batch work).
    static std::atomic<unsigned> s_counter = 0;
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
    const std::string chosen = AfxFullPath(path);
    const int osError = (openFlags & (modeCreate | modeWrite)) == (modeCreate | modeWrite)
                            ? OpenForTarget(chosen)
                            : EINVAL;
    if (osError != 0)
    {
        SetError(error, osError, chosen);
        return false;
    }
    SetFilePath(chosen);
    return true;
}

void CSaveFile::Commit()
{
    Close();
    const std::string& written = m_strTempPath.empty() ? m_strTargetPath : m_strTempPath;
    if (const int osError = SyncToDisk(written); osError != 0)
        AfxThrowOsFileException(osError, GetFilePath());
    if (!m_strTempPath.empty() && ::rename(m_strTempPath.c_str(), m_strTargetPath.c_str()) != 0)
        AfxThrowOsFileException(errno, GetFilePath());
    m_strTempPath.clear();
}

int CSaveFile::OpenForTarget(const std::string& chosen)
{
    int osError = 0;
    const std::string target = ResolveTarget(chosen, osError);
    TargetState state;
    if (osError != 0 || (osError = CheckTarget(target, state)) != 0)
        return osError;
    m_strTargetPath = target;
    const std::string temp = CreateTemporaryBeside(target);
    if (temp.empty())
        return state.exists ? OpenForWriting(target) : errno;
    // A replaced file keeps its permissions; a new one has those of any new file.
    if (state.exists && ::chmod(temp.c_str(), state.mode) != 0)
        osError = errno;
    if (osError == 0)
        osError = OpenForWriting(temp);
    if (osError != 0)
    {
        ::unlink(temp.c_str());
        return osError;
    }
    m_strTempPath = temp;
    return 0;
}

int CSaveFile::OpenForWriting(const std::string& path)
{
    CFileException error;
    return CFile::Open(path, modeCreate | modeWrite, &error) ? 0 : error.m_lOsError;
}

void CSaveFile::RemoveTemporary()
{
    if (m_strTempPath.empty())
        return;
    ::unlink(m_strTempPath.c_str());
    m_strTempPath.clear();
}
