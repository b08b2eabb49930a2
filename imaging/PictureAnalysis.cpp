#include "imaging/PictureAnalysis.h"

#include "base/ProgressScope.h"
#include "imaging/DibImage.h"
#include "imaging/GreyRamp.h"

#include <algorithm>
#include <cstddef>

ValueRange AnalysePicture(const CDibImage& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // The rows in the order that they lie in memory: the range does not depend on the order,
    // and reading a bottom-up picture from its top row would walk memory backwards, which the
    // hardware prefetcher follows poorly.
    const std::ptrdiff_t pitch = image.GetPitch();
    const BYTE* const firstRow =
        pitch < 0 ? image.GetBits() + (height - 1) * pitch : image.GetBits();
    const std::ptrdiff_t step = pitch < 0 ? -pitch : pitch;
    BYTE lo = 255;
    BYTE hi = 0;
    CProgressScope progress("Analysing ...");
    for (int r = 0; r < height; ++r)
    {
        progress.SetPercent(static_cast<double>(r) / height * 100.0);
        const BYTE* p = firstRow + r * step;
        for (const BYTE* const end = p + width; p != end; ++p)
        {
            lo = std::min(lo, *p);
            hi = std::max(hi, *p);
        }
    }
    return {lo, hi};
}

ValueRange InstallStretchedTable(CDibImage& image, bool enhanced, MakeColorTable make)
{
    ValueRange range{0, 255};
    if (enhanced)
        range = AnalysePicture(image);
    if (range.lo == range.hi)
        range = {0, 255};
    RGBQUAD table[CDibSection::COLOR_COUNT];
    make(table, range.lo, range.hi);
    image.SetColorTable(0, CDibSection::COLOR_COUNT, table);
    return range;
}

ValueRange InstallGreyTable(CDibImage& image, bool enhanced)
{
    return InstallStretchedTable(image, enhanced, &MakeGreyRamp);
}
