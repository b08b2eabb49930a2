#pragma once

#include <string>
#include <vector>

class CCommandLine;

// How a verb takes one of its options.
struct VerbOption
{
    const char* name;
    // What follows the option in the usage, or null for a flag.
    const char* value;
    bool required;
    // Shown as "[this | next]" in the usage; the two are never given together.
    bool orNext;
};

// The files that a verb reads.
enum class VerbFiles
{
    NONE,
    ONE,
    // One or more; with several, -o names the folder of the outputs.
    ONE_OR_MORE,
    // One or more files or folders, a folder standing for its `.dat` files.
    FILES_OR_FOLDERS,
    // Exactly two: the versions that diff compares, two files or two folders.
    TWO,
};

// One verb of the tool. The table of them drives parsing, dispatch and --help alike.
struct Verb
{
    const char* name;
    VerbFiles files;
    std::vector<VerbOption> options;
    int (*run)(const CCommandLine& commandLine);
    // What --help says of the verb, one entry a line; none for the tool's own options.
    std::vector<const char*> help;
    // Left out of the usage and of the completion: the verbs that write the completion scripts.
    bool hidden = false;
};

const std::vector<Verb>& AllVerbs();
// The verb of that name, or null.
const Verb* FindVerb(const std::string& name);

// The option as the usage shows it: "--layer N", "--json".
std::string OptionUsage(const VerbOption& option);

// One line for each verb, as --help begins; verbs that take nothing share the last line.
std::string UsageLines();

// Runs what the command line asks for and returns the exit status; failures raise CToolError.
int RunCommand(const CCommandLine& commandLine);
