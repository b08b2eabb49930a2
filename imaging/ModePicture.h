#pragma once

#include "imaging/DibImage.h"
#include "imaging/PictureAnalysis.h"
#include "imaging/PictureModes.h"
#include "imaging/RgbImage.h"

#include <optional>

struct HeightSource;

// The one place where the display modes become pixels, for the viewer and the tool alike: the
// grey picture of a layer or of the block kinds (m_image, as the original builds it), the relief
// shading (m_shade), the colour relief (m_image holding the levels of the heights, its table the
// tint) and the colour relief lit by the shading (an RGB picture, which no table can hold). The
// enhanced view stretches what is shown: the grey table of m_image or of the shade, or the
// range of heights that the tint spans.
class CModePicture
{
public:
    // Builds, or rebuilds in place, the picture that the modes ask for. While modes.enhanced is
    // set, a stretch in force is carried over unchanged (a zoom keeps it, as the original keeps
    // its table); otherwise the plain table, or the tint over the layer's heights. False, and
    // the picture null, when no picture could be made. Throws std::invalid_argument for another
    // zoom.
    bool Build(const HeightSource& source, const PictureModes& modes);
    // Installs the stretch of what is shown afresh: spread over the range that the picture
    // shows when modes.enhanced is set, the plain one otherwise (the enhanced view switched on
    // or off, or a mode switched while it is on). The picture was built with the same modes.
    void Stretch(const HeightSource& source, const PictureModes& modes);
    void Destroy();

    bool IsNull() const { return m_image.IsNull(); }
    // Whether the picture is the shaded colour relief, in GetRgb(); otherwise GetIndexed().
    bool IsRgb() const { return !m_rgb.IsNull(); }
    int GetWidth() const { return m_image.GetWidth(); }
    int GetHeight() const { return m_image.GetHeight(); }
    // The 8-bit picture that is shown: the shade while it is shown alone, m_image otherwise.
    const CDibImage& GetIndexed() const { return m_shade.IsNull() ? m_image : m_shade; }
    const CRgbImage& GetRgb() const { return m_rgb; }
    // The values of m_image that the enhanced view's grey table spreads over, while it does.
    std::optional<ValueRange> GetGreyStretch() const { return m_greyStretch; }
    // The colour of pixel (c, r) as shown, 0xRRGGBB.
    unsigned ColourAt(int c, int r) const;

    CDibImage m_image;
    // The relief shading of the shown height layer while relief shading is on, null otherwise.
    CDibImage m_shade;

private:
    bool BuildColourRelief(const HeightSource& source, const PictureModes& modes, bool carry);
    void BuildShade(const HeightSource& source, const PictureModes& modes);
    // The shaded colour relief from m_image and m_shade when both are shown, none otherwise.
    void Compose(bool lit);

    CRgbImage m_rgb;
    // The heights that the tint spans while the colour relief is shown.
    std::optional<ValueRange> m_heights;
    std::optional<ValueRange> m_greyStretch;
};
