/*
 * Turns the tool's argument list into checked settings, with the verb table deciding what is
 * allowed. The first argument picks the verb, and a CLI11 parser built from that verb's FILE and
 * options sorts the rest into files, option values and strays. Strays are refused first, then each
 * option's text goes to the setter its table entry names, and completeness and combinations are
 * judged last. The vector of parser options runs parallel to the verb's own list, so one index
 * serves both throughout. A refusal leaves the constructor as a usage error, so a finished object
 * has passed all the checks.
 */
#include "cli/CommandLine.h"

#include "cli/ToolError.h"
#include "cli/Verbs.h"
#include "imaging/LayerRenderer.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
// The whole text must be a number: "8" gives 8, while "8x" stops early and gives none, as do "", "
// 8", "+8" and a value too large for int. "-3" does parse, so callers check the range themselves.
std::optional<int> ParseInt(const std::string& text)
{
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string& text)
{
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", which would slip through later range checks or spoil
    // the lighting, so only finite values pass.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A lone "-" counts as a plain argument, while "-5" looks like an option.
bool LooksLikeOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

// Whether some verb takes an option of that name.
bool IsAnyVerbsOption(const std::string& name)
{
    return std::any_of(AllVerbs().begin(), AllVerbs().end(),
                       [&](const Verb& verb) { return FindOption(verb, name) != nullptr; });
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}
// The value of a light option that must be above 0; a usage error naming it otherwise.
double PositiveNumber(const std::string& value, const char* what)
{
    const std::optional<double> number = ParseNumber(value);
    // Zero is refused together with negative numbers and text that is no number.
    if (!number || *number <= 0.0)
        throw CToolError::UsageError(std::string("bad ") + what + " " + Quoted(value) +
                                     " (a number above 0)");
    return *number;
}
} // namespace

CCommandLine::CCommandLine(const std::vector<std::string>& args)
{
    // Must come before front(), which needs at least one argument.
    if (args.empty())
        throw CToolError::UsageError("no command given");
    m_verb = FindVerb(args.front());
    if (!m_verb)
        throw CToolError::UsageError("unknown command " + Quoted(args.front()));
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    CLI::App parser;
    // Help is a verb of its own; arguments that fit nowhere are told in the tool's words.
    parser.set_help_flag();
    // Without this CLI11 would raise its own error for leftovers during the parse; with it they
    // wait in remaining() for RejectStrays.
    parser.allow_extras();
    CLI::Option* file = AddFileOption(parser);
    // The parser owns these options, so the pointers hold only while it lives, that is, until the
    // constructor ends.
    const std::vector<CLI::Option*> options = AddOptions(parser);
    Parse(parser, rest);
    RejectStrays(parser.remaining());
    ApplyOptions(options);
    // The file option is null for a verb that takes no FILE, hence the test before count().
    CheckComplete(file && file->count() > 0, options);
    CheckCombinations(options);
}

int CCommandLine::GetSelection() const
{
    return m_blockType ? RENDER_BLOCK_KINDS : m_layer.value_or(0);
}

CLI::Option* CCommandLine::AddFileOption(CLI::App& parser)
{
    switch (m_verb->files)
    {
    case VerbFiles::NONE:
        return nullptr;
    case VerbFiles::ONE:
        // One string, so that a second FILE is left over and told as unexpected.
        m_inputPaths.resize(1);
        // The parser writes into this very string, so the vector must not be resized again before
        // Parse has run.
        return parser.add_option("FILE", m_inputPaths.front());
    case VerbFiles::ONE_OR_MORE:
    case VerbFiles::FILES_OR_FOLDERS:
    case VerbFiles::TWO:
        // The vector takes however many FILEs come; that a comparing verb gets exactly two is
        // checked in CheckComplete.
        return parser.add_option("FILE", m_inputPaths);
    }
    return nullptr;
}

std::vector<CLI::Option*> CCommandLine::AddOptions(CLI::App& parser) const
{
    // Every occurrence is kept, so that one given twice is told apart from one given once.
    std::vector<CLI::Option*> options;
    // An option without a value text in the table becomes a flag. Disabling the override makes
    // "--json=1" a mismatch instead of a way to set the flag.
    for (const VerbOption& option : m_verb->options)
        options.push_back(option.value ? parser.add_option(option.name)->take_all()
                                       : parser.add_flag(option.name)->disable_flag_override());
    return options;
}

