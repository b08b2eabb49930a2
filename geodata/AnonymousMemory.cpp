#include "geodata/AnonymousMemory.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

CAnonymousMemory::CAnonymousMemory(std::size_t bytes)
    : m_data(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)),
      m_bytes(bytes)
{
    if (m_data == MAP_FAILED)
        throw std::bad_alloc();
    // Memory given back is faulted in again by the next writes; in huge pages that is one fault
    // per 2 MiB instead of 512. Only a hint: without them the memory works the same.
    ::madvise(m_data, m_bytes, MADV_HUGEPAGE);
}

CAnonymousMemory::~CAnonymousMemory()
{
    ::munmap(m_data, m_bytes);
}

void CAnonymousMemory::Zero()
{
    // The kernel refuses this only for locked pages, which must then be zeroed in place.
    if (::madvise(m_data, m_bytes, MADV_DONTNEED) != 0)
        std::memset(m_data, 0, m_bytes);
}
