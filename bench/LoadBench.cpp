// Loading a geodata file from memory into a grid that held the same file, beside the limit
// that the machine sets for what the data needs: copying the file's bytes once and filling the
// bytes of the layers and kinds that the file fills, with memcpy and memset. The first load into
// a new grid is timed too, for it has to have its pages faulted in. For the multi-layer file, the
// walk along its count words alone shows what the chain of counts costs any reader.

#include "base/Archive.h"
#include "base/MemFile.h"
#include "base/StreamingStore.h"
#include "bench/FastestRunsReporter.h"
#include "geodata/GeoGrid.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"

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
    std::vector<BYTE> bytes;
    // Load / limit at most this.
    double goal;
    // Bytes of the layers and kinds that the file fills.
    std::size_t filled;
};

BenchFile MakeBenchFile(const char* name, std::vector<BYTE> bytes, double goal)
{
    CGeoGrid grid;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    grid.Load(ar);
    const std::size_t filled =
        grid.GetLayerCount() * std::size_t{CGeoGrid::LAYER_BYTES} + sizeof(grid.m_kind);
    return {name, std::move(bytes), goal, filled};
}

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

// The first load into a grid, whose pages are new to the process, as at start-up.
void LoadIntoNewGrid(benchmark::State& state, const std::vector<BYTE>& bytes)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto grid = std::make_unique<CGeoGrid>();
        state.ResumeTiming();
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        grid->Load(ar);
        benchmark::DoNotOptimize(grid->m_nLayerCount);
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void FillAndCopy(benchmark::State& state, BYTE* filled, BYTE* copy, const BenchFile& file)
{
    for (auto _ : state)
    {
        std::memset(filled, 0, file.filled);
        std::memcpy(copy, file.bytes.data(), file.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes.size()));
}

