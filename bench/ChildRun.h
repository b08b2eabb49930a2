#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

// One run of a program in a child process, its output thrown away: how long it took from the
// spawn to its end, and its peak resident size (the kernel's ru_maxrss).
struct ChildRun
{
    bool ok = false;
    double milliseconds = 0;
    double peakBytes = 0;

    // Runs `command`, looked up in PATH when it names no folder, with `environment` (this
    // process's when empty); ok when it ended with status 0.
    static ChildRun Of(std::vector<std::string> command, std::vector<std::string> environment = {})
    {
        std::vector<char*> argv = Pointers(command);
        std::vector<char*> envp = Pointers(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        ChildRun run;
        pid_t child = 0;
        const auto start = std::chrono::steady_clock::now();
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(),
                         environment.empty() ? environ : envp.data()) == 0)
        {
            int status = 0;
            rusage usage{};
            run.ok = ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
            run.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            run.peakBytes = usage.ru_maxrss * 1024.0;
        }
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (std::string& s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return pointers;
    }
};
