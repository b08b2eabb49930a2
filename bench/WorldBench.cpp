// A world of 200 regions at zoom 8, against its limit measured in the same run: one region's
// load and overview render (the work of one region on one thread) x 200 / cores.
//
// - the world's picture in the process, as the world window reads it (CWorldRender on all
//   cores into one CWorldPicture, its colour table installed);
// - `geodata world DIR -o OUT.png` and `-o OUT.tif`, whole processes, with their peak memory
//   against 256 MiB plus the output picture.
//
// The 200 regions are links to four region files of different kinds (the demo terrain, complex
// blocks, a mix with flat blocks, eight layers), so that the files stay in the page cache as a
// world's files do once read, and the work is each file's own.
//
// Beside them, the least work for the PNG: the reading and the picture packed by the tool's own
// PNG writer on all cores.
//
//   world_bench [REGIONS]
#include "base/Archive.h"
#include "base/File.h"
#include "bench/ChildRun.h"
#include "cli/PngWriter.h"
#include "geodata/GeoGrid.h"
#include "geodata/RegionWorld.h"
#include "imaging/DibImage.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"
#include "imaging/WorldPicture.h"
#include "imaging/WorldRender.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int ZOOM = 8;
constexpr int RUNS = 5;
constexpr double GOAL = 1.5;
constexpr double MIB = 1024.0 * 1024.0;
constexpr double MEMORY_GOAL_MIB = 256.0;

double Seconds(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Fastest(const std::function<void()>& work)
{
    double best = Seconds(work);
    for (int run = 1; run < RUNS; ++run)
        best = std::min(best, Seconds(work));
    return best;
}

CGeoFileBuilder EveryBlock(const std::function<void(CGeoFileBuilder&, int, int)>& set)
{
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            set(builder, bx, by);
    return builder;
}

std::vector<std::string> WriteKinds(const fs::path& folder)
{
    const std::vector<std::pair<std::string, std::function<CGeoFileBuilder()>>> kinds = {
        {"terrain", [] { return MakeSyntheticTerrain(); }},
        {"complex",
         []
         {
             return EveryBlock(
                 [](CGeoFileBuilder& b, int bx, int by) {
                     b.SetComplex(bx, by,
                                  [=](int dx, int dy) -> WORD { return bx * 9 + by * dx - dy; });
                 });
         }},
        {"mixed",
         []
         {
             return EveryBlock(
                 [](CGeoFileBuilder& b, int bx, int by)
                 {
                     if ((bx + by) % 2)
                         b.SetFlat(bx, by, static_cast<WORD>(bx), static_cast<WORD>(by));
                     else
                         b.SetComplex(bx, by, [=](int dx, int dy) -> WORD { return bx + dx * dy; });
                 });
         }},
        {"eight",
         []
         {
             return EveryBlock(
                 [](CGeoFileBuilder& b, int bx, int by)
                 {
                     b.SetMultiLayer(
                         bx, by, CGeoFileBuilder::TYPE_MULTILAYER,
                         [=](int dx, int dy)
                         { return std::vector<WORD>(8, static_cast<WORD>(bx + dx - dy)); });
                 });
         }},
    };
    std::vector<std::string> paths;
    for (const auto& [name, build] : kinds)
    {
        const fs::path path = folder / (name + ".region");
        CGeoFileBuilder::WriteFile(path.string(), build().Bytes());
        paths.push_back(path.string());
    }
    return paths;
}

// One region's load and overview render on one thread, as the viewer opens a region: the grid
// filled with its layer 0 and kinds, its picture at zoom 8.
void LoadAndRender(CGeoGrid& grid, CDibImage& picture, const std::string& path)
{
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&file, CArchive::load, 4096);
    grid.Load(ar, CGeoGrid::LayerSet{1});
    if (!BuildLayerPicture(picture, HeightSource::Of(grid, 0), ZOOM, false))
        std::abort();
}

// A fixed computation that touches no memory, to count the cores free for work.
void Compute()
{
    volatile double x = 1.0;
    for (int i = 0; i < 20'000'000; ++i)
        x = x * 1.0000001 + 1e-9;
}

// How many cores a computation finds free in this run: one thread's time over the time of as many
// threads as there are cores, times the cores.
double FreeCores(int cores)
{
    const double alone = Fastest(Compute);
    const double all = Fastest(
        [&]
        {
            std::vector<std::jthread> threads;
            for (int i = 0; i < cores; ++i)
                threads.emplace_back(Compute);
        });
    return std::min<double>(cores, cores * alone / all);
}

