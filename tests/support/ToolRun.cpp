/*
 * Runs a command-line program through the shell with its output sent to two files in the run's
 * folder, then reads both into the result and removes them.
 */
#include "tests/support/ToolRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

std::string ShellQuoted(const std::string& text)
{
    // For example it's becomes 'it'\''s': the quoting closes, an escaped quote follows, and
    // quoting opens again.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunResult RunTool(const std::filesystem::path& dir, const std::filesystem::path& tool,
                  const std::vector<std::string>& args, const std::string& shellPrefix,
                  const std::string& launcher)
{
    // exec puts timeout in the shell's place, so that death by a signal is not turned into the
    // shell's exit status 128 + n. shellPrefix stands unquoted, so a command in it must end with
    // its own ; or &&.
    std::string command = "cd " + ShellQuoted(dir) + " && " + shellPrefix + " exec timeout 60 " +
                          launcher + " " + ShellQuoted(tool);
    for (const std::string& arg : args)
        command += " " + ShellQuoted(arg);
    const std::filesystem::path out = dir / ".stdout";
    const std::filesystem::path err = dir / ".stderr";
    command += " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int raw = std::system(command.c_str());
    RunResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return result;
}
