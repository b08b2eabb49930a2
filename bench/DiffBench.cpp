// A region's comparison (geodata diff): two loads that count each cell's values and the
// comparison of the two grids, beside its limit: two plain loads of the same files into grids
// that held them and one pass that reads every used layer of both grids.

#include "base/Archive.h"
#include "base/MemFile.h"
#include "bench/FastestRunsReporter.h"
#include "geodata/GeoGrid.h"
#include "geodata/RegionDiff.h"
#include "geodata/ValueCounts.h"
#include "tests/fixtures/EditedTerrain.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A diff of 30 ms beside a limit of 20 ms stands at exactly this ratio.
constexpr double GOAL = 1.5;

struct FilePair
{
    const char* name;
    std::vector<BYTE> a;
    std::vector<BYTE> b;
};

// Every block complex; `raise` added to every height, so that every cell changes.
std::vector<BYTE> ComplexFile(int raise)
{
    // For bx 2, by 3, dx 4, dy 5 the height is 2 + 3 + 20 = 25, and 26 with a raise of 1.
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            builder.SetComplex(bx, by,
                               [=](int dx, int dy)
                               { return static_cast<WORD>(bx + by + dx * dy + raise); });
    return builder.Bytes();
}

// Every block multi-layer of one to four values a cell, 2.5 on average; `more` values more in
// every cell, so that every cell's count changes.
std::vector<BYTE> MultiLayerFile(int more)
{
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            builder.SetMultiLayer(bx, by, CGeoFileBuilder::TYPE_MULTILAYER,
                                  [=](int dx, int dy)
                                  {
                                      // For bx 1, by 2, dx 3, dy 1 this is 7 % 4 + 1 = 4 values,
                                      // or 5 when more is 1.
                                      const int n = (bx + by + dx + dy) % 4 + 1 + more;
                                      // A cell repeats one value, so two such files differ in how
                                      // many values a cell holds and not in the value itself. A
                                      // negative difference wraps: 0 - 1 is stored as 65535.
                                      return std::vector<WORD>(n, static_cast<WORD>(dx - dy));
                                  });
    return builder.Bytes();
}

// The plain load of the limit. It reads from bytes already in memory, so no disk time enters the
// measurement.
void Load(CGeoGrid& grid, const std::vector<BYTE>& bytes)
{
    // Declared before the archive that points to it, so that it is destroyed after it.
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    grid.Load(ar);
}

// The same load through the overload that takes counts, which the comparison needs beside the
// grid.
void LoadCounting(CGeoGrid& grid, CValueCounts& counts, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    grid.Load(ar, counts);
}

// Reads every used layer of both grids once.
std::uint64_t OnePass(const CGeoGrid& a, const CGeoGrid& b)
{
    // The sum is returned so that the caller can keep the compiler from dropping the reads.
    std::uint64_t sum = 0;
    // The larger count, so that a layer that only one grid uses is read as well; with 1 and 5
    // layers, five are read from both.
    const int layers = std::max(a.GetLayerCount(), b.GetLayerCount());
    for (int layer = 0; layer < layers; ++layer)
        for (int i = 0; i < CGeoGrid::CELL_COUNT; ++i)
            sum += static_cast<WORD>(a.m_height[layer][i] ^ b.m_height[layer][i]);
    return sum;
}

// One set serves every benchmark, so a load normally goes into memory that an earlier load has
// already filled, for the diff and its limit alike. What a run finds in the grids depends on the
// run before it, so each iteration loads both files again before it reads them.
struct Grids
{
    std::unique_ptr<CGeoGrid> a = std::make_unique<CGeoGrid>();
    std::unique_ptr<CGeoGrid> b = std::make_unique<CGeoGrid>();
    std::unique_ptr<CValueCounts> countsA = std::make_unique<CValueCounts>();
    std::unique_ptr<CValueCounts> countsB = std::make_unique<CValueCounts>();
};

// Times the loads together with the comparison, as nothing is prepared outside the loop.
void Diff(benchmark::State& state, Grids& grids, const FilePair& pair)
{
    for (auto _ : state)
    {
        LoadCounting(*grids.a, *grids.countsA, pair.a);
        LoadCounting(*grids.b, *grids.countsB, pair.b);
        // Built anew from the grids just loaded, so its construction and its destruction both
        // count in the time.
        const CRegionDiff diff(*grids.a, *grids.countsA, *grids.b, *grids.countsB);
        benchmark::DoNotOptimize(diff.GetChangedCells());
    }
}

// Has the same shape as Diff, with the same files and grids, so that the two times differ only by
// the counting and the comparison against the single pass.
void Limit(benchmark::State& state, Grids& grids, const FilePair& pair)
{
    for (auto _ : state)
    {
        Load(*grids.a, pair.a);
        Load(*grids.b, pair.b);
        benchmark::DoNotOptimize(OnePass(*grids.a, *grids.b));
    }
}

class CRatioReporter : public CFastestRunsReporter
{
public:
    // The names are those of the pairs, without the "Diff/" or "Limit/" that registration puts
    // before them.
    explicit CRatioReporter(std::vector<std::string> names) : m_names(std::move(names)) {}

    // The library calls this once after the last benchmark, when the times of both halves of each
    // pair have been reported.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintHeading("region diff", "time ms", "limit ms");
        // For "terrain/same" this looks up "Diff/terrain/same" and "Limit/terrain/same"; the
        // prefixes must match those used in main.
        for (const std::string& name : m_names)
            PrintRatio(name, Fastest("Diff/" + name), Fastest("Limit/" + name), GOAL);
    }

private:
    std::vector<std::string> m_names;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the library's own flags, so whatever is left is unknown and ends
    // the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::vector<BYTE> terrain = MakeSyntheticTerrain().Bytes();
    // The files are built once, before any timing. The pairs run from no change at all, through an
    // edited terrain, to a change in every cell.
    const std::vector<FilePair> pairs = {
        {"terrain/same", terrain, terrain},
        {"terrain/edited", terrain, MakeEditedTerrain().Bytes()},
        {"complex/every cell", ComplexFile(0), ComplexFile(1)},
        {"multilayer/every count", MultiLayerFile(0), MultiLayerFile(1)},
    };
    // The registered lambdas hold references to this and to the elements of pairs, and they run
    // only in RunSpecifiedBenchmarks, so both must live until that call returns.
    Grids grids;
    std::vector<std::string> names;
    for (const FilePair& pair : pairs)
    {
        benchmark::RegisterBenchmark((std::string("Diff/") + pair.name).c_str(),
                                     [&](benchmark::State& state) { Diff(state, grids, pair); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Limit/") + pair.name).c_str(),
                                     [&](benchmark::State& state) { Limit(state, grids, pair); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        names.push_back(pair.name);
    }
    CRatioReporter reporter(std::move(names));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
