// Start-up of the viewer to its first painted picture, beside the limit that the toolkit sets:
// a main window of the frame's size with a menu bar and a status bar, shown and painted once
// (and, for scale, the same window empty).
//
//   startup_bench [FILE.dat ...] [--benchmark_...]
//
// Each FILE.dat is started as the viewer's command line names it; without one, the synthetic
// demo terrain is written to a temporary file and started. Two ways of starting are measured:
//
// - BM_Process*: a new process of this program, from its spawn until the picture has been
//   painted, as a user sees the program start: loading the program and Qt, the QApplication
//   with its platform plugin, fonts and style, then the window. The child reports the moment of
//   its first paint on the system-wide monotonic clock, on an X server after a round trip that
//   the server answers only once it has drawn all that the paint sent.
// - BM_StartViewer and BM_ShowEmptyMainWindow: the same windows made again and again in this
//   process, after Qt has paid for what it does once per process.
//
// Beside each file, reading its bytes shows how much of the start-up no reader can avoid, and
// beside the empty window, the same window with a menu bar and a status bar shows what Qt spends
// once on the first menu and the first text of a process (fonts, the style's icons).
//
// At the end it prints each process start against the furnished window's, from the fastest
// repetition of each, beside its goal.

#include "app/MainFrame.h"
#include "app/VelmoraApp.h"
#include "app/WndPrc.h"
#include "base/ProgressScope.h"
#include "bench/FastestRunsReporter.h"
#include "bench/ServerRoundTrip.h"
#include "framework/FileDialog.h"
#include "framework/HostScope.h"
#include "framework/QtFileDialog.h"
#include "framework/QtWaitCursor.h"
#include "framework/View.h"
#include "framework/WaitCursor.h"
#include "tests/fixtures/SyntheticTerrain.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScratchDir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int PAINT_TIMEOUT_MS = 10000;
constexpr const char* CHILD_OPTION = "--child";
constexpr const char* CHILD_WINDOW = "window";
constexpr const char* CHILD_FURNISHED_WINDOW = "furnished-window";
constexpr const char* CHILD_VIEWER = "viewer";
constexpr const char* CHILD_BARE_VIEWER = "viewer-without-progress";
constexpr const char* PROCESS_EMPTY_WINDOW = "BM_ProcessEmptyMainWindow";
constexpr const char* PROCESS_FURNISHED_WINDOW = "BM_ProcessFurnishedMainWindow";
constexpr const char* PROCESS_VIEWER = "BM_ProcessViewer/";
constexpr const char* PROCESS_BARE_VIEWER = "BM_ProcessViewerWithoutProgress/";
constexpr const char* NO_FILE = "no file";
// Start-up of the viewer against the furnished window's.
constexpr double GOAL_NO_FILE = 1.1;
constexpr double GOAL_FILE = 1.5;

// Remembers every widget that has been sent a paint event on the screen since the last Reset. The
// filter sees the event before the widget paints; whoever asks afterwards, from outside the
// delivery, asks after the paint has ended.
class CPaintWatch : public QObject
{
public:
    CPaintWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~CPaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    void Reset() { m_painted.clear(); }

    // Delivers events until w has been painted; false when that takes longer than the timeout.
    bool WaitForPaint(const QWidget* w) const
    {
        const QDeadlineTimer deadline(PAINT_TIMEOUT_MS);
        while (!m_painted.contains(w))
        {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && OnScreen(receiver))
            m_painted.insert(receiver);
        return false;
    }

private:
    // A paint reaches the screen only once the window system has shown the widget's window.
    static bool OnScreen(const QObject* receiver)
    {
        const auto* widget = qobject_cast<const QWidget*>(receiver);
        const QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
        return window && window->isExposed();
    }

    QSet<const QObject*> m_painted;
};

// The hosts that the program installs, so that the wait cursor and the progress windows are the
// program's own. Message boxes are only recorded: a file that does not open ends the run
// instead of waiting for a click.
class CProgramHosts
{
public:
    // Without a factory the steps show no progress window.
    explicit CProgramHosts(ProgressWindowFactory progress = &CWndPrc::Make)
        : m_hosts{{&m_messageBoxes, &m_fileDialog, &m_waitCursor, progress}}
    {
    }
    CProgramHosts(const CProgramHosts&) = delete;
    CProgramHosts& operator=(const CProgramHosts&) = delete;

private:
    CRecordingMessageBox m_messageBoxes;
    CQtFileDialog m_fileDialog;
    CQtWaitCursor m_waitCursor;
    const CHostScope m_hosts;
};

