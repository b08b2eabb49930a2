#include "cli/CommandLine.h"
#include "cli/ToolError.h"
#include "cli/Verbs.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
// Under an address-space limit the threads share the first malloc arena: every further one
// reserves 64 MiB that it keeps after its thread has ended, room that a file tried again alone
// after a batch's workers, or a band after a picture's helpers, would need.
void ShareOneArenaUnderALimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ::mallopt(M_ARENA_MAX, 1);
}

int Run(const std::vector<std::string>& args)
{
    const int status = RunCommand(CCommandLine(args));
    if (!std::cout.flush())
        throw CToolError::FileError("standard output", "cannot be written");
    return status;
}
} // namespace

int main(int argc, char* argv[])
{
    // Past a file-size limit a write then fails and is reported, instead of ending the tool
    // with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    ShareOneArenaUnderALimit();
    try
    {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const CToolError& e)
    {
        std::cerr << e.what() << '\n';
        if (e.IsUsageError())
            std::cerr << "Try 'geodata --help' for more information.\n";
        return e.GetStatus();
    }
    catch (const std::exception& e)
    {
        std::cerr << "geodata: " << e.what() << '\n';
        return EXIT_STATUS_FILE_ERROR;
    }
}
