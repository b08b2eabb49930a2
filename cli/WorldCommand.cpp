/*
 * Turns the regions named on the command line into the bytes of one map file: a VRT that refers to
 * the regions, or a picture that draws them. The constructor gathers the regions and raises the
 * usage errors. Make then reads the regions into a picture and hands CWorldOutput either that
 * picture or the list of regions that read. A region that fails does not stop Make but sets
 * m_failed, so GetStatus has its meaning only after Make.
 */
#include "cli/WorldCommand.h"

#include "base/FileException.h"
#include "base/FullPath.h"
#include "cli/CommandLine.h"
#include "cli/ProgressBar.h"
#include "cli/ToolError.h"
#include "cli/WorldOutput.h"
#include "geodata/GeoGrid.h"
#include "imaging/WorldPicture.h"
#include "imaging/WorldRender.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace
{
// A VRT's regions need only be read to know that they read and have the layer: the coarsest
// picture does that with the least memory.
constexpr int CHECK_ZOOM = CRegionTile::MAX_ZOOM;

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The argument that a file error's full path names, as it was typed.
std::string TypedName(const std::vector<std::string>& arguments, const std::string& fullPath)
{
    // An argument matches only when it names the failing path itself. When none does, as for a
    // file inside a folder argument, the full path is told instead.
    const auto typed = std::find_if(arguments.begin(), arguments.end(),
                                    [&](const std::string& argument)
                                    { return AfxFullPath(argument) == fullPath; });
    return typed == arguments.end() ? fullPath : *typed;
}

CRegionWorld GatherWorld(const std::vector<std::string>& arguments)
{
    try
    {
        return CRegionWorld::Gather(arguments);
    }
    catch (const CFileException& e)
    {
        throw CToolError::FileError(TypedName(arguments, e.m_strFileName), e.GetErrorMessage());
    }
}
} // namespace

// The world is gathered before the output's name is looked at, so an argument that cannot be read
// is told before a bad extension. PNG only fills m_kind until KindOf has answered. The command
// line is kept by reference and must outlive this object, since Make still reads it.
CWorldCommand::CWorldCommand(const CCommandLine& commandLine)
    : m_commandLine(commandLine), m_world(GatherWorld(commandLine.GetInputPaths())),
      m_kind(CWorldWriter::Kind::PNG)
{
    const std::optional<CWorldWriter::Kind> kind =
        CWorldOutput::KindOf(commandLine.GetOutputPath());
    if (!kind)
        throw CToolError::UsageError("world writes OUT.vrt, OUT.png or OUT.tif, not " +
                                     Quoted(commandLine.GetOutputPath()));
    m_kind = *kind;
    // Reads m_kind, so it must come after the assignment.
    CheckOptions();
    for (const CRegionWorld::Conflict& conflict : m_world.GetConflicts())
        throw CToolError::UsageError(Quoted(conflict.first) + " and " + Quoted(conflict.second) +
                                     " are both region " + conflict.place.Name());
    for (const std::string& path : m_world.GetUnplaced())
        std::cerr << path << ": not named X_Y.dat, so not a region of the world\n";
    if (m_world.IsEmpty())
        throw CToolError::UsageError("no region among the files (a region's file is X_Y.dat)");
    // Widened before the product, which could overflow an int. The limit also keeps each region's
    // cell offset, which the VRT's writer computes in int, within range.
    if (static_cast<long long>(std::max(m_world.GetColumns(), m_world.GetRows())) *
            CGeoGrid::GRID_SIZE >
        INT_MAX)
        throw CToolError::UsageError("the world's regions lie too far apart for one map");
    // With both, the tint lit by the shading, as `render` writes it.
    m_style = {
        commandLine.GetSelection(),    commandLine.IsHillshade(),
        commandLine.GetLight(),        commandLine.IsEnhanced(),
        commandLine.IsReliefPalette(), commandLine.IsHillshade() && commandLine.IsReliefPalette()};
}

void CWorldCommand::CheckOptions() const
{
    if (m_kind != CWorldWriter::Kind::VRT)
        return;
    if (m_commandLine.IsHillshade() || m_commandLine.IsEnhanced() ||
        m_commandLine.IsReliefPalette() || m_commandLine.HasZoom())
        throw CToolError::UsageError("a VRT holds the cells themselves: --zoom, --hillshade, "
                                     "--enhanced and --palette are for OUT.png and OUT.tif");
}

std::vector<BYTE> CWorldCommand::Make()
{
    const int zoom =
        m_kind == CWorldWriter::Kind::VRT ? CHECK_ZOOM : m_commandLine.GetZoom(DEFAULT_ZOOM);
    try
    {
        CWorldPicture picture(m_world.GetFirst(), m_world.GetColumns(), m_world.GetRows(), zoom,
                              m_style);
        const std::vector<CRegionWorld::Region> read = ReadRegions(picture);
        if (read.empty())
            throw CToolError::FileError(m_commandLine.GetOutputPath(),
                                        "not written, since no region could be read");
        // Here the picture served only to find which regions read; the VRT is made from their
        // list.
        if (m_kind == CWorldWriter::Kind::VRT)
            return CWorldOutput::VrtFile(m_world, read, m_commandLine.GetSelection());
        picture.Finish();
        return CWorldOutput::EncodePicture(picture, m_kind);
    }
    catch (const std::bad_alloc&)
    {
        throw CToolError::FileError(m_commandLine.GetOutputPath(),
                                    "there is not enough memory for the picture");
    }
    catch (const std::length_error& e)
    {
        // std::length_error is a logic_error, so the handler for runtime_error below would not
        // catch it.
        throw CToolError::FileError(m_commandLine.GetOutputPath(), e.what());
    }
    catch (const std::runtime_error& e)
    {
        // The error for no readable region, thrown inside this try, already has its words and
        // passes on unchanged. Others, such as a module that cannot be loaded, are tied to the
        // output's path.
        if (dynamic_cast<const CToolError*>(&e))
            throw;
        throw CToolError::FileError(m_commandLine.GetOutputPath(), e.what());
    }
}

std::vector<CRegionWorld::Region> CWorldCommand::ReadRegions(CWorldPicture& picture)
{
    const std::vector<CRegionWorld::Region>& regions = m_world.GetRegions();
    CProgressBar progress(std::cerr, regions.size(), ::isatty(STDERR_FILENO) == 1);
    CWorldRender render(regions, picture);
    render.Run(
        [&](const CRegionWorld::Region& region, const std::string& error)
        {
            // An empty error means that the region read. A failed one advances the bar too, since
            // its total counts all regions.
            if (!error.empty())
            {
                progress.Report(region.path + ": " + error);
                m_failed = true;
            }
            progress.Advance();
        });
    progress.Finish();
    // Built from the world's list after the run, so the order is the world's and not the one in
    // which regions were finished.
    std::vector<CRegionWorld::Region> read;
    for (const CRegionWorld::Region& region : regions)
        if (picture.IsPresent(region.place))
            read.push_back(region);
    return read;
}

int CWorldCommand::GetStatus() const
{
    return m_failed ? EXIT_STATUS_FILE_ERROR : EXIT_STATUS_OK;
}
