#pragma once

#include "base/Types.h"
#include "cli/WorldWriter.h"
#include "geodata/RegionWorld.h"

#include <string>
#include <vector>

class CWorldPicture;

// What the tool asks of its GDAL module (geodata-gdal.so), which holds CWorldWriter so that
// GDAL is loaded only when a world's output is written. The module is built with the tool from
// the same sources and installed beside it, so the request may hold the tool's own types.
struct WorldWriteRequest
{
    CWorldWriter::Kind kind;
    // For a VRT: the world and the regions of it that read, and the layer or block kinds.
    const CRegionWorld* world;
    const std::vector<CRegionWorld::Region>* regions;
    int selection;
    // For a PNG or a GeoTIFF: the finished picture.
    const CWorldPicture* picture;
};

// The module's one entry point: the output's bytes, or false and the reason in `error`. Never
// throws, so that no exception crosses between the module and the tool.
using WorldWriteEntry = bool (*)(const WorldWriteRequest& request, std::vector<BYTE>& bytes,
                                 std::string& error) noexcept;
inline constexpr const char* WORLD_WRITE_ENTRY = "geodata_gdal_write_world";
