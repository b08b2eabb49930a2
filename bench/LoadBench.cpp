// Loading a geodata file from memory, and clearing the grid, each beside the limit that the
// machine sets for the same work: zeroing the grid's 68 MiB with memset and copying the file's
// bytes once. The grid clears with streaming stores, which beat a memset that goes through the
// cache, so each limit is also measured with a streaming fill for comparison.

#include "geodata/GeoGrid.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/StreamingStore.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr std::size_t GRID_BYTES =
    sizeof(CGeoGrid::m_height) + sizeof(CGeoGrid::m_kind) + sizeof(CGeoGrid::m_header);

template <typename Visit> void ForEachBlock(Visit visit)
{
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            visit(bx, by);
}

std::vector<BYTE> FlatFile()
{
    CGeoFileBuilder builder;
    ForEachBlock([&](int bx, int by)
                 { builder.SetFlat(bx, by, static_cast<WORD>(bx), static_cast<WORD>(by)); });
    return builder.Bytes();
}

std::vector<BYTE> ComplexFile()
{
    CGeoFileBuilder builder;
    ForEachBlock(
        [&](int bx, int by)
        {
            builder.SetComplex(
                bx, by, [=](int dx, int dy) { return static_cast<WORD>(bx + by + dx * dy); });
        });
    return builder.Bytes();
}

// One to four values a cell, 2.5 on average.
std::vector<BYTE> MultiLayerFile()
{
    CGeoFileBuilder builder;
    ForEachBlock(
        [&](int bx, int by)
        {
            builder.SetMultiLayer(bx, by, CGeoFileBuilder::TYPE_MULTILAYER,
                                  [=](int dx, int dy)
                                  {
                                      const int n = (bx + by + dx + dy) % 4 + 1;
                                      return std::vector<WORD>(n, static_cast<WORD>(dx - dy));
                                  });
        });
    return builder.Bytes();
}

struct BenchFile
{
    const char* name;
    double goal;
    std::vector<BYTE> bytes;
};

// Memory written by the limits, touched once so that no run pays for its first use.
std::unique_ptr<BYTE[]> TouchedBuffer(std::size_t size)
{
    auto buffer = std::make_unique<BYTE[]>(size);
    std::memset(buffer.get(), 1, size);
    return buffer;
}

void LoadFromMemory(benchmark::State& state, CGeoGrid& grid, const std::vector<BYTE>& bytes)
{
    for (auto _ : state)
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        grid.Load(ar);
        benchmark::DoNotOptimize(grid.m_nLayerCount);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

using ZeroFill = void (*)(void*, std::size_t);

void MemsetZero(void* to, std::size_t bytes)
{
    std::memset(to, 0, bytes);
}

void StreamedZero(void* to, std::size_t bytes)
{
    StreamZero(to, bytes);
    StreamFence();
}

void ZeroAndCopy(benchmark::State& state, ZeroFill zero, BYTE* gridBytes, BYTE* copy,
                 const std::vector<BYTE>& bytes)
{
    for (auto _ : state)
    {
        zero(gridBytes, GRID_BYTES);
        if (!bytes.empty())
            std::memcpy(copy, bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void ClearGrid(benchmark::State& state, CGeoGrid& grid)
{
    for (auto _ : state)
    {
        grid.Clear();
        benchmark::ClobberMemory();
    }
}

struct Pair
{
    std::string name, measured, limit, streamedLimit;
    double goal;
};

// The console report, then for each pair the ratio of its measured time to its limit, both
// taken as the fastest repetition.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit CRatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            auto [it, added] = m_fastest.try_emplace(run.run_name.function_name,
                                                     std::numeric_limits<double>::infinity());
            it->second = std::min(it->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %9s %9s %7s %5s %6s %9s %7s\n", "work", "time ms", "limit ms", "ratio",
                    "goal", "", "stream ms", "ratio");
        for (const Pair& pair : m_pairs)
        {
            const double measured = Fastest(pair.measured), limit = Fastest(pair.limit);
            const double streamed = Fastest(pair.streamedLimit);
            const double ratio = measured / limit;
            std::printf("%-12s %9.2f %9.2f %7.2f %5.1f %6s %9.2f %7.2f\n", pair.name.c_str(),
                        measured, limit, ratio, pair.goal, ratio <= pair.goal ? "met" : "MISSED",
                        streamed, measured / streamed);
        }
    }

private:
    // Not a number when the benchmark did not run, e.g. under a filter.
    double Fastest(const std::string& name) const
    {
        const auto it = m_fastest.find(name);
        return it == m_fastest.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }

    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_fastest;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const std::vector<BenchFile> files = {
        {"flat", 1.5, FlatFile()},
        {"complex", 1.5, ComplexFile()},
        {"multilayer", 3.0, MultiLayerFile()},
    };
    std::size_t largest = 0;
    for (const BenchFile& file : files)
        largest = std::max(largest, file.bytes.size());

    const auto grid = std::make_unique<CGeoGrid>();
    const std::unique_ptr<BYTE[]> gridBytes = TouchedBuffer(GRID_BYTES);
    const std::unique_ptr<BYTE[]> copy = TouchedBuffer(largest);
    const std::vector<BYTE> nothing;

    std::vector<Pair> pairs;
    const auto add = [](const std::string& name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    const auto addLimits = [&](const std::string& name, const std::vector<BYTE>* bytes)
    {
        add("Limit/" + name, [&, bytes](benchmark::State& state)
            { ZeroAndCopy(state, MemsetZero, gridBytes.get(), copy.get(), *bytes); });
        add("StreamLimit/" + name, [&, bytes](benchmark::State& state)
            { ZeroAndCopy(state, StreamedZero, gridBytes.get(), copy.get(), *bytes); });
    };
    for (const BenchFile& file : files)
    {
        const std::string load = std::string("Load/") + file.name;
        const std::vector<BYTE>* bytes = &file.bytes;
        add(load, [&, bytes](benchmark::State& state) { LoadFromMemory(state, *grid, *bytes); });
        addLimits(file.name, bytes);
        pairs.push_back({file.name, load, std::string("Limit/") + file.name,
                         std::string("StreamLimit/") + file.name, file.goal});
    }
    add("Clear", [&](benchmark::State& state) { ClearGrid(state, *grid); });
    addLimits("clear", &nothing);
    pairs.push_back({"clear", "Clear", "Limit/clear", "StreamLimit/clear", 1.5});

    CRatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
