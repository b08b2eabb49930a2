/*
 * Turns the display modes into pixels in up to three stages: m_image takes grey values or height
 * levels, m_shade the relief shading, and m_rgb the product of the two. Build runs the stages in
 * that order and carries an enhanced stretch over from the picture before. Stretch works on a
 * picture already built and measures the stretch anew from what is shown. Which of the pictures
 * are null decides what IsRgb, GetIndexed and ColourAt present, so a stage that the modes do not
 * ask for has its picture destroyed.
 */
#include "imaging/ModePicture.h"

#include "imaging/ColourRelief.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"
#include "imaging/LitTint.h"
#include "imaging/PictureModes.h"

#include <cstddef>
#include <stdexcept>

namespace
{
bool ShowsColourRelief(const HeightSource& source, const PictureModes& modes)
{
    return modes.colourRelief && source.IsHeightLayer();
}

bool ShowsShading(const HeightSource& source, const PictureModes& modes)
{
    return modes.shading && source.IsHeightLayer();
}

// The layer's own heights are read only when the picture's do not decide: a second pass over
// the layer for nothing otherwise, and at zoom 1 the same pass twice.
ValueRange TintedHeights(const HeightSource& source, const PictureModes& modes)
{
    const std::optional<ValueRange> shown =
        modes.enhanced ? ColourRelief::ShownHeights(source, modes.zoom) : std::nullopt;
    // A range of one value, such as 500..500, leaves nothing to spread over, so the layer's
    // full-resolution range is then consulted too.
    const bool shownDecides = shown && shown->lo < shown->hi;
    const std::optional<ValueRange> layer =
        shownDecides
            ? std::nullopt
            : (modes.zoom == 1 && modes.enhanced ? shown : ColourRelief::ShownHeights(source, 1));
    return ColourRelief::SpannedHeights(layer, shown, modes.enhanced);
}

bool SameRange(const ValueRange& a, const ValueRange& b)
{
    return a.lo == b.lo && a.hi == b.hi;
}
} // namespace

bool CModePicture::Build(const HeightSource& source, const PictureModes& modes)
{
    if (!IsPictureZoom(modes.zoom))
        throw std::invalid_argument("no picture for that zoom");
    const bool built = ShowsColourRelief(source, modes)
                           ? BuildColourRelief(source, modes, modes.enhanced)
                           : BuildLayerPicture(m_image, source, modes.zoom, modes.enhanced);
    // A grey build ends the tint's span; left in place, the next enhanced colour relief would
    // carry it over instead of measuring its own heights.
    if (!ShowsColourRelief(source, modes))
        m_heights.reset();
    // A zoom in the enhanced view carries the grey table over, and what it spreads over.
    if (!modes.enhanced || ShowsColourRelief(source, modes) || ShowsShading(source, modes))
        m_greyStretch.reset();
    if (!built)
    {
        Destroy();
        return false;
    }
    // The shade has to exist before Compose, which multiplies the colours of m_image by it.
    BuildShade(source, modes);
    Compose(ShowsColourRelief(source, modes) && ShowsShading(source, modes));
    return true;
}

void CModePicture::Stretch(const HeightSource& source, const PictureModes& modes)
{
    if (IsNull())
        return;
    m_greyStretch.reset();
    if (ShowsColourRelief(source, modes))
    {
        // With carry false the span is measured afresh, even in the enhanced view, where Build
        // keeps the one in force.
        BuildColourRelief(source, modes, false);
        // The RGB picture has the old tint baked in, so it has to be mixed again.
        Compose(ShowsShading(source, modes));
    }
    else if (!m_shade.IsNull())
        InstallGreyTable(m_shade, modes.enhanced);
    else if (const ValueRange range = InstallGreyTable(m_image, modes.enhanced); modes.enhanced)
        m_greyStretch = range;
}

void CModePicture::Destroy()
{
    m_image.Destroy();
    m_shade.Destroy();
    m_rgb.Destroy();
    m_heights.reset();
    m_greyStretch.reset();
}

unsigned CModePicture::ColourAt(int c, int r) const
{
    if (IsRgb())
    {
        // Bytes lie red, green, blue, as LightTint writes them: 0x12, 0x34, 0x56 gives 0x123456.
        const BYTE* p = m_rgb.GetRow(r) + c * CRgbImage::BYTES_PER_PIXEL;
        return unsigned{p[0]} << 16 | unsigned{p[1]} << 8 | p[2];
    }
    const CDibImage& image = GetIndexed();
    RGBQUAD entry;
    image.GetColorTable(image.GetBits()[static_cast<std::ptrdiff_t>(r) * image.GetPitch() + c], 1,
                        &entry);
    return unsigned{entry.rgbRed} << 16 | unsigned{entry.rgbGreen} << 8 | entry.rgbBlue;
}

// The levels are made again only when the heights that the tint spans change.
bool CModePicture::BuildColourRelief(const HeightSource& source, const PictureModes& modes,
                                     bool carry)
{
    const bool sameSize =
        !m_image.IsNull() && m_image.GetWidth() * modes.zoom == CGeoGrid::GRID_SIZE;
    if (carry && m_heights)
        return ColourRelief::BuildPicture(m_image, source, modes.zoom, *m_heights);
    const ValueRange heights = TintedHeights(source, modes);
    if (!carry && sameSize && m_heights && SameRange(*m_heights, heights))
        return true;
    m_heights = heights;
    return ColourRelief::BuildPicture(m_image, source, modes.zoom, heights);
}

// As with the layer picture, an enhanced shade keeps its stretched table across a zoom.
void CModePicture::BuildShade(const HeightSource& source, const PictureModes& modes)
{
    if (!ShowsShading(source, modes))
    {
        m_shade.Destroy();
        return;
    }
    RGBQUAD table[CDibSection::COLOR_COUNT];
    const bool carryTable = modes.enhanced && !m_shade.IsNull();
    if (carryTable)
        m_shade.GetColorTable(0, CDibSection::COLOR_COUNT, table);
    // BuildPicture installs the plain grey table, so the saved one goes back on afterwards, and
    // only if a picture was made.
    if (CHillshade(modes.light).BuildPicture(m_shade, source, modes.zoom) && carryTable)
        m_shade.SetColorTable(0, CDibSection::COLOR_COUNT, table);
}

void CModePicture::Compose(bool lit)
{
    // Without light, or when LightTint fails, m_rgb ends up null and IsRgb sends readers to the
    // indexed picture.
    if (!lit || !LightTint(m_image, m_shade, m_rgb))
        m_rgb.Destroy();
}
