// A picture change of the map view, from the command to the last pixel on the X server, with the
// progress window that the change shows, beside its floor: the same change with no progress
// window, which is the compute that the change needs and one repaint of the view. Both run in
// the same process on the same window; under tests/xvfb_run.sh that is a real X server.
//
//   tests/xvfb_run.sh build/bench/change_bench [TERRAIN.dat OTHER.dat] [--benchmark_...]
//
// Without files the synthetic terrain and a complex file are written to a temporary folder.
// After each change the event loop runs until the view has painted, then one round trip to the
// server makes sure that it has taken every request before: the picture's pixels and all that
// the progress window sent.
#include "app/WndPrc.h"
#include "base/ProgressScope.h"
#include "bench/FastestRunsReporter.h"
#include "bench/PaintCount.h"
#include "bench/ServerRoundTrip.h"
#include "docview/VelmoraDoc.h"
#include "docview/VelmoraView.h"
#include "framework/CmdUI.h"
#include "res/ProgramResources.h"
#include "res/Resource.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ViewHost.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr QSize CLIENT(1024, 768);
constexpr double GOAL = 2.5;

struct Bench
{
    CViewHost<CVelmoraView>* host = nullptr;
    std::string files[2];
};
Bench g_bench;

// Every run starts with layer 0 at zoom 2, as the view starts, so that each change's first step
// (layer 1, a zoom in) and second (back again) both change the picture.
void StartAtTheFirstPicture()
{
    RunEnabledCommand(g_bench.host->Doc(), ID_LAYER_0);
    CVelmoraView& view = g_bench.host->View();
    for (int i = 0; i < 8 && RunEnabledCommand(&view, ID_DISPLAY_ZOOMOUT); ++i)
    {
    }
    RunEnabledCommand(&view, ID_DISPLAY_ZOOMIN);
    RunEnabledCommand(&view, ID_DISPLAY_ZOOMIN);
    QApplication::processEvents(QEventLoop::AllEvents);
}

// Runs change(step) an iteration and waits for the view's paint and the server; the progress
// window is made by `factory`, or there is none. A step that the view does not paint for ends
// the run with an error.
void RunChanges(benchmark::State& state, ProgressWindowFactory factory,
                const std::function<void(int step)>& change)
{
    const ProgressWindowFactory before = AfxSetProgressWindowFactory(nullptr);
    StartAtTheFirstPicture();
    AfxSetProgressWindowFactory(factory);
    CPaintCount paints(g_bench.host->Client());
    int step = 0;
    for (auto _ : state)
    {
        const int nBefore = paints.m_nPaints;
        change(step++);
        QElapsedTimer clock;
        clock.start();
        while (paints.m_nPaints == nBefore && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents);
        ServerRoundTrip();
        if (paints.m_nPaints == nBefore)
        {
            state.SkipWithError("the change was not painted");
            break;
        }
    }
    AfxSetProgressWindowFactory(before);
}

struct Change
{
    const char* name;
    std::function<void(int step)> run;
};

std::vector<Change> Changes()
{
    CViewHost<CVelmoraView>& host = *g_bench.host;
    return {
        {"layer",
         [&host](int step) { RunEnabledCommand(host.Doc(), step % 2 ? ID_LAYER_0 : ID_LAYER_1); }},
        {"zoom", [&host](int step)
         { RunEnabledCommand(&host.View(), step % 2 ? ID_DISPLAY_ZOOMOUT : ID_DISPLAY_ZOOMIN); }},
        {"ctrl_wheel",
         [&host](int step)
         {
             host.View().OnMouseWheel(MK_CONTROL, step % 2 ? -120 : 120,
                                      CPoint(CLIENT.width() / 2, CLIENT.height() / 2));
         }},
        {"open_file", [&host](int step) { host.Open(g_bench.files[step % 2]); }},
    };
}

class CRatioReporter : public CFastestRunsReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintHeading("change", "time ms", "floor ms");
        for (const Change& change : Changes())
            PrintRatio(change.name, Fastest(std::string("Change/") + change.name),
                       Fastest(std::string("Floor/") + change.name), GOAL, 3);
    }
};

std::string WriteFile(const CScratchDir& dir, const char* name, const CGeoFileBuilder& builder)
{
    const std::string path = dir.File(name);
    CGeoFileBuilder::WriteFile(path, builder.Bytes());
    return path;
}

CGeoFileBuilder ComplexFile()
{
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            builder.SetComplex(bx, by,
                               [=](int dx, int dy)
                               { return static_cast<WORD>((bx * 8 + dx) ^ (by * 8 + dy)); });
    return builder;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const CScratchDir dir("change-bench");
    if (argc == 3)
    {
        g_bench.files[0] = argv[1];
        g_bench.files[1] = argv[2];
    }
    else if (argc == 1)
    {
        g_bench.files[0] = WriteFile(dir, "terrain.dat", MakeSyntheticTerrain());
        g_bench.files[1] = WriteFile(dir, "complex.dat", ComplexFile());
    }
    else
    {
        std::fprintf(stderr, "usage: change_bench [TERRAIN.dat OTHER.dat] [--benchmark_...]\n");
        return 2;
    }
    const CProgramResourcesScope resources;
    CViewHost<CVelmoraView> host;
    if (!host.Create() || !host.Open(g_bench.files[0]))
    {
        std::fprintf(stderr, "change_bench: cannot open %s\n", g_bench.files[0].c_str());
        return 1;
    }
    host.Window().show();
    if (!host.SetClientSize(CLIENT))
        return 1;
    g_bench.host = &host;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents);

    for (const Change& change : Changes())
    {
        benchmark::RegisterBenchmark((std::string("Change/") + change.name).c_str(),
                                     [change](benchmark::State& state)
                                     { RunChanges(state, &CWndPrc::Make, change.run); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Floor/") + change.name).c_str(),
                                     [change](benchmark::State& state)
                                     { RunChanges(state, nullptr, change.run); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