void CCommandLine::Parse(CLI::App& parser, const std::vector<std::string>& args) const
{
    // ArgumentMismatch derives from ParseError, so its handler has to stand first or the general
    // one would take it.
    try
    {
        // CLI11 takes the arguments last first.
        parser.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    }
    catch (const CLI::ArgumentMismatch&)
    {
        throw CToolError::UsageError(DescribeMismatch(args));
    }
    catch (const CLI::ParseError& e)
    {
        throw CToolError::UsageError(e.what());
    }
}

// CLI11 raises a mismatch for a flag given a value ("--json=1") and for an option that needs a
// value but ends the arguments.
std::string CCommandLine::DescribeMismatch(const std::vector<std::string>& args) const
{
    for (const std::string& arg : args)
    {
        // What follows "--" is a FILE even if it looks like "--json=1".
        if (arg == "--")
            break;
        // Only a prefix match at position 0 counts: "--json=1" starts with "--json=" and is
        // reported as '--json' taking no value.
        for (const VerbOption& option : m_verb->options)
            if (!option.value && arg.rfind(std::string(option.name) + "=", 0) == 0)
                return Quoted(option.name) + " takes no value";
    }
    // No flag carried a value, so the option lacking one ends the arguments: "a.dat --zoom" blames
    // '--zoom'. A mismatch needs at least one argument, so back() has something to return.
    return Quoted(args.back()) + " needs a value";
}

void CCommandLine::RejectStrays(const std::vector<std::string>& strays) const
{
    // The parser keeps the "--" that ended the options among the strays, in its place.
    bool optionsEnded = false;
    // Returns normally only for no strays or a single "--"; the first other one decides the
    // message.
    for (const std::string& stray : strays)
    {
        if (!optionsEnded && stray == "--")
        {
            optionsEnded = true;
            continue;
        }
        // After "--" even "-x" is told as an unexpected argument, not as an unknown option.
        if (optionsEnded || !LooksLikeOption(stray))
            throw CToolError::UsageError("unexpected argument " + Quoted(stray));
        if (IsAnyVerbsOption(stray))
            throw CToolError::UsageError(Quoted(stray) + " is not an option of " + m_verb->name);
        throw CToolError::UsageError("unknown option " + Quoted(stray));
    }
}

void CCommandLine::ApplyOptions(const std::vector<CLI::Option*>& options)
{
    // Setters run in the table's order, not in the order typed, so none may rely on what the user
    // wrote first. An option not given leaves its field at the default.
    for (std::size_t i = 0; i < options.size(); ++i)
    {
        const std::string name = m_verb->options[i].name;
        if (options[i]->count() > 1)
            throw CToolError::UsageError(Quoted(name) + " is given twice");
        if (options[i]->count() == 1)
            (this->*m_verb->options[i].apply)(options[i]->results().front());
    }
}

void CCommandLine::CheckComplete(bool hasInput, const std::vector<CLI::Option*>& options) const
{
    const std::string verb = m_verb->name;
    if (m_verb->files != VerbFiles::NONE && !hasInput)
        throw CToolError::UsageError(verb + " needs a FILE");
    if (m_verb->files == VerbFiles::TWO && m_inputPaths.size() != 2)
        throw CToolError::UsageError(verb + " compares two files or two folders, A and B");
    for (std::size_t i = 0; i < options.size(); ++i)
        if (m_verb->options[i].required && options[i]->count() == 0)
            throw CToolError::UsageError(verb + " needs " + OptionUsage(m_verb->options[i]));
}

// The verb's rules: the two options of "[a | b]" and those that exclude each other are never
// given together, and an option comes only with those that it needs.
void CCommandLine::CheckCombinations(const std::vector<CLI::Option*>& options) const
{
    const auto given = [&](const std::string& name)
    {
        for (std::size_t i = 0; i < options.size(); ++i)
            if (m_verb->options[i].name == name && options[i]->count() > 0)
                return true;
        return false;
    };
    const auto together = [](const std::string& a, const std::string& b)
    { return CToolError::UsageError(a + " and " + b + " cannot be given together"); };
    for (std::size_t i = 0; i < options.size(); ++i)
    {
        const VerbOption& option = m_verb->options[i];
        if (options[i]->count() == 0)
            continue;
        // Reads the next entry, so the last option of a verb must not have orNext set.
        if (option.orNext && given(m_verb->options[i + 1].name))
            throw together(option.name, m_verb->options[i + 1].name);
        // It is enough for one of the two options to list the other, since each given option is
        // visited.
        for (const char* excluded : option.excludes)
            if (given(excluded))
                throw together(option.name, excluded);
        for (const char* needed : option.needs)
            if (!given(needed))
                throw CToolError::UsageError(std::string(option.name) + " needs " + needed);
    }
    // The one rule of a value: the grey palette goes with the block kinds, the tint does not.
    if (m_reliefPalette && m_blockType)
        throw CToolError::UsageError("--palette relief colours heights: not with --blocktype");
}

