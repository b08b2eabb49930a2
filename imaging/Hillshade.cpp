#include "imaging/Hillshade.h"

#include "base/ProgressScope.h"
#include "base/RowBands.h"
#include "geodata/GeoGrid.h"
#include "imaging/DibImage.h"
#include "imaging/GreyRamp.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"
#include "imaging/PictureModes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;
constexpr float DARKEST = 1.0f;
constexpr float SHADE_SPAN = 254.0f;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

short HeightAt(const short* heights, int x, int y)
{
    return heights[static_cast<std::ptrdiff_t>(y) * GRID + x];
}

// A cell one beyond the border continues the line through the two cells inside it. In the first
// and last rows the column beyond a side is that side's own column and only the row beyond is
// continued; in the other rows the column beyond is continued. gdaldem -compute_edges fills the
// window so, and the corners tell the two orders apart.
int HeightBesideTopOrBottom(const short* heights, int x, int y)
{
    x = std::clamp(x, 0, GRID - 1);
    if (y < 0)
        return 2 * HeightAt(heights, x, 0) - HeightAt(heights, x, 1);
    if (y >= GRID)
        return 2 * HeightAt(heights, x, GRID - 1) - HeightAt(heights, x, GRID - 2);
    return HeightAt(heights, x, y);
}

int HeightBesideSide(const short* heights, int x, int y)
{
    if (x < 0)
        return 2 * HeightAt(heights, 0, y) - HeightAt(heights, 1, y);
    if (x >= GRID)
        return 2 * HeightAt(heights, GRID - 1, y) - HeightAt(heights, GRID - 2, y);
    return HeightAt(heights, x, y);
}

// A thread is worth starting for a band of at least this many pixels (0.3 ms of shading or so).
constexpr int PIXELS_PER_BAND = 1 << 18;

bool IsBorder(int cell)
{
    return cell == 0 || cell == GRID - 1;
}
} // namespace

CHillshade::CHillshade(const HillshadeLight& light)
    : m_sinAltitude(static_cast<float>(std::sin(Radians(light.altitude)))),
      m_rowWeight(
          static_cast<float>(std::cos(Radians(light.altitude)) * std::sin(Radians(light.azimuth)))),
      // Rows count southward (row 0 is north), so the column sum, taken down the rows, runs
      // against the light's northward part.
      m_columnWeight(static_cast<float>(-std::cos(Radians(light.altitude)) *
                                        std::cos(Radians(light.azimuth)))),
      m_gradientPerSum(static_cast<float>(light.zFactor / (8.0 * light.scale)))
{
}

bool CHillshade::BuildPicture(CDibImage& image, const HeightSource& source, int zoom) const
{
    if (!IsPictureZoom(zoom) || !source.IsHeightLayer())
        throw std::invalid_argument("no hillshade for that zoom or layer");
    if (!MakeZoomPicture(image, zoom))
        return false;
    RGBQUAD table[CDibSection::COLOR_COUNT];
    MakeGreyRamp(table, 0, 255);
    image.SetColorTable(0, CDibSection::COLOR_COUNT, table);
    CProgressScope progress("Create relief bitmap ...");
    const short* const heights = source.heights;
    WithPictureZoom(zoom, [&]<int Zoom>() { ShadeRows<Zoom>(heights, image, progress); });
    return true;
}

// The rows in bands on the free cores; the calling thread reports the progress of all of them
// as it goes, and the others are joined as this returns.
template <int Zoom>
void CHillshade::ShadeRows(const short* heights, CDibImage& image, CProgressScope& progress) const
{
    constexpr int size = GRID / Zoom;
    const CRowBands rows(size, size, PIXELS_PER_BAND);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> rowsDone = 0;
    rows.Run(
        [&](int band)
        {
            ShadeBand<Zoom>(heights, image, rows.First(band), rows.End(band), rowsDone,
                            std::this_thread::get_id() == caller ? &progress : nullptr);
        });
}

