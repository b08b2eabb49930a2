#include "cli/Verbs.h"

#include "cli/BatchRender.h"
#include "cli/CommandLine.h"
#include "cli/ComparedRegions.h"
#include "cli/GeoFileSummary.h"
#include "cli/InterruptCleanup.h"
#include "cli/LoadedGeoFile.h"
#include "cli/PngWriter.h"
#include "cli/ShellCompletion.h"
#include "cli/ToolError.h"
#include "cli/WorldDiff.h"
#include "geodata/GeoGrid.h"
#include "imaging/ChangePicture.h"
#include "imaging/ColourRelief.h"
#include "imaging/DibImage.h"
#include "imaging/Hillshade.h"
#include "imaging/LayerPicture.h"
#include "imaging/PictureAnalysis.h"
#include "platform/SaveFile.h"

#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <new>
#include <sstream>

namespace
{
const char s_about[] =
    "Reads a geodata file (*.dat) and reports on it or writes one of its pictures or layers.\n";

const char s_notes[] =
    "\"--\" ends the options: \"geodata info -- -x.dat\" reads the file -x.dat.\n"
    "An output file appears only when it is complete: a failed or interrupted run leaves an\n"
    "earlier one as it was, except in a folder that takes no new file, where an earlier\n"
    "output is written in place.\n"
    "Exit status: 0 success, 1 a file that cannot be read or written, 2 a usage error;\n"
    "diff's, as cmp's: 0 the same, 1 different, 2 trouble (a file that cannot be read\n"
    "or written, a usage error).\n";

// How the usage shows the files of a verb, by VerbFiles.
const char* const s_fileUsage[] = {"", " FILE", " FILE...", " A B"};

// The width of the verb names in --help, beside what they do.
constexpr int HELP_NAME_WIDTH = 12;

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

void WriteVerbHelp(std::ostream& out, const Verb& verb)
{
    const char* name = verb.name;
    for (const char* line : verb.help)
    {
        out << "  " << std::left << std::setw(HELP_NAME_WIDTH) << name << line << '\n';
        name = "";
    }
}

int RunHelp(const CCommandLine&)
{
    std::cout << "Usage:\n";
    std::istringstream usage(UsageLines());
    for (std::string line; std::getline(usage, line);)
        std::cout << "  " << line << '\n';
    std::cout << '\n' << s_about << '\n';
    for (const Verb& verb : AllVerbs())
        WriteVerbHelp(std::cout, verb);
    std::cout << '\n' << s_notes;
    return EXIT_STATUS_OK;
}

int RunVersion(const CCommandLine&)
{
    std::cout << "geodata " << GEODATA_VERSION << '\n';
    return EXIT_STATUS_OK;
}

int RunInfo(const CCommandLine& commandLine)
{
    const CGeoFileSummary summary(commandLine.GetInputPath());
    if (commandLine.IsJson())
        summary.WriteJson(std::cout);
    else
        summary.WriteText(std::cout);
    return EXIT_STATUS_OK;
}

// The layer that the picture or export of a selection reads besides the kinds, if the grid has
// such a layer: a load needs to fill no other.
CGeoGrid::LayerSet LayersOf(int selection)
{
    CGeoGrid::LayerSet layers;
    if (selection >= 0 && selection < CGeoGrid::MAX_LAYERS)
        layers.set(static_cast<std::size_t>(selection));
    return layers;
}

// The viewer's picture after a selection, or the relief shading of the layer.
bool BuildPicture(CDibImage& image, const CGeoGrid& grid, const CCommandLine& commandLine)
{
    const int selection = commandLine.GetSelection();
    const int zoom = commandLine.GetZoom();
    if (commandLine.IsHillshade())
        return CHillshade(commandLine.GetLight()).BuildPicture(image, grid, selection, zoom);
    return BuildLayerPicture(image, grid, selection, zoom, false);
}

// Stretched as the viewer's enhanced view does, in grey or in the relief tint.
void InstallColourTable(CDibImage& image, const CCommandLine& commandLine)
{
    if (commandLine.IsReliefPalette())
        InstallReliefTable(image, commandLine.IsEnhanced());
    else if (commandLine.IsEnhanced())
        InstallGreyTable(image, true);
}

void RenderFile(const CCommandLine& commandLine, const std::string& input,
                const std::string& output)
{
    const CLoadedGeoFile file(input, LayersOf(commandLine.GetSelection()));
    file.RequireSelection(commandLine.GetSelection());
    CDibImage image;
    if (!BuildPicture(image, file.GetGrid(), commandLine))
        throw CToolError::FileError(output, "there is not enough memory for the picture");
    InstallColourTable(image, commandLine);
    const CPngWriter png(image, commandLine.GetCompression());
    WriteOutput(output, [&](CFile& out) { png.WriteTo(out); });
}

// One FILE renders to the output file; several render into the output folder.
int RunRender(const CCommandLine& commandLine)
{
    const std::vector<std::string>& inputs = commandLine.GetInputPaths();
    if (inputs.size() == 1)
    {
        RenderFile(commandLine, inputs.front(), commandLine.GetOutputPath());
        return EXIT_STATUS_OK;
    }
    CBatchRender batch(inputs, commandLine.GetOutputPath());
    return batch.Run([&](const std::string& input, const std::string& output)
                     { RenderFile(commandLine, input, output); });
}

int RunExportRaw(const CCommandLine& commandLine)
{
    const int layer = commandLine.GetSelection();
    const CLoadedGeoFile file(commandLine.GetInputPath(), LayersOf(layer));
    file.RequireSelection(layer);
    WriteOutput(commandLine.GetOutputPath(),
                [&](CFile& out) { file.GetGrid().WriteLayer(static_cast<BYTE>(layer), &out); });
    return EXIT_STATUS_OK;
}

// diff's exit statuses, as cmp's: the same, different, trouble.
enum DiffStatus : int
{
    DIFF_SAME = 0,
    DIFF_DIFFERENT = 1,
    DIFF_TROUBLE = 2,
};

void WritePicture(const CDibImage& image, const CCommandLine& commandLine)
{
    const CPngWriter png(image, commandLine.GetCompression());
    WriteOutput(commandLine.GetOutputPath(), [&](CFile& out) { png.WriteTo(out); });
}

bool DiffRegions(const CCommandLine& commandLine)
{
    const std::vector<std::string>& paths = commandLine.GetInputPaths();
    const CComparedRegions compared(paths[0], paths[1]);
    if (!commandLine.GetOutputPath().empty())
    {
        compared.RequireLayer(commandLine.GetSelection());
        CDibImage image;
        if (!compared.BuildPicture(image, commandLine.GetSelection(), commandLine.GetZoom()))
            throw CToolError::FileError(commandLine.GetOutputPath(),
                                        "there is not enough memory for the picture");
        WritePicture(image, commandLine);
    }
    if (commandLine.IsJson())
        std::cout << compared.Json().dump(-1, ' ', false,
                                          nlohmann::ordered_json::error_handler_t::replace)
                  << '\n';
    else
        compared.WriteText(std::cout);
    return !compared.GetDiff().IsSame();
}

// Throws a usage error unless both paths are folders or neither is; true for folders.
bool AreFolders(const std::vector<std::string>& paths)
{
    std::error_code error;
    const bool first = std::filesystem::is_directory(paths[0], error);
    if (first != std::filesystem::is_directory(paths[1], error))
        throw CToolError::UsageError("diff compares two files or two folders, not one of each");
    return first;
}

bool DiffWorlds(const CCommandLine& commandLine)
{
    const std::vector<std::string>& paths = commandLine.GetInputPaths();
    std::optional<CWorldDiff::PictureRequest> picture;
    if (!commandLine.GetOutputPath().empty())
        picture = CWorldDiff::PictureRequest{commandLine.GetSelection(), commandLine.GetZoom()};
    if (picture && picture->layer >= CGeoGrid::MAX_LAYERS)
        throw CToolError::UsageError("bad layer " + std::to_string(picture->layer) +
                                     " (a region has layers 0 to 7)");
    CWorldDiff world(paths[0], paths[1], picture);
    if (!world.Run())
        throw CToolError::FileError(paths[1], "not every region could be compared");
    if (picture && world.GetPicture().IsNull())
        throw CToolError::UsageError("neither " + paths[0] + " nor " + paths[1] +
                                     " holds a region to draw");
    if (picture)
        WritePicture(world.GetPicture(), commandLine);
    if (commandLine.IsJson())
        world.WriteJson(std::cout);
    else
        world.WriteText(std::cout);
    return !world.IsSame();
}

// The output may be none of the files compared, nor a file of the folders compared.
void RefuseReplacingInputs(const std::string& output, const std::vector<std::string>& inputs,
                           bool folders)
{
    std::error_code error;
    if (output.empty() || !std::filesystem::exists(output, error))
        return;
    for (const std::string& input : inputs)
    {
        std::vector<std::filesystem::path> files = {input};
        if (folders)
            for (const auto& entry : std::filesystem::directory_iterator(input, error))
                files.push_back(entry.path());
        for (const std::filesystem::path& file : files)
            if (std::filesystem::equivalent(output, file, error))
                throw CToolError::UsageError("-o " + output + " would replace " + file.string() +
                                             ", which diff reads");
    }
}

// Every failure is trouble, a file's as a usage error's.
int RunDiff(const CCommandLine& commandLine)
{
    try
    {
        const bool folders = AreFolders(commandLine.GetInputPaths());
        RefuseReplacingInputs(commandLine.GetOutputPath(), commandLine.GetInputPaths(), folders);
        const bool different = folders ? DiffWorlds(commandLine) : DiffRegions(commandLine);
        return different ? DIFF_DIFFERENT : DIFF_SAME;
    }
    catch (const CToolError& e)
    {
        throw e.WithStatus(DIFF_TROUBLE);
    }
    catch (const std::bad_alloc&)
    {
        throw CToolError::FileError(commandLine.GetInputPath(), "Out of memory.")
            .WithStatus(DIFF_TROUBLE);
    }
    catch (const std::exception& e)
    {
        throw CToolError::FileError(commandLine.GetInputPath(), e.what()).WithStatus(DIFF_TROUBLE);
    }
}

// A verb that works on a file names the file when memory runs out, in the framework's words.
int RunOnFile(const Verb& verb, const CCommandLine& commandLine)
{
    try
    {
        return verb.run(commandLine);
    }
    catch (const std::bad_alloc&)
    {
        throw CToolError::FileError(commandLine.GetInputPath(), "Out of memory.");
    }
}

bool TakesNothing(const Verb& verb)
{
    return verb.files == VerbFiles::NONE && verb.options.empty();
}

std::string UsageOf(const Verb& verb)
{
    std::string line =
        std::string("geodata ") + verb.name + s_fileUsage[static_cast<int>(verb.files)];
    // Set when the option before shares its brackets with this one.
    bool joined = false;
    for (const VerbOption& option : verb.options)
    {
        line += joined ? " | " : option.required ? " " : " [";
        line += OptionUsage(option);
        joined = option.orNext;
        if (!joined && !option.required)
            line += "]";
    }
    return line;
}
} // namespace

