/*
 * Cuts a picture's rows into bands of equal height, the last taking what remains, and works out
 * the free cores from the process's thread count.
 */
#include "platform/RowBands.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

namespace
{
// The threads of this process, the calling one among them; 1 where the system does not list
// them.
int ThreadsOfProcess()
{
    std::error_code error;
    int threads = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ++threads;
    return std::max(1, threads);
}
} // namespace

// The band height is rounded up: 1000 pixels at width 300 need 4 rows, and 10 rows then make bands
// of 4, 4 and 2.
CRowBands::CRowBands(int rows, int width, int minPixels)
    : m_nRows(std::max(rows, 0)),
      m_nBandRows(std::max(1, (minPixels + std::max(width, 1) - 1) / std::max(width, 1))),
      m_nCount((m_nRows + m_nBandRows - 1) / m_nBandRows)
{
}

int CRowBands::End(int band) const
{
    return std::min(First(band) + m_nBandRows, m_nRows);
}

int CRowBands::FreeCores()
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // The calling thread is among those counted but its core is usable, hence the 1 added: 8 cores
    // and 3 threads leave 6.
    return std::max(1, cores - ThreadsOfProcess() + 1);
}

bool CRowBands::RanOutOfMemory(const std::exception_ptr& error)
{
    if (!error)
        return false;
    // An exception_ptr does not show its type; rethrowing it is the way to find out.
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::bad_alloc&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}
