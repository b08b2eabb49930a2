#pragma once

#include <cstddef>
#include <functional>
#include <string>

// While one lives, SIGINT, SIGTERM and SIGHUP first remove the files that the living cleanups
// were told of, then end the tool as the signal would have ended it. Several may live at once,
// in several threads, one for each file being written. A signal that the tool was started with
// ignored (nohup) stays ignored.
class CInterruptCleanup
{
public:
    // How many may live at once.
    static constexpr std::size_t MAX_LIVING = 64;

    // Raises std::length_error when MAX_LIVING already live.
    CInterruptCleanup();
    CInterruptCleanup(const CInterruptCleanup&) = delete;
    CInterruptCleanup& operator=(const CInterruptCleanup&) = delete;
    // The last one to go puts back the signals' earlier actions.
    ~CInterruptCleanup();

    // Runs step with the three signals held back in this thread and then takes the path that
    // step returns as the file to remove, so that no signal can come between the making of a
    // file and the cleanup's knowing of it.
    void RunHeld(const std::function<std::string()>& step);
    // From now on a signal removes nothing of this one's. A signal that comes after the file was
    // renamed but before this finds nothing to remove by that name.
    void Forget();

private:
    static std::size_t TakeSlot();
    static void InstallHandlers();
    static void RestoreHandlers();

    std::size_t m_slot;
    std::string m_fileToRemove;
};
