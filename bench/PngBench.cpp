// The tool's PNG packing of two layer pictures, the demo terrain and random heights, beside
// libpng's default packing of the same picture and several deflates of its rows (the bytes that a
// PNG packs: each row after a filter byte of 0), each on one thread. At the end it prints, from
// the fastest repetition of each, the time of the tool's packing over the fastest deflate and its
// file size over libpng's default, each against its goal.
#include "base/Archive.h"
#include "base/MemFile.h"
#include "bench/FastestRunsReporter.h"
#include "cli/PngWriter.h"
#include "geodata/GeoGrid.h"
#include "imaging/DibImage.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The tool's packing may take at most this many times the fastest deflate's time: 45 ms against 25
// ms gives 1.80, which meets it.
constexpr double TIME_GOAL = 2.0;
constexpr double SIZE_GOAL = 1.5;
// zlib's default level, libpng's own when none is set.
constexpr int DEFAULT_LEVEL = 6;

std::vector<BYTE> RandomHeightsFile()
{
    CGeoFileBuilder builder;
    // The fixed seed makes each run of the program pack the same heights, so sizes and times can
    // be compared between runs.
    std::mt19937 random(1);
    for (int bx = 0; bx < CGeoFileBuilder::BLOCKS_PER_SIDE; ++bx)
        for (int by = 0; by < CGeoFileBuilder::BLOCKS_PER_SIDE; ++by)
            builder.SetComplex(bx, by, [&](int, int) { return static_cast<WORD>(random()); });
    return builder.Bytes();
}

// Layer 0 of the file at zoom 1, as `geodata render FILE` packs it.
std::unique_ptr<CDibImage> PictureOf(const std::vector<BYTE>& bytes)
{
    const auto grid = std::make_unique<CGeoGrid>();
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    grid->Load(ar);
    auto image = std::make_unique<CDibImage>();
    // The caller dereferences the result without a check, so a failed build throws instead of
    // returning an empty pointer.
    if (!BuildLayerPicture(*image, HeightSource::Of(*grid, 0), 1, false))
        throw std::runtime_error("no memory for the picture");
    return image;
}

// Gives (width + 1) * height bytes: a picture 4 wide and 2 high becomes two runs of a 0 and four
// palette indexes, 10 bytes in all.
std::vector<BYTE> UnfilteredRows(const CDibImage& image)
{
    std::vector<BYTE> rows;
    const BYTE* row = image.GetBits();
    // The step is the pitch, not the width, as a stored row can be longer than its pixels; only
    // the width is copied, so padding never reaches the deflates.
    for (int r = 0; r < image.GetHeight(); ++r, row += image.GetPitch())
    {
        rows.push_back(0);
        rows.insert(rows.end(), row, row + image.GetWidth());
    }
    return rows;
}

// The counter's name must stay the one that PrintRatios asks for, or the size ratio becomes not a
// number.
void SetSize(benchmark::State& state, std::size_t size)
{
    state.counters["size"] = static_cast<double>(size);
}

// Each iteration makes and destroys a whole writer, so both are in the time. An empty level leaves
// the choice of packing to CPngWriter.
void PackPng(benchmark::State& state, const CDibImage& image, std::optional<int> level)
{
    std::size_t size = 0;
    for (auto _ : state)
        size = CPngWriter(image, level).GetSize();
    SetSize(state, size);
}

// libpng hands over its output piece by piece; the io pointer is the vector that EncodeWithLibpng
// registered with png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* bytes = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// With a null flush function libpng would fall back on its own, which takes the io pointer for a
// FILE, and here it is a vector.
void FlushNothing(png_structp) {}

// libpng's own packing with nothing set (for a palette picture no filter, zlib's level 6 and
// default matching); a libpng error comes back here by a jump, so this frame holds nothing to
// destroy.
bool EncodeWithLibpng(png_structp png, png_infop info, const CDibImage& image,
                      std::vector<BYTE>& bytes)
{
    // Armed before the first libpng call here that can fail. It yields 0 at first and the function
    // goes on; after a libpng error it yields a non-zero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<RGBQUAD, 256> table{};
    image.GetColorTable(0, 256, table.data());
    std::array<png_color, 256> palette{};
    // Copied field by field because RGBQUAD stores blue first and png_color red first.
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    const BYTE* row = image.GetBits();
    for (int r = 0; r < image.GetHeight(); ++r, row += image.GetPitch())
        png_write_row(png, row);
    png_write_end(png, nullptr);
    return true;
}

void PackWithLibpng(benchmark::State& state, const CDibImage& image)
{
    // Kept across iterations: clear leaves the capacity, so only the first packing pays for the
    // vector's growth.
    std::vector<BYTE> bytes;
    for (auto _ : state)
    {
        bytes.clear();
        // A write struct serves for one PNG, so each iteration makes its own, and the time
        // includes that.
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (!EncodeWithLibpng(png, info, image, bytes))
            state.SkipWithError("libpng failed");
        png_destroy_write_struct(&png, &info);
    }
    SetSize(state, bytes.size());
}

