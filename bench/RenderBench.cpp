// The layer picture's hot loops, each beside the limit that the same memory traffic sets: the
// rendering beside a straight pass over the same heights and kinds, the analysis beside a plain
// read of the picture, the blit beside a copy of as many 32-bit pixels.
#include "base/Archive.h"
#include "base/MemFile.h"
#include "base/ProgressScope.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/ColourRelief.h"
#include "imaging/DibImage.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerRenderer.h"
#include "imaging/ModePicture.h"
#include "imaging/PictureAnalysis.h"
#include "tests/fixtures/SyntheticTerrain.h"

#include <QImage>
#include <QPainter>

#include "bench/ScreenCopyLimit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int GRID = CGeoGrid::GRID_SIZE;

// The terrain with the value counts of its load, as the viewer keeps them.
struct LoadedTerrain
{
    CGeoGrid grid;
    CValueCounts counts;
};

const LoadedTerrain& TerrainWithCounts()
{
    static const std::unique_ptr<LoadedTerrain> terrain = []
    {
        auto loaded = std::make_unique<LoadedTerrain>();
        const std::vector<BYTE> bytes = MakeSyntheticTerrain().Bytes();
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        loaded->grid.Load(ar, loaded->counts);
        return loaded;
    }();
    return *terrain;
}

const CGeoGrid& Terrain()
{
    return TerrainWithCounts().grid;
}

// A picture of the terrain's size at that zoom, bottom-up like the view's.
std::unique_ptr<CDibImage> PictureFor(int zoom)
{
    auto image = std::make_unique<CDibImage>();
    image->Create(GRID / zoom, GRID / zoom, 8);
    return image;
}

void SetCells(benchmark::State& state, int zoom)
{
    state.SetItemsProcessed(state.iterations() * (GRID / zoom) * (GRID / zoom));
}

// Args: selection (-1 block kinds, 0..7 a layer), zoom.
void BM_RenderLayer(benchmark::State& state)
{
    const int layer = static_cast<int>(state.range(0));
    const int zoom = static_cast<int>(state.range(1));
    const CGeoGrid& grid = Terrain();
    const std::unique_ptr<CDibImage> image = PictureFor(zoom);
    for (auto _ : state)
    {
        CProgressScope progress("Create layer bitmap ...");
        RenderLayer(HeightSource::Of(grid, layer), zoom, image->GetBits(), image->GetPitch(),
                    progress);
        benchmark::ClobberMemory();
    }
    SetCells(state, zoom);
}

// The limit: the same cells read and the same bytes written with no formula, with the zoom
// known to the compiler as it is to the renderer. For a height layer it reads the height and
// the kind of each cell; for the block kinds only the kind.
template <int Zoom> void StraightPass(const CGeoGrid& grid, int layer, CDibImage& image)
{
    constexpr int size = GRID / Zoom;
    for (int y = 0; y < GRID; y += Zoom)
    {
        BYTE* out = image.GetBits() + static_cast<std::ptrdiff_t>(y / Zoom) * image.GetPitch();
        const BYTE* kind = grid.m_kind + y * GRID;
        if (layer < 0)
        {
            for (BYTE* const end = out + size; out != end; ++out, kind += Zoom)
                *out = *kind;
        }
        else
        {
            const short* height = grid.m_height[layer] + y * GRID;
            for (BYTE* const end = out + size; out != end; ++out, kind += Zoom, height += Zoom)
                *out = static_cast<BYTE>(*height) ^ *kind;
        }
    }
}

void BM_StraightPass(benchmark::State& state)
{
    const int layer = static_cast<int>(state.range(0));
    const int zoom = static_cast<int>(state.range(1));
    const CGeoGrid& grid = Terrain();
    const std::unique_ptr<CDibImage> image = PictureFor(zoom);
    using Pass = void (*)(const CGeoGrid&, int, CDibImage&);
    const Pass pass = zoom == 1   ? StraightPass<1>
                      : zoom == 2 ? StraightPass<2>
                      : zoom == 4 ? StraightPass<4>
                                  : StraightPass<8>;
    for (auto _ : state)
    {
        pass(grid, layer, *image);
        benchmark::ClobberMemory();
    }
    SetCells(state, zoom);
}

void RenderArgs(benchmark::internal::Benchmark* b)
{
    for (const int layer : {0, 1, -1})
        for (const int zoom : {1, 2, 4, 8})
            b->Args({layer, zoom});
}

BENCHMARK(BM_RenderLayer)->Apply(RenderArgs)->ArgNames({"layer", "zoom"});
BENCHMARK(BM_StraightPass)->Apply(RenderArgs)->ArgNames({"layer", "zoom"});

HeightSource TerrainSource(int layer)
{
    const LoadedTerrain& terrain = TerrainWithCounts();
    return HeightSource::Of(terrain.grid, layer, &terrain.counts);
}

// Args: layer, zoom. The colour relief's levels over the layer's heights, its range taken once.
void BM_ColourReliefLevels(benchmark::State& state)
{
    const int zoom = static_cast<int>(state.range(1));
    const HeightSource source = TerrainSource(static_cast<int>(state.range(0)));
    const ValueRange heights = ColourRelief::ShownHeights(source, 1).value_or(ValueRange{0, 0});
    CDibImage image;
    for (auto _ : state)
    {
        ColourRelief::BuildPicture(image, source, zoom, heights);
        benchmark::ClobberMemory();
    }
    SetCells(state, zoom);
}
BENCHMARK(BM_ColourReliefLevels)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->ArgNames({"layer", "zoom"});

