#pragma once

#include <cstddef>

// A fixed run of memory from a private anonymous mapping. It reads as zeros until written, and a
// page of it costs memory only once something is written there. It keeps its address for its
// whole life, which starts on a huge-page boundary.
class CAnonymousMemory
{
public:
    // Raises std::bad_alloc when the system gives no mapping.
    explicit CAnonymousMemory(std::size_t bytes);
    ~CAnonymousMemory();
    CAnonymousMemory(const CAnonymousMemory&) = delete;
    CAnonymousMemory& operator=(const CAnonymousMemory&) = delete;

    void* Data() const { return m_data; }

    // Makes every byte 0 again by handing the written pages back to the kernel, which maps zero
    // pages in their place: the cost follows what was written, not the size.
    void Zero() { Zero(0, m_bytes); }
    // The same for bytes [offset, offset + bytes): the huge pages that lie wholly inside are
    // handed back and the bytes at either end are zeroed in place, so that no huge page is split.
    void Zero(std::size_t offset, std::size_t bytes);

private:
    void* m_data;
    std::size_t m_bytes;
};
