#include "base/ArchiveException.h"

std::string CArchiveException::GetErrorMessage() const
{
    switch (m_cause)
    {
    case readOnly:
        return "Tried to write to an archive opened for loading.";
    case writeOnly:
        return "Tried to read from an archive opened for storing.";
    default:
        // A truncated file, a bad schema and every other archive fault read the same to the user.
        return "Unexpected file format.";
    }
}

void AfxThrowArchiveException(CArchiveException::Cause cause, const std::string& fileName)
{
    throw CArchiveException(cause, fileName);
}
