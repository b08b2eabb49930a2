#pragma once

#include "base/Types.h"

#include <string>

// What the command line asks the application to do at start-up: a new, empty document, or the
// one file it names.
class CCommandLineInfo
{
public:
    enum ShellCommand
    {
        FileNew,
        FileOpen,
    };

    virtual ~CCommandLineInfo() = default;

    // One argument; bFlag when it began with "-" (which is taken off), bLast for the last one.
    // The first argument that is not a flag names the file; flags and further names are ignored.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    ShellCommand m_nShellCommand = FileNew;
    // The file to open, absolute.
    std::string m_strFileName;
};
