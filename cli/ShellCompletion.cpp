/*
 * Prints a completion script for bash, zsh or fish from the verb table. Each script has a fixed
 * frame and, between its parts or after it, a block for each shown verb that takes files or
 * options. HintOf reads an option's usage value once for the three shells, so they offer the same
 * words. Names and words go between single quotes as they are, so the table must hold no single
 * quote in them.
 */
#include "cli/ShellCompletion.h"

#include "cli/ToolError.h"
#include "cli/Verbs.h"

#include <cctype>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// What a shell offers after an option, read from the option's value in the usage.
enum class ValueKind
{
    // A flag: nothing follows it.
    NONE,
    // One of a few words or numbers: "1|2|4|8", "grey|relief", "0-9".
    WORDS,
    // A file to write: the usage names it with its extension, "OUT.raw", "OUT.png|DIR".
    PATH,
    // A value that the user types: "N", "A".
    TYPED,
};

// What HintOf finds; the words are filled for WORDS and empty for the other kinds.
struct ValueHint
{
    ValueKind kind;
    std::vector<std::string> words;
};

// An empty text gives no parts, and a separator at the end adds none: "0-" gives just "0", while
// "a||b" keeps the empty part in the middle.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

// True when text is not empty and every character of it passes the test.
bool ConsistsOf(const std::string& text, bool (*passes)(unsigned char c))
{
    // The cast matters: the character tests of the standard library are undefined for a negative
    // char.
    for (const char c : text)
        if (!passes(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

// A function of its own because std::isdigit takes and returns int, which does not fit the pointer
// that ConsistsOf takes.
bool IsDigit(unsigned char c)
{
    return std::isdigit(c);
}

bool IsLowerOrDigit(unsigned char c)
{
    return std::islower(c) || std::isdigit(c);
}

// "0-9" as the words 0 to 9, or nothing when the value is not such a range.
std::vector<std::string> RangeWords(const std::string& value)
{
    const std::vector<std::string> ends = Split(value, '-');
    // "0-9" splits into "0" and "9" and passes; "1|2|4|8" stays one part and "N" has no digits, so
    // both give nothing.
    if (ends.size() != 2 || !ConsistsOf(ends[0], IsDigit) || !ConsistsOf(ends[1], IsDigit))
        return {};
    std::vector<std::string> words;
    for (int n = std::stoi(ends[0]); n <= std::stoi(ends[1]); ++n)
        words.push_back(std::to_string(n));
    return words;
}

// The order of the tests decides the kind: a dot first, then a range, then words, and what is left
// is typed by the user.
ValueHint HintOf(const VerbOption& option)
{
    if (!option.value)
        return {ValueKind::NONE, {}};
    const std::string value = option.value;
    // Tested before the split at "|", as the capitals of "OUT.png|DIR" would otherwise make it
    // TYPED.
    if (value.find('.') != std::string::npos)
        return {ValueKind::PATH, {}};
    // Tested before the words, as the dash of "0-9" is neither a lower-case letter nor a digit and
    // would make it TYPED.
    std::vector<std::string> words = RangeWords(value);
    if (!words.empty())
        return {ValueKind::WORDS, words};
    words = Split(value, '|');
    // One part that is not plain lower case or digits makes the whole value TYPED: "N" fails here,
    // "grey|relief" gives two words.
    for (const std::string& word : words)
        if (!ConsistsOf(word, IsLowerOrDigit))
            return {ValueKind::TYPED, {}};
    return {ValueKind::WORDS, words};
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The pointers lead into the static table of AllVerbs, so they stay good after the return.
std::vector<const Verb*> ShownVerbs()
{
    std::vector<const Verb*> verbs;
    for (const Verb& verb : AllVerbs())
        if (!verb.hidden)
            verbs.push_back(&verb);
    return verbs;
}

// The verbs that read as words ("info") or, with dashed set, as options ("--help").
std::vector<std::string> VerbNames(bool dashed)
{
    std::vector<std::string> names;
    for (const Verb* verb : ShownVerbs())
        if ((verb->name[0] == '-') == dashed)
            names.push_back(verb->name);
    return names;
}

std::vector<std::string> AllVerbNames()
{
    std::vector<std::string> names;
    for (const Verb* verb : ShownVerbs())
        names.push_back(verb->name);
    return names;
}

// The verbs that take files or options, the ones whose arguments a shell completes.
std::vector<const Verb*> VerbsWithArguments()
{
    std::vector<const Verb*> verbs;
    for (const Verb* verb : ShownVerbs())
        if (verb->files != VerbFiles::NONE || !verb->options.empty())
            verbs.push_back(verb);
    return verbs;
}

std::vector<std::string> OptionNames(const Verb& verb)
{
    std::vector<std::string> names;
    for (const VerbOption& option : verb.options)
        names.push_back(option.name);
    return names;
}

// Offers the verbs for the first word and .dat files after a "--". The scan starts at 2, past the
// verb, and stops before the word being completed. RunBashCompletion fills in %VERBS%, and the
// branches of WriteBashVerb follow the open case.
const char s_bashHead[] = R"(_geodata()
{
    local cur prev words cword
    _init_completion || return
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W '%VERBS%' -- "$cur"))
        return
    fi
    local i
    for ((i = 2; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir dat
            return
        fi
    done
    local options
    case ${words[1]} in
)";

// Reached by a branch that did not return for an option's value: a word that starts with a dash
// gets the options that the branch set, another one .dat files. A verb without a branch gets
// nothing.
const char s_bashTail[] = R"(    *)
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        _filedir dat
    fi
}
complete -F _geodata geodata
)";

// Replaces the first mark only. The text must hold it: find would otherwise give npos, and replace
// throws std::out_of_range on that.
std::string Replaced(std::string text, const std::string& mark, const std::string& value)
{
    text.replace(text.find(mark), mark.size(), value);
    return text;
}

// A flag gets no branch, so the completion goes on to the verb's options and files. A TYPED value
// gets a branch that returns with nothing offered.
void WriteBashValueCase(std::ostream& out, const VerbOption& option)
{
    const ValueHint hint = HintOf(option);
    if (hint.kind == ValueKind::NONE)
        return;
    out << "        " << option.name << ")\n";
    if (hint.kind == ValueKind::WORDS)
        out << "            COMPREPLY=($(compgen -W '" << Joined(hint.words) << "' -- \"$cur\"))\n";
    else if (hint.kind == ValueKind::PATH)
        out << "            _filedir\n";
    out << "            return\n            ;;\n";
}

void WriteBashVerb(std::ostream& out, const Verb& verb)
{
    out << "    " << verb.name << ")\n";
    out << "        case $prev in\n";
    for (const VerbOption& option : verb.options)
        WriteBashValueCase(out, option);
    out << "        esac\n";
    // Set after the inner case, which has already returned when the word before the cursor is an
    // option that takes a value.
    out << "        options='" << Joined(OptionNames(verb)) << "'\n";
    out << "        ;;\n";
}

// One argument of _arguments: "(--blocktype)--layer:N: ", "--zoom:1|2|4|8:(1 2 4 8)", "--json".
std::string ZshOptionArgument(const Verb& verb, std::size_t index)
{
    const VerbOption& option = verb.options[index];
    std::string argument;
    // orNext stands on the first option of a pair only, so the second looks back for it: info
    // gives "(--csv)--json" and "(--json)--csv". The last option of a verb must not have it set,
    // as index + 1 would run past the end.
    if (option.orNext)
        argument += std::string("(") + verb.options[index + 1].name + ")";
    else if (index > 0 && verb.options[index - 1].orNext)
        argument += std::string("(") + verb.options[index - 1].name + ")";
    argument += option.name;
    const ValueHint hint = HintOf(option);
    if (hint.kind == ValueKind::NONE)
        return argument;
    argument += std::string(":") + option.value + ":";
    if (hint.kind == ValueKind::WORDS)
        return argument + "(" + Joined(hint.words) + ")";
    if (hint.kind == ValueKind::PATH)
        return argument + "_files";
    // A single space as the action makes _arguments show the message and offer no matches.
    return argument + " ";
}

void WriteZshVerb(std::ostream& out, const Verb& verb)
{
    // With -S, _arguments offers no options after a "--".
    out << "(" << verb.name << ")\n    _arguments -S";
    for (std::size_t i = 0; i < verb.options.size(); ++i)
        out << " \\\n        '" << ZshOptionArgument(verb, i) << "'";
    // The star lets the argument repeat, which a verb of one file must not have. The glob takes
    // regular files, also through links.
    if (verb.files != VerbFiles::NONE)
        out << " \\\n        '" << (verb.files != VerbFiles::ONE ? "*" : "")
            << ":FILE:_files -g \"*.dat(-.)\"'";
    out << "\n    ;;\n";
}

void WriteFishOption(std::ostream& out, const std::string& condition, const VerbOption& option)
{
    const std::string name = option.name;
    // A name of two characters is a short option, "-o" giving "-s o"; a longer one loses both
    // dashes, "--layer" giving "-l layer".
    out << "complete -c geodata -n '" << condition << "' "
        << (name.size() == 2 ? "-s " + name.substr(1) : "-l " + name.substr(2));
    const ValueHint hint = HintOf(option);
    if (hint.kind == ValueKind::WORDS)
        out << " -x -a '" << Joined(hint.words) << "'";
    else if (hint.kind == ValueKind::PATH)
        out << " -r -F";
    else if (hint.kind == ValueKind::TYPED)
        out << " -x";
    out << '\n';
}

void WriteFishVerb(std::ostream& out, const Verb& verb)
{
    const std::string condition = std::string("__fish_seen_subcommand_from ") + verb.name;
    for (const VerbOption& option : verb.options)
        WriteFishOption(out, condition, option);
    // -k keeps the order of __fish_complete_suffix, which puts the .dat files ahead of the others.
    if (verb.files != VerbFiles::NONE)
        out << "complete -c geodata -n '" << condition
            << "' -k -a '(__fish_complete_suffix .dat)'\n";
}

// Starts with a space because it follows the shell's name in each script's opening comment.
const char s_madeBy[] = " completion of geodata, written by geodata from its verb table.\n";
} // namespace

int RunBashCompletion(const CCommandLine&)
{
    std::cout << "# bash" << s_madeBy << Replaced(s_bashHead, "%VERBS%", Joined(AllVerbNames()));
    for (const Verb* verb : VerbsWithArguments())
        WriteBashVerb(std::cout, *verb);
    std::cout << s_bashTail;
    return EXIT_STATUS_OK;
}

int RunZshCompletion(const CCommandLine&)
{
    // compinit looks for #compdef on the first line of a file, so nothing may be printed before
    // it.
    std::cout << "#compdef geodata\n# zsh" << s_madeBy;
    // The script drops the tool's name from words and lowers CURRENT to match, so that _arguments
    // takes the verb for the command and counts from there.
    std::cout << "if ((CURRENT == 2)); then\n    compadd -- " << Joined(AllVerbNames())
              << "\n    return\nfi\nlocal verb=$words[2]\nshift words\n((CURRENT--))\n"
              << "case $verb in\n";
    for (const Verb* verb : VerbsWithArguments())
        WriteZshVerb(std::cout, *verb);
    std::cout << "esac\n";
    return EXIT_STATUS_OK;
}

int RunFishCompletion(const CCommandLine&)
{
    std::cout << "# fish" << s_madeBy << "complete -c geodata -f\n";
    std::cout << "complete -c geodata -n __fish_use_subcommand -a '" << Joined(VerbNames(false))
              << "'\n";
    // Verbs with dashes are declared as long options, without the two dashes: "--help" gives "-l
    // help".
    for (const std::string& name : VerbNames(true))
        std::cout << "complete -c geodata -n __fish_use_subcommand -l " << name.substr(2) << '\n';
    for (const Verb* verb : VerbsWithArguments())
        WriteFishVerb(std::cout, *verb);
    return EXIT_STATUS_OK;
}