// zlib level 1 with a strategy, into a buffer large enough for any outcome.
void ZlibDeflate(benchmark::State& state, const std::vector<BYTE>& rows, int strategy)
{
    std::vector<BYTE> out(compressBound(static_cast<uLong>(rows.size())));
    std::size_t size = 0;
    for (auto _ : state)
    {
        z_stream stream{};
        // Positive window bits give the zlib header and checksum that a PNG's data carries too; 8
        // is zlib's default memory level.
        deflateInit2(&stream, 1, Z_DEFLATED, MAX_WBITS, 8, strategy);
        stream.next_in = const_cast<BYTE*>(rows.data());
        stream.avail_in = static_cast<uInt>(rows.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // All input is given in one call, so anything but Z_STREAM_END means an incomplete stream,
        // whose size says nothing. The reporter leaves runs with an error out of its ratios.
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("zlib did not finish");
        size = stream.total_out;
        deflateEnd(&stream);
    }
    SetSize(state, size);
}

void LibdeflateDeflate(benchmark::State& state, const std::vector<BYTE>& rows)
{
    // Allocated once outside the loop, so its set-up is not timed, whereas ZlibDeflate sets up its
    // stream in every iteration.
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(1), libdeflate_free_compressor);
    std::vector<BYTE> out(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
    std::size_t size = 0;
    for (auto _ : state)
        size = libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), out.data(),
                                        out.size());
    SetSize(state, size);
}

// What the report compares for one picture, by benchmark name.
struct Comparison
{
    std::string picture, fast, libpngDefault;
    // Must not be empty: PrintRatios starts from its first entry.
    std::vector<std::string> deflates;
};

// The console report, then for each picture its ratios against their goals.
class CRatioReporter : public CFastestRunsReporter
{
public:
    explicit CRatioReporter(std::vector<Comparison> comparisons)
        : m_comparisons(std::move(comparisons))
    {
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintHeading("picture: ratio (ms or bytes)", "tool", "reference");
        for (const Comparison& comparison : m_comparisons)
            PrintRatios(comparison);
    }

private:
    void PrintRatios(const Comparison& c) const
    {
        if (std::isnan(Fastest(c.fast)))
            return; // not run, e.g. under a filter
        // With 40, 25, 30 and 28 ms the second deflate becomes the reference; on a tie the earlier
        // one stays.
        std::string fastestDeflate = c.deflates.front();
        for (const std::string& deflate : c.deflates)
            if (Fastest(deflate) < Fastest(fastestDeflate))
                fastestDeflate = deflate;
        PrintRatio(c.picture + ": time / " + fastestDeflate, Fastest(c.fast),
                   Fastest(fastestDeflate), TIME_GOAL);
        PrintRatio(c.picture + ": size / " + c.libpngDefault, Counter(c.fast, "size"),
                   Counter(c.libpngDefault, "size"), SIZE_GOAL, 0);
    }

    std::vector<Comparison> m_comparisons;
};

struct Picture
{
    std::string name;
    std::unique_ptr<CDibImage> image;
    std::vector<BYTE> rows;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so whatever is left is an argument that it
    // does not know.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::vector<Picture> pictures;
    for (auto& [name, bytes] : {std::pair{"terrain", MakeSyntheticTerrain().Bytes()},
                                std::pair{"random", RandomHeightsFile()}})
    {
        std::unique_ptr<CDibImage> image = PictureOf(bytes);
        std::vector<BYTE> rows = UnfilteredRows(*image);
        pictures.push_back({name, std::move(image), std::move(rows)});
    }

    // Returns the name so that a Comparison holds exactly what was registered. The names contain
    // slashes but no benchmark arguments, so the reporter's key is the name unchanged.
    const auto add = [](const std::string& name, auto&& run)
    {
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        return name;
    };
    std::vector<Comparison> comparisons;
    // The registered functions hold references to these pictures and run only in
    // RunSpecifiedBenchmarks, so the vector must not change or die before that.
    for (const Picture& picture : pictures)
    {
        const CDibImage& image = *picture.image;
        const std::vector<BYTE>& rows = picture.rows;
        const std::string& name = picture.name;
        Comparison comparison{name,
                              add("Png/fast/" + name, [&](benchmark::State& state)
                                  { PackPng(state, image, std::nullopt); }),
                              add("libpng-default/" + name,
                                  [&](benchmark::State& state) { PackWithLibpng(state, image); }),
                              {}};
        // Levels 6 and 9 appear in the console report only; no ratio is made of them.
        add("Png/level-6/" + name,
            [&](benchmark::State& state) { PackPng(state, image, DEFAULT_LEVEL); });
        add("Png/level-9/" + name, [&](benchmark::State& state) { PackPng(state, image, 9); });
        comparison.deflates = {
            add("zlib-1/" + name,
                [&](benchmark::State& state) { ZlibDeflate(state, rows, Z_DEFAULT_STRATEGY); }),
            add("zlib-rle/" + name,
                [&](benchmark::State& state) { ZlibDeflate(state, rows, Z_RLE); }),
            add("zlib-huffman/" + name,
                [&](benchmark::State& state) { ZlibDeflate(state, rows, Z_HUFFMAN_ONLY); }),
            add("libdeflate-1/" + name,
                [&](benchmark::State& state) { LibdeflateDeflate(state, rows); }),
        };
        comparisons.push_back(std::move(comparison));
    }

    CRatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
