#pragma once

#include <filesystem>
#include <string>
#include <vector>

// How a run of a command-line program ended: its exit status (-1 when a signal ended it) and
// what it wrote.
struct RunResult
{
    int status;
    std::string out;
    std::string err;
};

// text in single quotes for the shell, a quote in it written '\''.
std::string ShellQuoted(const std::string& text);

// The whole file as bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// Runs tool on args inside folder dir, so that names are relative to it. shellPrefix runs
// first in the same shell (a resource limit, say) and launcher starts the tool. A tool that
// hangs is ended after a minute, so that the test fails instead of waiting for ever.
RunResult RunTool(const std::filesystem::path& dir, const std::filesystem::path& tool,
                  const std::vector<std::string>& args, const std::string& shellPrefix = "",
                  const std::string& launcher = "");