// The limit of the levels: the same heights looked up in a table of 65,536 levels and the
// kinds and counts read, at zoom 1, with no test.
void BM_LevelsStraightPass(benchmark::State& state)
{
    const HeightSource source = TerrainSource(0);
    std::vector<BYTE> levels(1 << 16);
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<BYTE>(i >> 8);
    const std::unique_ptr<CDibImage> image = PictureFor(1);
    for (auto _ : state)
    {
        for (int y = 0; y < GRID; ++y)
        {
            BYTE* out = image->GetBits() + static_cast<std::ptrdiff_t>(y) * image->GetPitch();
            for (int i = y * GRID, end = i + GRID; i != end; ++i, ++out)
                *out = levels[static_cast<WORD>(source.heights[i])] ^ source.kinds[i] ^
                       source.counts[i];
        }
        benchmark::ClobberMemory();
    }
    SetCells(state, 1);
}
BENCHMARK(BM_LevelsStraightPass);

// Builds layer 0's picture in the display modes at the benchmark's zoom, its one argument.
void BuildPicture(benchmark::State& state, bool shading, bool colourRelief)
{
    const int zoom = static_cast<int>(state.range(0));
    const HeightSource source = TerrainSource(0);
    CModePicture picture;
    for (auto _ : state)
    {
        picture.Build(source, {zoom, false, shading, colourRelief, {}});
        benchmark::ClobberMemory();
    }
    SetCells(state, zoom);
}

// Args: zoom. The whole build of the shaded colour relief: range, levels, shading, lit colours.
void BM_ShadedColourRelief(benchmark::State& state)
{
    BuildPicture(state, true, true);
}
BENCHMARK(BM_ShadedColourRelief)->Arg(1)->Arg(2)->ArgName("zoom")->Unit(benchmark::kMillisecond);

// Args: zoom. The enhanced view switched on over the colour relief: the range the picture
// shows, then its levels.
void BM_EnhancedColourRelief(benchmark::State& state)
{
    const int zoom = static_cast<int>(state.range(0));
    const HeightSource source = TerrainSource(0);
    CModePicture picture;
    picture.Build(source, {zoom, false, false, true, {}});
    for (auto _ : state)
    {
        picture.Stretch(source, {zoom, true, false, true, {}});
        benchmark::ClobberMemory();
    }
    SetCells(state, zoom);
}
BENCHMARK(BM_EnhancedColourRelief)->Arg(1)->Arg(2)->ArgName("zoom")->Unit(benchmark::kMillisecond);

// The shading alone, for the share of the build that is the colour relief's.
void BM_ShadingAlone(benchmark::State& state)
{
    BuildPicture(state, true, false);
}
BENCHMARK(BM_ShadingAlone)->Arg(1)->Arg(2)->ArgName("zoom")->Unit(benchmark::kMillisecond);

// A 2048 x 2048 picture of layer 0; its rows are one contiguous run from the bottom row up.
const CDibImage& FullPicture()
{
    static const std::unique_ptr<CDibImage> image = []
    {
        std::unique_ptr<CDibImage> made = PictureFor(1);
        CProgressScope progress("Create layer bitmap ...");
        RenderLayer(HeightSource::Of(Terrain(), 0), 1, made->GetBits(), made->GetPitch(), progress);
        return made;
    }();
    return *image;
}

const BYTE* LowestRow(const CDibImage& image)
{
    return image.GetBits() + static_cast<std::ptrdiff_t>(image.GetHeight() - 1) * image.GetPitch();
}

void BM_AnalysePicture(benchmark::State& state)
{
    const CDibImage& image = FullPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalysePicture(image));
    state.SetBytesProcessed(state.iterations() * GRID * GRID);
}
BENCHMARK(BM_AnalysePicture);

void BM_MinMaxElement(benchmark::State& state)
{
    const BYTE* const bytes = LowestRow(FullPicture());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::minmax_element(bytes, bytes + GRID * GRID));
    state.SetBytesProcessed(state.iterations() * GRID * GRID);
}
BENCHMARK(BM_MinMaxElement);

// The plain read: every byte folded into one with the cheapest operation there is.
void BM_PlainRead(benchmark::State& state)
{
    const BYTE* const bytes = LowestRow(FullPicture());
    for (auto _ : state)
    {
        BYTE folded = 0;
        for (const BYTE *p = bytes, *end = bytes + GRID * GRID; p != end; ++p)
            folded |= *p;
        benchmark::DoNotOptimize(folded);
    }
    state.SetBytesProcessed(state.iterations() * GRID * GRID);
}
BENCHMARK(BM_PlainRead);

void BM_BlitScreen(benchmark::State& state)
{
    const CDibImage& image = FullPicture();
    QImage screen(SCREEN_W, SCREEN_H, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    for (auto _ : state)
    {
        image.BlitTo(painter, 0, 0, SCREEN_W, SCREEN_H, 64, 512);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_BlitScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
