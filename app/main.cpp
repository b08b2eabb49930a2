// The viewer's program: geoview [FILE.dat].
#include "app/PainterThread.h"
#include "app/VelmoraApp.h"
#include "app/ViewerCommandLine.h"
#include "app/WndPrc.h"
#include "base/MessageBox.h"
#include "framework/HostScope.h"
#include "framework/QtFileDialog.h"
#include "framework/QtMessageBox.h"
#include "framework/QtWaitCursor.h"
#include "framework/SingleDocTemplate.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>

#include <cstdio>
#include <malloc.h>
#include <system_error>
#include <thread>

namespace
{

constexpr int EXIT_USAGE = 2;

// --help, --version and a usage error, answered before the toolkit starts, so that they need no
// display. Returns the exit status, or -1 when the viewer is to run.
int AnswerBeforeWindows(const CViewerCommandLine& commandLine)
{
    switch (commandLine.GetAction())
    {
    case CViewerCommandLine::Action::Help:
        std::fputs(CViewerCommandLine::USAGE, stdout);
        return 0;
    case CViewerCommandLine::Action::Version:
        std::printf("geoview %s\n", CVelmoraApp::GetVersionString().c_str());
        return 0;
    case CViewerCommandLine::Action::UsageError:
        std::fprintf(stderr, "geoview: %s\n", commandLine.GetError().c_str());
        std::fputs("Try 'geoview --help' for more information.\n", stderr);
        return EXIT_USAGE;
    case CViewerCommandLine::Action::Run:
        break;
    }
    return -1;
}

// True when the process can still start a thread of the system's default stack, as the toolkit's
// session-bus thread is.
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
// leave a lack of memory to show where the framework reports it; so does the painter's thread.
// False when no thread can be started, so that no window could be shown.
bool LoadToolkitParts()
{
    if (!CanStartThread() || !PinPainterThread())
        return false;
    QAccessible::isActive();
    QFontMetrics(QApplication::font()).height();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Every thread that allocates would reserve a heap of 64 MiB of address space of its own;
    // under a limit on the address space those leave no room for the document. The toolkit's
    // threads allocate little, so they share the program's heap.
    mallopt(M_ARENA_MAX, 1);
    const CViewerCommandLine commandLine(argc, argv);
    if (const int nStatus = AnswerBeforeWindows(commandLine); nStatus >= 0)
        return nStatus;

    // Qt sees only the options before "--" and takes its own out of them.
    int qtArgc = commandLine.GetToolkitArgc();
    QApplication application(qtArgc, argv);
    theApp.SetArguments(commandLine.GetFileNames());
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
