// Whole processes of the `geodata` tool and of the GDAL driver, each beside the GDAL run that
// does the same work on raw data, fastest of N runs (wall time from the spawn to the exit):
//
// - translate: `gdal_translate` of a region file's every layer (`Velmora:"FILE":layers`) to an
//   uncompressed GeoTIFF through the driver,
//   against `gdal_translate` of the same layers from an ENVI raw file (the layers as
//   `geodata export-raw` writes them, one after another);
// - hillshade: `geodata render --hillshade` of layer 0, against `gdaldem hillshade
//   -compute_edges` of that layer's raw export with the same light, to its default GeoTIFF;
// - batch: `geodata render` of 16 and of 64 files into a folder, each against one render of one
//   file times the files over the cores; again over the cores that a computation finds free in
//   this run (the machine may be shared), and, for the part of the work that the kernel does, 16
//   threads each faulting in the memory that one load fills against one thread doing it, by the
//   goal of 16 files.
//
// - start: `geodata --version`, the tool's start and exit alone, against `true --version`, a
//   program that starts with the C library only: what the tool's own libraries cost every verb.
//
//   tool_bench [translate|hillshade|batch|start ...] [--runs N]      (all by default; N = 10)
//
// The region is the demo terrain (the file `geogen terrain` writes). GDAL's tools are taken
// from PATH.
#include "base/Archive.h"
#include "base/MemFile.h"
#include "bench/ChildRun.h"
#include "geodata/AnonymousMemory.h"
#include "geodata/GeoGrid.h"
#include "geodata/VelmoraName.h"
#include "tests/fixtures/SyntheticTerrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Command = std::vector<std::string>;

// Batches of so many files, each with its goal: with more files than cores, each worker goes on
// to further files with the memory it has.
struct BatchSize
{
    int files;
    double goal;
};
constexpr BatchSize BATCH_SIZES[] = {{16, 1.8}, {64, 1.3}};
constexpr const char* LIGHT[] = {"-az", "315", "-alt", "45", "-z", "1", "-s", "32"};

// The environment of this process with the variables given. GDAL_DRIVER_PATH is given to the
// driver's runs only: GDAL loads every plugin there at its start, which the runs on raw data do
// not pay for.
std::vector<std::string> Environment(std::vector<std::string> environment = {})
{
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    return environment;
}

// Milliseconds from the spawn of the command (looked up in PATH) to its exit; raises when it
// does not end with status 0.
double MillisecondsOf(const Command& command, const std::vector<std::string>& environment)
{
    const ChildRun run = ChildRun::Of(command, environment);
    if (!run.ok)
        throw std::runtime_error("failed: " + command.front() + " " + command[1]);
    return run.milliseconds;
}

double FastestOf(const Command& command, const std::vector<std::string>& environment, int runs)
{
    double fastest = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run)
        fastest = std::min(fastest, MillisecondsOf(command, environment));
    return fastest;
}

void Run(const Command& command)
{
    MillisecondsOf(command, Environment());
}

int LayerCountOf(const std::vector<BYTE>& bytes)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CGeoGrid grid;
    grid.Load(ar);
    return grid.GetLayerCount();
}

// A fixed computation that touches no memory, to count the cores free for work.
void Compute()
{
    double x = 1.0;
    for (int i = 0; i < 20'000'000; ++i)
        x = x * 1.0000001 + 1e-9;
    benchmark::DoNotOptimize(x);
}

// Fresh memory written once, in a mapping like the grid's, as a load of a file fills it.
void FaultIn(std::size_t bytes)
{
    CAnonymousMemory memory(bytes);
    std::memset(memory.Data(), 1, bytes);
}

std::string FixedText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// What GDAL's ENVI driver needs beside a raw file of 2048 x 2048 little-endian Int16 bands.
void WriteEnviHeader(const fs::path& raw, int bands)
{
    std::ofstream(fs::path(raw).replace_extension(".hdr"))
        << "ENVI\nsamples = 2048\nlines = 2048\nbands = " << bands
        << "\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\ninterleave = bsq\n"
           "byte order = 0\n";
}