template <int Zoom>
void CHillshade::ShadeBand(const short* heights, CDibImage& image, int first, int end,
                           std::atomic<int>& rowsDone, CProgressScope* progress) const
{
    constexpr int size = GRID / Zoom;
    for (int r = first; r < end; ++r)
    {
        ShadeRow<Zoom>(heights, r * Zoom,
                       image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch());
        const int done = ++rowsDone;
        if (progress)
            progress->SetPercent(static_cast<double>(done) / size * 100.0);
    }
}

// The first cell of a row, the last one at zoom 1 and every cell of the first and last rows have
// neighbours beyond the border; the others are read straight from the three rows around them.
template <int Zoom> void CHillshade::ShadeRow(const short* heights, int y, BYTE* out) const
{
    constexpr int width = GRID / Zoom;
    if (IsBorder(y))
    {
        for (int c = 0; c < width; ++c)
            out[c] = ShadeAtBorder(heights, c * Zoom, y);
        return;
    }
    constexpr int lastInner = (width - 1) * Zoom == GRID - 1 ? width - 1 : width;
    out[0] = ShadeAtBorder(heights, 0, y);
    ShadeInnerCells<Zoom>(heights + static_cast<std::ptrdiff_t>(y) * GRID + Zoom, out + 1,
                          lastInner - 1);
    if (lastInner != width)
        out[width - 1] = ShadeAtBorder(heights, GRID - 1, y);
}

// A straight walk over the three rows around the cells, with the zoom a constant, which the
// compiler turns into vector instructions.
template <int Zoom> void CHillshade::ShadeInnerCells(const short* mid, BYTE* out, int count) const
{
    // A local copy of the light, which the stores of the greys (bytes, which may alias anything)
    // cannot change, so that it stays in registers.
    const CHillshade light = *this;
    const short* up = mid - GRID;
    const short* down = mid + GRID;
    for (int i = 0; i < count; ++i)
    {
        const int c = i * Zoom;
        const int rowSum =
            (up[c + 1] + 2 * mid[c + 1] + down[c + 1]) - (up[c - 1] + 2 * mid[c - 1] + down[c - 1]);
        const int columnSum =
            (down[c - 1] + 2 * down[c] + down[c + 1]) - (up[c - 1] + 2 * up[c] + up[c + 1]);
        out[i] = light.Shade(rowSum, columnSum);
    }
}

BYTE CHillshade::ShadeAtBorder(const short* heights, int x, int y) const
{
    int window[3][3];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            window[dy + 1][dx + 1] = IsBorder(y) ? HeightBesideTopOrBottom(heights, x + dx, y + dy)
                                                 : HeightBesideSide(heights, x + dx, y + dy);
    return ShadeWindow(window);
}

BYTE CHillshade::ShadeWindow(const int (&window)[3][3]) const
{
    const auto& [up, mid, down] = window;
    const int rowSum = (up[2] + 2 * mid[2] + down[2]) - (up[0] + 2 * mid[0] + down[0]);
    const int columnSum = (down[0] + 2 * down[1] + down[2]) - (up[0] + 2 * up[1] + up[2]);
    return Shade(rowSum, columnSum);
}

// In single precision, as GDAL shades, and without a branch, so that a row becomes a few vector
// instructions.
BYTE CHillshade::Shade(int rowSum, int columnSum) const
{
    const float x = static_cast<float>(rowSum) * m_gradientPerSum;
    const float y = static_cast<float>(columnSum) * m_gradientPerSum;
    const float light =
        (m_sinAltitude - (y * m_columnWeight + x * m_rowWeight)) / std::sqrt(1.0f + x * x + y * y);
    const float grey = DARKEST + SHADE_SPAN * std::max(light, 0.0f);
    return static_cast<BYTE>(static_cast<int>(std::min(grey, 255.0f) + 0.5f));
}
