/*
 * Copies the page's source from standard input to standard output line by line and replaces the
 * marker lines with text built from the verb table. RunManPage picks the writer for a marker: the
 * synopsis takes the usage lines in scdoc markup and wraps them, the options list takes one verb's
 * entries. Both share the same bold and placeholder markup.
 */
#include "cli/ManPage.h"

#include "cli/ToolError.h"
#include "cli/Verbs.h"

#include <cctype>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The width that the page's source keeps its lines within.
constexpr std::size_t LINE_WIDTH = 96;

const char SYNOPSIS_MARK[] = "%SYNOPSIS%";
const char OPTIONS_MARK[] = "%OPTIONS ";

std::string Bold(const std::string& text)
{
    return "*" + text + "*";
}

// A name that the user replaces, "FILE", "OUT.png", is underlined; words typed as they stand,
// "1|2|4|8", "grey|relief", are not. "..." stays outside the underline.
std::string Placeholders(const std::string& text)
{
    std::string marked;
    std::string word;
    // Ends the current word: "FILE..." becomes "_FILE_...", while "grey" stays as it is because
    // its first letter is no capital.
    const auto flush = [&]
    {
        const bool dots = word.ends_with("...");
        const std::string name = dots ? word.substr(0, word.size() - 3) : word;
        // The cast is needed because isupper is undefined for a negative char.
        const bool replaced = !name.empty() && std::isupper(static_cast<unsigned char>(name[0]));
        marked += (replaced ? "_" + name + "_" : name) + (dots ? "..." : "");
        word.clear();
    };
    for (const char c : text)
    {
        if (c == '|' || c == ' ')
        {
            flush();
            marked += c;
        }
        else
            word += c;
    }
    // The last word has no separator after it, so the loop has not written it yet.
    flush();
    return marked;
}

constexpr UsageStyle SCDOC_USAGE = {Bold, Bold, Placeholders};

// The parts of a usage line that a line break may not split: a bracket with what it holds.
std::vector<std::string> Groups(const std::string& line)
{
    std::vector<std::string> groups(1);
    int depth = 0;
    for (const char c : line)
    {
        // Only a space at depth 0 ends a group: "a [-o OUT] b" gives "a", "[-o OUT]" and "b".
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (c == ' ' && depth == 0)
            groups.emplace_back();
        else
            groups.back() += c;
    }
    return groups;
}

// One usage line as a paragraph within the page's width. A source line that begins with "["
// would begin a table, so that bracket is escaped.
std::string WrappedUsage(const std::string& line)
{
    std::string paragraph;
    std::string current;
    for (const std::string& group : Groups(line))
    {
        // The 1 is the space that would join the group to the line. A group wider than the page is
        // not split but gets a line of its own.
        if (!current.empty() && current.size() + 1 + group.size() > LINE_WIDTH)
        {
            paragraph += current + "\n";
            current.clear();
        }
        if (current.empty())
            current = group.starts_with("[") ? "\\" + group : group;
        else
            current += " " + group;
    }
    return paragraph + current + "\n";
}

void WriteSynopsis(std::ostream& out)
{
    const std::string lines = UsageLines(SCDOC_USAGE);
    bool first = true;
    // Takes only lines that end in a newline; text after the last one would be dropped. The blank
    // line written between them keeps each usage a paragraph of its own.
    for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos;
         start = end + 1)
    {
        out << (first ? "" : "\n") << WrappedUsage(lines.substr(start, end - start));
        first = false;
    }
}

std::string NeedsSentence(const VerbOption& option)
{
    // Two needs read "Needs *-a* and *-b*."; an option without needs gives an empty string, which
    // the caller leaves out.
    std::string sentence;
    for (std::size_t i = 0; i < option.needs.size(); ++i)
        sentence += std::string(i == 0 ? "Needs " : " and ") + Bold(option.needs[i]);
    return sentence.empty() ? sentence : sentence + ".";
}

void WriteOption(std::ostream& out, const VerbOption& option)
{
    out << '\t' << Bold(option.name);
    if (option.value)
        out << ' ' << Placeholders(option.value);
    out << '\n';
    for (const char* line : option.man)
        out << "\t\t" << line << '\n';
    if (const std::string needs = NeedsSentence(option); !needs.empty())
        out << "\t\t" << needs << '\n';
}

void WriteOptions(std::ostream& out, const std::string& verbName)
{
    const Verb* verb = FindVerb(verbName);
    // A misspelt verb in the page's source stops the run instead of leaving an empty list.
    if (!verb)
        throw std::runtime_error("the man page names no verb " + verbName);
    bool first = true;
    for (const VerbOption& option : verb->options)
    {
        // An option without man text gets no entry, and the separator depends on what was written,
        // not on the index, so a skipped option leaves no stray blank line.
        if (option.man.empty())
            continue;
        out << (first ? "" : "\n");
        WriteOption(out, option);
        first = false;
    }
}
} // namespace

int RunManPage(const CCommandLine&)
{
    for (std::string line; std::getline(std::cin, line);)
    {
        // A marker must fill the whole line. The array size counts the terminating zero, so for
        // "%OPTIONS VERB%", 14 characters, the name starts at 9 and is 14 - 10 = 4 long.
        if (line == SYNOPSIS_MARK)
            WriteSynopsis(std::cout);
        else if (line.starts_with(OPTIONS_MARK) && line.ends_with("%"))
            WriteOptions(std::cout, line.substr(std::size(OPTIONS_MARK) - 1,
                                                line.size() - std::size(OPTIONS_MARK)));
        else
            std::cout << line << '\n';
    }
    return EXIT_STATUS_OK;
}