void CCommandLine::SetJson(const std::string&)
{
    m_json = true;
}

void CCommandLine::SetCsv(const std::string&)
{
    m_csv = true;
}

void CCommandLine::SetLayer(const std::string& value)
{
    m_layer = ParseInt(value);
    if (!m_layer || *m_layer < 0)
        throw CToolError::UsageError("bad layer " + Quoted(value) + " (a layer is 0 or more)");
}

void CCommandLine::SetBlockType(const std::string&)
{
    m_blockType = true;
}

// The zooms that the verb's usage names: "1|2|4|8".
void CCommandLine::SetZoom(const std::string& value)
{
    // The result is used directly, so a verb whose table names this setter must call the option
    // "--zoom" and give it a value text.
    const VerbOption* option = FindOption(*m_verb, "--zoom");
    std::vector<std::string> zooms;
    std::string words = option->value;
    // Cuts off one word at each bar: "1|2|4|8" leaves 1, 2 and 4 in the list and 8 as the last
    // word, kept apart for the "or" in the message.
    for (std::size_t bar; (bar = words.find('|')) != std::string::npos; words.erase(0, bar + 1))
        zooms.push_back(words.substr(0, bar));
    const std::string last = words;
    // Compared as text, so "02" is refused although it would parse as 2.
    if (std::find(zooms.begin(), zooms.end(), value) == zooms.end() && value != last)
    {
        std::string choices;
        for (const std::string& zoom : zooms)
            choices += (choices.empty() ? "" : ", ") + zoom;
        throw CToolError::UsageError("bad zoom " + Quoted(value) + " (use " + choices + " or " +
                                     last + ")");
    }
    m_zoom = ParseInt(value);
}

void CCommandLine::SetEnhanced(const std::string&)
{
    m_enhanced = true;
}

void CCommandLine::SetHillshade(const std::string&)
{
    m_hillshade = true;
}

void CCommandLine::SetAzimuth(const std::string& value)
{
    const std::optional<double> azimuth = ParseNumber(value);
    // No range is imposed: 450 is stored as given.
    if (!azimuth)
        throw CToolError::UsageError("bad azimuth " + Quoted(value) +
                                     " (degrees clockwise from the top of the picture)");
    m_light.azimuth = *azimuth;
}

void CCommandLine::SetAltitude(const std::string& value)
{
    const std::optional<double> altitude = ParseNumber(value);
    // Both ends are allowed, 0 and 90 included.
    if (!altitude || *altitude < 0.0 || *altitude > 90.0)
        throw CToolError::UsageError("bad altitude " + Quoted(value) + " (use 0 to 90 degrees)");
    m_light.altitude = *altitude;
}

void CCommandLine::SetZFactor(const std::string& value)
{
    m_light.zFactor = PositiveNumber(value, "z factor");
}

void CCommandLine::SetScale(const std::string& value)
{
    m_light.scale = PositiveNumber(value, "scale");
}

void CCommandLine::SetPalette(const std::string& value)
{
    if (value != "grey" && value != "relief")
        throw CToolError::UsageError("bad palette " + Quoted(value) + " (use grey or relief)");
    // Grey stores the same value as no option at all, so CheckCombinations objects to relief alone
    // beside the block kinds.
    m_reliefPalette = value == "relief";
}

void CCommandLine::SetCompression(const std::string& value)
{
    m_compression = ParseInt(value);
    if (!m_compression || *m_compression < 0 || *m_compression > 9)
        throw CToolError::UsageError("bad compression " + Quoted(value) + " (use 0 to 9)");
}

void CCommandLine::SetOutput(const std::string& value)
{
    // Refusing an empty name lets an empty m_outputPath mean that no output was given.
    if (value.empty())
        throw CToolError::UsageError("-o needs a file name");
    m_outputPath = value;
}
