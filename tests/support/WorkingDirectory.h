#pragma once

#include <filesystem>

// Makes dir the working directory for the object's lifetime, so that relative names resolve in
// it, and puts the previous one back afterwards.
class CWorkingDirectory
{
public:
    explicit CWorkingDirectory(const std::filesystem::path& dir);
    ~CWorkingDirectory();
    CWorkingDirectory(const CWorkingDirectory&) = delete;
    CWorkingDirectory& operator=(const CWorkingDirectory&) = delete;

private:
    std::filesystem::path m_previous;
};
