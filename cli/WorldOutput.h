#pragma once

#include "base/Types.h"
#include "cli/WorldWriter.h"
#include "geodata/RegionWorld.h"

#include <optional>
#include <string>
#include <vector>

class CWorldPicture;

// The output of `geodata world`: its kind by its name, and its bytes made by CWorldWriter in
// the tool's GDAL module, which is loaded the first time an output is made, so that the tool
// starts, and every other verb runs, without GDAL and the hundred libraries it brings.
class CWorldOutput
{
public:
    // By the extension of the output's name, any case: .vrt, .png, .tif or .tiff.
    static std::optional<CWorldWriter::Kind> KindOf(const std::string& path);

    // CWorldWriter::VrtText (as the file's bytes) and CWorldWriter::EncodePicture through the
    // module. Raise std::runtime_error with their words, or with why the module cannot be loaded.
    static std::vector<BYTE> VrtFile(const CRegionWorld& world,
                                     const std::vector<CRegionWorld::Region>& regions,
                                     int selection);
    static std::vector<BYTE> EncodePicture(const CWorldPicture& picture, CWorldWriter::Kind kind);
};