// The world's picture read on `workers` threads; with `pack`, packed as a PNG by the tool's own
// writer in bands on all cores, as an 8-bit palette picture without the alpha of absent places:
// the least work that the world's PNG could take once that writer has a form with alpha.
void ReadWorld(const CRegionWorld& world, int workers, bool pack = false,
               const WorldStyle& style = {})
{
    CWorldPicture picture(world.GetFirst(), world.GetColumns(), world.GetRows(), ZOOM, style, true);
    CWorldRender(world.GetRegions(), picture)
        .Run(
            [](const CRegionWorld::Region&, const std::string& error)
            {
                if (!error.empty())
                    std::abort();
            },
            nullptr, workers);
    picture.Finish();
    if (pack && CPngWriter(picture.GetImage()).GetSize() == 0)
        std::abort();
}

ChildRun FastestTool(const std::vector<std::string>& command)
{
    ChildRun best = ChildRun::Of(command);
    for (int run = 1; run < RUNS && best.ok; ++run)
    {
        const ChildRun next = ChildRun::Of(command);
        best.milliseconds = std::min(best.milliseconds, next.milliseconds);
        best.peakBytes = std::min(best.peakBytes, next.peakBytes);
    }
    return best;
}

void PrintRatio(const char* what, double seconds, double limit)
{
    const double ratio = seconds / limit;
    std::printf("%-34s %8.3f s  / %8.3f s = %5.2f  goal %.1f  %s\n", what, seconds, limit, ratio,
                GOAL, ratio <= GOAL ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    const int regions = argc > 1 ? std::atoi(argv[1]) : 200;
    const int columns = 15;
    const fs::path folder =
        fs::temp_directory_path() / ("world-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "world");
    const std::vector<std::string> kinds = WriteKinds(folder);
    for (int i = 0; i < regions; ++i)
        fs::create_symlink(kinds[i % kinds.size()], folder / "world" /
                                                        (std::to_string(i % columns) + "_" +
                                                         std::to_string(i / columns) + ".dat"));
    const CRegionWorld world = CRegionWorld::Gather({(folder / "world").string()});
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("%d regions (%d x %d places) at zoom %d, %d cores, load average %.1f %.1f %.1f\n",
                regions, world.GetColumns(), world.GetRows(), ZOOM, cores, load[0], load[1],
                load[2]);

    // The limit: each kind's load and render on one thread, the four alike in the world.
    CGeoGrid grid;
    CDibImage regionPicture;
    double one = 0;
    for (const std::string& kind : kinds)
        one += Fastest([&] { LoadAndRender(grid, regionPicture, kind); });
    one /= static_cast<double>(kinds.size());
    const double limit = one * regions / cores;
    std::printf("one region's load and overview render: %.1f ms\n", one * 1000);

    const double freeCores = FreeCores(cores);
    std::printf("cores that a computation finds free in this run: %.1f\n", freeCores);
    const double alone = Fastest([&] { ReadWorld(world, 1); });
    PrintRatio("world picture on one thread", alone, one * regions);
    const double picture = Fastest([&] { ReadWorld(world, 0); });
    PrintRatio("world picture (the window's reading)", picture, limit);
    PrintRatio("  the same over the cores free", picture, one * regions / freeCores);
    // The colour relief walks every held height of a region for the world's range.
    WorldStyle relief;
    relief.reliefPalette = true;
    const double tinted = Fastest([&] { ReadWorld(world, 0, false, relief); });
    PrintRatio("  the same in the colour relief", tinted, limit);
    const double packed = Fastest([&] { ReadWorld(world, 0, true); });
    PrintRatio("  and packed by the tool's PNG writer", packed, limit);

    const long long pixels = static_cast<long long>(world.GetColumns()) * world.GetRows() *
                             (CGeoGrid::GRID_SIZE / ZOOM) * (CGeoGrid::GRID_SIZE / ZOOM);
    for (const char* output : {"world.png", "world.tif"})
    {
        const ChildRun tool = FastestTool(
            {GEODATA_TOOL, "world", (folder / "world").string(), "-o", (folder / output).string()});
        if (!tool.ok)
        {
            std::printf("geodata world -o %s FAILED TO RUN\n", output);
            continue;
        }
        PrintRatio((std::string("geodata world -o ") + output).c_str(), tool.milliseconds / 1000,
                   limit);
        // The picture, and its copy in GDAL's bands (two for grey and alpha) and its encoding.
        const double outputMiB = static_cast<double>(pixels) * 4 / MIB;
        std::printf("%-34s %8.1f MiB / %8.1f MiB (256 + the picture's %.1f MiB x 4)  %s\n",
                    "  its peak memory", tool.peakBytes / MIB, MEMORY_GOAL_MIB + outputMiB,
                    static_cast<double>(pixels) / MIB,
                    tool.peakBytes / MIB <= MEMORY_GOAL_MIB + outputMiB ? "met" : "MISSED");
    }
    fs::remove_all(folder);
    return 0;
}
