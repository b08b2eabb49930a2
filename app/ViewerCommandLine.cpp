#include "app/ViewerCommandLine.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace
{

constexpr std::string_view OPTIONS_END = "--";

// Qt's standard options as QGuiApplication, QApplication and the X11 platform take them, with
// one dash or two.
enum class Value
{
    None,
    // The next word.
    Next,
    // The next word, or joined to the name by "=" ("-style=fusion").
    NextOrJoined,
};

struct ToolkitOption
{
    std::string_view name;
    Value value;
};

constexpr ToolkitOption TOOLKIT_OPTIONS[] = {
    {"platform", Value::Next},
    {"platformpluginpath", Value::Next},
    {"platformtheme", Value::Next},
    {"plugin", Value::Next},
    {"qwindowgeometry", Value::Next},
    {"qwindowtitle", Value::Next},
    {"qwindowicon", Value::Next},
    {"session", Value::Next},
    {"style", Value::NextOrJoined},
    {"stylesheet", Value::NextOrJoined},
    {"qmljsdebugger", Value::NextOrJoined},
    {"reverse", Value::None},
    {"widgetcount", Value::None},
    {"testability", Value::None},
    {"qdevel", Value::None},
    {"display", Value::Next},
    {"geometry", Value::Next},
    {"title", Value::Next},
    {"icon", Value::Next},
    {"name", Value::Next},
    {"visual", Value::Next},
    {"nograb", Value::None},
    {"dograb", Value::None},
};

// The option's name without its dashes and without "=VALUE".
std::string_view OptionName(std::string_view word, bool& bJoined)
{
    word.remove_prefix(word.starts_with("--") ? 2 : 1);
    const std::size_t equals = word.find('=');
    bJoined = equals != std::string_view::npos;
    return word.substr(0, equals);
}

const ToolkitOption* FindToolkitOption(std::string_view name)
{
    const auto* found = std::find_if(std::begin(TOOLKIT_OPTIONS), std::end(TOOLKIT_OPTIONS),
                                     [name](const ToolkitOption& o) { return o.name == name; });
    return found == std::end(TOOLKIT_OPTIONS) ? nullptr : found;
}

// "-" alone names a file, as it does for most programs.
bool IsOption(const char* word)
{
    return word[0] == '-' && word[1] != '\0';
}

} // namespace

CViewerCommandLine::CViewerCommandLine(int argc, const char* const* argv)
{
    m_nToolkitArgc = argc;
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i] == OPTIONS_END)
        {
            m_nToolkitArgc = i;
            m_fileNames.insert(m_fileNames.end(), argv + i + 1, argv + argc);
            break;
        }
        if (IsOption(argv[i]))
            i = ReadOption(i, argc, argv);
        else
            m_fileNames.emplace_back(argv[i]);
    }
    if (m_fileNames.size() > 1)
        Fail("more than one file given");
    // --help and --version answer whatever else the line holds.
    if (m_information != Action::Run)
        m_action = m_information;
    else if (!m_error.empty())
        m_action = Action::UsageError;
}

int CViewerCommandLine::ReadOption(int i, int argc, const char* const* argv)
{
    const std::string_view word = argv[i];
    if (word == "--help" || word == "--version")
    {
        // The first of the two answers.
        if (m_information == Action::Run)
            m_information = word == "--help" ? Action::Help : Action::Version;
        return i;
    }
    bool bJoined = false;
    const ToolkitOption* option = FindToolkitOption(OptionName(word, bJoined));
    if (!option || (bJoined && option->value != Value::NextOrJoined))
    {
        Fail("unrecognized option '" + std::string(word) + "'");
        return i;
    }
    if (option->value == Value::None || bJoined)
        return i;
    if (i + 1 >= argc || argv[i + 1] == OPTIONS_END)
    {
        Fail("option '" + std::string(word) + "' requires an argument");
        return i;
    }
    return i + 1;
}

// The first error is the one reported.
void CViewerCommandLine::Fail(std::string error)
{
    if (m_error.empty())
        m_error = std::move(error);
}
