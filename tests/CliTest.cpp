// Runs the built `geodata` tool on small geodata files and checks what it prints, writes and
// returns.

#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <png.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by this macro, Clang through __has_feature. The out-of-memory
// test reads the constant to decide whether it can run.
constexpr bool RUNS_UNDER_ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
// Reached only where the compiler knows __has_feature; elsewhere the name would be taken for an
// undeclared function.
constexpr bool RUNS_UNDER_ADDRESS_SANITIZER = __has_feature(address_sanitizer);
#else
constexpr bool RUNS_UNDER_ADDRESS_SANITIZER = false;
#endif

namespace
{

// A decoded PNG. It keeps these defaults when the file cannot be opened or libpng rejects it, so a
// test that first asserts the width stops there instead of reading pixels that do not exist.
struct PngPicture
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // No PNG colour type is -1, while 0 would mean plain grey; an unread picture therefore never
    // passes for a grey one.
    int colorType = -1;
    int bitDepth = 0;
    std::vector<png_color> palette;
    // One byte vector per row, as stored. With 8-bit palette pictures a byte is one pixel's index.
    std::vector<std::vector<BYTE>> rows;

    // Takes the column first although the rows are the outer vector. at() throws on an index
    // outside the picture, which fails the test instead of reading stray memory.
    int Pixel(int c, int r) const { return rows.at(r).at(c); }
};

// The tool's JSON output: one object on one line. Parsing fails on text that is not UTF-8.
nlohmann::ordered_json ParseJsonLine(const std::string& out)
{
    // The first newline must also be the last character. For empty output both sides wrap to the
    // same largest value and this check holds, but the parse below then throws.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    return nlohmann::ordered_json::parse(out);
}

