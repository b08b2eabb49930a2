/*
 * Carries an archive fault's cause, and a file name where one is given, from
 * AfxThrowArchiveException to the handler.
 */
#pragma once

#include "base/Exception.h"

#include <string>

class CArchiveException : public CException
{
public:
    enum Cause
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };

    explicit CArchiveException(Cause cause = none, std::string fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName))
    {
    }

    /* The text depends on the cause alone; the file name does not appear in it. */
    std::string GetErrorMessage() const override;

    Cause m_cause;
    std::string m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(CArchiveException::Cause cause,
                                           const std::string& fileName = {});
