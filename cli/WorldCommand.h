#pragma once

#include "base/Types.h"
#include "cli/WorldWriter.h"
#include "geodata/RegionWorld.h"
#include "imaging/WorldStyle.h"

#include <atomic>
#include <string>
#include <vector>

class CCommandLine;
class CWorldPicture;

// `geodata world`: the regions of the files and folders as one map, made into the bytes of the
// output that its extension names. Files without a place are told and left out; a region that
// does not read is told with its error and left out, the others drawn.
class CWorldCommand
{
public:
    // The zoom of a world's picture unless one is asked for.
    static constexpr int DEFAULT_ZOOM = 8;

    // Gathers the world; raises CToolError for a usage error (no region, two files of one
    // place, an output of another kind, picture options for a VRT) or an argument that cannot
    // be read.
    explicit CWorldCommand(const CCommandLine& commandLine);

    // Reads every region on all cores, with a progress bar on standard error when it is a
    // terminal, and returns the output's bytes. Raises CToolError when no region could be read.
    std::vector<BYTE> Make();
    // The tool's exit status once made: a file error when any region failed.
    int GetStatus() const;

private:
    // Reads every region into the picture; the regions that read.
    std::vector<CRegionWorld::Region> ReadRegions(CWorldPicture& picture);
    void CheckOptions() const;

    const CCommandLine& m_commandLine;
    CRegionWorld m_world;
    CWorldWriter::Kind m_kind;
    WorldStyle m_style;
    std::atomic<bool> m_failed = false;
};
