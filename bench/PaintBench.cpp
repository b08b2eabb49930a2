// One paint of the map view filling a 1920 x 1080 client at zoom 1, beside the limit that the
// same memory traffic sets: a copy of as many 32-bit pixels.
#include "docview/VelmoraView.h"
#include "framework/CmdUI.h"
#include "res/Resource.h"
#include "tests/fixtures/SyntheticTerrain.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ViewHost.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "bench/FastestRunsReporter.h"
#include "bench/ScreenCopyLimit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{

using ScreenView = CViewHost<CVelmoraView>;

// Shows the synthetic terrain at zoom 1, the client sized to the screen as far as it goes (the
// benchmark checks the size it got); false when the view cannot show the terrain.
bool ShowTerrainOnScreen(ScreenView& view)
{
    const CScratchDir dir("paint-bench");
    const std::string path = dir.File("terrain.dat");
    CGeoFileBuilder::WriteFile(path, MakeSyntheticTerrain().Bytes());
    if (!view.Create() || !view.Open(path) || !RunEnabledCommand(&view.View(), ID_DISPLAY_ZOOMIN))
        return false;
    view.Window().show();
    view.SetClientSize(QSize(SCREEN_W, SCREEN_H));
    return true;
}

ScreenView* g_pScreenView = nullptr;

// Args: the scroll positions. At (0, 0) the picture runs beyond the client on both sides; at
// (64, 512) it still covers the client.
void BM_PaintScreen(benchmark::State& state)
{
    g_pScreenView->SetPositions(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QWidget* client = g_pScreenView->Client();
    if (client->size() != QSize(SCREEN_W, SCREEN_H))
    {
        state.SkipWithError("the client could not be given the screen's size");
        return;
    }
    QImage backing(SCREEN_W, SCREEN_H, QImage::Format_RGB32);
    for (auto _ : state)
    {
        client->render(&backing);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_PaintScreen)
    ->Args({0, 0})
    ->Args({64, 512})
    ->ArgNames({"sx", "sy"})
    ->Unit(benchmark::kMicrosecond);

// Arg: the magnification, 2 (no grid), 4 (block borders) or 16 (block and cell borders), at
// positions inside the picture.
void BM_PaintMagnified(benchmark::State& state)
{
    CVelmoraView& view = g_pScreenView->View();
    while (view.m_nMagnify < state.range(0))
        RunEnabledCommand(&view, ID_DISPLAY_MAGNIFY);
    g_pScreenView->SetPositions(1000 * view.m_nMagnify, 500 * view.m_nMagnify);
    QWidget* client = g_pScreenView->Client();
    QImage backing(SCREEN_W, SCREEN_H, QImage::Format_RGB32);
    for (auto _ : state)
    {
        client->render(&backing);
        benchmark::ClobberMemory();
    }
    RunEnabledCommand(&view, ID_DISPLAY_ACTUAL_SIZE);
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_PaintMagnified)->Arg(2)->Arg(4)->Arg(16)->ArgName("x")->Unit(benchmark::kMicrosecond);

constexpr double GOAL = 1.5;
// Each cell is enlarged on the way to the screen: a scaled draw costs more than a plain copy.
constexpr double MAGNIFIED_GOAL = 3.0;

// Prints each paint against the copy of the client's pixels, from the fastest repetition of each.
class CRatioReporter : public CFastestRunsReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintHeading("paint, us", "paint", "pixel copy");
        for (const char* paint : {"BM_PaintScreen/sx:0/sy:0", "BM_PaintScreen/sx:64/sy:512"})
            PrintRatio(paint, Fastest(paint), Fastest("BM_CopyScreenPixels"), GOAL, 1);
        for (const char* paint :
             {"BM_PaintMagnified/x:2", "BM_PaintMagnified/x:4", "BM_PaintMagnified/x:16"})
            PrintRatio(paint, Fastest(paint), Fastest("BM_CopyScreenPixels"), MAGNIFIED_GOAL, 1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto view = std::make_unique<ScreenView>();
    if (!ShowTerrainOnScreen(*view))
    {
        std::fprintf(stderr, "paint_bench: the view could not show the terrain\n");
        return 1;
    }
    g_pScreenView = view.get();
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_pScreenView = nullptr;
    return 0;
}
