#include "gdal/VsiFile.h"

#include <cerrno>

namespace
{
bool Fail(CFileException* error, CFileException::Cause cause, int osError, const std::string& path)
{
    if (error)
        *error = CFileException(cause, osError, path);
    return false;
}
} // namespace

CVsiFile::~CVsiFile()
{
    Close();
}

bool CVsiFile::Open(const std::string& path, UINT openFlags, CFileException* error)
{
    Close();
    m_path = path;
    if (openFlags & (modeWrite | modeReadWrite | modeCreate))
        return Fail(error, CFileException::accessDenied, EACCES, path);
    VSIStatBufL stat;
    if (VSIStatL(path.c_str(), &stat) != 0)
        return Fail(error, CFileException::fileNotFound, ENOENT, path);
    if (VSI_ISDIR(stat.st_mode))
        return Fail(error, CFileException::accessDenied, EISDIR, path);
    errno = 0;
    m_file = VSIFOpenL(path.c_str(), "rb");
    if (!m_file)
        return Fail(error, CFileException::OsErrorToCause(errno ? errno : EACCES), errno, path);
    // The length from the stream itself: a compressed stream's stat may give the packed size.
    if (VSIFSeekL(m_file, 0, SEEK_END) != 0)
    {
        Close();
        return Fail(error, CFileException::badSeek, ESPIPE, path);
    }
    m_length = VSIFTellL(m_file);
    VSIFSeekL(m_file, 0, SEEK_SET);
    return true;
}

UINT CVsiFile::Read(void* buffer, UINT count)
{
    const auto got = static_cast<UINT>(VSIFReadL(buffer, 1, count, m_file));
    // A short read before the end is a failed read (a network or a damaged archive), not the
    // end of the data.
    if (got < count && VSIFTellL(m_file) < m_length)
        AfxThrowFileException(CFileException::hardIO, EIO, m_path);
    return got;
}

void CVsiFile::Write(const void*, UINT)
{
    AfxThrowFileException(CFileException::accessDenied, EACCES, m_path);
}

void CVsiFile::Close()
{
    if (m_file)
        VSIFCloseL(m_file);
    m_file = nullptr;
    m_length = 0;
}
