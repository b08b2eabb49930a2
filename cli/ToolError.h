#pragma once

#include <stdexcept>
#include <string>

// Exit statuses of the tool.
enum ExitStatus : int
{
    EXIT_STATUS_OK = 0,
    EXIT_STATUS_FILE_ERROR = 1,
    EXIT_STATUS_USAGE_ERROR = 2,
};

// Ends a run of the tool: a text for standard error and the exit status that goes with it.
class CToolError : public std::runtime_error
{
public:
    // A file that cannot be read or written; the text is prefixed with the file's name.
    static CToolError FileError(const std::string& fileName, const std::string& text);
    // A file error that more memory would have avoided: one that a batch tries again alone.
    static CToolError MemoryError(const std::string& fileName, const std::string& text);
    // Arguments that ask for something the tool does not do, or that the file does not have.
    static CToolError UsageError(const std::string& text);

    int GetStatus() const { return m_status; }
    // The text without the file's name in front of it.
    const std::string& GetDetail() const { return m_detail; }
    bool IsUsageError() const { return m_usage; }
    bool IsOutOfMemory() const { return m_memory; }
    // The same error ending the run with another status: diff's trouble is 2, as cmp's is.
    CToolError WithStatus(int status) const;

private:
    CToolError(int status, const std::string& text, const std::string& detail)
        : std::runtime_error(text), m_status(status), m_detail(detail),
          m_usage(status == EXIT_STATUS_USAGE_ERROR)
    {
    }

    int m_status;
    std::string m_detail;
    bool m_usage;
    bool m_memory = false;
};
