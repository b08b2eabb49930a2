/*
 * Makes the errors that end a run, each with its status, the text to print and the bare detail.
 */
#include "cli/ToolError.h"

CToolError CToolError::FileError(const std::string& fileName, const std::string& text)
{
    return CToolError(EXIT_STATUS_FILE_ERROR, fileName + ": " + text, text);
}

CToolError CToolError::MemoryError(const std::string& fileName, const std::string& text)
{
    CToolError error = FileError(fileName, text);
    error.m_memory = true;
    return error;
}

CToolError CToolError::UsageError(const std::string& text)
{
    return CToolError(EXIT_STATUS_USAGE_ERROR, "geodata: " + text, text);
}

CToolError CToolError::WithStatus(int status) const
{
    CToolError error = *this;
    // Only the status changes: a file error given status 2 is still no usage error, as m_usage was
    // set when it was made.
    error.m_status = status;
    return error;
}
