#pragma once

#include <exception>
#include <thread>
#include <vector>

// The rows of a picture split into bands for work on several cores: spread evenly over the
// cores that the process does not keep busy already, each band at least a minimum of pixels,
// since a thread costs more than a small band saves.
class CRowBands
{
public:
    CRowBands(int rows, int width, int minPixels);

    int Count() const { return m_nCount; }
    int First(int band) const { return band * m_nBandRows; }
    int End(int band) const;

    // Runs work(band) for every band: band 0 on the calling thread, the others on threads of
    // their own, joined before this returns. The first band's exception comes out here.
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
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(errors.size());
            for (int band = 1; band < m_nCount; ++band)
                helpers.emplace_back(guarded, band);
            guarded(0);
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
    int m_nRows;
    int m_nBandRows;
    int m_nCount;
};
