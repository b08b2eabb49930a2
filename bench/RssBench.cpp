// Peak memory (the kernel's ru_maxrss) of whole processes, each beside its goal, measured in the
// same run:
//
// - the viewer started on a file until its first painted picture, against an empty Qt main
//   window started the same way (startup_bench's two children, which make exactly those windows
//   and end): a file of complex blocks (one layer), and a file whose every block has eight
//   layers;
// - `geodata info` of a file of flat blocks, against a fixed 16 MiB.
//
//   rss_bench        (under the platform QT_QPA_PLATFORM names; tests/xvfb_run.sh for a real X)
#include "bench/ChildRun.h"
#include "tests/fixtures/GeoFileBuilder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr double MIB = 1024.0 * 1024.0;

// The smallest of a few runs: the peak does not depend on the machine's load, only on what the
// kernel happened to map.
std::optional<double> LeastPeakOf(const std::vector<std::string>& command)
{
    std::optional<double> least;
    for (int run = 0; run < 3; ++run)
    {
        const ChildRun child = ChildRun::Of(command);
        if (!child.ok)
            return std::nullopt;
        least = least ? std::min(*least, child.peakBytes) : child.peakBytes;
    }
    return least;
}

// Writes the file in a child process: a spawned child starts with its parent's peak, so the
// parent stays as small as it can.
template <typename Build> std::string WriteFile(const fs::path& path, Build build)
{
    const pid_t writer = ::fork();
    if (writer == 0)
    {
        CGeoFileBuilder::WriteFile(path.string(), build().Bytes());
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    return path.string();
}

template <typename SetBlock> CGeoFileBuilder EveryBlock(SetBlock set)
{
    CGeoFileBuilder builder;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            set(builder, bx, by);
    return builder;
}

CGeoFileBuilder ComplexFile()
{
    return EveryBlock(
        [](CGeoFileBuilder& b, int bx, int by)
        { b.SetComplex(bx, by, [=](int dx, int dy) -> WORD { return bx + by + dx * dy; }); });
}

CGeoFileBuilder EightLayerFile()
{
    return EveryBlock(
        [](CGeoFileBuilder& b, int bx, int by)
        {
            b.SetMultiLayer(bx, by, CGeoFileBuilder::TYPE_MULTILAYER,
                            [=](int dx, int dy)
                            { return std::vector<WORD>(8, static_cast<WORD>(bx + dx - dy)); });
        });
}

CGeoFileBuilder FlatFile()
{
    return EveryBlock([](CGeoFileBuilder& b, int bx, int by)
                      { b.SetFlat(bx, by, static_cast<WORD>(bx), static_cast<WORD>(by)); });
}

struct Row
{
    const char* what;
    std::optional<double> peak;
    // The peak allowed: the limit measured in this run plus a margin, or a fixed size.
    std::optional<double> allowed;
    const char* goal;
};

void PrintRows(const std::vector<Row>& rows)
{
    std::printf("%-28s %10s %10s  %s\n", "process", "peak MiB", "goal MiB", "goal");
    for (const Row& row : rows)
    {
        if (!row.peak || !row.allowed)
        {
            std::printf("%-28s %10s %10s  %s FAILED TO RUN\n", row.what, "-", "-", row.goal);
            continue;
        }
        const char* verdict = !*row.goal ? "" : *row.peak <= *row.allowed ? "met" : "MISSED";
        std::printf("%-28s %10.1f %10.1f  %s %s\n", row.what, *row.peak / MIB, *row.allowed / MIB,
                    row.goal, verdict);
    }
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / ("rss-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "settings");
    const std::string complex = WriteFile(dir / "complex.dat", &ComplexFile);
    const std::string eight = WriteFile(dir / "eight.dat", &EightLayerFile);
    const std::string flat = WriteFile(dir / "flat.dat", &FlatFile);

    const std::string settings = (dir / "settings").string();
    const auto viewer = [&](const std::string& file) {
        return std::vector<std::string>{STARTUP_BENCH, "--child", "viewer", settings, file};
    };
    const std::optional<double> empty = LeastPeakOf({STARTUP_BENCH, "--child", "window"});
    const auto plus = [&](double mib) -> std::optional<double>
    { return empty ? std::optional<double>(*empty + mib * MIB) : std::nullopt; };

    PrintRows({
        {"empty main window (limit)", empty, empty, ""},
        {"viewer, complex file", LeastPeakOf(viewer(complex)), plus(24), "empty + 24 MiB"},
        {"viewer, eight layers", LeastPeakOf(viewer(eight)), plus(84), "empty + 84 MiB"},
        {"geodata info, flat file", LeastPeakOf({GEODATA_TOOL, "info", flat}), 16 * MIB, "16 MiB"},
    });
    fs::remove_all(dir);
    return 0;
}
