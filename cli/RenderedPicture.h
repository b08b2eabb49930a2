#pragma once

#include "cli/PngBands.h"
#include "imaging/ModePicture.h"

#include <memory>
#include <string>

class CCommandLine;
struct HeightSource;

// A loaded file's picture in the modes of the command line, as the viewer builds it when a file
// opens and then stretches it when the enhanced view is on, with the PNG file of it in bands. The
// heights are read while it is made and not after, so that their grid may take the next file
// while the bands are packed.
class CRenderedPicture
{
public:
    // Raises CToolError naming `output` when there is no memory for the picture.
    CRenderedPicture(const HeightSource& source, const CCommandLine& commandLine,
                     const std::string& output);
    CRenderedPicture(const CRenderedPicture&) = delete;
    CRenderedPicture& operator=(const CRenderedPicture&) = delete;

    CPngBands& GetPng() { return *m_png; }

private:
    CModePicture m_picture;
    std::unique_ptr<CPngBands> m_png;
};
