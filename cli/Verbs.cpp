#include "cli/Verbs.h"

#include "cli/CommandLine.h"
#include "cli/GeoFileSummary.h"
#include "cli/InterruptCleanup.h"
#include "cli/LoadedGeoFile.h"
#include "cli/PngWriter.h"
#include "cli/ToolError.h"
#include "geodata/GeoGrid.h"
#include "imaging/DibImage.h"
#include "imaging/LayerPicture.h"
#include "imaging/PictureAnalysis.h"
#include "platform/SaveFile.h"

#include <functional>
#include <iostream>
#include <new>

namespace
{
const char s_helpText[] =
    "Usage:\n"
    "  geodata info FILE [--json]\n"
    "  geodata render FILE [--layer N | --blocktype] [--zoom 1|2|4|8] [--enhanced] -o OUT.png\n"
    "  geodata export-raw FILE --layer N -o OUT.raw\n"
    "  geodata --help | --version\n"
    "\n"
    "Reads a geodata file (*.dat) and reports on it or writes one of its pictures or layers.\n"
    "\n"
    "  info        the file's size, header bytes, layer count, blocks of each kind and\n"
    "              the range of heights of every layer; --json prints one JSON object,\n"
    "              in UTF-8: bytes of the path that are not UTF-8 read U+FFFD\n"
    "  render      the viewer's picture of a layer (default 0) or of the block kinds, at a\n"
    "              zoom divisor (default 1), as an 8-bit palette PNG; --enhanced stretches\n"
    "              the grey scale to the values the picture holds\n"
    "  export-raw  one layer as 2048 x 2048 signed 16-bit little-endian values, no header\n"
    "\n"
    "\"--\" ends the options: \"geodata info -- -x.dat\" reads the file -x.dat.\n"
    "An output file appears only when it is complete: a failed or interrupted run leaves an\n"
    "earlier one as it was, except in a folder that takes no new file, where an earlier\n"
    "output is written in place.\n"
    "Exit status: 0 success, 1 a file that cannot be read or written, 2 a usage error.\n";

// Writes an output file completely or not at all; an interrupt removes what is not complete.
void WriteOutput(const std::string& path, const std::function<void(CFile&)>& write)
{
    try
    {
        CInterruptCleanup cleanup;
        CSaveFile file;
        cleanup.RunHeld(
            [&]
            {
                CFileException error;
                if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error))
                    throw error;
                return file.GetTemporaryPath();
            });
        write(file);
        file.Commit();
        cleanup.Forget();
    }
    catch (const CFileException& e)
    {
        throw CToolError::FileError(path, e.GetErrorMessage());
    }
}

// A verb that works on a file names the file when memory runs out, in the framework's words.
int RunOnFile(int (*verb)(const CCommandLine&), const CCommandLine& commandLine)
{
    try
    {
        return verb(commandLine);
    }
    catch (const std::bad_alloc&)
    {
        throw CToolError::FileError(commandLine.GetInputPath(), "Out of memory.");
    }
}
} // namespace

int RunCommand(const CCommandLine& commandLine)
{
    switch (commandLine.GetVerb())
    {
    case CCommandLine::Verb::Help:
        return RunHelp();
    case CCommandLine::Verb::Version:
        return RunVersion();
    case CCommandLine::Verb::Info:
        return RunOnFile(RunInfo, commandLine);
    case CCommandLine::Verb::Render:
        return RunOnFile(RunRender, commandLine);
    case CCommandLine::Verb::ExportRaw:
        return RunOnFile(RunExportRaw, commandLine);
    }
    return EXIT_STATUS_USAGE_ERROR;
}

int RunHelp()
{
    std::cout << s_helpText;
    return EXIT_STATUS_OK;
}

int RunVersion()
{
    std::cout << "geodata " << GEODATA_VERSION << '\n';
    return EXIT_STATUS_OK;
}

int RunInfo(const CCommandLine& commandLine)
{
    const CLoadedGeoFile file(commandLine.GetInputPath());
    const CGeoFileSummary summary(file);
    if (commandLine.IsJson())
        summary.WriteJson(std::cout);
    else
        summary.WriteText(std::cout);
    return EXIT_STATUS_OK;
}

int RunRender(const CCommandLine& commandLine)
{
    const CLoadedGeoFile file(commandLine.GetInputPath());
    const int selection = commandLine.GetSelection();
    file.RequireSelection(selection);
    // Built as the viewer builds it after a selection, then stretched as its enhanced view does.
    CDibImage image;
    if (!BuildLayerPicture(image, file.GetGrid(), selection, commandLine.GetZoom(), false))
        throw CToolError::FileError(commandLine.GetOutputPath(),
                                    "there is not enough memory for the picture");
    if (commandLine.IsEnhanced())
        InstallGreyTable(image, true);
    const CPngWriter png(image);
    WriteOutput(commandLine.GetOutputPath(), [&](CFile& out) { png.WriteTo(out); });
    return EXIT_STATUS_OK;
}

int RunExportRaw(const CCommandLine& commandLine)
{
    const CLoadedGeoFile file(commandLine.GetInputPath());
    const int layer = commandLine.GetSelection();
    file.RequireSelection(layer);
    WriteOutput(commandLine.GetOutputPath(),
                [&](CFile& out) { file.GetGrid().WriteLayer(static_cast<BYTE>(layer), &out); });
    return EXIT_STATUS_OK;
}
