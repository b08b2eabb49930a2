// The viewer's program: geoview [FILE.dat].
#include "app/VelmoraApp.h"
#include "app/WndPrc.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ProgressScope.h"
#include "platform/QtFileDialog.h"
#include "platform/QtMessageBox.h"
#include "platform/QtWaitCursor.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr const char* USAGE =
    "Usage: geoview [FILE.dat]\n"
    "Shows a Kaldris ][ geodata file layer by layer; without FILE.dat the viewer starts with\n"
    "an empty window.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr int EXIT_USAGE = 2;

// --help and --version answer before any window exists, so they work without a display.
bool AnswerInformationOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(USAGE, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::puts("geoview " GEOVIEW_VERSION);
            return true;
        }
    }
    return false;
}

// The arguments left once Qt has taken its own; false, with the reason shown, when they are not
// at most one file name.
bool TakeArguments(std::vector<std::string>& arguments)
{
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(QFile::encodeName(all[i]).toStdString());
    for (const std::string& argument : arguments)
    {
        if (!argument.empty() && argument[0] == '-')
        {
            std::fprintf(stderr, "geoview: unrecognized option '%s'\n", argument.c_str());
            std::fputs("Try 'geoview --help' for more information.\n", stderr);
            return false;
        }
    }
    if (arguments.size() > 1)
    {
        std::fputs("geoview: more than one file given\n", stderr);
        std::fputs("Try 'geoview --help' for more information.\n", stderr);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (AnswerInformationOption(argc, argv))
        return 0;

    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    if (!TakeArguments(arguments))
        return EXIT_USAGE;
    theApp.SetArguments(std::move(arguments));

    CQtMessageBox messageBox(theApp.m_pszAppName);
    CQtFileDialog fileDialog;
    CQtWaitCursor waitCursor;
    AfxSetMessageBoxHost(&messageBox);
    AfxSetFileDialogHost(&fileDialog);
    CWaitCursor::SetHost(&waitCursor);
    CProgressScope::SetWindowFactory(&CWndPrc::Make);

    int status = 1;
    if (theApp.InitInstance())
    {
        theApp.Run();
        status = 0;
    }
    theApp.ExitInstance();

    CProgressScope::SetWindowFactory(nullptr);
    CWaitCursor::SetHost(nullptr);
    AfxSetFileDialogHost(nullptr);
    AfxSetMessageBoxHost(nullptr);
    return status;
}
