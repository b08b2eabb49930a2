#include "cli/InterruptCleanup.h"

#include <atomic>
#include <csignal>
#include <unistd.h>
#include <utility>

namespace
{
constexpr std::array<int, CInterruptCleanup::SIGNAL_COUNT> s_signals = {SIGINT, SIGTERM, SIGHUP};

// The one path that the handler reads: made before any signal may need it, never changed while
// a signal may come.
std::atomic<const char*> s_fileToRemove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "the handler may not take a lock");

void RemoveFileAndEnd(int signal)
{
    if (const char* path = s_fileToRemove.load())
        ::unlink(path);
    // The handler was reset to the default action on entry, so this ends the tool by the signal
    // once the handler returns.
    ::raise(signal);
}

sigset_t SignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : s_signals)
        sigaddset(&set, signal);
    return set;
}

// Holds the three signals back while it lives.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        const sigset_t set = SignalSet();
        sigprocmask(SIG_BLOCK, &set, &m_previous);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }

private:
    sigset_t m_previous;
};
} // namespace

CInterruptCleanup::CInterruptCleanup()
{
    struct sigaction action = {};
    action.sa_handler = RemoveFileAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < s_signals.size(); ++i)
    {
        if (sigaction(s_signals[i], nullptr, &m_previous[i]) != 0 ||
            m_previous[i].sa_handler == SIG_IGN)
            continue;
        if (sigaction(s_signals[i], &action, nullptr) == 0)
            m_handled |= 1u << i;
    }
}

CInterruptCleanup::~CInterruptCleanup()
{
    Forget();
    for (std::size_t i = 0; i < s_signals.size(); ++i)
        if (m_handled & (1u << i))
            sigaction(s_signals[i], &m_previous[i], nullptr);
}

void CInterruptCleanup::RunHeld(const std::function<std::string()>& step)
{
    const SignalsHeld held;
    std::string path = step();
    Forget();
    m_fileToRemove = std::move(path);
    if (!m_fileToRemove.empty())
        s_fileToRemove = m_fileToRemove.c_str();
}

void CInterruptCleanup::Forget()
{
    s_fileToRemove = nullptr;
}