void Append(const fs::path& from, std::ofstream& to)
{
    to << std::ifstream(from, std::ios::binary).rdbuf();
}

// The region file, its layer 0 as an ENVI raw file, and all its layers as one.
struct Region
{
    fs::path dat, layer0, layers;
    // What a render's load of the file writes: the one layer it shows and the block kinds.
    std::size_t filledBytes;
};

Region WriteRegion(const fs::path& dir)
{
    const std::vector<BYTE> bytes = MakeSyntheticTerrain().Bytes();
    const int layers = LayerCountOf(bytes);
    const Region region{dir / "region.dat", dir / "layer0.raw", dir / "layers.raw",
                        std::size_t{CGeoGrid::LAYER_BYTES} + CGeoGrid::CELL_COUNT};
    CGeoFileBuilder::WriteFile(region.dat.string(), bytes);
    std::ofstream all(region.layers, std::ios::binary);
    for (int layer = 0; layer < layers; ++layer)
    {
        const fs::path raw = dir / ("layer" + std::to_string(layer) + ".raw");
        Run({GEODATA_TOOL, "export-raw", region.dat.string(), "--layer", std::to_string(layer),
             "-o", raw.string()});
        Append(raw, all);
    }
    WriteEnviHeader(region.layer0, 1);
    WriteEnviHeader(region.layers, layers);
    return region;
}

struct Comparison
{
    std::string what;
    double measured;
    std::string reference;
    double referenceMs;
    double goal;
};

class CBench
{
public:
    CBench(const fs::path& dir, int runs)
        : m_dir(dir), m_runs(runs), m_region(WriteRegion(dir)), m_plain(Environment()),
          m_withDriver(Environment({"GDAL_DRIVER_PATH=" GDAL_PLUGIN_DIR}))
    {
    }

    std::vector<Comparison> Translate() const
    {
        const Command translate = {"gdal_translate", "-q", "-of", "GTiff", "-co", "COMPRESS=NONE"};
        return {{"gdal_translate, region file",
                 Fastest(translate,
                         {CVelmoraName::Format(m_region.dat.string(), CVelmoraName::View::Layers),
                          Out("region.tif")},
                         m_withDriver),
                 "gdal_translate, ENVI raw",
                 Fastest(translate, {m_region.layers.string(), Out("raw.tif")}, m_plain), 1.5}};
    }

    std::vector<Comparison> Start() const
    {
        return {{"geodata --version", Fastest({GEODATA_TOOL, "--version"}, {}, m_plain),
                 "true --version", Fastest({"true", "--version"}, {}, m_plain), 2.5}};
    }

    std::vector<Comparison> Hillshade() const
    {
        Command gdaldem = {"gdaldem", "hillshade", "-q", "-compute_edges"};
        gdaldem.insert(gdaldem.end(), std::begin(LIGHT), std::end(LIGHT));
        return {{"geodata render --hillshade",
                 Fastest({GEODATA_TOOL, "render", m_region.dat.string(), "--layer", "0",
                          "--hillshade", "-o", Out("shade.png")},
                         {}, m_plain),
                 "gdaldem hillshade",
                 Fastest(gdaldem, {m_region.layer0.string(), Out("shade.tif")}, m_plain), 0.5}};
    }

