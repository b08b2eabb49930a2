// The viewer's program: geoview [FILE.dat].
#include "app/VelmoraApp.h"
#include "app/WndPrc.h"
#include "platform/HostScope.h"
#include "platform/MessageBox.h"
#include "platform/QtFileDialog.h"
#include "platform/QtMessageBox.h"
#include "platform/QtWaitCursor.h"
#include "platform/SingleDocTemplate.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

constexpr const char* USAGE =
    "Usage: geoview [FILE.dat | DIR]\n"
    "Shows a Kaldris ][ geodata file layer by layer; without FILE.dat the viewer starts with\n"
    "an empty window. A DIR of region files X_Y.dat shows as one world.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end the options: what follows is the file's name\n";

constexpr int EXIT_USAGE = 2;

// The index of the "--" that ends the options, or argc when there is none.
int OptionsEnd(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], CWinApp::OPTIONS_END) == 0)
            return i;
    }
    return argc;
}

// --help and --version answer before any window exists, so they work without a display. After
// "--" they would be file names, so only the options before nOptionsEnd count.
bool AnswerInformationOption(int nOptionsEnd, char** argv)
{
    for (int i = 1; i < nOptionsEnd; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(USAGE, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("geoview %s\n", CVelmoraApp::GetVersionString().c_str());
            return true;
        }
    }
    return false;
}

void ShowUsageHint()
{
    std::fputs("Try 'geoview --help' for more information.\n", stderr);
}

// The arguments for the application, as the bytes of argv: those that Qt left of the options
// (argv[1] .. argv[qtArgc - 1]), then "--" with all that follows it. False, with the reason
// shown, when an option is not one of ours or more than one file is named.
bool TakeArguments(int qtArgc, int nOptionsEnd, int argc, char** argv,
                   std::vector<std::string>& arguments)
{
    std::size_t nFiles = 0;
    for (int i = 1; i < qtArgc; ++i)
    {
        if (argv[i][0] == '-')
        {
            std::fprintf(stderr, "geoview: unrecognized option '%s'\n", argv[i]);
            ShowUsageHint();
            return false;
        }
        arguments.emplace_back(argv[i]);
        ++nFiles;
    }
    for (int i = nOptionsEnd; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    if (nOptionsEnd < argc)
        nFiles += static_cast<std::size_t>(argc - nOptionsEnd - 1);
    if (nFiles > 1)
    {
        std::fputs("geoview: more than one file given\n", stderr);
        ShowUsageHint();
        return false;
    }
    return true;
}

// True when the process can still start a thread, which the toolkit needs for its windows.
bool CanStartThread()
{
    try
    {
        std::thread([] {}).join();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}

// Parts of the toolkit load at their first use, and two of them fail badly when memory is short:
// the bridge to assistive technology waits for ever for a session-bus thread that cannot start,
// and the font configuration crashes. Loaded here, before the document takes its memory, they
// leave a lack of memory to show where the framework reports it. False when not even a thread
// can be started, so that no window could be shown.
bool LoadToolkitParts()
{
    if (!CanStartThread())
        return false;
    QAccessible::isActive();
    QFontMetrics(QApplication::font()).height();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int nOptionsEnd = OptionsEnd(argc, argv);
    if (AnswerInformationOption(nOptionsEnd, argv))
        return 0;

    // Qt sees only the options before "--" and takes its own out of them, in place.
    int qtArgc = nOptionsEnd;
    QApplication application(qtArgc, argv);
    std::vector<std::string> arguments;
    if (!TakeArguments(qtArgc, nOptionsEnd, argc, argv, arguments))
        return EXIT_USAGE;
    theApp.SetArguments(std::move(arguments));
    if (!LoadToolkitParts())
    {
        // No window could be shown: the report goes to standard error.
        AfxMessageBox(AFX_FAILED_TO_CREATE_DOC);
        return 1;
    }

    CQtMessageBox messageBox(theApp.m_pszAppName);
    CQtFileDialog fileDialog;
    CQtWaitCursor waitCursor;
    const CHostScope hosts({&messageBox, &fileDialog, &waitCursor, &CWndPrc::Make});

    int status = 1;
    if (theApp.InitInstance())
    {
        theApp.Run();
        status = 0;
    }
    theApp.ExitInstance();
    return status;
}
