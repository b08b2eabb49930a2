/*
 * Builds the picture, stretches it when the enhanced view is asked for and then makes the PNG
 * bands from its pixels, RGB or indexed as the build left them.
 */
#include "cli/RenderedPicture.h"

#include "cli/CommandLine.h"
#include "cli/ToolError.h"

CRenderedPicture::CRenderedPicture(const HeightSource& source, const CCommandLine& commandLine,
                                   const std::string& output)
{
    const PictureModes modes = commandLine.GetModes();
    if (!m_picture.Build(source,
                         {modes.zoom, false, modes.shading, modes.colourRelief, modes.light}))
        throw CToolError::MemoryError(output, "there is not enough memory for the picture");
    // Comes before the bands, which are made from the stretched pixels.
    if (modes.enhanced)
        m_picture.Stretch(source, modes);
    m_png = m_picture.IsRgb()
                ? std::make_unique<CPngBands>(m_picture.GetRgb(), commandLine.GetCompression())
                : std::make_unique<CPngBands>(m_picture.GetIndexed(), commandLine.GetCompression());
}
