/*
 * Passes surfaces between pool and pictures by exchanging slot pointers, so two threads can't get
 * the same one.
 */
#include "imaging/DibDCPool.h"

CDibDCPool::~CDibDCPool()
{
    for (std::atomic<CDibDC*>& slot : m_slots)
        delete slot.exchange(nullptr);
}

CDibDC* CDibDCPool::Take()
{
    for (std::atomic<CDibDC*>& slot : m_slots)
    {
        if (CDibDC* dc = slot.exchange(nullptr))
            return dc;
    }
    return new CDibDC;
}

void CDibDCPool::Give(CDibDC* dc)
{
    for (std::atomic<CDibDC*>& slot : m_slots)
    {
        // Giving D to slots A, B, empty, empty leaves D, A, B, empty.
        dc = slot.exchange(dc);
        if (!dc)
            return;
    }
    delete dc;
}

CDibDCPool& CDibDCPool::Global()
{
    static CDibDCPool pool;
    return pool;
}
