/*
 * Turns a height layer or the block-kind map into an 8-bit picture by choosing a colour table,
 * making the picture if its size is wrong, installing the table and letting RenderLayer write
 * straight into the pixel memory.
 */
#include "imaging/LayerPicture.h"

#include "base/ProgressScope.h"
#include "geodata/GeoGrid.h"
#include "imaging/DibImage.h"
#include "imaging/GreyRamp.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerRenderer.h"
#include "imaging/PictureModes.h"

#include <stdexcept>

namespace
{
constexpr int PICTURE_BITS = 8;

// The stretched table of an enhanced picture survives its re-creation; otherwise plain grey.
void ChooseColorTable(const CDibImage& image, bool enhanced, RGBQUAD* table)
{
    if (enhanced && !image.IsNull())
        image.GetColorTable(0, CDibSection::COLOR_COUNT, table);
    else
        MakeGreyRamp(table, 0, 255);
}

} // namespace

bool MakeZoomPicture(CDibImage& image, int zoom)
{
    const int size = CGeoGrid::GRID_SIZE / zoom;
    if (image.IsNull() || image.GetWidth() != size || image.GetHeight() != size)
        image.Create(size, size, PICTURE_BITS);
    return !image.IsNull();
}

bool BuildLayerPicture(CDibImage& image, const HeightSource& source, int zoom, bool enhanced)
{
    if (!IsPictureZoom(zoom))
        throw std::invalid_argument("no layer picture for that zoom");
    RGBQUAD table[CDibSection::COLOR_COUNT];
    // Has to run before MakeZoomPicture, which may replace the picture by one with an all-zero
    // table; going from zoom 1 to 2, the stretched table would be gone by then.
    ChooseColorTable(image, enhanced, table);
    if (!MakeZoomPicture(image, zoom))
        return false;
    image.SetColorTable(0, CDibSection::COLOR_COUNT, table);
    CProgressScope progress("Create layer bitmap ...");
    RenderLayer(source, zoom, image.GetBits(), image.GetPitch(), progress);
    return true;
}