CPaintWatch* g_pPaintWatch = nullptr;

void UseSettingsFolder(const fs::path& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(folder.string()));
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The program's start-up as main() runs it, until the map view has painted. false when the
// viewer did not start or did not paint; it has then ended again.
bool StartViewer(const std::vector<std::string>& arguments)
{
    theApp.SetArguments(arguments);
    if (!theApp.InitInstance())
    {
        theApp.ExitInstance();
        return false;
    }
    const auto* frame = static_cast<CMainFrame*>(theApp.m_pMainWnd);
    return g_pPaintWatch->WaitForPaint(frame->GetActiveView()->GetClientWidget());
}

void EndViewer()
{
    theApp.ExitInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A menu bar with one menu of one item and a status bar with one text, as the viewer's frame has
// them, without anything of the program.
void Furnish(QMainWindow& window)
{
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral(" - ")));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
}

// The limit: a main window as large as the viewer's frame, shown and painted once; furnished,
// with a menu bar and a status bar. Null when it was not painted.
std::unique_ptr<QMainWindow> ShowMainWindow(bool bFurnished = false)
{
    auto window = std::make_unique<QMainWindow>();
    if (bFurnished)
        Furnish(*window);
    if (const QScreen* screen = window->screen())
        window->resize(screen->availableGeometry().size() * 3 / 4);
    window->show();
    if (!g_pPaintWatch->WaitForPaint(window.get()))
        return nullptr;
    return window;
}

void BM_StartViewer(benchmark::State& state, const std::vector<std::string>& arguments)
{
    for (auto _ : state)
    {
        g_pPaintWatch->Reset();
        const Clock::time_point start = Clock::now();
        const bool bPainted = StartViewer(arguments);
        state.SetIterationTime(SecondsSince(start));
        EndViewer();
        if (!bPainted)
        {
            state.SkipWithError("the viewer did not start and paint");
            return;
        }
    }
}

void BM_ShowEmptyMainWindow(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_pPaintWatch->Reset();
        const Clock::time_point start = Clock::now();
        const bool bPainted = ShowMainWindow() != nullptr;
        state.SetIterationTime(SecondsSince(start));
        if (!bPainted)
        {
            state.SkipWithError("the window was not painted");
            return;
        }
    }
}

