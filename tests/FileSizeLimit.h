#pragma once

#include <sys/resource.h>

// While it lives, files of this process may grow to limit bytes only: a write beyond fails as on
// a full disk (a short write, then EFBIG) instead of raising SIGXFSZ.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t limit);
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    ~CFileSizeLimit();

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int);
};
