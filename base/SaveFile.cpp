#include "base/SaveFile.h"

#include "base/FullPath.h"
#include "base/SameFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int MAX_NAME_ATTEMPTS = 100;
// Room for ".", the name and ".<pid>-<n>" within a file name of 255 bytes.
constexpr std::size_t MAX_STEM_LENGTH = 200;

// As many links as the system itself follows before it calls the chain a loop.
constexpr int MAX_LINKS_FOLLOWED = 40;

// The permission bits that a replaced file passes on: not set-user-id, set-group-id or sticky.
constexpr mode_t PASSED_ON_MODE = 0777;

struct TargetState
{
    bool exists = false;
    mode_t mode = 0;
};

// 0 when the named file in the folder may be replaced, else the errno value that says why not:
// a folder, a file that is not regular, the input, one closed to writing.
int CheckTarget(int folder, const std::string& name, const std::string& input, TargetState& state)
{
    struct stat info = {};
    if (::fstatat(folder, name.c_str(), &info, 0) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode) || AfxFileIdentity(input) == FileIdentity{info.st_dev, info.st_ino})
        return EACCES;
    if (::faccessat(folder, name.c_str(), W_OK, 0) != 0)
        return errno;
    state = {true, static_cast<mode_t>(info.st_mode & 07777)};
    return 0;
}

// A name that can only be a folder: what is left of a path that ends in "/", ".", "..".
bool NamesAFolder(const fs::path& name)
{
    return name.empty() || name == "." || name == "..";
}

// Opens the folder `folder`, relative to the open folder `from` unless absolute.
int OpenFolder(int from, const fs::path& folder)
{
    const char* const name = folder.empty() ? "." : folder.c_str();
    return ::openat(folder.is_absolute() ? AT_FDCWD : from, name,
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The path of an open folder as the system knows it, for removing a file by name from a signal
// handler; empty where the system does not tell it.
std::string PathOfFolder(int folder)
{
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    std::error_code error;
    const fs::path path = fs::read_symlink(link, error);
    return error ? std::string() : path.string();
}

// The contents of the link `name` in the open folder, or empty with errno set.
std::string ReadLink(int folder, const std::string& name)
{
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

void SetError(CFileException* error, int osError, const std::string& target)
{
    if (error)
        *error = CFileException::FromOsError(osError, target);
}

} // namespace

CSaveFile::~CSaveFile()
{
    RemoveTemporary();
    CloseFolder();
}

bool CSaveFile::Open(const std::string& path, UINT openFlags, CFileException* error)
{
    RemoveTemporary();
    CloseFolder();
    const std::string chosen = AfxFullPath(path);
    const int osError = (openFlags & (modeCreate | modeWrite)) == (modeCreate | modeWrite)
                            ? OpenForTarget(chosen)
                            : EINVAL;
    if (osError != 0)
    {
        CloseFolder();
        SetError(error, osError, chosen);
        return false;
    }
    SetFilePath(chosen);
    return true;
}

void CSaveFile::Commit()
{
    if (::fsync(GetDescriptor()) != 0)
        AfxThrowOsFileException(errno, GetFilePath());
    Close();
    if (!m_strTempName.empty())
    {
        if (::renameat(m_nFolder, m_strTempName.c_str(), m_nFolder, m_strName.c_str()) != 0)
            AfxThrowOsFileException(errno, GetFilePath());
        m_strTempName.clear();
        m_strTempPath.clear();
        // The new name lasts only once the folder is on the disk too. Some file systems cannot
        // sync a folder at all, and say so with EINVAL.
        if (::fsync(m_nFolder) != 0 && errno != EINVAL)
            AfxThrowOsFileException(errno, GetFilePath());
    }
    CloseFolder();
}

int CSaveFile::OpenForTarget(const std::string& chosen)
{
    int osError = FindTarget(chosen);
    TargetState state;
    if (osError != 0 || (osError = CheckTarget(m_nFolder, m_strName, m_strInput, state)) != 0)
        return osError;
    osError = CreateTemporary(state.exists, state.mode);
    if (osError == 0 || !state.exists)
        return osError;
    // No file can be made beside it: the file itself is written.
    const int fd = ::openat(m_nFolder, m_strName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if ((state.mode & ~PASSED_ON_MODE) != 0 && ::fchmod(fd, state.mode & PASSED_ON_MODE) != 0)
    {
        const int fchmodError = errno;
        ::close(fd);
        return fchmodError;
    }
    Attach(fd, {});
    return 0;
}

// Each link names a file relative to the folder that holds the link, as the system reads it.
int CSaveFile::FindTarget(const std::string& path)
{
    fs::path target(path);
    m_nFolder = OpenFolder(AT_FDCWD, target.parent_path());
    for (int links = 0; links <= MAX_LINKS_FOLLOWED; ++links)
    {
        if (m_nFolder < 0)
            return errno;
        if (NamesAFolder(target.filename()))
            return EISDIR;
        m_strName = target.filename().string();
        struct stat info = {};
        if (::fstatat(m_nFolder, m_strName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode))
            return 0;
        const std::string next = ReadLink(m_nFolder, m_strName);
        if (next.empty())
            return errno != 0 ? errno : ENOENT;
        target = next;
        const int folder = OpenFolder(m_nFolder, target.parent_path());
        ::close(m_nFolder);
        m_nFolder = folder;
    }
    return ELOOP;
}

// A replacement is made private first and then given the permissions of the file it replaces;
// a new file has those of any new file.
int CSaveFile::CreateTemporary(bool replaces, mode_t mode)
{
    // Only the start of a long name, so that the suffix still fits the name length limit.
    const std::string stem = "." + m_strName.substr(0, MAX_STEM_LENGTH);
    // Outputs may be written on several threads at once (batch work).
    static std::atomic<unsigned> s_counter = 0;
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt)
    {
        const std::string name =
            stem + "." + std::to_string(::getpid()) + "-" + std::to_string(++s_counter);
        const int fd = ::openat(m_nFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                replaces ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        if (replaces && ::fchmod(fd, mode & PASSED_ON_MODE) != 0)
        {
            const int osError = errno;
            ::close(fd);
            ::unlinkat(m_nFolder, name.c_str(), 0);
            return osError;
        }
        m_strTempName = name;
        const std::string folder = PathOfFolder(m_nFolder);
        m_strTempPath = folder.empty() ? std::string() : (fs::path(folder) / name).string();
        Attach(fd, {});
        return 0;
    }
    return EEXIST;
}

void CSaveFile::RemoveTemporary()
{
    if (m_strTempName.empty())
        return;
    // The descriptor goes first; the file's bytes are of no use.
    try
    {
        Close();
    }
    catch (const CFileException&)
    {
    }
    ::unlinkat(m_nFolder, m_strTempName.c_str(), 0);
    m_strTempName.clear();
    m_strTempPath.clear();
}

void CSaveFile::CloseFolder()
{
    if (m_nFolder >= 0)
        ::close(m_nFolder);
    m_nFolder = -1;
}
