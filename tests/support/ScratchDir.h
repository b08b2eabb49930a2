#pragma once

#include <filesystem>
#include <string>

// A folder of a test's own for the files it makes: a new, unique folder under the temp folder,
// removed with all it holds when the object goes, also when the test has failed.
class CScratchDir
{
public:
    // Makes TEMP/<prefix>-XXXXXX; throws std::filesystem::filesystem_error when it cannot.
    explicit CScratchDir(const std::string& prefix);
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The full path of name inside the folder.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