// Starts this program as a child that makes one window (see RunChild) and returns the moment at
// which the child had painted it; nullopt when the child failed. Its messages are dropped.
std::optional<Clock::time_point> SpawnChild(const std::vector<std::string>& childArguments)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{program.data()};
    std::vector<std::string> arguments = childArguments;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const bool bSpawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);

    std::string output;
    char buffer[64];
    ssize_t got = 0;
    while (bSpawned && (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    if (!bSpawned || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    long long nanoseconds = 0;
    if (std::sscanf(output.c_str(), "%lld", &nanoseconds) != 1)
        return std::nullopt;
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

// childArguments: the child's command line after the program's name.
void BM_Process(benchmark::State& state, const std::vector<std::string>& childArguments)
{
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        const std::optional<Clock::time_point> painted = SpawnChild(childArguments);
        if (!painted)
        {
            state.SkipWithError("the child did not start and paint");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*painted - start).count());
    }
}

// The moment, in nanoseconds on the system-wide monotonic clock, for the parent to read.
void PrintNow()
{
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
    std::printf("%lld\n", static_cast<long long>(now.count()));
}

// --child window | --child furnished-window | --child viewer SETTINGS [FILE.dat] | --child
// viewer-without-progress SETTINGS [FILE.dat]: makes the window, prints the moment at which it
// had been painted, and ends; exit status 1 when it was not painted.
int RunChild(int argc, char** argv)
{
    QApplication application(argc, argv);
    CPaintWatch watch;
    g_pPaintWatch = &watch;
    bool bPainted = false;
    const bool bBare = argc >= 4 && std::strcmp(argv[2], CHILD_BARE_VIEWER) == 0;
    if (bBare || (argc >= 4 && std::strcmp(argv[2], CHILD_VIEWER) == 0))
    {
        UseSettingsFolder(argv[3]);
        const CProgramHosts hosts(bBare ? nullptr : &CWndPrc::Make);
        bPainted = StartViewer(std::vector<std::string>(argv + 4, argv + argc));
        ServerRoundTrip();
        PrintNow();
        if (bPainted)
            EndViewer();
    }
    else
    {
        bPainted = ShowMainWindow(std::strcmp(argv[2], CHILD_FURNISHED_WINDOW) == 0) != nullptr;
        ServerRoundTrip();
        PrintNow();
    }
    g_pPaintWatch = nullptr;
    return bPainted ? 0 : 1;
}

// The file's bytes read into memory, as any reader must, from the page cache after the first
// run.
void BM_ReadFileBytes(benchmark::State& state, const std::string& path)
{
    std::vector<char> bytes(fs::file_size(path));
    for (auto _ : state)
    {
        std::ifstream in(path, std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!in)
        {
            state.SkipWithError("the file could not be read");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The console report, then each viewer process start over the furnished window's, both taken as
// the fastest repetition.
class CRatioReporter : public CFastestRunsReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double limit = Fastest(PROCESS_FURNISHED_WINDOW);
        if (std::isnan(limit))
            return;
        PrintHeading("process start, ms", "start", "furnished");
        if (const double empty = Fastest(PROCESS_EMPTY_WINDOW); !std::isnan(empty))
            std::printf("%-40s %12.1f %12.1f %7.2f\n", "empty main window", empty, limit,
                        empty / limit);
        for (const std::string& name : Functions())
        {
            if (name.rfind(PROCESS_VIEWER, 0) != 0)
                continue;
            const std::string what = name.substr(std::strlen(PROCESS_VIEWER));
            PrintRatio("viewer, " + what, Fastest(name), limit,
                       what == NO_FILE ? GOAL_NO_FILE : GOAL_FILE, 1);
            if (const double bare = Fastest(PROCESS_BARE_VIEWER + what); !std::isnan(bare))
                std::printf("%-40s %12.1f %12.1f %7.2f\n", "  the same without progress windows",
                            bare, limit, bare / limit);
        }
    }
};

template <typename... Args>
void Register(const std::string& name, void (*run)(benchmark::State&, Args...),
              std::remove_cvref_t<Args>... args)
{
    benchmark::RegisterBenchmark(name.c_str(), run, args...)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

// The file's start-ups: nullopt for the viewer without a file.
void RegisterStartups(const std::string& name, const fs::path& settings,
                      const std::optional<std::string>& path)
{
    std::vector<std::string> viewerArguments;
    if (path)
        viewerArguments.push_back(*path);
    std::vector<std::string> childArguments{CHILD_OPTION, CHILD_VIEWER, settings.string()};
    childArguments.insert(childArguments.end(), viewerArguments.begin(), viewerArguments.end());
    Register(PROCESS_VIEWER + name, BM_Process, childArguments);
    childArguments[1] = CHILD_BARE_VIEWER;
    Register(PROCESS_BARE_VIEWER + name, BM_Process, childArguments);
    Register("BM_StartViewer/" + name, BM_StartViewer, viewerArguments);
    if (path)
        benchmark::RegisterBenchmark(("BM_ReadFileBytes/" + name).c_str(), BM_ReadFileBytes, *path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && std::strcmp(argv[1], CHILD_OPTION) == 0)
        return RunChild(argc, argv);

    benchmark::Initialize(&argc, argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code error;
        if (!fs::is_regular_file(argv[i], error))
        {
            std::fprintf(stderr, "startup_bench: %s is not a file\n", argv[i]);
            return 1;
        }
        files.push_back(fs::absolute(argv[i]).string());
    }

    QApplication application(argc, argv);
    // A folder of its own for the settings (the recent-file list) and the generated file.
    const CScratchDir scratch("startup-bench");
    const fs::path settings = scratch.Path() / "settings";
    fs::create_directory(settings);
    UseSettingsFolder(settings);
    const CProgramHosts hosts;
    CPaintWatch watch;
    g_pPaintWatch = &watch;

    if (files.empty())
    {
        files.push_back(scratch.File("terrain.dat"));
        CGeoFileBuilder::WriteFile(files.back(), MakeSyntheticTerrain().Bytes());
    }
    Register(PROCESS_EMPTY_WINDOW, BM_Process,
             std::vector<std::string>{CHILD_OPTION, CHILD_WINDOW});
    Register("BM_ShowEmptyMainWindow", BM_ShowEmptyMainWindow);
    Register(PROCESS_FURNISHED_WINDOW, BM_Process,
             std::vector<std::string>{CHILD_OPTION, CHILD_FURNISHED_WINDOW});
    RegisterStartups(NO_FILE, settings, std::nullopt);
    for (const std::string& file : files)
        RegisterStartups(fs::path(file).filename().string(), settings, file);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_pPaintWatch = nullptr;
    return 0;
}
