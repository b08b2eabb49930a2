/*
 * Lowers this process's soft file-size limit and ignores SIGXFSZ while the object lives, then puts
 * both saved settings back.
 */
#include "tests/FileSizeLimit.h"

#include <csignal>

CFileSizeLimit::CFileSizeLimit(rlim_t limit)
{
    getrlimit(RLIMIT_FSIZE, &m_previous);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited{limit, m_previous.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
}

CFileSizeLimit::~CFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}
