#pragma once

#include "base/Exception.h"

#include <string>

class CFileException : public CException
{
public:
    enum Cause
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(Cause cause = none, int osError = 0, std::string fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }

    // The framework's text for the cause, with the file's path in place of %1.
    std::string GetErrorMessage() const override;

    static Cause OsErrorToCause(int osError);
    // The exception that an errno value stands for.
    static CFileException FromOsError(int osError, std::string fileName)
    {
        return CFileException(OsErrorToCause(osError), osError, std::move(fileName));
    }

    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName;
};

[[noreturn]] void AfxThrowFileException(CFileException::Cause cause, int osError,
                                        const std::string& fileName);

// Raises the exception that an errno value stands for.
[[noreturn]] void AfxThrowOsFileException(int osError, const std::string& fileName);
