#pragma once

#include "base/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies into large buffers that nothing reads back soon, with stores that bypass the cache: no
// line is fetched only to be overwritten, and the cache keeps what is in use. Where the
// processor has no such stores they are plain memcpy. Call StreamFence after the last one
// before another thread may read the memory.

#if defined(__SSE2__)

namespace StreamingStore
{
constexpr std::size_t UNIT = sizeof(__m128i);

// Bytes from p to the next UNIT-aligned address, at most bytes.
inline std::size_t HeadBytes(const void* p, std::size_t bytes)
{
    const std::size_t misalign = reinterpret_cast<std::uintptr_t>(p) % UNIT;
    return std::min(bytes, (UNIT - misalign) % UNIT);
}
} // namespace StreamingStore

inline void StreamCopy(void* to, const void* from, std::size_t bytes)
{
    auto* out = static_cast<BYTE*>(to);
    const auto* in = static_cast<const BYTE*>(from);
    const std::size_t head = StreamingStore::HeadBytes(out, bytes);
    std::memcpy(out, in, head);
    out += head;
    in += head;
    bytes -= head;
    for (; bytes >= StreamingStore::UNIT;
         bytes -= StreamingStore::UNIT, out += StreamingStore::UNIT, in += StreamingStore::UNIT)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    std::memcpy(out, in, bytes);
}

inline void StreamFence()
{
    _mm_sfence();
}

#else

inline void StreamCopy(void* to, const void* from, std::size_t bytes)
{
    std::memcpy(to, from, bytes);
}

inline void StreamFence() {}

#endif