    // The goal's reference is one render of one file times the files over the cores. Beside it,
    // the same over the cores that a computation with no memory traffic finds free in this run,
    // and the same goal for faulting in the memory that each file's load fills, all at once.
    std::vector<Comparison> Batch() const
    {
        const double one = Fastest(
            {GEODATA_TOOL, "render", m_region.dat.string(), "--layer", "0", "-o", Out("one.png")},
            {}, m_plain);
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const double freeCores =
            cores * FastestOnThreads(1, Compute) / FastestOnThreads(cores, Compute);
        const auto faultIn = [bytes = m_region.filledBytes] { FaultIn(bytes); };
        std::vector<Comparison> comparisons;
        for (const BatchSize& size : BATCH_SIZES)
        {
            const double batch = Fastest(BatchCommand(size.files), {}, m_plain);
            const std::string files = std::to_string(size.files);
            comparisons.push_back(
                {"geodata render of " + files + " files", batch,
                 "one render x " + files + " / " + std::to_string(cores) + " cores",
                 one * size.files / cores, size.goal});
            comparisons.push_back(
                {"geodata render of " + files + " files", batch,
                 "one render x " + files + " / " + FixedText(freeCores) + " cores free",
                 one * size.files / freeCores, size.goal});
        }
        const BatchSize& first = BATCH_SIZES[0];
        const std::string files = std::to_string(first.files);
        comparisons.push_back({"fault-in of " + files + " loads' memory",
                               FastestOnThreads(first.files, faultIn),
                               "one fault-in x " + files + " / " + std::to_string(cores) + " cores",
                               FastestOnThreads(1, faultIn) * first.files / cores, first.goal});
        return comparisons;
    }

private:
    std::string Out(const char* name) const { return (m_dir / name).string(); }

    Command BatchCommand(int files) const
    {
        const fs::path inputs = m_dir / "batch", outputs = m_dir / "batch-out";
        fs::create_directories(inputs);
        fs::remove_all(outputs);
        fs::create_directories(outputs);
        Command batch = {GEODATA_TOOL, "render", "--layer", "0", "-o", outputs.string()};
        for (int n = 1; n <= files; ++n)
        {
            const fs::path copy = inputs / ("r" + std::to_string(n) + ".dat");
            fs::copy_file(m_region.dat, copy, fs::copy_options::overwrite_existing);
            batch.push_back(copy.string());
        }
        return batch;
    }

    // Milliseconds of that many threads, started together, each doing the work once.
    double FastestOnThreads(int threads, const std::function<void()>& work) const
    {
        double fastest = std::numeric_limits<double>::infinity();
        for (int run = 0; run < m_runs; ++run)
        {
            const Clock::time_point start = Clock::now();
            {
                std::vector<std::jthread> running;
                for (int t = 0; t < threads; ++t)
                    running.emplace_back(work);
            }
            fastest = std::min(
                fastest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return fastest;
    }

    double Fastest(Command command, const Command& files,
                   const std::vector<std::string>& environment) const
    {
        command.insert(command.end(), files.begin(), files.end());
        return FastestOf(command, environment, m_runs);
    }

    fs::path m_dir;
    int m_runs;
    Region m_region;
    std::vector<std::string> m_plain;
    std::vector<std::string> m_withDriver;
};

void Print(const Comparison& c)
{
    const double ratio = c.measured / c.referenceMs;
    std::printf("%-32s %9.1f ms   %-32s %9.1f ms   ratio %5.2f  goal %4.2f %s\n", c.what.c_str(),
                c.measured, c.reference.c_str(), c.referenceMs, ratio, c.goal,
                ratio <= c.goal ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    using Measure = std::function<std::vector<Comparison>(const CBench&)>;
    const std::map<std::string, Measure> measures = {
        {"translate", &CBench::Translate},
        {"hillshade", &CBench::Hillshade},
        {"batch", &CBench::Batch},
        {"start", &CBench::Start},
    };
    int runs = 10;
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (measures.count(arg))
            chosen.push_back(arg);
        else
        {
            std::fprintf(stderr,
                         "usage: tool_bench [translate|hillshade|batch|start ...] [--runs N]\n");
            return 2;
        }
    }
    if (chosen.empty())
        chosen = {"translate", "hillshade", "batch", "start"};

    const fs::path dir = fs::temp_directory_path() / ("tool-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int status = 0;
    try
    {
        const CBench bench(dir, runs);
        for (const std::string& name : chosen)
            for (const Comparison& comparison : measures.at(name)(bench))
                Print(comparison);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tool_bench: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(dir);
    return status;
}
