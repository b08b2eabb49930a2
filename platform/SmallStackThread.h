#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

// A thread that starts at once on a small stack and is joined when it is destroyed. The system
// keeps the stacks of ended threads for new ones, so under an address-space limit the default
// stack of 8 MiB a thread would leave that much less room to the work that follows them.
class CSmallStackThread
{
public:
    static constexpr std::size_t STACK_BYTES = std::size_t{1} << 20;

    // Raises std::system_error when the system cannot start it.
    explicit CSmallStackThread(std::function<void()> work);
    ~CSmallStackThread();
    CSmallStackThread(const CSmallStackThread&) = delete;
    CSmallStackThread& operator=(const CSmallStackThread&) = delete;

private:
    static void* Start(void* self);

    std::function<void()> m_work;
    pthread_t m_thread{};
};
