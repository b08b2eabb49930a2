#pragma once

#include "imaging/DibDC.h"

#include <atomic>

// The drawing surfaces that pictures borrow and give back. The slots are changed only by
// atomic exchange, so pictures on any thread may share one pool without a lock; a surface is
// in at most one slot or one picture at a time.
class CDibDCPool
{
public:
    static constexpr int SLOT_COUNT = 4;

    CDibDCPool() = default;
    CDibDCPool(const CDibDCPool&) = delete;
    CDibDCPool& operator=(const CDibDCPool&) = delete;
    // Deletes every surface still in a slot.
    ~CDibDCPool();

    // The first pooled surface, or a new one when every slot is empty.
    CDibDC* Take();
    // Puts dc in slot 0 and moves the occupants along up to the first empty slot; the one pushed
    // out of the last slot is deleted.
    void Give(CDibDC* dc);

    CDibDC* PeekSlot(int slot) const { return m_slots[slot].load(); }

    // The pool of the process, emptied at exit.
    static CDibDCPool& Global();

private:
    std::atomic<CDibDC*> m_slots[SLOT_COUNT] = {};
};