const std::vector<Verb>& AllVerbs()
{
    static const std::vector<Verb> verbs = {
        {"info",
         VerbFiles::ONE,
         {{"--json", nullptr, false, false}},
         RunInfo,
         {"the file's size, header bytes, layer count, blocks of each kind and",
          "the range of heights of every layer; --json prints one JSON object,",
          "in UTF-8: bytes of the path that are not UTF-8 read U+FFFD"}},
        {"render",
         VerbFiles::ONE_OR_MORE,
         {{"--layer", "N", false, true},
          {"--blocktype", nullptr, false, false},
          {"--zoom", "1|2|4|8", false, false},
          {"--hillshade", nullptr, false, false},
          {"--azimuth", "A", false, false},
          {"--altitude", "E", false, false},
          {"--zfactor", "Z", false, false},
          {"--scale", "S", false, false},
          {"--enhanced", nullptr, false, false},
          {"--palette", "grey|relief", false, false},
          {"--compression", "0-9", false, false},
          {"-o", "OUT.png|DIR", true, false}},
         RunRender,
         {"the viewer's picture of a layer (default 0) or of the block kinds, at a",
          "zoom divisor (default 1), as an 8-bit palette PNG; --enhanced stretches",
          "the grey scale to the values the picture holds. The PNG is packed fast;",
          "--compression N packs it at zlib level N, 9 the smallest;",
          "--hillshade shades the layer's relief as gdaldem hillshade -compute_edges",
          "does, lit from azimuth A (default 315) and altitude E (default 45) degrees,",
          "heights times Z (default 1) over cells S (default 32) height units wide;",
          "--palette relief tints it from deep blue through green and brown to white.",
          "With several FILEs, -o names a folder that takes NAME.png for each NAME.dat,",
          "rendered on all cores; a file that fails is told and the others written"}},
        {"export-raw",
         VerbFiles::ONE,
         {{"--layer", "N", true, false}, {"-o", "OUT.raw", true, false}},
         RunExportRaw,
         {"one layer as 2048 x 2048 signed 16-bit little-endian values, no header"}},
        {"diff",
         VerbFiles::TWO,
         {{"--json", nullptr, false, false},
          {"--layer", "N", false, false},
          {"--zoom", "1|2|4|8", false, false},
          {"-o", "OUT.png", false, false}},
         RunDiff,
         {"what changed from A to B, two files or two folders of X_Y.dat regions:",
          "the header, layer counts, block kinds and every layer's cells (a value that",
          "appears or disappears counts), with the largest rise and fall and the",
          "changed blocks as rectangles; of folders, the regions added, removed,",
          "changed and the same, on all cores. --json prints all of it as one object.",
          "-o writes the change of a layer (default 0) as a PNG: A's grey dimmed,",
          "raised cells red, lowered blue, changed block kinds yellow; a world's regions",
          "added green and removed purple, at a zoom that fits 8192 pixels.",
          "Exit status 0 the same, 1 different, 2 trouble"}},
        {"--help", VerbFiles::NONE, {}, RunHelp, {}},
        {"--version", VerbFiles::NONE, {}, RunVersion, {}},
        {"--bash-completion", VerbFiles::NONE, {}, RunBashCompletion, {}, true},
        {"--zsh-completion", VerbFiles::NONE, {}, RunZshCompletion, {}, true},
        {"--fish-completion", VerbFiles::NONE, {}, RunFishCompletion, {}, true},
    };
    return verbs;
}

std::string OptionUsage(const VerbOption& option)
{
    return option.value ? std::string(option.name) + " " + option.value : option.name;
}

const Verb* FindVerb(const std::string& name)
{
    for (const Verb& verb : AllVerbs())
        if (name == verb.name)
            return &verb;
    return nullptr;
}

std::string UsageLines()
{
    std::string lines;
    std::string alone;
    for (const Verb& verb : AllVerbs())
    {
        if (verb.hidden)
            continue;
        if (!TakesNothing(verb))
            lines += UsageOf(verb) + "\n";
        else
            alone += (alone.empty() ? "geodata " : " | ") + std::string(verb.name);
    }
    return lines + alone + "\n";
}

int RunCommand(const CCommandLine& commandLine)
{
    const Verb& verb = commandLine.GetVerb();
    return verb.files != VerbFiles::NONE ? RunOnFile(verb, commandLine) : verb.run(commandLine);
}
