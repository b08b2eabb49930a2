/*
 * Turns errno values into causes, and causes into text for the user. FromOsError looks the errno
 * up through OsErrorToCause, and the exception carries the cause, the errno and the path until
 * GetErrorMessage joins the path to the cause's message. ENOENT for /a/b.dat thus ends as
 * "/a/b.dat was not found."
 */
#include "base/FileException.h"

#include <cerrno>
#include <iterator>

namespace
{

// Indexed by CFileException::Cause.
const char* const s_messages[] = {
    "No error occurred.",
    "An unexpected error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an invalid path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An invalid file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1.",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};
// Stops the build when a cause is added at the end without its message. It compares only the
// count, so the order of the texts has to be kept in step with the enum by hand.
static_assert(std::size(s_messages) == CFileException::endOfFile + 1);

struct ErrnoCause
{
    int osError;
    CFileException::Cause cause;
};

// Several errno values may share a cause. EWOULDBLOCK is what CFile reports when another holder's
// lock refuses shareDenyWrite, hence a sharing violation.
const ErrnoCause s_errnoCauses[] = {
    {ENOENT, CFileException::fileNotFound},
    {ENOTDIR, CFileException::badPath},
    {ENAMETOOLONG, CFileException::badPath},
    {ELOOP, CFileException::badPath},
    {EINVAL, CFileException::badPath},
    {EMFILE, CFileException::tooManyOpenFiles},
    {ENFILE, CFileException::tooManyOpenFiles},
    {EACCES, CFileException::accessDenied},
    {EPERM, CFileException::accessDenied},
    {EROFS, CFileException::accessDenied},
    {EISDIR, CFileException::accessDenied},
    {EBADF, CFileException::invalidFile},
    {EBUSY, CFileException::sharingViolation},
    {ESPIPE, CFileException::badSeek},
    {EIO, CFileException::hardIO},
    {ETXTBSY, CFileException::sharingViolation},
    {EWOULDBLOCK, CFileException::sharingViolation},
    {EDEADLK, CFileException::lockViolation},
    {ENOLCK, CFileException::lockViolation},
    {ENOSPC, CFileException::diskFull},
    {EDQUOT, CFileException::diskFull},
    {EFBIG, CFileException::diskFull},
};

} // namespace

std::string CFileException::GetErrorMessage() const
{
    std::string text = s_messages[m_cause];
    // The text for none has no %1 and stays as it is. The inserted path is not searched again, so
    // a path that itself contains %1 is shown unchanged.
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, m_strFileName);
    return text;
}

CFileException::Cause CFileException::OsErrorToCause(int osError)
{
    for (const ErrnoCause& entry : s_errnoCauses)
        if (entry.osError == osError)
            return entry.cause;
    // The text is then a general one, but FromOsError still keeps the errno in m_lOsError.
    return genericException;
}

void AfxThrowFileException(CFileException::Cause cause, int osError, const std::string& fileName)
{
    throw CFileException(cause, osError, fileName);
}

void AfxThrowOsFileException(int osError, const std::string& fileName)
{
    throw CFileException::FromOsError(osError, fileName);
}