// Each record's type word, then for a multi-layer record its 64 count words, each found from the
// one before: the least that any reader of such a file does, done on the bytes in memory.
void WalkCounts(benchmark::State& state, const std::vector<BYTE>& bytes)
{
    for (auto _ : state)
    {
        const BYTE* at = bytes.data() + CGeoFileBuilder::HEADER_SIZE;
        std::size_t values = 0;
        for (int record = 0; record < CGeoFileBuilder::BLOCK_COUNT; ++record)
        {
            WORD type;
            std::memcpy(&type, at, sizeof(type));
            at += sizeof(type);
            for (int cell = 0; cell < 64 && type > CGeoFileBuilder::TYPE_COMPLEX; ++cell)
            {
                WORD count;
                std::memcpy(&count, at, sizeof(count));
                at += sizeof(count) + 2 * std::size_t{count};
                values += count;
            }
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The writes of any load that goes through a strip of 16 block columns, as the reader's do: the
// file's bytes copied once, then every row of every strip of the layers that the file fills and
// of the kinds in one run of stores that bypass the cache (256 bytes a layer, 128 of kinds),
// with nothing decoded.
void WriteStripRows(benchmark::State& state, CGeoGrid& grid, BYTE* copy, const BenchFile& file)
{
    constexpr int STRIP_WIDTH = 128, N = CGeoGrid::GRID_SIZE;
    static const std::vector<BYTE> row(STRIP_WIDTH * sizeof(short), 1);
    const int layers =
        static_cast<int>((file.filled - sizeof(grid.m_kind)) / CGeoGrid::LAYER_BYTES);
    for (auto _ : state)
    {
        std::memcpy(copy, file.bytes.data(), file.bytes.size());
        for (int x = 0; x < N; x += STRIP_WIDTH)
        {
            for (int y = 0; y < N; ++y)
            {
                for (int k = 0; k < layers; ++k)
                    StreamCopy(&grid.m_height[k][y * N + x], row.data(), row.size());
                StreamCopy(&grid.m_kind[y * N + x], row.data(), STRIP_WIDTH);
            }
        }
        StreamFence();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes.size()));
}

// Less work than any load of the complex file: with the whole file in memory, where every record
// lies is known, so each block row's 256 records are read in turn and the grid is written in its
// own order, row after row, with plain stores: layer 0 and the kinds, with no checks, no archive,
// no progress, and the record's eight columns copied as they lie instead of transposed (the
// same memory traffic, wrong cells).
void WriteComplexInOutputOrder(benchmark::State& state, CGeoGrid& grid,
                               const std::vector<BYTE>& bytes)
{
    constexpr int SIDE = CGeoFileBuilder::BLOCKS_PER_SIDE, SIZE = CGeoFileBuilder::BLOCK_SIZE;
    constexpr std::size_t RECORD = 2 + 2 * SIZE * SIZE;
    for (auto _ : state)
    {
        for (int by = 0; by < SIDE; ++by)
        {
            short* const rows = &grid.m_height[0][by * SIZE * CGeoGrid::GRID_SIZE];
            BYTE* const kinds = &grid.m_kind[by * SIZE * CGeoGrid::GRID_SIZE];
            for (int bx = 0; bx < SIDE; ++bx)
            {
                const BYTE* record = bytes.data() + CGeoFileBuilder::HEADER_SIZE +
                                     RECORD * CGeoFileBuilder::RecordOf(bx, by) + 2;
                for (int dy = 0; dy < SIZE; ++dy)
                {
                    std::memcpy(&rows[dy * CGeoGrid::GRID_SIZE + bx * SIZE], record + 2 * SIZE * dy,
                                2 * SIZE);
                    std::memset(&kinds[dy * CGeoGrid::GRID_SIZE + bx * SIZE], BLOCK_COMPLEX, SIZE);
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Less work than any output-order load that keeps no buffer beside the grid: each complex record
// of the file, read in file order through a 64 KiB window as a forward-only source is, is put as
// 128 bytes into the grid's memory of its own block row (which holds exactly that row's 256
// records), at a place skewed by the row so that successive records do not fall into one cache
// set; then each block row's 32 KiB are put into the grid's order in place, through a scratch
// copy, with the kinds. Records are copied as they lie, not transposed, and nothing is checked.
void WriteComplexThroughBlockRows(benchmark::State& state, CGeoGrid& grid,
                                  const std::vector<BYTE>& bytes)
{
    constexpr int SIDE = CGeoFileBuilder::BLOCKS_PER_SIDE, SIZE = CGeoFileBuilder::BLOCK_SIZE;
    constexpr int N = CGeoGrid::GRID_SIZE;
    constexpr std::size_t RECORD = 2 + 2 * SIZE * SIZE, IMAGE = 2 * SIZE * SIZE;
    constexpr std::size_t BLOCK_ROW = IMAGE * SIDE, WINDOW = 64 * 1024;
    static std::vector<BYTE> window(WINDOW), scratch(BLOCK_ROW);
    const auto place = [](int bx, int by) { return (bx + by) % SIDE; };
    for (auto _ : state)
    {
        auto* const layer = reinterpret_cast<BYTE*>(grid.m_height[0]);
        std::size_t read = CGeoFileBuilder::HEADER_SIZE;
        for (int record = 0; record < CGeoFileBuilder::BLOCK_COUNT;)
        {
            const std::size_t records = std::min<std::size_t>(
                WINDOW / RECORD, CGeoFileBuilder::BLOCK_COUNT - std::size_t(record));
            std::memcpy(window.data(), bytes.data() + read, records * RECORD);
            read += records * RECORD;
            for (std::size_t i = 0; i < records; ++i, ++record)
            {
                const int bx = record / SIDE, by = record % SIDE;
                std::memcpy(layer + by * BLOCK_ROW + place(bx, by) * IMAGE,
                            window.data() + i * RECORD + 2, IMAGE);
            }
        }
        for (int by = 0; by < SIDE; ++by)
        {
            BYTE* const rows = layer + by * BLOCK_ROW;
            std::memcpy(scratch.data(), rows, BLOCK_ROW);
            for (int dy = 0; dy < SIZE; ++dy)
                for (int bx = 0; bx < SIDE; ++bx)
                    std::memcpy(rows + 2 * (dy * N + bx * SIZE),
                                scratch.data() + place(bx, by) * IMAGE + 2 * SIZE * dy, 2 * SIZE);
            std::memset(&grid.m_kind[by * SIZE * N], BLOCK_COMPLEX, SIZE * N);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

struct Pair
{
    std::string name, measured, limit;
    double goal;
};

// The console report, then for each pair the ratio of its measured time to its limit, both
// taken as the fastest repetition.
class CRatioReporter : public CFastestRunsReporter
{
public:
    explicit CRatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintHeading("load", "time ms", "limit ms");
        for (const Pair& pair : m_pairs)
            PrintRatio(pair.name, Fastest(pair.measured), Fastest(pair.limit), pair.goal);
    }

private:
    std::vector<Pair> m_pairs;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const std::vector<BenchFile> files = {
        MakeBenchFile("flat", FlatFile(), 1.5),
        MakeBenchFile("complex", ComplexFile(), 1.3),
        MakeBenchFile("terrain", MakeSyntheticTerrain().Bytes(), 1.5),
        MakeBenchFile("multilayer", MultiLayerFile(), 2.5),
    };
    std::size_t largest = 0, mostFilled = 0;
    for (const BenchFile& file : files)
    {
        largest = std::max(largest, file.bytes.size());
        mostFilled = std::max(mostFilled, file.filled);
    }

    const auto grid = std::make_unique<CGeoGrid>();
    const std::unique_ptr<BYTE[]> filled = TouchedBuffer(mostFilled);
    const std::unique_ptr<BYTE[]> copy = TouchedBuffer(largest);

    std::vector<Pair> pairs;
    const auto add = [](const std::string& name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    for (const BenchFile& file : files)
    {
        const std::string load = std::string("Load/") + file.name;
        const std::string limit = std::string("Limit/") + file.name;
        add(load, [&](benchmark::State& state) { LoadFromMemory(state, *grid, file.bytes); });
        add(limit,
            [&](benchmark::State& state) { FillAndCopy(state, filled.get(), copy.get(), file); });
        add(std::string("FirstLoad/") + file.name,
            [&](benchmark::State& state) { LoadIntoNewGrid(state, file.bytes); });
        const std::string strip = std::string("StripWrites/") + file.name;
        add(strip,
            [&](benchmark::State& state) { WriteStripRows(state, *grid, copy.get(), file); });
        pairs.push_back({file.name, load, limit, file.goal});
        pairs.push_back(
            {std::string("  strip writes alone, ") + file.name, strip, limit, file.goal});
    }
    const BenchFile& multiLayer = files.back();
    add("CountChain/multilayer",
        [&](benchmark::State& state) { WalkCounts(state, multiLayer.bytes); });
    pairs.push_back({"count chain alone, multilayer", "CountChain/multilayer", "Limit/multilayer",
                     multiLayer.goal});
    const BenchFile& complex = files[1];
    add("OutputOrder/complex",
        [&](benchmark::State& state) { WriteComplexInOutputOrder(state, *grid, complex.bytes); });
    pairs.push_back({"output order from memory, complex", "OutputOrder/complex", "Limit/complex",
                     complex.goal});
    add("BlockRows/complex", [&](benchmark::State& state)
        { WriteComplexThroughBlockRows(state, *grid, complex.bytes); });
    pairs.push_back(
        {"output order, no buffer, complex", "BlockRows/complex", "Limit/complex", complex.goal});

    CRatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
