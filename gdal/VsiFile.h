#pragma once

// The framework's TRUE and FALSE are constants; GDAL defines them as macros, which must come
// after them.
#include "base/File.h"

#include <cpl_vsi.h>

#include <cstdint>
#include <string>

// A file read through GDAL's virtual file layer, so that a region loads from wherever GDAL reads:
// a plain path, /vsizip/, /vsigzip/, /vsimem/, /vsicurl/ ... Read-only; errors are the
// framework's file errors, naming the path as given.
class CVsiFile : public CFile
{
public:
    // The archive buffer that a load through GDAL's virtual files takes: each read is a call
    // through GDAL's handlers, and a remote file is fetched in ranges anyway.
    static constexpr int LOAD_BUFFER_SIZE = 256 * 1024;

    CVsiFile() = default;
    ~CVsiFile() override;

    // Only a source that reads as a regular file, or a stream GDAL can seek to its end, opens:
    // a folder is access denied, a missing one not found.
    bool Open(const std::string& path, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    std::uint64_t GetLength() const override { return m_length; }
    std::string GetFilePath() const override { return m_path; }
    void Close() override;

private:
    VSILFILE* m_file = nullptr;
    std::uint64_t m_length = 0;
    std::string m_path;
};
