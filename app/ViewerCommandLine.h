#pragma once

#include <string>
#include <vector>

// The viewer's command line, read before the toolkit starts, so that --help, --version and a
// usage error are answered without a display:
//
//   geoview [TOOLKIT OPTIONS] [--help | --version] [--] [FILE.dat]
//
// Qt's standard options (-platform NAME, -style NAME, -display DISPLAY ...) are left to Qt, with
// their values; "--" ends the options, and what follows it is a file's name even when it begins
// with "-". This is the one place that knows "--": the application gets the file names alone.
class CViewerCommandLine
{
public:
    enum class Action
    {
        Run,
        Help,
        Version,
        UsageError,
    };

    CViewerCommandLine(int argc, const char* const* argv);

    Action GetAction() const { return m_action; }
    // Why the command line is wrong, for UsageError: "unrecognized option '--bogus'" ...
    const std::string& GetError() const { return m_error; }
    // How many of argv's first entries the toolkit may see: the program's name and the options
    // before "--".
    int GetToolkitArgc() const { return m_nToolkitArgc; }
    // The files named, as their bytes; at most one for Run.
    const std::vector<std::string>& GetFileNames() const { return m_fileNames; }

    static constexpr const char* USAGE =
        "Usage: geoview [FILE.dat | DIR]\n"
        "Shows a Kaldris ][ geodata file layer by layer; without FILE.dat the viewer starts with\n"
        "an empty window. A DIR of region files X_Y.dat shows as one world.\n"
        "\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n"
        "  --         end the options: what follows is the file's name\n"
        "\n"
        "Qt's standard options, such as -platform NAME, -display DISPLAY and -style NAME, are\n"
        "taken too.\n";

private:
    // Reads the option at argv[i]; returns the index of its last word.
    int ReadOption(int i, int argc, const char* const* argv);
    void Fail(std::string error);

    Action m_action = Action::Run;
    // --help or --version when the line holds one.
    Action m_information = Action::Run;
    std::string m_error;
    int m_nToolkitArgc = 0;
    std::vector<std::string> m_fileNames;
};
