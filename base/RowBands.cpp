#include "base/RowBands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

namespace
{
// The threads of this process, the calling one among them (field 20 of /proc/self/stat, after
// the name in parentheses); 1 where the system does not tell. Read into a buffer of its own
// without allocating: libstdc++'s directory_iterator over /proc/self/task ends the process when
// it finds no memory for an entry's name, however its errors are asked for.
int ThreadsOfProcess()
{
    char stat[1024];
    const int file = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 1;
    const ssize_t length = ::read(file, stat, sizeof stat - 1);
    ::close(file);
    if (length <= 0)
        return 1;
    stat[length] = '\0';
    const char* field = std::strrchr(stat, ')');
    // After the name: the state (field 3), then 17 numbers up to the thread count.
    for (int n = 2; field && n < 20; ++n)
        field = std::strchr(field + 1, ' ');
    const int threads = field ? std::atoi(field + 1) : 0;
    return std::max(1, threads);
}
} // namespace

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
    return std::max(1, cores - ThreadsOfProcess() + 1);
}

bool CRowBands::RanOutOfMemory(const std::exception_ptr& error)
{
    if (!error)
        return false;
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
