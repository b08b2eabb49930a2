#include "cli/CommandLine.h"

#include "cli/ToolError.h"
#include "imaging/LayerRenderer.h"

#include <charconv>
#include <iterator>

namespace
{
// The verbs' bits in the option table.
enum : unsigned
{
    FOR_NONE = 0,
    FOR_INFO = 1u << 0,
    FOR_RENDER = 1u << 1,
    FOR_EXPORT_RAW = 1u << 2,
};

std::optional<int> ParseInt(const std::string& text)
{
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool LooksLikeOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}
} // namespace

const CCommandLine::VerbSpec CCommandLine::s_verbs[] = {
    {"--help", Verb::Help, FOR_NONE, false, false, nullptr},
    {"--version", Verb::Version, FOR_NONE, false, false, nullptr},
    {"info", Verb::Info, FOR_INFO, true, false, nullptr},
    {"render", Verb::Render, FOR_RENDER, true, false, "OUT.png"},
    {"export-raw", Verb::ExportRaw, FOR_EXPORT_RAW, true, true, "OUT.raw"},
};

const CCommandLine::OptionSpec CCommandLine::s_options[] = {
    {"--json", FOR_INFO, false, &CCommandLine::SetJson},
    {"--layer", FOR_RENDER | FOR_EXPORT_RAW, true, &CCommandLine::SetLayer},
    {"--blocktype", FOR_RENDER, false, &CCommandLine::SetBlockType},
    {"--zoom", FOR_RENDER, true, &CCommandLine::SetZoom},
    {"--enhanced", FOR_RENDER, false, &CCommandLine::SetEnhanced},
    {"-o", FOR_RENDER | FOR_EXPORT_RAW, true, &CCommandLine::SetOutput},
};

CCommandLine::CCommandLine(const std::vector<std::string>& args)
{
    if (args.empty())
        throw CToolError::UsageError("no command given");
    const VerbSpec& verb = FindVerb(args.front());
    m_verb = verb.verb;
    ReadArguments(verb, args);
    CheckComplete(verb);
}

int CCommandLine::GetSelection() const
{
    return m_blockType ? RENDER_BLOCK_KINDS : m_layer.value_or(0);
}

const CCommandLine::VerbSpec& CCommandLine::FindVerb(const std::string& name)
{
    for (const VerbSpec& verb : s_verbs)
        if (name == verb.name)
            return verb;
    throw CToolError::UsageError("unknown command " + Quoted(name));
}

int CCommandLine::FindOption(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(std::size(s_options)); ++i)
        if (name == s_options[i].name)
            return i;
    return -1;
}

void CCommandLine::ReadArguments(const VerbSpec& verb, const std::vector<std::string>& args)
{
    bool optionsEnded = false;
    for (std::size_t next = 1; next < args.size();)
    {
        const std::string& arg = args[next++];
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (!optionsEnded && LooksLikeOption(arg))
            next = ApplyOption(verb, FindOption(arg), args, next);
        else
            TakePositional(verb, arg);
    }
}

std::size_t CCommandLine::ApplyOption(const VerbSpec& verb, int index,
                                      const std::vector<std::string>& args, std::size_t next)
{
    if (index < 0)
        throw CToolError::UsageError("unknown option " + Quoted(args[next - 1]));
    const OptionSpec& option = s_options[index];
    if (!(option.verbs & verb.bit))
        throw CToolError::UsageError(Quoted(option.name) + " is not an option of " + verb.name);
    if (m_seenOptions & (1u << index))
        throw CToolError::UsageError(Quoted(option.name) + " is given twice");
    m_seenOptions |= 1u << index;
    static const std::string none;
    if (!option.takesValue)
    {
        (this->*option.apply)(none);
        return next;
    }
    if (next == args.size())
        throw CToolError::UsageError(Quoted(option.name) + " needs a value");
    (this->*option.apply)(args[next]);
    return next + 1;
}

void CCommandLine::TakePositional(const VerbSpec& verb, const std::string& arg)
{
    if (!verb.needsFile || m_hasInput)
        throw CToolError::UsageError("unexpected argument " + Quoted(arg));
    m_inputPath = arg;
    m_hasInput = true;
}

void CCommandLine::CheckComplete(const VerbSpec& verb) const
{
    if (verb.needsFile && !m_hasInput)
        throw CToolError::UsageError(std::string(verb.name) + " needs a FILE");
    if (verb.needsLayer && !m_layer)
        throw CToolError::UsageError(std::string(verb.name) + " needs --layer N");
    if (verb.output && m_outputPath.empty())
        throw CToolError::UsageError(std::string(verb.name) + " needs -o " + verb.output);
    if (m_layer && m_blockType)
        throw CToolError::UsageError("--layer and --blocktype cannot be given together");
}

void CCommandLine::SetJson(const std::string&)
{
    m_json = true;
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

void CCommandLine::SetZoom(const std::string& value)
{
    const std::optional<int> zoom = ParseInt(value);
    if (!zoom || (*zoom != 1 && *zoom != 2 && *zoom != 4 && *zoom != 8))
        throw CToolError::UsageError("bad zoom " + Quoted(value) + " (use 1, 2, 4 or 8)");
    m_zoom = *zoom;
}

void CCommandLine::SetEnhanced(const std::string&)
{
    m_enhanced = true;
}

void CCommandLine::SetOutput(const std::string& value)
{
    if (value.empty())
        throw CToolError::UsageError("-o needs a file name");
    m_outputPath = value;
}
