#include "imaging/ModePicture.h"

#include "imaging/ColourRelief.h"
#include "imaging/HeightSource.h"
#include "imaging/LayerPicture.h"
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

// The heights that the tint spans: those the picture shows in the enhanced view, the layer's
// own otherwise, or when the picture shows fewer than two.
ValueRange TintedHeights(const HeightSource& source, const PictureModes& modes)
{
    const std::optional<ValueRange> layer = ColourRelief::ShownHeights(source, 1);
    if (modes.enhanced)
    {
        const std::optional<ValueRange> shown = ColourRelief::ShownHeights(source, modes.zoom);
        if (shown && shown->lo < shown->hi)
            return *shown;
    }
    return layer.value_or(ValueRange{0, 0});
}

BYTE Lit(BYTE channel, BYTE shade)
{
    return static_cast<BYTE>((channel * shade + 127) / 255);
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
        BuildColourRelief(source, modes, false);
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
    if (CHillshade(modes.light).BuildPicture(m_shade, source, modes.zoom) && carryTable)
        m_shade.SetColorTable(0, CDibSection::COLOR_COUNT, table);
}

void CModePicture::Compose(bool lit)
{
    // The RGB picture is made anew only when its size changes, as the indexed ones are.
    const bool sameSize =
        m_rgb.GetWidth() == m_image.GetWidth() && m_rgb.GetHeight() == m_image.GetHeight();
    if (!lit || m_shade.IsNull() ||
        (!sameSize && !m_rgb.Create(m_image.GetWidth(), m_image.GetHeight())))
    {
        m_rgb.Destroy();
        return;
    }
    RGBQUAD tint[CDibSection::COLOR_COUNT];
    m_image.GetColorTable(0, CDibSection::COLOR_COUNT, tint);
    for (int r = 0; r < m_rgb.GetHeight(); ++r)
    {
        const BYTE* level = m_image.GetBits() + static_cast<std::ptrdiff_t>(r) * m_image.GetPitch();
        const BYTE* grey = m_shade.GetBits() + static_cast<std::ptrdiff_t>(r) * m_shade.GetPitch();
        BYTE* out = m_rgb.GetRow(r);
        for (BYTE* const end = out + m_rgb.GetPitch(); out != end; out += 3, ++level, ++grey)
        {
            const RGBQUAD& colour = tint[*level];
            out[0] = Lit(colour.rgbRed, *grey);
            out[1] = Lit(colour.rgbGreen, *grey);
            out[2] = Lit(colour.rgbBlue, *grey);
        }
    }
}
