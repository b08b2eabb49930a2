#include "cli/InterruptCleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace
{
constexpr std::array<int, 3> s_signals = {SIGINT, SIGTERM, SIGHUP};

// The paths that the handler reads, one slot for each living cleanup: each is made before any
// signal may need it and never changed while a signal may come.
std::array<std::atomic<const char*>, CInterruptCleanup::MAX_LIVING> s_filesToRemove{};
std::array<std::atomic<bool>, CInterruptCleanup::MAX_LIVING> s_slotTaken{};
static_assert(std::atomic<const char*>::is_always_lock_free, "the handler may not take a lock");

// The handlers are installed while any cleanup lives; the lock keeps the first and the last of
// them in several threads from crossing.
std::mutex s_handlersLock;
int s_living = 0;
std::array<struct sigaction, s_signals.size()> s_previous{};
// Bit i set when the i-th signal got the cleanup's handler.
unsigned s_handled = 0;

void RemoveFilesAndEnd(int signal)
{
    for (const std::atomic<const char*>& file : s_filesToRemove)
        if (const char* path = file.load())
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

// Holds the three signals back in this thread while it lives.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        const sigset_t set = SignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

private:
    sigset_t m_previous;
};
} // namespace

CInterruptCleanup::CInterruptCleanup() : m_slot(TakeSlot())
{
    const std::lock_guard<std::mutex> lock(s_handlersLock);
    if (s_living++ == 0)
        InstallHandlers();
}

CInterruptCleanup::~CInterruptCleanup()
{
    Forget();
    s_slotTaken[m_slot] = false;
    const std::lock_guard<std::mutex> lock(s_handlersLock);
    if (--s_living == 0)
        RestoreHandlers();
}

std::size_t CInterruptCleanup::TakeSlot()
{
    for (std::size_t slot = 0; slot < MAX_LIVING; ++slot)
        if (!s_slotTaken[slot].exchange(true))
            return slot;
    throw std::length_error("too many files are being written at once");
}

void CInterruptCleanup::InstallHandlers()
{
    struct sigaction action = {};
    action.sa_handler = RemoveFilesAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    s_handled = 0;
    for (std::size_t i = 0; i < s_signals.size(); ++i)
    {
        if (sigaction(s_signals[i], nullptr, &s_previous[i]) != 0 ||
            s_previous[i].sa_handler == SIG_IGN)
            continue;
        if (sigaction(s_signals[i], &action, nullptr) == 0)
            s_handled |= 1u << i;
    }
}

void CInterruptCleanup::RestoreHandlers()
{
    for (std::size_t i = 0; i < s_signals.size(); ++i)
        if (s_handled & (1u << i))
            sigaction(s_signals[i], &s_previous[i], nullptr);
}

void CInterruptCleanup::RunHeld(const std::function<std::string()>& step)
{
    const SignalsHeld held;
    std::string path = step();
    Forget();
    m_fileToRemove = std::move(path);
    if (!m_fileToRemove.empty())
        s_filesToRemove[m_slot] = m_fileToRemove.c_str();
}

void CInterruptCleanup::Forget()
{
    s_filesToRemove[m_slot] = nullptr;
}
