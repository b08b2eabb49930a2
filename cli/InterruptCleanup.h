#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <string>

// While it lives, SIGINT, SIGTERM and SIGHUP first remove the file that it was told of,
// then end the tool as the signal would have ended it. A signal that the tool was started with
// ignored (nohup) stays ignored.
class CInterruptCleanup
{
public:
    // SIGINT, SIGTERM and SIGHUP.
    static constexpr int SIGNAL_COUNT = 3;

    CInterruptCleanup();
    CInterruptCleanup(const CInterruptCleanup&) = delete;
    CInterruptCleanup& operator=(const CInterruptCleanup&) = delete;
    // Puts back the signals' earlier actions.
    ~CInterruptCleanup();

    // Runs step with the three signals held back and then takes the path that step returns as
    // the file to remove, so that no signal can come between the making of a file and the
    // cleanup's knowing of it.
    void RunHeld(const std::function<std::string()>& step);
    // From now on a signal removes nothing. A signal that comes after the file was renamed but
    // before this finds nothing to remove by that name.
    void Forget();

private:
    std::string m_fileToRemove;
    std::array<struct sigaction, SIGNAL_COUNT> m_previous{};
    // Bit i set when the i-th signal got the cleanup's handler.
    unsigned m_handled = 0;
};
