#include "imaging/ColourRelief.h"

#include "imaging/DibImage.h"
#include "imaging/PictureAnalysis.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// A colour of the tint at a position 0..1 of its span; between two stops the colour runs
// linearly from one to the other.
struct TintStop
{
    double at;
    BYTE red;
    BYTE green;
    BYTE blue;
};

constexpr TintStop s_tint[] = {
    {0.00, 0, 0, 96},      // deep water
    {0.25, 64, 160, 224},  // shallows
    {0.30, 32, 128, 48},   // lowland green
    {0.50, 160, 184, 80},  // upland
    {0.70, 144, 96, 48},   // brown hills
    {0.85, 112, 80, 64},   // bare rock
    {1.00, 255, 255, 255}, // snow
};

BYTE Blend(BYTE from, BYTE to, double share)
{
    return static_cast<BYTE>(std::lround(from + (to - from) * share));
}

RGBQUAD TintAt(double position)
{
    const TintStop* upper =
        std::find_if(std::begin(s_tint) + 1, std::end(s_tint) - 1,
                     [position](const TintStop& stop) { return position <= stop.at; });
    const TintStop& lower = upper[-1];
    const double share = std::clamp((position - lower.at) / (upper->at - lower.at), 0.0, 1.0);
    return RGBQUAD{Blend(lower.blue, upper->blue, share), Blend(lower.green, upper->green, share),
                   Blend(lower.red, upper->red, share), 0};
}
} // namespace

void MakeReliefTint(RGBQUAD* entries, int lo, int hi)
{
    for (int i = 0; i < CDibSection::COLOR_COUNT; ++i)
        entries[i] = TintAt(static_cast<double>(i - lo) / (hi - lo));
}

void InstallReliefTable(CDibImage& image, bool enhanced)
{
    InstallStretchedTable(image, enhanced, &MakeReliefTint);
}
