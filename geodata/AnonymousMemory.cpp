#include "geodata/AnonymousMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace
{

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

// Maps bytes starting on a huge-page boundary, so that every aligned 2 MiB inside can be a huge
// page: a little more is mapped and the ends are given back.
void* MapAligned(std::size_t bytes)
{
    const std::size_t mapped = bytes + HUGE_PAGE;
    void* const raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (aligned != start)
        ::munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + bytes;
    ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

CAnonymousMemory::CAnonymousMemory(std::size_t bytes) : m_data(MapAligned(bytes)), m_bytes(bytes)
{
    // Memory given back is faulted in again by the next writes; in huge pages that is one fault
    // per 2 MiB instead of 512. Only a hint: without them the memory works the same.
    ::madvise(m_data, m_bytes, MADV_HUGEPAGE);
}

CAnonymousMemory::~CAnonymousMemory()
{
    ::munmap(m_data, m_bytes);
}

void CAnonymousMemory::Zero(std::size_t offset, std::size_t bytes)
{
    const std::size_t end = offset + bytes;
    const std::size_t pagesFrom = std::min(end, (offset + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
    const std::size_t pagesTo = std::max(pagesFrom, end & ~(HUGE_PAGE - 1));
    auto* const data = static_cast<char*>(m_data);
    std::memset(data + offset, 0, pagesFrom - offset);
    // The kernel refuses this only for locked pages, which must then be zeroed in place.
    if (::madvise(data + pagesFrom, pagesTo - pagesFrom, MADV_DONTNEED) != 0)
        std::memset(data + pagesFrom, 0, pagesTo - pagesFrom);
    std::memset(data + pagesTo, 0, end - pagesTo);
}