// A libpng error comes back here by a jump, so this frame holds nothing to destroy.
bool ReadPngInto(std::FILE* file, png_structp png, png_infop info)
{
    // setjmp returns 0 on the first pass. An error in either call below jumps back here with a
    // value other than 0, which becomes the false result.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // Reads the whole picture in one go. The identity transform leaves palette indices unexpanded,
    // and the rows stay attached to info.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// Reads a PNG file as it is stored: palette indices stay indices.
PngPicture ReadPng(const fs::path& path)
{
    // Returned with width 0 on each way out that did not decode a picture.
    PngPicture picture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (ReadPngInto(file, png, info))
    {
        int interlace = 0;
        int compression = 0;
        int filter = 0;
        png_get_IHDR(png, info, &picture.width, &picture.height, &picture.bitDepth,
                     &picture.colorType, &interlace, &compression, &filter);
        png_colorp palette = nullptr;
        int entries = 0;
        // Without a palette chunk this gives 0 and the vector stays empty, so IsPlainRamp answers
        // false for such a picture.
        if (png_get_PLTE(png, info, &palette, &entries) != 0)
            picture.palette.assign(palette, palette + entries);
        // The rows belong to info and go away with it, so they are copied into the picture before
        // the structs are destroyed.
        png_bytepp rows = png_get_rows(png, info);
        const png_size_t rowBytes = png_get_rowbytes(png, info);
        for (png_uint_32 r = 0; r < picture.height; ++r)
            picture.rows.emplace_back(rows[r], rows[r] + rowBytes);
    }
    // Runs after success and failure alike, since ReadPngInto comes back normally in both cases.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return picture;
}

bool IsPlainRamp(const std::vector<png_color>& palette)
{
    // The size is checked first because the loop below indexes 256 entries unconditionally.
    if (palette.size() != 256)
        return false;
    for (int i = 0; i < 256; ++i)
        if (palette[i].red != i || palette[i].green != i || palette[i].blue != i)
            return false;
    return true;
}

WORD Word(int value)
{
    // The conversion wraps modulo 65536, so -3 becomes 0xFFFD, the same 16 bits as the signed
    // height.
    return static_cast<WORD>(value);
}

// Every block flat: layer 0 holds 5, layer 1 holds -3, except the last block (-32768 and 7).
CGeoFileBuilder AllFlatFile()
{
    CGeoFileBuilder builder(5, Word(-3));
    builder.SetFlat(255, 255, 0x8000, 7);
    CGeoFileBuilder::Header header{};
    // Byte i is i * 0x11 cut to 8 bits: 00, 11 up to ff for the first sixteen, then 0x110 and
    // 0x121 give 10 and 21. The 18 distinct bytes show in the info output whether one is lost or
    // out of order.
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<BYTE>(i * 0x11);
    builder.SetHeader(header);
    return builder;
}

// Block (0, 0) complex with heights 100..163, block (1, 0) multi-layer with -7, 20, 30 in every
// cell, all others flat 0 0.
CGeoFileBuilder MixedFile()
{
    CGeoFileBuilder builder;
    builder.SetComplex(0, 0, [](int dx, int dy) { return Word(100 + dx + 8 * dy); });
    builder.SetMultiLayer(1, 0, CGeoFileBuilder::TYPE_MULTILAYER,
                          [](int, int) {
                              return std::vector<WORD>{Word(-7), 20, 30};
                          });
    return builder;
}

// The demo region, with noise in its four corner blocks so that the border rule shows, and each
// cell's layer count its own.
CGeoFileBuilder RoughCorneredTerrain()
{
    CGeoFileBuilder builder = MakeSyntheticTerrain();
    // The remainder lies in 0..600, so heights lie in -300..300. Cell (0, 1) of block (0, 0) gets
    // 91 * 7919 = 720629, remainder 30, height -270. The formula is fixed, so each run sees the
    // same noise, and its largest product, about 193 million, fits an int.
    for (const auto& [bx, by] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
        builder.SetComplex(bx, by,
                           [bx, by](int dx, int dy)
                           { return Word(((bx + dx * 37 + (by + dy) * 91) * 7919) % 601 - 300); });
    return builder;
}

// gdaldem reads the raw export through a minimal ENVI header; its output is raw bytes likewise.
void WriteEnviHeader(const fs::path& raw)
{
    // The header takes the raw file's name with another extension: layer.raw gets layer.hdr. Data
    // type 2 is a signed 16-bit integer and byte order 0 is little-endian, as export-raw writes
    // them. The stream is a temporary, so the file is closed at the end of the statement, before
    // gdaldem opens it.
    std::ofstream(fs::path(raw).replace_extension(".hdr"))
        << "ENVI\nsamples = 2048\nlines = 2048\nbands = 1\nheader offset = 0\n"
           "file type = ENVI Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n";
}

// The usage block of README.md's "Programs" section.
std::string ReadmeUsage()
{
    const std::string readme = ReadText(README_FILE);
    // The newlines on both sides make this match a whole heading line, not the same words within a
    // sentence or a deeper heading.
    const std::size_t section = readme.find("\n## Programs\n");
    // When the section is not found, the search from npos finds nothing either. The text returned
    // below then differs from the help and names the reason in the failed comparison.
    const std::size_t start = readme.find("```\n", section);
    if (section == std::string::npos || start == std::string::npos)
        return "no usage block in " README_FILE;
    // The opening fence and its newline are 4 characters, so start + 4 is the first character of
    // the usage text.
    const std::size_t end = readme.find("```", start + 4);
    return readme.substr(start + 4, end - start - 4);
}

// The lines under "Usage:" in the help, without their indent.
std::string UsageOfHelp(const std::string& help)
{
    const std::string heading = "Usage:\n";
    // When the heading is absent, find gives npos and substr would throw on it. Clamped to the
    // size, it leaves an empty text and so an empty usage.
    std::istringstream lines(help.substr(std::min(help.find(heading), help.size())));
    std::string usage;
    std::string line;
    // Drops the heading line itself before the usage lines are collected.
    std::getline(lines, line);
    // rfind at position 0 tests for a prefix. The first line without the two-space indent, a blank
    // one included, ends the block.
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0)
        usage += line.substr(2) + "\n";
    return usage;
}

class CliTest : public testing::Test
{
protected:
    fs::path PathOf(const std::string& name) const { return m_dir / name; }

    void Write(const std::string& name, const CGeoFileBuilder& builder) const
    {
        CGeoFileBuilder::WriteFile(PathOf(name), builder.Bytes());
    }

    void WriteBytes(const std::string& name, const std::vector<BYTE>& bytes) const
    {
        CGeoFileBuilder::WriteFile(PathOf(name), bytes);
    }

    // Runs the tool inside the test's folder (RunTool); tool is the built one unless another
    // copy is named.
    RunResult Run(const std::vector<std::string>& args, const std::string& shellPrefix = "",
                  const std::string& launcher = "", const fs::path& tool = GEODATA_TOOL) const
    {
        return RunTool(m_dir, tool, args, shellPrefix, launcher);
    }

    // Starts the tool on args, stops it as soon as it has made its temporary file and, when that
    // file is still there, sends it signal and lets it go on. False when the tool was not caught
    // while writing. status is how the tool ended.
    bool SignalWhileWriting(const std::vector<std::string>& args, int signal, int& status) const
    {
        // The watch has to stand before the tool starts. Set up later, it could miss the creation
        // of a temporary file that is gone again within moments.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        EXPECT_GE(watch, 0);
        EXPECT_GE(::inotify_add_watch(watch, m_dir.c_str(), IN_CREATE), 0);
        const pid_t pid = SpawnTool(args);
        // Blocks until a name starting with a dot appears. The tool keeps running in the meantime,
        // so it may have finished by the time the stop signal reaches it; the wait with WUNTRACED
        // returns for either outcome.
        const std::string temporary = WaitForHiddenFile(watch);
        ::close(watch);
        ::kill(pid, SIGSTOP);
        ::waitpid(pid, &status, WUNTRACED);
        // Not stopped means the tool had already ended. That wait has reaped it, so there is
        // nothing left to signal or to wait for.
        if (!WIFSTOPPED(status))
            return false;
        // Looked up while the tool is stopped, so the answer cannot change before the signal is
        // sent. The file may be gone already, renamed to its final name, and then the tool is just
        // let go on to its end.
        const bool caught = !temporary.empty() && fs::exists(m_dir / temporary);
        // A signal sent to a stopped process stays pending and takes effect once SIGCONT wakes it,
        // with the temporary file still in place.
        if (caught)
            ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        ::waitpid(pid, &status, 0);
        // By now status holds the final end of the tool, from the last wait, and no longer the
        // stop.
        return caught;
    }

    // The tool with the interrupt signals at their default actions and its output discarded.
    static pid_t SpawnTool(const std::vector<std::string>& args)
    {
        // posix_spawn wants pointers to writable strings, hence this copy. The pointers below lead
        // into these strings, so the vector must not change between here and the spawn.
        std::vector<std::string> argv = {GEODATA_TOOL};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        // The null pointer marks the end of the argument list.
        pointers.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        // A child inherits the signals its parent blocks. The empty mask makes sure the signal
        // under test is delivered even when the test runner itself has it blocked.
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        // Ignored signals stay ignored across an exec, as SIGHUP does under nohup. Resetting the
        // three to their defaults makes the outcome independent of how the tests were started.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&signals, signal);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        // Without these flags the mask and the default set stored above would have no effect.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child keeps the test process's working folder, unlike in Run. Callers therefore pass
        // full paths in args.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        EXPECT_EQ(
            ::posix_spawn(&pid, GEODATA_TOOL, &actions, &attributes, pointers.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }

    // The name of the first hidden file made in the watched folder, or empty when none comes.
    static std::string WaitForHiddenFile(int watch)
    {
        // Counted anew for each poll, so events for ordinary files extend the wait. A timeout or a
        // poll error ends the loop with an empty name.
        constexpr int WAIT_MS = 20'000;
        // The buffer is read as inotify_event records, so it needs their alignment. One read can
        // bring several of them.
        alignas(inotify_event) char buffer[4096];
        pollfd ready{watch, POLLIN, 0};
        while (::poll(&ready, 1, WAIT_MS) == 1)
        {
            const ssize_t length = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // len is 0 for an event without a name, so it is tested before the name is looked
                // at. The name ends with a null character and can be returned as a string.
                if (event->len > 0 && event->name[0] == '.')
                    return event->name;
                // Records vary in length: a fixed part followed by len bytes of name with its
                // padding. A step by the fixed size alone would land inside a name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return {};
    }

    // The least address space, to 10 MB, in which the tool starts and prints its version.
    long StartupAddressSpaceKb() const
    {
        constexpr long STEP = 10000;
        long low = 0;
        long high = 4'000'000;
        while (high - low > STEP)
        {
            const long middle = (low + high) / 2;
            const bool starts =
                Run({"--version"}, "ulimit -v " + std::to_string(middle) + " &&").status == 0;
            (starts ? high : low) = middle;
        }
        return high;
    }

    std::set<std::string> FileNames() const
    {
        // Bare names, hidden ones included, of this folder alone; what lies in a subfolder is not
        // listed. Comparing the whole set shows both a lost file and a leftover temporary one.
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Every file below the test's folder with its bytes, links with what they name.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_dir))
        {
            const std::string name = fs::relative(entry.path(), m_dir).string();
            if (entry.is_symlink())
                files[name] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                files[name] = ReadText(entry.path());
            else
                files[name] = "folder";
        }
        return files;
    }

    // Declared before m_dir, which refers to the path inside it; members are initialised in the
    // order of declaration.
    const CScratchDir m_scratch{"geodata-cli"};
    const fs::path& m_dir = m_scratch.Path();
};

TEST_F(CliTest, HelpAndVersion)
{
    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "geodata 0.8\n");

    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("geodata render FILE... [--layer N | --blocktype]"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // Ties the help to the README: changing a usage line in one of them fails here until the other
    // says the same.
    EXPECT_EQ(UsageOfHelp(help.out), ReadmeUsage());
}

TEST_F(CliTest, InfoJsonDescribesTheFile)
{
    // The quotes and the backslash in the name have to be escaped in the JSON, and they also pass
    // through the shell line.
    Write("flat \"a\\b\".dat", AllFlatFile());
    Write("mixed.dat", MixedFile());
    WriteBytes("empty.dat", {});
    // The sizes follow from the block layout. All flat: 18 header bytes + 65536 * 6 = 393234.
    // Mixed: 18 + 65534 * 6 + 130 + 514 = 393866, where 130 is a complex block's type word and 64
    // heights, and 514 a multi-layer block's type word and 64 cells of four words each.
    const struct
    {
        const char* file;
        const char* json;
    } cases[] = {
        {"flat \"a\\b\".dat",
         R"({"path": "flat \"a\\b\".dat", "size": 393234, )"
         R"("header": "00112233445566778899aabbccddeeff1021", "layers": 2, )"
         R"("blocks": {"flat": 65536, "complex": 0, "multilayer": 0}, )"
         R"("heights": [{"layer": 0, "min": -32768, "max": 5}, {"layer": 1, "min": -3, "max": 7}]})"
         "\n"},
        {"mixed.dat", R"({"path": "mixed.dat", "size": 393866, )"
                      R"("header": "000000000000000000000000000000000000", "layers": 3, )"
                      R"("blocks": {"flat": 65534, "complex": 1, "multilayer": 1}, "heights": [)"
                      R"({"layer": 0, "min": -7, "max": 163}, {"layer": 1, "min": 0, "max": 20}, )"
                      R"({"layer": 2, "min": 0, "max": 30}]})"
                      "\n"},
        // Nothing is loaded from a file of length 0: no layers and no blocks.
        {"empty.dat", R"({"path": "empty.dat", "size": 0, )"
                      R"("header": "000000000000000000000000000000000000", "layers": 0, )"
                      R"("blocks": {"flat": 0, "complex": 0, "multilayer": 0}, "heights": []})"
                      "\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const RunResult result = Run({"info", c.file, "--json"});
        EXPECT_EQ(result.status, 0) << result.err;
        // Both sides are parsed, so spacing does not matter, but ordered_json keeps its members in
        // the order read, and another order of members compares as different.
        EXPECT_EQ(ParseJsonLine(result.out), nlohmann::ordered_json::parse(c.json));
    }
}

TEST_F(CliTest, FileNamesAreBytesAndJsonStaysUtf8)
{
    // Bytes 0xFF and 0xFE occur nowhere in UTF-8, yet a Linux file name may hold them.
    const std::string input = "region-\xff\xfe.dat";
    // 0xC3 opens a two-byte UTF-8 character that the bracket cannot complete, a second kind of
    // invalid text.
    const std::string output = "layer-\xc3(.raw";
    Write(input, AllFlatFile());

    const RunResult text = Run({"info", input});
    EXPECT_EQ(text.status, 0) << text.err;
    // The text output repeats the name byte for byte; only the JSON below has to change it.
    EXPECT_EQ(text.out.rfind("file:    " + input + "\n", 0), 0u);

    const RunResult json = Run({"info", input, "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    // Each of the two bad bytes becomes one replacement character, and the rest of the name stays.
    EXPECT_EQ(ParseJsonLine(json.out)["path"], "region-\uFFFD\uFFFD.dat");

    EXPECT_EQ(Run({"export-raw", input, "--layer", "0", "-o", output}).status, 0);
    EXPECT_EQ(FileNames(), (std::set<std::string>{input, output}));
}

TEST_F(CliTest, DoubleDashEndsTheOptions)
{
    // Both files carry names that look like options, one of them a real option of info.
    Write("-x.dat", AllFlatFile());
    Write("--json", MixedFile());

    const RunResult dashed = Run({"info", "--", "-x.dat"});
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(dashed.out.rfind("file:    -x.dat\n", 0), 0u) << dashed.out;

    // The first --json is the option and the one after the double dash is the file, which the
    // three layers of the mixed file confirm.
    const RunResult json = Run({"info", "--json", "--", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(ParseJsonLine(json.out)["layers"], 3);

    // Without the double dash the same name is taken for options, a usage error.
    EXPECT_EQ(Run({"info", "-x.dat"}).status, 2);
    const RunResult late = Run({"render", "--", "-x.dat", "-o", "out.png"});
    EXPECT_EQ(late.status, 2);
    // Render takes several FILEs, so "-o" and "out.png" are two more of them.
    EXPECT_NE(late.err.find("render needs -o"), std::string::npos) << late.err;
}

TEST_F(CliTest, InfoTextListsLayers)
{
    Write("mixed.dat", MixedFile());
    const RunResult result = Run({"info", "mixed.dat"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("1 complex, 1 multi-layer"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("layer 2: heights 0 .. 30"), std::string::npos) << result.out;
}

// The ranges are those of the loaded grid, where a cell without a value in a layer reads 0 in it,
// whichever block column the layer first comes in.
TEST_F(CliTest, InfoGivesTheBlocksAndRangesOfTheLoadedGrid)
{
    // Each of the 65536 blocks is complex, so no flat block brings in a 0 and the lowest height
    // stays 100. The highest is 100 + 7 + 8 * 7 = 163.
    CGeoFileBuilder complex;
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            complex.SetComplex(bx, by, [](int dx, int dy) { return Word(100 + dx + 8 * dy); });
    // Per cell 300..307, 400 and 500..507. Beside flat blocks of 100 and 200 this gives the ranges
    // 100..307, 200..400 and, with 0 for the cells that have no third value, 0..507.
    const auto threeValues = [](int dx, int dy) {
        return std::vector<WORD>{Word(300 + dx), 400, Word(500 + dy)};
    };
    // Layer 2 first comes in block column 192, where a strip of 16 block columns starts, and
    // every cell from there on has a value in it; or in block column 3 of an otherwise flat file.
    CGeoFileBuilder late(100, 200);
    // Block columns 192..255 are 64 * 256 = 16384 multi-layer blocks, which leaves 49152 flat
    // ones. No cell from here on lacks layer 2, so its lowest height 0 comes only from the columns
    // before.
    for (int bx = 192; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            late.SetMultiLayer(bx, by, CGeoFileBuilder::TYPE_MULTILAYER, threeValues);
    CGeoFileBuilder early(100, 200);
    early.SetMultiLayer(3, 50, CGeoFileBuilder::TYPE_MULTILAYER, threeValues);
    // Layers 2..7 hold only -9, in the last block.
    CGeoFileBuilder eight(Word(-20), Word(-30));
    eight.SetMultiLayer(255, 255, CGeoFileBuilder::TYPE_MULTILAYER,
                        [](int, int) { return std::vector<WORD>(8, Word(-9)); });
    const std::string threeRanges = "layer 0: heights 100 .. 307\n"
                                    "layer 1: heights 200 .. 400\n"
                                    "layer 2: heights 0 .. 507\n";
    std::string eightRanges = "layers:  8\n"
                              "blocks:  65535 flat, 0 complex, 1 multi-layer\n"
                              "layer 0: heights -20 .. -9\n"
                              "layer 1: heights -30 .. -9\n";
    for (int layer = 2; layer < 8; ++layer)
        eightRanges += "layer " + std::to_string(layer) + ": heights -9 .. 0\n";
    const struct
    {
        const char* file;
        CGeoFileBuilder builder;
        std::string ranges;
    } cases[] = {
        {"complex.dat", complex,
         "layers:  1\nblocks:  0 flat, 65536 complex, 0 multi-layer\nlayer 0: heights 100 .. "
         "163\n"},
        {"late.dat", late,
         "layers:  3\nblocks:  49152 flat, 0 complex, 16384 multi-layer\n" + threeRanges},
        {"early.dat", early,
         "layers:  3\nblocks:  65535 flat, 0 complex, 1 multi-layer\n" + threeRanges},
        {"eight.dat", eight, eightRanges},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        Write(c.file, c.builder);
        const RunResult result = Run({"info", c.file});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::size_t layers = result.out.find("layers:");
        // The lines before this one depend on the file. From here to the end the text must match
        // exactly, so a layer too many fails as well.
        ASSERT_NE(layers, std::string::npos) << result.out;
        EXPECT_EQ(result.out.substr(layers), c.ranges);
    }
}

// A file that breaks off, or has a bad block, in a late block column prints no summary.
TEST_F(CliTest, InfoOfAFileThatFailsLatePrintsOnlyItsError)
{
    CGeoFileBuilder cut(100, 200);
    cut.SetMultiLayer(200, 50, CGeoFileBuilder::TYPE_MULTILAYER,
                      [](int, int) {
                          return std::vector<WORD>{1, 2, 3};
                      });
    cut.TruncateAt(CGeoFileBuilder::HEADER_SIZE + 6 * CGeoFileBuilder::RecordOf(200, 50) + 2 + 30);
    Write("cut.dat", cut);
    CGeoFileBuilder badType;
    badType.SetBadType(250, 3, 0x0005);
    Write("badtype.dat", badType);
    for (const std::string file : {"cut.dat", "badtype.dat"})
    {
        SCOPED_TRACE(file);
        const RunResult result = Run({"info", file, "--json"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out,
                  "{\"path\":\"" + file + "\",\"error\":\"Unexpected file format.\"}\n");
        EXPECT_EQ(result.err, file + ": Unexpected file format.\n");
    }
}

// A folder's files in name order, then the file named after it: each form reports every file, a
// bad one with its error, and a folder that holds none is an error of its own.
TEST_F(CliTest, InfoOfFoldersAndFilesInItsThreeForms)
{
    fs::create_directory(PathOf("world"));
    fs::create_directory(PathOf("none"));
    Write("world/0_0.dat", AllFlatFile());
    Write("world/1_0.dat", MixedFile());
    CGeoFileBuilder badType;
    badType.SetBadType(3, 4, 0x0005);
    Write("world/bad.dat", badType);
    Write("world/notes.txt", AllFlatFile());
    Write("loose.dat", AllFlatFile());
    const std::vector<std::string> files = {"world/0_0.dat", "world/1_0.dat", "world/bad.dat",
                                            "loose.dat"};
    const std::string errors = "world/bad.dat: Unexpected file format.\nnone: holds no .dat file\n";

    const RunResult text = Run({"info", "world", "loose.dat", "none"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, errors);
    std::string expected;
    for (const std::string& file : {files[0], files[1], files[3]})
    {
        const RunResult one = Run({"info", file});
        ASSERT_EQ(one.status, 0);
        expected += (expected.empty() ? "" : "\n") + ("==> " + file + " <==\n") + one.out;
    }
    EXPECT_EQ(text.out, expected);

    const RunResult json = Run({"info", "world", "loose.dat", "none", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, errors);
    std::istringstream lines(json.out);
    std::vector<nlohmann::ordered_json> objects;
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0].dump(), ParseJsonLine(Run({"info", files[0], "--json"}).out).dump());
    EXPECT_EQ(objects[1].dump(), ParseJsonLine(Run({"info", files[1], "--json"}).out).dump());
    EXPECT_EQ(objects[2], (nlohmann::ordered_json{{"path", "world/bad.dat"},
                                                  {"error", "Unexpected file format."}}));
    EXPECT_EQ(objects[3]["path"], "loose.dat");
    EXPECT_EQ(objects[4],
              (nlohmann::ordered_json{{"path", "none"}, {"error", "holds no .dat file"}}));

    const RunResult csv = Run({"info", "world", "loose.dat", "--csv"});
    EXPECT_EQ(csv.status, 1);
    std::istringstream rows(csv.out);
    std::vector<std::string> table;
    for (std::string row; std::getline(rows, row);)
        table.push_back(row);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(
        table[0].rfind("path,region,layers,flat,complex,multilayer,layer0_min,layer0_max,", 0), 0u);
    EXPECT_EQ(table[0].substr(table[0].size() - 27), "layer7_min,layer7_max,error");
    const auto& first = objects[0];
    EXPECT_EQ(table[1],
              "world/0_0.dat,0_0," + first["layers"].dump() + "," + first["blocks"]["flat"].dump() +
                  ",0,0," + first["heights"][0]["min"].dump() + "," +
                  first["heights"][0]["max"].dump() + "," + first["heights"][1]["min"].dump() +
                  "," + first["heights"][1]["max"].dump() + ",,,,,,,,,,,,,");
    EXPECT_EQ(table[3], "world/bad.dat,,,,,,,,,,,,,,,,,,,,,,Unexpected file format.");
    EXPECT_EQ(table[4].rfind("loose.dat,,", 0), 0u);
}

// A path with a comma or a quote is one quoted field of the table.
TEST_F(CliTest, InfoCsvQuotesPathsThatNeedIt)
{
    Write("a,\"b\".dat", AllFlatFile());
    const RunResult csv = Run({"info", "a,\"b\".dat", "--csv"});
    EXPECT_EQ(csv.status, 0);
    EXPECT_NE(csv.out.find("\n\"a,\"\"b\"\".dat\",,2,"), std::string::npos) << csv.out;
}

TEST_F(CliTest, UnreadableFilesFailWithStatusOne)
{
    CGeoFileBuilder badType;
    badType.SetBadType(3, 4, 0x0005);
    Write("badtype.dat", badType);
    const std::vector<BYTE> whole = CGeoFileBuilder().Bytes();
    WriteBytes("truncated.dat", {whole.begin(), whole.end() - 1});
    WriteBytes("onebyte.dat", {0x00});
    // An empty file opens as an empty document: the command line is right, the file holds
    // nothing to show.
    WriteBytes("empty.dat", {});
    const struct
    {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"render", "badtype.dat", "-o", "out.png"}, "badtype.dat: Unexpected file format.\n"},
        {{"render", "truncated.dat", "-o", "out.png"}, "truncated.dat: Unexpected file format.\n"},
        {{"render", "onebyte.dat", "-o", "out.png"}, "onebyte.dat: Unexpected file format.\n"},
        {{"render", "missing.dat", "-o", "out.png"}, "missing.dat: "},
        {{"render", "empty.dat", "-o", "out.png"}, "empty.dat: has no layers\n"},
        {{"render", "empty.dat", "--blocktype", "-o", "out.png"}, "empty.dat: has no layers\n"},
        {{"export-raw", "empty.dat", "--layer", "0", "-o", "out.raw"},
         "empty.dat: has no layers\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[1]);
        const std::set<std::string> before = FileNames();
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(c.error, 0), 0u) << result.err;
        EXPECT_EQ(FileNames(), before);
    }
    EXPECT_NE(Run({"info", "missing.dat"}).err.find("missing.dat was not found."),
              std::string::npos);
}

// A file that cannot be opened is named in the framework's words, as the viewer names it: the
// name typed in front, the full path in the text; whichever verb reads it.
TEST_F(CliTest, AMissingInputIsNamedAsTheViewerNamesIt)
{
    Write("a.dat", CGeoFileBuilder());
    const std::string missing = "nowhere/missing.dat";
    const std::string error = missing + ": " + PathOf(missing).string() + " was not found.\n";
    const struct
    {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"info", missing}, 1},
        {{"render", missing, "-o", "out.png"}, 1},
        {{"render", "a.dat", missing, "-o", "out/"}, 1},
        {{"export-raw", missing, "--layer", "0", "-o", "out.raw"}, 1},
        {{"diff", missing, "a.dat"}, 2},
        {{"diff", "a.dat", missing}, 2},
        {{"world", missing, "-o", "world.png"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(error), std::string::npos) << result.err;
    }
}

TEST_F(CliTest, UsageErrorsFailWithStatusTwo)
{
    Write("flat.dat", AllFlatFile());
    WriteBytes("empty.dat", {});
    Write("0_0.dat", AllFlatFile());
    fs::create_directory(PathOf("sub"));
    Write("sub/0_0.dat", AllFlatFile());
    const struct
    {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"render", "flat.dat", "--layer", "2", "-o", "out.png"},
         "layer 2 is not in flat.dat (it has 2 layers)"},
        {{"export-raw", "flat.dat", "--layer", "8", "-o", "out.raw"}, "layer 8 is not in"},
        {{"render", "flat.dat", "--layer", "-1", "-o", "out.png"}, "bad layer '-1'"},
        {{"render", "flat.dat", "--zoom", "3", "-o", "out.png"}, "bad zoom '3'"},
        {{"render", "flat.dat", "--compression", "10", "-o", "out.png"}, "bad compression '10'"},
        {{"render", "flat.dat", "--zoom", "2", "--zoom", "2", "-o", "out.png"},
         "'--zoom' is given twice"},
        {{"info", "flat.dat", "--json=1"}, "'--json' takes no value"},
        {{"render", "flat.dat", "--layer", "1", "--blocktype", "-o", "out.png"},
         "--layer and --blocktype cannot be given together"},
        {{"render", "flat.dat"}, "render needs -o OUT.png"},
        {{"render", "flat.dat", "--azimuth", "90", "-o", "out.png"}, "--azimuth needs --hillshade"},
        {{"render", "flat.dat", "--hillshade", "--blocktype", "-o", "out.png"},
         "--hillshade and --blocktype cannot be given together"},
        {{"render", "flat.dat", "--hillshade", "--altitude", "91", "-o", "out.png"},
         "bad altitude '91'"},
        {{"render", "flat.dat", "--hillshade", "--zfactor", "0", "-o", "out.png"},
         "bad z factor '0'"},
        {{"render", "flat.dat", "--hillshade", "--scale", "nan", "-o", "out.png"},
         "bad scale 'nan'"},
        {{"render", "flat.dat", "--hillshade", "--azimuth", "west", "-o", "out.png"},
         "bad azimuth 'west'"},
        {{"render", "flat.dat", "--palette", "rainbow", "-o", "out.png"}, "bad palette 'rainbow'"},
        {{"render", "flat.dat", "--palette", "relief", "--blocktype", "-o", "out.png"},
         "--palette relief colours heights: not with --blocktype"},
        // The world takes render's rules with its options.
        {{"world", "flat.dat", "--scale", "2", "-o", "w.png"}, "--scale needs --hillshade"},
        {{"world", "flat.dat", "--hillshade", "--blocktype", "-o", "w.vrt"},
         "--hillshade and --blocktype cannot be given together"},
        {{"render", "flat.dat", "--hillshade", "--layer", "2", "-o", "out.png"},
         "layer 2 is not in flat.dat"},
        {{"export-raw", "flat.dat", "-o", "out.raw"}, "export-raw needs --layer N"},
        {{"render", "flat.dat", "--zoom"}, "'--zoom' needs a value"},
        {{"info", "flat.dat", "--zoom", "2"}, "'--zoom' is not an option of info"},
        {{"info", "flat.dat", "--jsn"}, "unknown option '--jsn'"},
        {{"info", "flat.dat", "--json", "--csv"}, "--json and --csv cannot be given together"},
        {{"world", "flat.dat", "-o", "w.png"}, "no region among the files"},
        {{"world", "0_0.dat", "-o", "w.txt"}, "world writes OUT.vrt, OUT.png or OUT.tif"},
        {{"world", "0_0.dat", "--zoom", "3", "-o", "w.png"},
         "bad zoom '3' (use 1, 2, 4, 8, 16, 32 or 64)"},
        {{"world", "0_0.dat", "--hillshade", "-o", "w.vrt"}, "a VRT holds the cells themselves"},
        {{"world", "0_0.dat", "sub/0_0.dat", "-o", "w.png"},
         "'0_0.dat' and 'sub/0_0.dat' are both region 0_0"},
        {{"show", "flat.dat"}, "unknown command 'show'"},
        {{}, "no command given"},
    };
    const std::set<std::string> before = FileNames();
    for (const auto& c : cases)
    {
        const RunResult result = Run(c.args);
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.error), std::string::npos);
        EXPECT_NE(result.err.find("--help"), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(FileNames(), before);
}

TEST_F(CliTest, ExportRawWritesTheLayerBytes)
{
    // Each flat block has 0 in layer 0 and 0x0102 in layer 1. The two different bytes of that word
    // show the byte order.
    CGeoFileBuilder builder(0, 0x0102);
    builder.SetComplex(0, 0,
                       [](int dx, int dy)
                       {
                           if (dx == 0 && dy == 0)
                               return Word(-1);
                           if (dx == 1 && dy == 0)
                               return Word(0x1234);
                           return Word(dx == 0 && dy == 1 ? 0x5678 : 0);
                       });
    Write("region.dat", builder);
    // An output that already exists: it has to be replaced by the full layer, not kept or added
    // to.
    WriteBytes("layer0.raw", {'o', 'l', 'd'});

    ASSERT_EQ(Run({"export-raw", "region.dat", "--layer", "0", "-o", "layer0.raw"}).status, 0);
    ASSERT_EQ(Run({"export-raw", "region.dat", "--layer", "1", "-o", "layer1.raw"}).status, 0);

    const std::string layer0 = ReadText(PathOf("layer0.raw"));
    // 2048 * 2048 cells of 2 bytes. Rows follow one another, so row 1 begins at byte 2048 * 2 =
    // 4096, where cell (0, 1) is looked up below.
    ASSERT_EQ(layer0.size(), 8'388'608u);
    EXPECT_EQ(layer0.substr(0, 4), "\xFF\xFF\x34\x12");
    EXPECT_EQ(layer0.substr(4096, 2), "\x78\x56"); // cell (0, 1)
    // Layer 1: 0 in the complex block, the flat blocks' second value beside it.
    const std::string layer1 = ReadText(PathOf("layer1.raw"));
    ASSERT_EQ(layer1.size(), 8'388'608u);
    // The length is given because a plain literal would end at its first null byte and compare as
    // empty.
    EXPECT_EQ(layer1.substr(0, 2), std::string("\0\0", 2));
    EXPECT_EQ(layer1.substr(16, 2), "\x02\x01"); // cell (8, 0)
    // The exact set of names also shows that no temporary file stays after a successful export.
    EXPECT_EQ(FileNames(), (std::set<std::string>{"region.dat", "layer0.raw", "layer1.raw"}));
}

TEST_F(CliTest, RenderSizePerZoom)
{
    Write("mixed.dat", MixedFile());
    for (const int zoom : {1, 2, 4, 8})
    {
        SCOPED_TRACE(zoom);
        const RunResult result = Run({"render", "mixed.dat", "--blocktype", "--zoom",
                                      std::to_string(zoom), "-o", "kinds.png"});
        ASSERT_EQ(result.status, 0) << result.err;
        const PngPicture picture = ReadPng(PathOf("kinds.png"));
        EXPECT_EQ(picture.width, 2048u / zoom);
        EXPECT_EQ(picture.height, 2048u / zoom);
        EXPECT_EQ(picture.colorType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(picture.bitDepth, 8);
        EXPECT_TRUE(IsPlainRamp(picture.palette));
        // Complex block (0, 0), multi-layer block (1, 0), flat block (2, 0).
        EXPECT_EQ(picture.Pixel(0, 0), 128);
        // The block starts at cell 8, hence at pixel 8, 4, 2 or 1 for the four zooms. At zoom 8 a
        // block is a single pixel, so a sample taken one cell off shows up in the wrong kind.
        EXPECT_EQ(picture.Pixel(8 / zoom, 0), 192);
        EXPECT_EQ(picture.Pixel(16 / zoom, 0), 64);
        EXPECT_EQ(picture.Pixel(0, 2048 / zoom - 1), 64);
    }
}

TEST_F(CliTest, RenderLayerSamplesEveryZoomthCellFromTheTop)
{
    // Complex cell (dx, dy) of block (0, 0) shows the grey dx * 8 + dy.
    CGeoFileBuilder builder;
    // Heights 256 apart give each cell a grey of its own. Cell (2, 6) has grey 2 * 8 + 6 = 22 from
    // the height 22 * 256 - 32768 = -27136, and appears at pixel (1, 3) in zoom 2.
    builder.SetComplex(0, 0, [](int dx, int dy) { return Word((dx * 8 + dy) * 256 - 32768); });
    builder.SetFlat(1, 0, Word(-1), 0);
    Write("layer.dat", builder);

    ASSERT_EQ(Run({"render", "layer.dat", "--zoom", "2", "-o", "layer.png"}).status, 0);
    const PngPicture picture = ReadPng(PathOf("layer.png"));
    ASSERT_EQ(picture.width, 1024u);
    // At zoom 2 the 8 by 8 cells of the block fill just these 4 by 4 pixels; pixel column 4
    // already belongs to block (1, 0).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(picture.Pixel(c, r), 2 * c * 8 + 2 * r) << c << ", " << r;
    EXPECT_EQ(picture.Pixel(4, 0), 128); // flat height -1 through the stretched window
}

TEST_F(CliTest, RenderEnhancedStretchesTheGreyTable)
{
    Write("mixed.dat", MixedFile());
    Write("flat.dat", AllFlatFile());

    ASSERT_EQ(Run({"render", "mixed.dat", "--blocktype", "--enhanced", "-o", "kinds.png"}).status,
              0);
    const PngPicture kinds = ReadPng(PathOf("kinds.png"));
    ASSERT_EQ(kinds.palette.size(), 256u);
    // The kinds in the picture are 64, 128 and 192. Stretching maps the lowest to 0 and the
    // highest to 255; 128 lies halfway, at 127.5, and comes out as 128.
    EXPECT_EQ(kinds.palette[64].red, 0);
    EXPECT_EQ(kinds.palette[128].red, 128);
    EXPECT_EQ(kinds.palette[192].red, 255);
    EXPECT_EQ(kinds.palette[192].blue, 255);
    EXPECT_EQ(kinds.Pixel(0, 0), 128); // the pixels stay as built

    // Layer 1 of flat blocks is 0 everywhere: one value keeps the plain ramp.
    ASSERT_EQ(Run({"render", "flat.dat", "--layer", "1", "--enhanced", "-o", "one.png"}).status, 0);
    EXPECT_TRUE(IsPlainRamp(ReadPng(PathOf("one.png")).palette));
}

// gdaldem on a north-up GeoTIFF of the layer (row 0 north, pixels 1 x -1), which gdal_translate
// makes of the raw export: the default azimuth lights both from the upper left.
TEST_F(CliTest, HillshadeMatchesGdaldemOnANorthUpGeoTiffOfTheLayer)
{
    if (std::system("command -v gdaldem >/dev/null && command -v gdal_translate >/dev/null") != 0)
        GTEST_SKIP() << "gdaldem or gdal_translate is not installed";
    Write("terrain.dat", RoughCorneredTerrain());
    const struct
    {
        int layer, zoom;
        std::vector<std::string> light;
        const char* gdaldemLight;
    } cases[] = {
        {0, 1, {}, "-az 315 -alt 45 -z 1 -s 32"},
        {1,
         4,
         {"--azimuth", "200", "--altitude", "30", "--zfactor", "1.5", "--scale", "8"},
         "-az 200 -alt 30 -z 1.5 -s 8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gdaldemLight);
        const std::string layer = std::to_string(c.layer);
        ASSERT_EQ(Run({"export-raw", "terrain.dat", "--layer", layer, "-o", "layer.raw"}).status,
                  0);
        WriteEnviHeader(PathOf("layer.raw"));
        const std::string gdaldem =
            "cd " + ShellQuoted(m_dir.string()) +
            " && gdal_translate -q -a_ullr 0 0 2048 -2048 layer.raw layer.tif" +
            " && gdaldem hillshade -q -compute_edges -of ENVI " + c.gdaldemLight +
            " layer.tif shade.raw";
        ASSERT_EQ(std::system(gdaldem.c_str()), 0);
        std::vector<std::string> render = {
            "render", "terrain.dat",          "--layer", layer,      "--hillshade",
            "--zoom", std::to_string(c.zoom), "-o",      "shade.png"};
        render.insert(render.end(), c.light.begin(), c.light.end());
        const RunResult result = Run(render);
        ASSERT_EQ(result.status, 0) << result.err;

        const std::string expected = ReadText(PathOf("shade.raw"));
        const PngPicture picture = ReadPng(PathOf("shade.png"));
        ASSERT_EQ(expected.size(), 2048u * 2048u);
        ASSERT_EQ(picture.width, 2048u / c.zoom);
        EXPECT_TRUE(IsPlainRamp(picture.palette));
        int far = 0;
        std::string first;
        for (int r = 0; r < static_cast<int>(picture.height); ++r)
            for (int x = 0; x < static_cast<int>(picture.width); ++x)
            {
                const int want = static_cast<BYTE>(expected[(r * 2048 + x) * c.zoom]);
                if (std::abs(picture.Pixel(x, r) - want) > 1 && far++ == 0)
                    first = std::to_string(x) + ", " + std::to_string(r) + ": " +
                            std::to_string(picture.Pixel(x, r)) + " for " + std::to_string(want);
            }
        EXPECT_EQ(far, 0) << "first at " << first;
    }
}

// The tint colours heights over the layer's range (-7 .. 163 here): a palette PNG of levels, its
// last entry black for cells without a height; shaded, an RGB PNG. The block kinds have none.
TEST_F(CliTest, ReliefPaletteColoursHeightsAndShadedItIsRgb)
{
    Write("mixed.dat", MixedFile());
    ASSERT_EQ(Run({"render", "mixed.dat", "--palette", "relief", "-o", "tint.png"}).status, 0);
    const PngPicture tint = ReadPng(PathOf("tint.png"));
    EXPECT_EQ(tint.colorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(tint.palette.size(), 256u);
    const auto rgb = [](const png_color& c) { return std::vector<int>{c.red, c.green, c.blue}; };
    EXPECT_EQ(rgb(tint.palette[0]), (std::vector<int>{0, 0, 96}));
    EXPECT_EQ(rgb(tint.palette[254]), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(tint.palette[255]), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(tint.Pixel(8, 0), 0);     // the multi-layer block at -7
    EXPECT_EQ(tint.Pixel(7, 7), 254);   // the complex block's highest, 163
    EXPECT_EQ(tint.Pixel(100, 90), 10); // flat ground at 0: 7 * 254 / 170, rounded

    ASSERT_EQ(Run({"render", "mixed.dat", "--hillshade", "--palette", "relief", "--zoom", "2", "-o",
                   "shaded.png"})
                  .status,
              0);
    const PngPicture shaded = ReadPng(PathOf("shaded.png"));
    EXPECT_EQ(shaded.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(shaded.width, 1024u);
    EXPECT_TRUE(shaded.palette.empty());

    const RunResult kinds =
        Run({"render", "mixed.dat", "--blocktype", "--palette", "relief", "-o", "kinds.png"});
    EXPECT_EQ(kinds.status, 2);
    EXPECT_NE(kinds.err.find("--palette relief colours heights"), std::string::npos) << kinds.err;
    EXPECT_FALSE(fs::exists(PathOf("kinds.png")));
}

// The world's colour relief colours heights over the world's: a flat region and a complex one
// at one height have one colour, the lowest and highest heights of either the tint's ends.
TEST_F(CliTest, WorldReliefGivesOneHeightOneColourInEveryBlockKind)
{
    CGeoFileBuilder flat(500, 0);
    flat.SetComplex(9, 9, [](int, int) { return Word(0); });
    CGeoFileBuilder complex(500, 0);
    for (int by = 0; by < 256; ++by)
        for (int bx = 0; bx < 256; ++bx)
            complex.SetComplex(bx, by, [](int, int) { return Word(500); });
    complex.SetFlat(9, 9, 1000, 0);
    Write("0_0.dat", flat);
    Write("1_0.dat", complex);
    ASSERT_EQ(Run({"world", "0_0.dat", "1_0.dat", "--palette", "relief", "-o", "w.png"}).status, 0);
    const PngPicture world = ReadPng(PathOf("w.png"));
    ASSERT_EQ(world.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    const auto colourAt = [&](int c, int r)
    {
        const BYTE* p = &world.rows[r][4 * c];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(colourAt(0, 0), colourAt(256, 0));
    EXPECT_EQ(colourAt(9, 9), (std::vector<int>{0, 0, 96}));
    EXPECT_EQ(colourAt(256 + 9, 9), (std::vector<int>{255, 255, 255}));
    EXPECT_NE(colourAt(0, 0), colourAt(9, 9));
    EXPECT_NE(colourAt(0, 0), colourAt(256 + 9, 9));
}

// One region's world picture is its render at that zoom, colour for colour: the same range of
// heights, plain and enhanced, and the same cells without one, where an upper layer's count
// says so (multi-layer cells of no value, of one and of two) and on the flat ground; shaded,
// the tint lit by the shading.
TEST_F(CliTest, WorldReliefOfOneRegionIsItsRender)
{
    CGeoFileBuilder region = MixedFile();
    region.SetMultiLayer(2, 0, CGeoFileBuilder::TYPE_MULTILAYER,
                         [](int, int) { return std::vector<WORD>{Word(40)}; });
    region.SetMultiLayer(3, 0, CGeoFileBuilder::TYPE_MULTILAYER,
                         [](int dx, int dy) {
                             return std::vector<WORD>{Word(50), Word(60 + dx + dy)};
                         });
    // A cell of no value where zoom 8 samples the block, the others high ground.
    region.SetMultiLayer(4, 0, CGeoFileBuilder::TYPE_MULTILAYER,
                         [](int dx, int dy)
                         { return dx + dy == 0 ? std::vector<WORD>{} : std::vector<WORD>{2000}; });
    Write("0_0.dat", region);
    const std::vector<std::vector<std::string>> cases = {
        {"--zoom", "8"},
        {"--zoom", "8", "--enhanced"},
        {"--zoom", "1", "--layer", "1"},
        {"--zoom", "2", "--layer", "1", "--enhanced"},
        {"--zoom", "2", "--hillshade"},
    };
    for (const std::vector<std::string>& options : cases)
    {
        std::vector<std::string> render = {"render", "0_0.dat", "--palette",
                                           "relief", "-o",      "r.png"};
        std::vector<std::string> world = {"world", "0_0.dat", "--palette", "relief", "-o", "w.png"};
        render.insert(render.end(), options.begin(), options.end());
        world.insert(world.end(), options.begin(), options.end());
        std::string traced;
        for (const std::string& option : options)
            traced += option + " ";
        SCOPED_TRACE(traced);
        ASSERT_EQ(Run(render).status, 0);
        ASSERT_EQ(Run(world).status, 0);
        const PngPicture single = ReadPng(PathOf("r.png"));
        const PngPicture picture = ReadPng(PathOf("w.png"));
        // Shaded, the tint is lit: no table holds it.
        const bool lit = options.back() == "--hillshade";
        ASSERT_EQ(single.colorType, lit ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(picture.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
        ASSERT_EQ(picture.width, single.width);
        ASSERT_EQ(picture.height, single.height);
        int differing = 0;
        for (png_uint_32 r = 0; r < single.height; ++r)
            for (png_uint_32 c = 0; c < single.width; ++c)
            {
                const BYTE* rgb = &single.rows[r][3 * c];
                const png_color want =
                    lit ? png_color{rgb[0], rgb[1], rgb[2]} : single.palette.at(single.Pixel(c, r));
                const BYTE* got = &picture.rows[r][4 * c];
                differing += got[0] != want.red || got[1] != want.green || got[2] != want.blue ||
                             got[3] != 255;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(CliTest, CompressionChangesTheSizeAndNeverThePicture)
{
    Write("mixed.dat", MixedFile());
    // Ends with -o on purpose: the lambda has to append the file name right after it and any
    // further options after that.
    const std::vector<std::string> render = {"render", "mixed.dat", "--layer", "0", "-o"};
    auto renderAt = [&](const std::string& out, std::vector<std::string> level)
    {
        std::vector<std::string> args = render;
        args.push_back(out);
        args.insert(args.end(), level.begin(), level.end());
        EXPECT_EQ(Run(args).status, 0) << out;
        return ReadPng(PathOf(out));
    };
    // No --compression here, so this is the tool's default level, the reference for the pixels of
    // the other three.
    const PngPicture fast = renderAt("fast.png", {});
    ASSERT_EQ(fast.width, 2048u);
    for (const std::string level : {"0", "6", "9"})
    {
        SCOPED_TRACE(level);
        const PngPicture packed = renderAt(level + ".png", {"--compression", level});
        EXPECT_EQ(packed.rows, fast.rows);
        EXPECT_TRUE(IsPlainRamp(packed.palette));
    }
    const std::uintmax_t stored = fs::file_size(PathOf("0.png"));
    EXPECT_GT(stored, 2048u * 2049u); // no packing at all: every row and its filter byte
    // The stored size is at least 2048 * 2049 = 4196352 bytes, so the default level has to get
    // this even picture down to roughly 42 kB.
    EXPECT_LT(fs::file_size(PathOf("fast.png")), stored / 100);
    // Equal sizes are allowed, since a higher level need not find anything more to save.
    EXPECT_LE(fs::file_size(PathOf("9.png")), fs::file_size(PathOf("6.png")));
}

TEST_F(CliTest, FailedWriteLeavesNoFileAndKeepsTheOldOne)
{
    Write("flat.dat", AllFlatFile());
    // The old content makes it visible whether a failed export touches the file it was to replace.
    WriteBytes("out.raw", {'o', 'l', 'd'});
    const std::set<std::string> before = FileNames();

    const RunResult noFolder = Run({"render", "flat.dat", "-o", "nowhere/out.png"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err.rfind("nowhere/out.png: ", 0), 0u) << noFolder.err;

    // A file-size limit of 100 blocks of 512 bytes makes the write fail part-way.
    const RunResult full =
        Run({"export-raw", "flat.dat", "--layer", "0", "-o", "out.raw"}, "ulimit -f 100 &&");
    // A write past the limit also raises SIGXFSZ, which by default ends a process. Status 1 with a
    // message shows that the tool outlives the signal and reports the failed write.
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err.rfind("out.raw: Disk full while accessing ", 0), 0u) << full.err;

    // The layer has 8388608 bytes and the limit lets 51200 through, so the failure comes well
    // after writing has begun, and still the old file is whole.
    EXPECT_EQ(ReadText(PathOf("out.raw")), "old");
    EXPECT_EQ(FileNames(), before);
}

TEST_F(CliTest, OnlyRegularFilesAreRead)
{
    ASSERT_EQ(::mkfifo(PathOf("pipe.dat").c_str(), 0644), 0);
    fs::create_directory(PathOf("folder.dat"));
    // A FIFO without a writer, a device without end and a /proc file whose length reads 0.
    for (const std::string file : {"pipe.dat", "folder.dat", "/dev/zero", "/proc/self/status"})
    {
        SCOPED_TRACE(file);
        const std::string full = (m_dir / file).lexically_normal().string();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", file}, {"render", file, "-o", "out.png"}})
        {
            const RunResult result = Run(args);
            EXPECT_EQ(result.status, 1);
            // info reads a folder as the files it holds.
            const bool folderForInfo = args[0] == "info" && file == "folder.dat";
            EXPECT_EQ(result.err,
                      file + (folderForInfo ? ": holds no .dat file\n"
                                            : ": Access to " + full + " was denied.\n"));
        }
    }
    EXPECT_EQ(FileNames(), (std::set<std::string>{"pipe.dat", "folder.dat"}));
}

TEST_F(CliTest, OutputsFollowLinksAndErrorsNameTheLink)
{
    Write("flat.dat", AllFlatFile());
    WriteBytes("real.raw", {'o', 'l', 'd'});
    // Link targets are relative to the folder holding the link. The three cover a target still to
    // be made, one in a folder that does not exist, and an existing file.
    fs::create_symlink("made.raw", PathOf("dangling.raw"));
    fs::create_symlink("nowhere/out.raw", PathOf("lost.raw"));
    fs::create_symlink("real.raw", PathOf("full.raw"));

    // A link to a file that is not there yet makes that file; the link stays a link.
    const RunResult made = Run({"export-raw", "flat.dat", "--layer", "0", "-o", "dangling.raw"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::is_symlink(PathOf("dangling.raw")));
    EXPECT_EQ(ReadText(PathOf("dangling.raw")).size(), 8'388'608u);

    const RunResult lost = Run({"export-raw", "flat.dat", "--layer", "0", "-o", "lost.raw"});
    EXPECT_EQ(lost.status, 1);
    // The error gives the path of the link, which the user typed, and not that of its target.
    EXPECT_EQ(lost.err, "lost.raw: " + PathOf("lost.raw").string() + " was not found.\n");

    const RunResult full =
        Run({"export-raw", "flat.dat", "--layer", "0", "-o", "full.raw"}, "ulimit -f 100 &&");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err,
              "full.raw: Disk full while accessing " + PathOf("full.raw").string() + ".\n");
    // A failed write through a link must spare the target just as it spares a plain output file.
    EXPECT_EQ(ReadText(PathOf("real.raw")), "old");
    EXPECT_TRUE(fs::is_symlink(PathOf("full.raw")));

    EXPECT_EQ(FileNames(), (std::set<std::string>{"flat.dat", "real.raw", "dangling.raw",
                                                  "made.raw", "lost.raw", "full.raw"}));
}

TEST_F(CliTest, AWritableFileInAClosedFolderIsWrittenInPlace)
{
    // Root passes by a folder's permissions only with CAP_DAC_OVERRIDE: the tool runs without.
    const std::string launcher = ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override" : "";
    // A trial run with the command true finds out whether setpriv is there and may drop the
    // capability.
    if (!launcher.empty() && std::system((launcher + " true").c_str()) != 0)
        GTEST_SKIP() << "cannot give up CAP_DAC_OVERRIDE here";
    Write("flat.dat", AllFlatFile());
    fs::create_directory(PathOf("closed"));
    WriteBytes("closed/out.raw", {'o', 'l', 'd'});
    // Mode 0555 lets the folder be entered and listed but no file be made or renamed in it. A
    // temporary file beside the output is thus impossible, while out.raw itself can still be
    // written.
    fs::permissions(PathOf("closed"), fs::perms(0555));
    const std::vector<std::string> exportTo = {"export-raw", "flat.dat", "--layer", "0", "-o"};
    auto exportRaw = [&](const std::string& out, const std::string& shellPrefix = "")
    {
        std::vector<std::string> args = exportTo;
        args.push_back(out);
        return Run(args, shellPrefix, launcher);
    };

    // The results are only gathered from here on and checked after the folder is opened again.
    // Each size is taken before the next run, which overwrites the same file.
    const RunResult written = exportRaw("closed/out.raw");
    const std::uintmax_t writtenSize = fs::file_size(PathOf("closed/out.raw"));
    // As the viewer's original export does, a failed write in place leaves the part written.
    const RunResult full = exportRaw("closed/out.raw", "ulimit -f 100 &&");
    const std::uintmax_t partSize = fs::file_size(PathOf("closed/out.raw"));
    const RunResult fresh = exportRaw("closed/new.raw");
    std::set<std::string> closedNames;
    for (const fs::directory_entry& entry : fs::directory_iterator(PathOf("closed")))
        closedNames.insert(entry.path().filename().string());
    // Restored ahead of the checks, so that none of them can leave the folder closed.
    fs::permissions(PathOf("closed"), fs::perms(0755));

    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(writtenSize, 8'388'608u);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "closed/out.raw: Disk full while accessing " +
                            PathOf("closed/out.raw").string() + ".\n");
    // Part of the layer is there: more than nothing, less than the full size. Elsewhere in these
    // tests a failed export keeps the old content.
    EXPECT_GT(partSize, 0u);
    EXPECT_LT(partSize, 8'388'608u);
    // A new file cannot be made in the closed folder, so writing in place does not help here.
    EXPECT_EQ(fresh.status, 1);
    EXPECT_EQ(fresh.err,
              "closed/new.raw: Access to " + PathOf("closed/new.raw").string() + " was denied.\n");
    EXPECT_EQ(closedNames, std::set<std::string>{"out.raw"});
}

TEST_F(CliTest, AnInterruptDuringTheWriteRemovesTheTemporaryFile)
{
    // The tool is caught while its temporary file exists; a run that ends first is tried again.
    constexpr int MAX_ATTEMPTS = 20;
    Write("flat.dat", AllFlatFile());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(::strsignal(signal));
        int status = 0;
        bool caught = false;
        for (int attempt = 0; attempt < MAX_ATTEMPTS && !caught; ++attempt)
        {
            // Put back for each attempt, because a run that was not stopped in time finishes its
            // export and replaces this file.
            WriteBytes("out.raw", {'o', 'l', 'd'});
            caught = SignalWhileWriting(
                {"export-raw", PathOf("flat.dat"), "--layer", "0", "-o", PathOf("out.raw")}, signal,
                status);
        }
        ASSERT_TRUE(caught) << "the tool was never caught while writing";
        // The tool has to die of the signal itself, not exit with a code of its own, so that
        // whoever started it can tell an interrupt from a failure.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // Compared inside EXPECT_TRUE, so that a failure does not print the megabytes of a
        // replaced file.
        EXPECT_TRUE(ReadText(PathOf("out.raw")) == "old") << "the output was replaced";
        EXPECT_EQ(FileNames(), (std::set<std::string>{"flat.dat", "out.raw"}));
    }
}

TEST_F(CliTest, RunningOutOfMemoryNamesTheFile)
{
    if (RUNS_UNDER_ADDRESS_SANITIZER)
        GTEST_SKIP() << "AddressSanitizer cannot run in a small address space";
    Write("flat.dat", AllFlatFile());
    // 40 MB of address space beyond what the tool needs to start (its libraries): a file's grid
    // does not fit.
    const std::string limit =
        "ulimit -v " + std::to_string(StartupAddressSpaceKb() + 40000) + " &&";
    const std::vector<std::string> verbs[] = {
        {"info", "flat.dat"},
        {"render", "flat.dat", "-o", "out.png"},
        {"export-raw", "flat.dat", "--layer", "0", "-o", "out.raw"}};
    for (const std::vector<std::string>& args : verbs)
    {
        SCOPED_TRACE(args.front());
        const RunResult result = Run(args, limit);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "flat.dat: Out of memory.\n");
    }
    EXPECT_EQ(FileNames(), std::set<std::string>{"flat.dat"});
}

TEST_F(CliTest, BatchRenderWritesWhatSingleRendersWriteAndNamesTheBadFile)
{
    Write("flat.dat", AllFlatFile());
    Write("mixed.dat", MixedFile());
    Write("rough.dat", RoughCorneredTerrain());
    WriteBytes("bad.dat", {0x00});
    fs::create_directory(PathOf("out"));
    // Shared by the batch and the single renders, since the files are compared byte for byte
    // further down.
    const std::vector<std::string> options = {"--zoom", "2", "--enhanced", "--palette", "relief"};
    // The bad file stands second, so the two after it show that a batch goes on past an error and
    // reports it in the final status.
    std::vector<std::string> batch = {"render", "flat.dat", "bad.dat", "mixed.dat", "rough.dat"};
    batch.insert(batch.end(), options.begin(), options.end());
    batch.insert(batch.end(), {"-o", "out/"});

    const RunResult result = Run(batch);
    EXPECT_EQ(result.status, 1);
    // Standard error is not a terminal here, so it holds the report and no bar.
    EXPECT_EQ(result.err, "bad.dat: Unexpected file format.\n");
    std::set<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(PathOf("out")))
        written.insert(entry.path().filename().string());
    // Each picture takes its input's name with the extension changed, and the bad file leaves
    // none.
    EXPECT_EQ(written, (std::set<std::string>{"flat.png", "mixed.png", "rough.png"}));
    for (const std::string name : {"flat", "mixed", "rough"})
    {
        SCOPED_TRACE(name);
        std::vector<std::string> single = {"render", name + ".dat"};
        single.insert(single.end(), options.begin(), options.end());
        single.insert(single.end(), {"-o", name + ".png"});
        ASSERT_EQ(Run(single).status, 0);
        // Equal bytes, not just equal pixels: rendering in a batch may not change even the
        // packing.
        EXPECT_TRUE(ReadText(PathOf(name + ".png")) == ReadText(PathOf("out/" + name + ".png")));
    }
}

// More files than cores, so that workers go on from file to file with the grid of the one
// before: every picture is the file's own, and an empty or broken file after a full one fails.
TEST_F(CliTest, BatchRenderOfMoreFilesThanCoresGivesEachFileItsOwnPicture)
{
    Write("rough.dat", RoughCorneredTerrain());
    Write("flat.dat", AllFlatFile());
    CGeoFileBuilder cut = MixedFile();
    cut.TruncateAt(20'000);
    std::vector<std::string> batch = {"render", "--zoom", "4"};
    std::vector<std::string> failures;
    for (int n = 0; n < 12; ++n)
    {
        const std::string number = std::to_string(n);
        fs::copy_file(PathOf("rough.dat"), PathOf("rough" + number + ".dat"));
        fs::copy_file(PathOf("flat.dat"), PathOf("flat" + number + ".dat"));
        WriteBytes("empty" + number + ".dat", {});
        Write("cut" + number + ".dat", cut);
        for (const std::string kind : {"rough", "empty", "flat", "cut"})
            batch.push_back(kind + number + ".dat");
        failures.push_back("empty" + number + ".dat: has no layers");
        failures.push_back("cut" + number + ".dat: Unexpected file format.");
    }
    fs::create_directory(PathOf("out"));
    batch.insert(batch.end(), {"-o", "out/"});
    for (const std::string name : {"rough", "flat"})
        ASSERT_EQ(Run({"render", "--zoom", "4", name + ".dat", "-o", name + ".png"}).status, 0);

    const RunResult result = Run(batch);
    EXPECT_EQ(result.status, 1);
    for (const std::string& failure : failures)
        EXPECT_NE(result.err.find(failure), std::string::npos) << failure;
    for (int n = 0; n < 12; ++n)
    {
        for (const std::string name : {"rough", "flat"})
        {
            const std::string out = "out/" + name + std::to_string(n) + ".png";
            SCOPED_TRACE(out);
            EXPECT_TRUE(ReadText(PathOf(name + ".png")) == ReadText(PathOf(out)));
        }
    }
}

TEST_F(CliTest, BatchRenderNeedsAFolderAndOutputsOfTheirOwn)
{
    Write("a.dat", AllFlatFile());
    Write("b.dat", AllFlatFile());
    fs::create_directory(PathOf("sub"));
    Write("sub/a.dat", AllFlatFile());
    const struct
    {
        std::vector<std::string> args;
        int status;
        const char* error;
    } cases[] = {
        {{"render", "a.dat", "b.dat", "-o", "missing/deeper/"}, 1, "missing/deeper/: "},
        {{"render", "a.dat", "b.dat", "-o", "b.dat"}, 1, "b.dat: is not a folder\n"},
        {{"render", "a.dat", "sub/a.dat", "-o", "."},
         2,
         "'a.dat' and 'sub/a.dat' would both be written to './a.png'"},
    };
    const std::set<std::string> before = FileNames();
    for (const auto& c : cases)
    {
        const RunResult result = Run(c.args);
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.error), std::string::npos);
    }
    EXPECT_EQ(FileNames(), before);
}

// Whatever name the output is given, an input is never replaced: the same name, a hard link, a
// symbolic link, a ".." after a link to a folder elsewhere, and a batch's NAME.png. The check
// comes before any reading: the bad file gets no format error.
TEST_F(CliTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsRead)
{
    Write("a.dat", AllFlatFile());
    WriteBytes("bad.dat", {0x00});
    fs::create_hard_link(PathOf("a.dat"), PathOf("hard.dat"));
    fs::create_symlink("a.dat", PathOf("sym.png"));
    fs::create_directories(PathOf("real/deep"));
    fs::create_symlink("real/deep", PathOf("lnk"));
    Write("real/r.dat", AllFlatFile());
    Write("real/pic.png", AllFlatFile());
    const struct
    {
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {{"render", "a.dat", "-o", "a.dat"}, "a.dat"},
        {{"render", "a.dat", "-o", "hard.dat"}, "hard.dat"},
        {{"render", "a.dat", "-o", "sym.png"}, "sym.png"},
        {{"render", "real/r.dat", "-o", "lnk/../r.dat"}, "lnk/../r.dat"},
        {{"render", "bad.dat", "-o", "bad.dat"}, "bad.dat"},
        {{"export-raw", "a.dat", "--layer", "0", "-o", "hard.dat"}, "hard.dat"},
        {{"export-raw", "real/r.dat", "--layer", "0", "-o", "lnk/../r.dat"}, "lnk/../r.dat"},
        {{"render", "real/pic.png", "-o", "lnk/../"}, "lnk/../pic.png"},
        {{"render", "a.dat", "real/pic.png", "-o", "lnk/.."}, "lnk/../pic.png"},
        {{"render", "sym.png", "b.dat", "-o", "."}, "./sym.png"},
    };
    const std::map<std::string, std::string> before = Snapshot();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.back());
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string(c.output) +
                                  ": is one of the input files, which are never replaced; "
                                  "choose another output\n");
        EXPECT_TRUE(Snapshot() == before) << "a file was changed";
    }
}

// A world's and a diff's regions are inputs too, also those found in a folder named: an output
// that is a link to one of them is refused before anything is read, with diff's status for
// trouble.
// A world's VRT names each region by the file that the system opens for its path, also after a
// ".." that follows a link.
TEST_F(CliTest, AWorldVrtNamesTheRegionsThatThePathsReach)
{
    fs::create_directories(PathOf("real/deep"));
    fs::create_symlink("real/deep", PathOf("lnk"));
    Write("real/3_4.dat", AllFlatFile());

    const RunResult result = Run({"world", "lnk/../3_4.dat", "-o", "w.vrt"});

    EXPECT_EQ(result.status, 0) << result.err;
    const std::string vrt = ReadText(PathOf("w.vrt"));
    EXPECT_NE(vrt.find("Velmora:\"" + fs::canonical(PathOf("real/3_4.dat")).string() + "\""),
              std::string::npos)
        << vrt;
}

TEST_F(CliTest, AWorldOrADiffNeverWritesOverOneOfItsRegions)
{
    fs::create_directories(PathOf("a"));
    fs::create_directories(PathOf("b"));
    Write("a/0_0.dat", AllFlatFile());
    Write("b/0_0.dat", AllFlatFile());
    fs::create_symlink("0_0.dat", PathOf("a/0_0.png"));
    const struct
    {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"world", "a", "-o", "a/0_0.png"}, 1},
        {{"diff", "a", "b", "-o", "a/0_0.png"}, 2},
        {{"diff", "a/0_0.dat", "b/0_0.dat", "-o", "a/0_0.png"}, 2},
    };
    const std::map<std::string, std::string> before = Snapshot();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, "a/0_0.png: is one of the input files, which are never replaced; "
                              "choose another output\n");
        EXPECT_TRUE(Snapshot() == before) << "a file was changed";
    }
}

// A ".." after a link goes where the system takes it, to the folder above the link's target, for
// inputs, outputs and a batch's folder alike.
TEST_F(CliTest, PathsAreResolvedByTheSystem)
{
    Write("a.dat", AllFlatFile());
    fs::create_directories(PathOf("real/deep"));
    fs::create_symlink("real/deep", PathOf("lnk"));
    Write("real/r.dat", MixedFile());

    const RunResult render = Run({"render", "lnk/../r.dat", "-o", "lnk/../r.png"});
    const RunResult raw = Run({"export-raw", "lnk/../r.dat", "--layer", "0", "-o", "lnk/../r.raw"});
    const RunResult batch = Run({"render", "lnk/../r.dat", "a.dat", "-o", "lnk/../pngs"});
    const RunResult direct = Run({"render", "real/r.dat", "-o", "direct.png"});

    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_TRUE(ReadText(PathOf("real/r.png")) == ReadText(PathOf("direct.png")));
    EXPECT_TRUE(ReadText(PathOf("real/pngs/r.png")) == ReadText(PathOf("direct.png")));
    EXPECT_TRUE(fs::exists(PathOf("real/pngs/a.png")));
    EXPECT_EQ(fs::file_size(PathOf("real/r.raw")), 8'388'608u);
    EXPECT_EQ(FileNames(), (std::set<std::string>{"a.dat", "real", "lnk", "direct.png"}));
}

// A replaced output keeps the permissions of the file it replaces but never its set-user-id,
// set-group-id or sticky bits; the new file is made private before anything is written to it.
TEST_F(CliTest, AReplacedOutputTakesItsPermissionsWithoutSetIdBits)
{
    Write("a.dat", AllFlatFile());
    Write("b.dat", AllFlatFile());
    fs::create_directory(PathOf("out"));
    const struct
    {
        std::vector<std::string> args;
        const char* output;
        fs::perms before;
        fs::perms after;
    } cases[] = {
        {{"render", "a.dat", "-o", "a.png"}, "a.png", fs::perms(07755), fs::perms(0755)},
        {{"render", "a.dat", "-o", "a.png"}, "a.png", fs::perms(04640), fs::perms(0640)},
        {{"export-raw", "a.dat", "--layer", "1", "-o", "a.raw"},
         "a.raw",
         fs::perms(02604),
         fs::perms(0604)},
        {{"render", "a.dat", "b.dat", "-o", "out/"},
         "out/b.png",
         fs::perms(06700),
         fs::perms(0700)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.output);
        WriteBytes(c.output, {'o', 'l', 'd'});
        fs::permissions(PathOf(c.output), c.before);
        ASSERT_EQ(fs::status(PathOf(c.output)).permissions(), c.before);
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(ReadText(PathOf(c.output)), "old");
        EXPECT_EQ(fs::status(PathOf(c.output)).permissions(), c.after);
    }
}

// A name that ends in "/" is a folder for one input as for several, made when it is missing;
// several inputs make a folder named without the "/" too.
TEST_F(CliTest, AnOutputFolderIsMadeAndTakesNamePngForOneInputAsForSeveral)
{
    Write("a.dat", AllFlatFile());
    Write("b.dat", MixedFile());
    fs::create_directory(PathOf("existing"));
    ASSERT_EQ(Run({"render", "a.dat", "-o", "a.png"}).status, 0);
    ASSERT_EQ(Run({"render", "b.dat", "-o", "b.png"}).status, 0);
    const struct
    {
        std::vector<std::string> args;
        std::vector<std::string> written;
    } cases[] = {
        {{"render", "a.dat", "-o", "made/"}, {"made/a.png"}},
        {{"render", "a.dat", "-o", "existing/"}, {"existing/a.png"}},
        {{"render", "a.dat", "b.dat", "-o", "newdir"}, {"newdir/a.png", "newdir/b.png"}},
        {{"render", "b.dat", "a.dat", "-o", "other/"}, {"other/a.png", "other/b.png"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.back());
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const std::string& file : c.written)
            EXPECT_TRUE(ReadText(PathOf(file)) ==
                        ReadText(PathOf(fs::path(file).filename().string())))
                << file;
    }
    const RunResult missing = Run({"render", "a.dat", "-o", "missing/deeper/"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "missing/deeper/: " + PathOf("missing/deeper").string() + "/ was not found.\n");
    EXPECT_FALSE(fs::exists(PathOf("missing")));
}

// In an address space too small for its threads or its grids, a render still ends as a tool
// does: with its picture, or with the files it could not do named and status 1; never a crash.
TEST_F(CliTest, UnderAnAddressSpaceLimitEveryFileIsWrittenOrNamed)
{
    if (RUNS_UNDER_ADDRESS_SANITIZER)
        GTEST_SKIP() << "AddressSanitizer cannot run in a small address space";
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    std::vector<std::string> batch = {"render"};
    for (const std::string& name : names)
    {
        Write(name + ".dat", RoughCorneredTerrain());
        batch.push_back(name + ".dat");
    }
    batch.insert(batch.end(), {"-o", "out/"});
    ASSERT_EQ(Run({"render", "a.dat", "-o", "whole.png"}).status, 0);
    const std::string whole = ReadText(PathOf("whole.png"));

    // From what the tool needs to start (its libraries) to room for a render.
    const long start = StartupAddressSpaceKb();
    constexpr long RETRY_ROOM_KB = 10'000;
    long firstRendered = 0;
    bool rendered = false;
    for (long limit = start; limit <= start + 160'000; limit += 10'000)
    {
        SCOPED_TRACE(limit);
        const std::string ulimit = "ulimit -v " + std::to_string(limit) + " &&";
        fs::remove_all(PathOf("out"));
        fs::remove(PathOf("one.png"));
        const RunResult single = Run({"render", "a.dat", "-o", "one.png"}, ulimit);
        ASSERT_TRUE(single.status == 0 || single.status == 1) << single.status;
        if (single.status == 0)
            EXPECT_TRUE(ReadText(PathOf("one.png")) == whole);
        else
            EXPECT_TRUE(single.err == "a.dat: Out of memory.\n" ||
                        single.err == "one.png: there is not enough memory for the picture\n")
                << single.err;
        rendered = rendered || single.status == 0;

        const RunResult several = Run(batch, ulimit);
        ASSERT_TRUE(several.status == 0 || several.status == 1) << several.status;
        for (const std::string& name : names)
        {
            // The file that did not fit: the input's grid, or the output's picture.
            const bool named =
                several.err.find(name + ".dat: Out of memory.\n") != std::string::npos ||
                several.err.find("out/" + name + ".png: there is not enough memory") !=
                    std::string::npos;
            const fs::path written = PathOf("out/" + name + ".png");
            EXPECT_NE(named, fs::exists(written)) << name << ": " << several.err;
            if (fs::exists(written))
            {
                EXPECT_TRUE(ReadText(written) == whole) << name;
            }
        }
        // A file that did not fit beside the other workers is tried again alone once they have
        // ended; from a step above the least limit at which one file fits, since at that edge
        // one file fits or not by the timing of its threads.
        if (single.status == 0 && firstRendered == 0)
            firstRendered = limit;
        if (single.status == 0 && limit >= firstRendered + RETRY_ROOM_KB)
        {
            EXPECT_EQ(several.status, 0) << several.err;
        }
    }
    EXPECT_TRUE(rendered) << "no limit left room for one render";
}

TEST_F(CliTest, AnInterruptDuringABatchRemovesEveryTemporaryFile)
{
    constexpr int MAX_ATTEMPTS = 20;
    std::vector<std::string> args = {"render"};
    // Six large noisy inputs with hillshade keep the tool busy for longer and give it several
    // temporary files to clear away.
    for (const std::string name : {"a", "b", "c", "d", "e", "f"})
    {
        Write(name + ".dat", RoughCorneredTerrain());
        args.push_back(PathOf(name + ".dat"));
    }
    // The pictures go straight into the test's folder because the watch covers that folder alone
    // and not its subfolders.
    args.insert(args.end(), {"--hillshade", "-o", m_dir.string()});
    int status = 0;
    bool caught = false;
    // Nothing is reset between attempts: finished pictures of an earlier run are simply replaced
    // and do not matter to the check below.
    for (int attempt = 0; attempt < MAX_ATTEMPTS && !caught; ++attempt)
        caught = SignalWhileWriting(args, SIGTERM, status);
    ASSERT_TRUE(caught) << "the tool was never caught while writing";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // Pictures completed before the signal may stay. Only names with a leading dot, the mark by
    // which the temporary file was recognised, count as left behind.
    for (const std::string& name : FileNames())
        EXPECT_NE(name.front(), '.') << name << " was left behind";
}

// GDAL and the hundred libraries it brings load only for a world's output, so that every other
// verb starts fast and small. The dynamic loader's own report tells what a run loaded.
TEST_F(CliTest, OnlyAWorldsOutputLoadsGdal)
{
    Write("0_0.dat", RoughCorneredTerrain());
    const struct
    {
        std::vector<std::string> args;
        bool gdal;
    } runs[] = {
        {{"--version"}, false},
        {{"info", "0_0.dat"}, false},
        {{"render", "0_0.dat", "--hillshade", "-o", "one.png"}, false},
        {{"export-raw", "0_0.dat", "--layer", "0", "-o", "one.raw"}, false},
        {{"diff", "0_0.dat", "0_0.dat"}, false},
        {{"world", "0_0.dat", "-o", "world.tif"}, true},
    };
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.args.front());
        const RunResult result = Run(run.args, "export LD_DEBUG=files &&");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("libgdal.so") != std::string::npos, run.gdal);
    }
}

// A copy of the tool without its GDAL module, or with a file there that is not the module,
// writes no world's output and says why; nothing is left behind.
TEST_F(CliTest, AWorldOutputWithoutItsGdalModuleIsAFileError)
{
    Write("0_0.dat", RoughCorneredTerrain());
    fs::create_directory(PathOf("bin"));
    const fs::path bin = fs::canonical(PathOf("bin"));
    const fs::path tool = bin / "geodata";
    fs::copy_file(GEODATA_TOOL, tool);
    const fs::path module = bin / "geodata-gdal.so";
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        std::string error;
    } cases[] = {
        {"missing", [] {},
         "world.tif: not written, since the tool's GDAL module is missing: there is no " +
             (bin.parent_path() / "lib").string()},
        {"not a library", [&] { std::ofstream(module) << "no"; },
         "world.tif: not written, since the tool's GDAL module cannot be loaded: " +
             module.string()},
        {"another module",
         [&] { fs::copy_file(GDAL_DRIVER, module, fs::copy_options::overwrite_existing); },
         "world.tif: not written, since the tool's GDAL module " + module.string() +
             " has no geodata_gdal_write_world"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        test.prepare();
        const RunResult result = Run({"world", "0_0.dat", "-o", "world.tif"}, "", "", tool);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(test.error, 0), 0u) << result.err;
        EXPECT_EQ(FileNames(), (std::set<std::string>{"0_0.dat", "bin"}));
    }
}

} // namespace
