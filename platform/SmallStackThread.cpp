/*
 * Starts a function on a pthread whose stack size is set through its attributes, which std::thread
 * does not offer. The new thread gets the object itself as its argument, and the destructor waits
 * for the work to end.
 */
#include "platform/SmallStackThread.h"

#include <system_error>

CSmallStackThread::CSmallStackThread(std::function<void()> work) : m_work(std::move(work))
{
    pthread_attr_t attributes;
    int error = ::pthread_attr_init(&attributes);
    if (error == 0)
    {
        error = ::pthread_attr_setstacksize(&attributes, STACK_BYTES);
        if (error == 0)
            error = ::pthread_create(&m_thread, &attributes, &CSmallStackThread::Start, this);
        ::pthread_attr_destroy(&attributes);
    }
    // A throw here skips the destructor, so pthread_join is not called for a thread that did not
    // start.
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
}

CSmallStackThread::~CSmallStackThread()
{
    ::pthread_join(m_thread, nullptr);
}

void* CSmallStackThread::Start(void* self)
{
    static_cast<CSmallStackThread*>(self)->m_work();
    return nullptr;
}
