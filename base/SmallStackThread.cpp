/*
 * Runs a function on a thread whose stack is mapped here, with an inaccessible guard page below
 * it. The constructor maps, protects and starts in that order, and a failed step undoes the
 * mapping before the error is thrown. The thread reaches the function through the object's
 * address, so the object must stay in place; the destructor joins first, since the stack is in use
 * until then.
 */
#include "base/SmallStackThread.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

CSmallStackThread::CSmallStackThread(std::function<void()> work) : m_work(std::move(work))
{
    const std::size_t guard = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_mappedBytes = guard + STACK_BYTES;
    m_stack = ::mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    int error = m_stack == MAP_FAILED ? errno : 0;
    if (error == 0)
    {
        error = ::mprotect(m_stack, guard, PROT_NONE) == 0 ? StartOnStack() : errno;
        if (error != 0)
            ::munmap(m_stack, m_mappedBytes);
    }
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
}

CSmallStackThread::~CSmallStackThread()
{
    ::pthread_join(m_thread, nullptr);
    ::munmap(m_stack, m_mappedBytes);
}

int CSmallStackThread::StartOnStack()
{
    pthread_attr_t attributes;
    int error = ::pthread_attr_init(&attributes);
    if (error != 0)
        return error;
    // With a page of 4096 bytes the stack starts at m_stack + 4096, just above the guard, and
    // grows down towards it.
    char* const low = static_cast<char*>(m_stack) + (m_mappedBytes - STACK_BYTES);
    error = ::pthread_attr_setstack(&attributes, low, STACK_BYTES);
    if (error == 0)
        error = ::pthread_create(&m_thread, &attributes, &CSmallStackThread::Start, this);
    ::pthread_attr_destroy(&attributes);
    return error;
}

void* CSmallStackThread::Start(void* self)
{
    static_cast<CSmallStackThread*>(self)->m_work();
    return nullptr;
}
