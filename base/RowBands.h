#pragma once

#include "base/SmallStackThread.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <vector>

// The rows of a picture split into bands of a minimum of pixels each, for work on several cores.
// The bands depend only on the picture's size, so that what is made of them (a PNG's deflate
// blocks) is the same on every machine and in every run; only the number of threads that work
// them out depends on the cores that the process does not keep busy already.
class CRowBands
{
public:
    CRowBands(int rows, int width, int minPixels);

    int Count() const { return m_nCount; }
    int First(int band) const { return band * m_nBandRows; }
    int End(int band) const;

    // Runs work(band) for every band on up to one thread a free core, the calling thread among
    // them (it takes band 0 and every so many after it), the others joined before this returns.
    // The shares of helpers that the system cannot start (no room for their stacks) fall to the
    // calling thread, and so does, after the helpers have ended, a band that ran out of memory:
    // work(band) must give the same result when run again. The exception of the first band that
    // failed comes out here.
    template <class Work> void Run(Work work) const
    {
        if (m_nCount == 0)
            return;
        std::vector<std::exception_ptr> errors(static_cast<std::size_t>(m_nCount));
        const auto guarded = [&](int band)
        {
            try
            {
                work(band);
            }
            catch (...)
            {
                errors[band] = std::current_exception();
            }
        };
        const int threads = std::min(m_nCount, FreeCores());
        const auto share = [&](int first)
        {
            for (int band = first; band < m_nCount; band += threads)
                guarded(band);
        };
        {
            std::deque<CSmallStackThread> helpers;
            int started = 1;
            try
            {
                for (; started < threads; ++started)
                    helpers.emplace_back([&share, started] { share(started); });
            }
            catch (const std::exception&)
            {
                // No room for the thread's stack or for its entry: its share falls to this one.
            }
            share(0);
            for (int unstarted = started; unstarted < threads; ++unstarted)
                share(unstarted);
        }
        // A band that ran out of memory beside the others is worked once more alone, now that
        // their stacks and buffers are given back.
        for (int band = 0; band < m_nCount; ++band)
            if (RanOutOfMemory(errors[band]))
            {
                errors[band] = nullptr;
                guarded(band);
            }
        for (const std::exception_ptr& error : errors)
            if (error)
                std::rethrow_exception(error);
    }

    // The cores that the process does not keep busy, the calling thread's own among them: in a
    // batch the workers fill every core, and a helper beyond them would only wait for one while
    // its start and its memory slow the others down.
    static int FreeCores();

private:
    // Whether the band's error, if any, is a lack of memory.
    static bool RanOutOfMemory(const std::exception_ptr& error);

    int m_nRows;
    int m_nBandRows;
    int m_nCount;
};
