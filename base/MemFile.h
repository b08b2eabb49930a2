#pragma once

#include "base/File.h"

#include <cstddef>
#include <string>

// A read-only file over bytes in memory that the caller keeps alive: the byte source of the
// fuzzer, the benchmarks and the tests.
class CMemFile : public CFile
{
public:
    CMemFile(const void* data, std::size_t size, std::string path = "memory");

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    std::uint64_t GetLength() const override { return m_size; }
    void Close() override {}

private:
    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};
