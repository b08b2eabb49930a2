#include "cli/InterruptCleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <time.h>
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

// A file made in one thread while a signal is handled in another is known to the handler only
// once its maker is done: the handler first says that the tool is ending, then waits for the
// makers under way, and a maker that starts after that makes nothing.
std::atomic<int> s_filesBeingMade{0};
std::atomic<bool> s_ending{false};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may not take a lock");
// How long the handler waits for the makers, in case one of them waits on the very thread that
// the handler interrupted.
constexpr long MAKER_WAIT_NS = 1'000'000'000;

// The handlers are installed while any cleanup lives; the lock keeps the first and the last of
// them in several threads from crossing.
std::mutex s_handlersLock;
int s_living = 0;
std::array<struct sigaction, s_signals.size()> s_previous{};
// Bit i set when the i-th signal got the cleanup's handler.
unsigned s_handled = 0;

long NanosecondsSince(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec);
}

void WaitForFileMakers()
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (s_filesBeingMade.load() > 0 && NanosecondsSince(start) < MAKER_WAIT_NS)
    {
    }
}

void RemoveFilesAndEnd(int signal)
{
    s_ending = true;
    WaitForFileMakers();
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
// Counted among the files being made while it lives. One that comes while the tool is ending
// makes nothing and waits for the end, which the handler brings in another thread.
class FileBeingMade
{
public:
    FileBeingMade()
    {
        ++s_filesBeingMade;
        if (!s_ending)
            return;
        --s_filesBeingMade;
        for (;;)
            ::pause();
    }
    FileBeingMade(const FileBeingMade&) = delete;
    FileBeingMade& operator=(const FileBeingMade&) = delete;
    ~FileBeingMade() { --s_filesBeingMade; }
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
    const FileBeingMade making;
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
