/*
 * Keeps the first non-flag argument as the file; the last argument, even a flag, settles the
 * command.
 */
#include "framework/CommandLineInfo.h"

#include "base/FullPath.h"

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    if (!bFlag && m_strFileName.empty())
        m_strFileName = AfxFullPath(pszParam);
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.empty())
        m_nShellCommand = FileOpen;
}
