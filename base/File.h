#pragma once

#include "base/FileException.h"
#include "base/Types.h"

#include <cstdint>
#include <string>

// A file on disk, opened for reading or created for writing; closed with the object.
// Read, Write and GetLength are virtual so that a byte source in memory, or a file made to fail
// in a test, can stand in for a real one.
class CFile
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        modeCreate = 0x1000,
    };

    CFile() = default;
    // Opens or raises CFileException.
    CFile(const std::string& path, UINT openFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // False when the file cannot be opened; the reason goes to *error when one is given. Opening
    // never waits, and reading takes only a regular file whose length the system reports: a
    // folder, a FIFO, a device or a /proc file is refused with access denied.
    virtual bool Open(const std::string& path, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    // Writes all count bytes; a write that stores fewer is a full disk.
    virtual void Write(const void* buffer, UINT count);
    virtual std::uint64_t GetLength() const;
    virtual std::string GetFilePath() const;
    virtual void Close();
    bool IsOpen() const { return m_fd >= 0; }

protected:
    void SetFilePath(std::string path) { m_strFilePath = std::move(path); }
    // Takes on a descriptor opened elsewhere, closing any file open before; -1 while none is.
    void Attach(int fd, std::string path);
    int GetDescriptor() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_strFilePath;
};
