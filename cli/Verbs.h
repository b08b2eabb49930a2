#pragma once

#include <string>
#include <vector>

class CCommandLine;

// How a verb takes one of its options: the one table from which the parser, --help, the man
// page's lists of options and the shells' completion are all made.
struct VerbOption
{
    const char* name;
    // What follows the option in the usage, or null for a flag. The completion reads it: words
    // ("1|2|4|8", "0-9") are offered, a name with a dot ("OUT.png") is a file to write.
    const char* value = nullptr;
    bool required = false;
    // Shown as "[this | next]" in the usage; the two are never given together.
    bool orNext = false;
    // Takes the option's value, checking it: a bad one is a usage error.
    void (CCommandLine::*apply)(const std::string& value) = nullptr;
    // The options that it is given only with, and those that it is never given with.
    std::vector<const char*> needs{};
    std::vector<const char*> excludes{};
    // Its paragraph in the man page's list of the verb's options, scdoc lines; none when the
    // page tells of it in the verb's own text. Its needs are added as a sentence.
    std::vector<const char*> man{};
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
// The option of that name that the verb takes, or null.
const VerbOption* FindOption(const Verb& verb, const std::string& name);

// How a usage spells its parts: plain for --help, with scdoc's marks for the man page.
struct UsageStyle
{
    std::string (*command)(const std::string& text);
    std::string (*option)(const std::string& name);
    // A file or a value of an option, "FILE...", "OUT.png|DIR", "1|2|4|8".
    std::string (*value)(const std::string& text);
};

// One line for each verb, as --help begins; verbs that take nothing share the last line.
std::string UsageLines();
std::string UsageLines(const UsageStyle& style);

// Runs what the command line asks for and returns the exit status; failures raise CToolError.
int RunCommand(const CCommandLine& commandLine);
