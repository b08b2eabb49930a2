#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

// A thread that starts at once on a small stack of its own and is joined when it is destroyed,
// its stack given back to the system with it. The system keeps the stacks that it makes for
// threads after they end, for new ones: under an address-space limit, the work that follows a
// group of threads would find that much less room.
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
    // Starts the thread on m_stack; the error number, 0 when it runs.
    int StartOnStack();

    std::function<void()> m_work;
    // The mapping of the stack, a guard page at its low end.
    void* m_stack = nullptr;
    std::size_t m_mappedBytes = 0;
    pthread_t m_thread{};
};
