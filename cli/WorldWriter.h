#pragma once

#include "base/Types.h"
#include "geodata/RegionWorld.h"

#include <string>
#include <vector>

class CWorldPicture;

// The files of `geodata world`, by the output's extension, written through GDAL: a VRT of the
// regions through the driver, or the world's picture as a PNG or a Cloud-Optimised GeoTIFF.
// Built into the tool's GDAL module only; the tool reaches it through CWorldOutput.
class CWorldWriter
{
public:
    enum class Kind
    {
        VRT,
        PNG,
        TIF,
    };

    // A VRT over the world's places, north up, in cells, of the regions given (those that
    // read): one band of the layer (0..7) or of the block kinds (RENDER_BLOCK_KINDS) read
    // through the driver's name of that view, and a mask band that is 255 over every region and
    // 0 over the absent places, so that every height stays a height. Paths are made absolute,
    // since the driver's names cannot be relative to the VRT.
    static std::string VrtText(const CRegionWorld& world,
                               const std::vector<CRegionWorld::Region>& regions, int selection);

    // The finished picture as a PNG whose absent places are transparent (grey and alpha for a
    // grey table, red, green, blue and alpha for another; packed on all cores by the tool's own
    // writer), or as a COG through GDAL of the 8-bit picture with its colour table, the world's
    // geotransform at the picture's zoom and a mask of the absent places. Raises
    // std::runtime_error with GDAL's words when GDAL cannot encode it.
    static std::vector<BYTE> EncodePicture(const CWorldPicture& picture, Kind kind);
};
