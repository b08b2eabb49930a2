/*
 * Holds the table of the tool's verbs and the functions that run them. RunCommand calls the
 * function in the table entry of the command line's verb, which returns the exit status or throws
 * CToolError. Help, usage lines and the lookups by name read the same table, so an entry there
 * changes them together. Functions that write an output file first check that it is none of the
 * inputs, then load or compare, and write last through WriteOutput, so that a failure before that
 * leaves an earlier output alone.
 */
#include "cli/Verbs.h"

#include "base/SaveFile.h"
#include "cli/BatchRender.h"
#include "cli/CommandLine.h"
#include "cli/ComparedRegions.h"
#include "cli/GeoFileSummary.h"
#include "cli/InfoListing.h"
#include "cli/InterruptCleanup.h"
#include "cli/JsonLine.h"
#include "cli/LoadedGeoFile.h"
#include "cli/ManPage.h"
#include "cli/OutputPaths.h"
#include "cli/PngWriter.h"
#include "cli/RenderedPicture.h"
#include "cli/ShellCompletion.h"
#include "cli/ToolError.h"
#include "cli/WorldCommand.h"
#include "cli/WorldDiff.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"
#include "imaging/ChangePicture.h"
#include "imaging/ColourRelief.h"
#include "imaging/DibImage.h"
#include "imaging/HeightSource.h"
#include "imaging/Hillshade.h"
#include "imaging/LayerPicture.h"
#include "imaging/PictureAnalysis.h"

#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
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
    "output is written in place. An output that is one of the inputs, by any name or\n"
    "link, is refused before anything is read.\n"
    "Exit status: 0 success, 1 a file that cannot be read or written, 2 a usage error;\n"
    "diff's, as cmp's: 0 the same, 1 different, 2 trouble (a file that cannot be read\n"
    "or written, a usage error).\n";

// How the usage shows the files of a verb, by VerbFiles.
const char* const s_fileUsage[] = {"", " FILE", " FILE...", " FILE|DIR...", " A B"};

// The width of the verb names in --help, beside what they do.
constexpr int HELP_NAME_WIDTH = 12;

// Writes an output file completely or not at all; an interrupt removes what is not complete.
void WriteOutput(const std::string& path, const std::function<void(CFile&)>& write)
{
    try
    {
        // Declared before the file and so destroyed after it: when the write throws, the file goes
        // first, while the cleanup still stands.
        CInterruptCleanup cleanup;
        CSaveFile file;
        // The file is opened inside RunHeld and its temporary path handed back from the same call,
        // so that the cleanup learns the name together with the file's creation.
        cleanup.RunHeld(
            [&]
            {
                // Open tells of a failure by its result and fills in the error, which is thrown
                // here to reach the same catch as a failed write or commit.
                CFileException error;
                if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error))
                    throw error;
                return file.GetTemporaryPath();
            });
        write(file);
        // Commit comes before Forget: until the file is complete, an interrupt must still find the
        // temporary file to remove.
        file.Commit();
        cleanup.Forget();
    }
    catch (const CFileException& e)
    {
        // Names the output that the user asked for, not the temporary file. Exceptions of another
        // type from the write pass through unchanged.
        throw CToolError::FileError(path, e.GetErrorMessage());
    }
}

// The name stands beside the first help line and blanks of the same width beside the others. A
// verb without help lines prints nothing, which keeps --help, --version and the hidden verbs out
// of the list although RunHelp passes them too.
void WriteVerbHelp(std::ostream& out, const Verb& verb)
{
    const char* name = verb.name;
    for (const char* line : verb.help)
    {
        // setw holds for the next item only, so the name is padded and the line is not: "info"
        // gets eight spaces after it, "export-raw" two.
        out << "  " << std::left << std::setw(HELP_NAME_WIDTH) << name << line << '\n';
        name = "";
    }
}

int RunHelp(const CCommandLine&)
{
    std::cout << "Usage:\n";
    // Taken apart again into lines, as UsageLines gives one text and the help indents each line by
    // two spaces.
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
    // JSON is asked for first, so it would win if both flags were set.
    const CInfoListing::Form form = commandLine.IsJson()  ? CInfoListing::Form::JSON
                                    : commandLine.IsCsv() ? CInfoListing::Form::CSV
                                                          : CInfoListing::Form::TEXT;
    CInfoListing listing(std::cout, std::cerr, form);
    return listing.Run(commandLine.GetInputPaths());
}

// The layer that the picture or export of a selection reads besides the kinds, if the grid has
// such a layer: a load needs to fill no other.
CGeoGrid::LayerSet LayersOf(int selection)
{
    CGeoGrid::LayerSet layers;
    // Tested before the cast, which would turn a negative selection into a huge index. Selection 3
    // sets bit 3 alone; one outside the range gives an empty set, and RequireSelection judges it
    // after the load.
    if (selection >= 0 && selection < CGeoGrid::MAX_LAYERS)
        layers.set(static_cast<std::size_t>(selection));
    return layers;
}

// The colour relief spans the heights that cells hold, which the value counts tell.
std::unique_ptr<CRenderedPicture> RenderPicture(const CCommandLine& commandLine, CGeoGrid& grid,
                                                const std::string& input, const std::string& output)
{
    // Loads one input and makes its picture; nothing is written here, and the output path only
    // names the file in an error. The grid belongs to the caller, while the loaded file and the
    // counts end with this call, which is enough because the picture reads no heights once it is
    // made.
    const int selection = commandLine.GetSelection();
    std::unique_ptr<CValueCounts> counts;
    // Without the relief palette the pointer stays null, and both the load and the height source
    // are given that null.
    if (commandLine.IsReliefPalette())
        counts = std::make_unique<CValueCounts>();
    const CLoadedGeoFile file(input, grid, LayersOf(selection), counts.get());
    // Checked after the load, since the layers that a file has are known only then, and before any
    // memory goes into the picture.
    file.RequireSelection(selection);
    return std::make_unique<CRenderedPicture>(
        HeightSource::Of(file.GetGrid(), selection, counts.get()), commandLine, output);
}

// The lambda runs before WriteOutput returns, so it may hold the bytes by reference.
void WriteBytes(const std::string& output, const std::vector<BYTE>& bytes)
{
    WriteOutput(output,
                [&](CFile& out) { out.Write(bytes.data(), static_cast<UINT>(bytes.size())); });
}

// Has the form that CBatchRender::Run takes for its writer, so one file and a batch are written
// the same way.
void WritePng(const std::string& output, const CPngBands& png)
{
    WriteBytes(output, png.Join());
}

// One FILE renders to the output file, or to NAME.png in a folder named with a final "/";
// several render into the output folder.
int RunRender(const CCommandLine& commandLine)
{
    const std::vector<std::string>& inputs = commandLine.GetInputPaths();
    const std::string& output = commandLine.GetOutputPath();
    if (inputs.size() == 1)
    {
        // With the output "out/", the input 20_18.dat goes to out/20_18.png. The full name is
        // worked out first because the check below and the error texts need the file, not the
        // folder.
        const std::string file =
            NamesFolder(output) ? output + CBatchRender::OutputName(inputs.front()) : output;
        // Before MakeFolder and the load, so that a refused run leaves no new folder behind.
        RequireNoneIsAnInput({file}, inputs);
        if (NamesFolder(output))
            MakeFolder(output);
        CGeoGrid grid;
        const std::unique_ptr<CRenderedPicture> picture =
            RenderPicture(commandLine, grid, inputs.front(), file);
        // Packs the bands before WritePng joins them into the bytes of the file.
        picture->GetPng().PackOnFreeCores();
        WritePng(file, picture->GetPng());
        return EXIT_STATUS_OK;
    }
    // With several inputs the output is a folder even without a final "/". In the lambda, output
    // hides the outer name and is the path of that one input's picture.
    CBatchRender batch(inputs, output);
    return batch.Run([&](CGeoGrid& grid, const std::string& input, const std::string& output)
                     { return RenderPicture(commandLine, grid, input, output); },
                     WritePng);
}

// The inputs may be folders, so the output is compared with what FilesRead makes of them and not
// with the paths as typed.
int RunWorld(const CCommandLine& commandLine)
{
    RequireNoneIsAnInput({commandLine.GetOutputPath()}, FilesRead(commandLine.GetInputPaths()));
    CWorldCommand world(commandLine);
    WriteBytes(commandLine.GetOutputPath(), world.Make());
    // Read after Make and the write, and taken from the command rather than fixed at success: a
    // region that fails does not keep the others from being drawn.
    return world.GetStatus();
}

// Loads just the layer that is written. The table marks --layer and -o as required for this verb,
// so both are taken as given.
int RunExportRaw(const CCommandLine& commandLine)
{
    const int layer = commandLine.GetSelection();
    RequireNoneIsAnInput({commandLine.GetOutputPath()}, commandLine.GetInputPaths());
    const CLoadedGeoFile file(commandLine.GetInputPath(), LayersOf(layer));
    // Comes before the cast to BYTE below, which would turn 256 into 0 and write another layer
    // than the one asked for. It also comes before the output is opened.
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

// The PNG writer is made before the output is opened, so a failure in making it touches no file.
void WritePicture(const CDibImage& image, const CCommandLine& commandLine)
{
    const CPngWriter png(image, commandLine.GetCompression());
    WriteOutput(commandLine.GetOutputPath(), [&](CFile& out) { png.WriteTo(out); });
}

// True when the regions differ. The picture is written before the report is printed, so a picture
// that fails ends the run with nothing on standard output. An empty output path means that no
// picture is wanted.
bool DiffRegions(const CCommandLine& commandLine)
{
    const std::vector<std::string>& paths = commandLine.GetInputPaths();
    const CComparedRegions compared(paths[0], paths[1]);
    if (!commandLine.GetOutputPath().empty())
    {
        // Here the layer is checked against the two files as loaded; DiffWorlds can check it only
        // against the grid's limit before its run.
        compared.RequireLayer(commandLine.GetSelection());
        CDibImage image;
        if (!compared.BuildPicture(image, commandLine.GetSelection(), commandLine.GetZoom()))
            throw CToolError::FileError(commandLine.GetOutputPath(),
                                        "there is not enough memory for the picture");
        WritePicture(image, commandLine);
    }
    if (commandLine.IsJson())
        WriteJsonLine(std::cout, compared.Json());
    else
        compared.WriteText(std::cout);
    return !compared.GetDiff().IsSame();
}

// Throws a usage error unless both paths are folders or neither is; true for folders.
bool AreFolders(const std::vector<std::string>& paths)
{
    // With an error code is_directory does not throw: a path that does not exist counts as no
    // folder. Two missing paths therefore go on as files, and a folder with a missing path is
    // refused as one of each.
    std::error_code error;
    const bool first = std::filesystem::is_directory(paths[0], error);
    if (first != std::filesystem::is_directory(paths[1], error))
        throw CToolError::UsageError("diff compares two files or two folders, not one of each");
    return first;
}

// True when the worlds differ. The request for a picture goes in before the run, because the
// picture comes out of the same run as the comparison. Nothing is written or printed here until
// the run has succeeded.
bool DiffWorlds(const CCommandLine& commandLine)
{
    const std::vector<std::string>& paths = commandLine.GetInputPaths();
    std::optional<CWorldDiff::PictureRequest> picture;
    if (!commandLine.GetOutputPath().empty())
        picture = CWorldDiff::PictureRequest{commandLine.GetSelection(), commandLine.GetZoom()};
    // Tested before the run, so that a bad layer does not cost the comparison of two whole
    // folders. With eight layers, 7 passes and 8 is refused.
    if (picture && picture->layer >= CGeoGrid::MAX_LAYERS)
        throw CToolError::UsageError("bad layer " + std::to_string(picture->layer) +
                                     " (a region has layers 0 to 7)");
    CWorldDiff world(paths[0], paths[1], picture);
    // One region that could not be compared makes the whole result trouble: the worlds could be
    // called neither the same nor different.
    if (!world.Run())
        throw CToolError::FileError(paths[1], "not every region could be compared");
    // Without a region in either folder there is nothing to draw, and the output must not be
    // opened for an empty image.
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

// Every failure is trouble, a file's as a usage error's.
int RunDiff(const CCommandLine& commandLine)
{
    // The check of the output and the test for folders stand inside the try as well, so that their
    // errors also leave with status 2.
    try
    {
        RequireNoneIsAnInput({commandLine.GetOutputPath()}, FilesRead(commandLine.GetInputPaths()));
        const bool different = AreFolders(commandLine.GetInputPaths()) ? DiffWorlds(commandLine)
                                                                       : DiffRegions(commandLine);
        // Different is 1, the number that a file error has for the other verbs, which is why the
        // handlers below must move errors to 2.
        return different ? DIFF_DIFFERENT : DIFF_SAME;
    }
    catch (const CToolError& e)
    {
        // This handler comes before the one for std::exception, from which CToolError derives: the
        // other would take what() as the detail and put a file's name in front of it a second
        // time. WithStatus keeps the text and the kind of the error.
        throw e.WithStatus(DIFF_TROUBLE);
    }
    catch (const std::bad_alloc&)
    {
        // Handled here and not left to RunOnFile, whose error would carry status 1 and read as
        // "different".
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
    // Only std::bad_alloc is turned into an error here; a CToolError or another exception goes on
    // to the caller as it is.
    try
    {
        return verb.run(commandLine);
    }
    catch (const std::bad_alloc&)
    {
        throw CToolError::FileError(commandLine.GetInputPath(), "Out of memory.");
    }
}

// Such verbs share the last usage line instead of having one each.
bool TakesNothing(const Verb& verb)
{
    return verb.files == VerbFiles::NONE && verb.options.empty();
}

// Stands for each part of a style that adds no markup.
std::string Unchanged(const std::string& text)
{
    return text;
}

// The style behind UsageLines without arguments, which the help prints.
constexpr UsageStyle PLAIN_USAGE = {Unchanged, Unchanged, Unchanged};

// Options follow the files in table order. For info, "geodata info FILE|DIR..." gets " [--json",
// then " | --csv" as the first is joined to the second, then "]". For export-raw, where both are
// required, it ends in " --layer N -o OUT.raw" without brackets.
std::string UsageOf(const Verb& verb, const UsageStyle& style)
{
    const std::string files = s_fileUsage[static_cast<int>(verb.files)];
    std::string line = style.command(std::string("geodata ") + verb.name);
    // The table's text starts with a space; it is cut off and added again outside the style, so
    // that markup encloses the words alone.
    if (!files.empty())
        line += " " + style.value(files.substr(1));
    // Set when the option before shares its brackets with this one.
    bool joined = false;
    for (const VerbOption& option : verb.options)
    {
        // Joined is asked first, so the second option of a pair opens no bracket of its own.
        line += joined ? " | " : option.required ? " " : " [";
        line += style.option(option.name);
        if (option.value)
            line += " " + style.value(option.value);
        joined = option.orNext;
        // The first of a pair leaves the bracket open for the second to close. Both must therefore
        // agree on being required, and the last option of a verb must not be joined to a next one.
        if (!joined && !option.required)
            line += "]";
    }
    return line;
}

// The man page tells of this option in the verb's own text.
VerbOption Untold(VerbOption option)
{
    // Works on a copy, so render keeps its text. The name, value, setter and conditions stay, and
    // world takes the option on the same terms.
    option.man.clear();
    return option;
}
} // namespace

// The table is built on the first call and not changed afterwards, so pointers to its verbs and
// options stay good for the rest of the run; FindVerb, FindOption and the completion scripts rely
// on that. The named options are copied into each verb that lists them, so a change to one of them
// reaches both render and world.
const std::vector<Verb>& AllVerbs()
{
    // The options that render and world share.
    const VerbOption layer{.name = "--layer",
                           .value = "N",
                           .orNext = true,
                           .apply = &CCommandLine::SetLayer,
                           .man = {"The layer to show, 0 or more (default 0)."}};
    // Must stand right after layer in an option list: the orNext of layer joins it to whatever
    // comes next, in the brackets of the usage and in the exclusions of the zsh script.
    const VerbOption blockType{
        .name = "--blocktype",
        .apply = &CCommandLine::SetBlockType,
        .man = {"The map of block kinds (flat, complex, multi-layer) in place of a layer. Not",
                "together with *--layer* or *--hillshade*."}};
    const VerbOption hillshade{
        .name = "--hillshade",
        .apply = &CCommandLine::SetHillshade,
        .excludes = {"--blocktype"},
        .man = {
            "Shades the layer's relief as *gdaldem hillshade -compute_edges* does on the layer",
            "north up (row 0 north, at the top of the picture), with the same light, z factor and",
            "scale."}};
    // This option and the next three name --hillshade in needs, as they only set how the shading
    // is done. Their values are single capital letters, which the completion scripts read as typed
    // by the user, so a shell offers nothing after them.
    const VerbOption azimuth{
        .name = "--azimuth",
        .value = "A",
        .apply = &CCommandLine::SetAzimuth,
        .needs = {"--hillshade"},
        .man = {
            "The direction of the light in degrees, measured clockwise from the top of the picture",
            "(north): the default 315 lights the picture from its upper left, as the viewer's",
            "Relief shading does."}};
    const VerbOption altitude{.name = "--altitude",
                              .value = "E",
                              .apply = &CCommandLine::SetAltitude,
                              .needs = {"--hillshade"},
                              .man = {"The height of the light, 0 to 90 degrees (default 45)."}};
    const VerbOption zFactor{.name = "--zfactor",
                             .value = "Z",
                             .apply = &CCommandLine::SetZFactor,
                             .needs = {"--hillshade"},
                             .man = {"What the heights are multiplied by, above 0 (default 1)."}};
    const VerbOption scale{.name = "--scale",
                           .value = "S",
                           .apply = &CCommandLine::SetScale,
                           .needs = {"--hillshade"},
                           .man = {"How many height units wide a cell is, above 0 (default 32)."}};
    const VerbOption enhanced{
        .name = "--enhanced",
        .apply = &CCommandLine::SetEnhanced,
        .man = {
            "Stretches the picture's scale to the values that it holds, as the viewer's enhanced",
            "view does: the grey scale, or with *--palette relief* the tint over the heights that",
            "the picture shows."}};
    // The value is more than a text for the usage: the completion scripts split it at "|" and
    // offer grey and relief. A new palette has to be named here and taken by SetPalette.
    const VerbOption palette{
        .name = "--palette",
        .value = "grey|relief",
        .apply = &CCommandLine::SetPalette,
        .man = {
            "*relief* colours the layer's heights, as the viewer's Colour relief does: from deep",
            "blue at the lowest height that its cells hold through green and brown to white at",
            "the highest, the same height in the same colour whatever its block kind; black where",
            "a cell holds no height of the layer (a flat block above layer 0, a multi-layer cell",
            "with fewer values). With *--hillshade*, the colours are lit by the shading and the",
            "PNG is RGB. Not with *--blocktype*. Default grey."}};

    // An entry gives the name, the files it takes, its options, its function, its help lines and,
    // when true at the end, that it is hidden. Options show in the usage in the order listed.
    // Values also steer the completion scripts: a dot means a path, "0-9" ten words, "1|2|4|8"
    // four. In the texts a comma starts a new line, while two literals without one between them
    // make a single line. A hidden verb can still be run, as FindVerb finds it.
    static const std::vector<Verb> verbs = {
        {"info",
         VerbFiles::FILES_OR_FOLDERS,
         {{.name = "--json",
           .orNext = true,
           .apply = &CCommandLine::SetJson,
           .man = {"Prints one JSON object a line instead (JSON Lines), in UTF-8; bytes of the "
                   "path that",
                   "are not UTF-8 read U+FFFD. A file that cannot be read gives",
                   "{\"path\": ..., \"error\": ...}."}},
          {.name = "--csv",
           .apply = &CCommandLine::SetCsv,
           .man = {"Prints a table instead, one row a file after a header line: path, region "
                   "(_X_Y_ of a",
                   "file so named), layers, flat, complex, multilayer, the smallest and largest "
                   "height of",
                   "each of the eight layers (empty beyond the layer count) and error (empty, or "
                   "the error",
                   "of a file that cannot be read)."}}},
         RunInfo,
         {"the file's size, header bytes, layer count, blocks of each kind and",
          "the range of heights of every layer; --json prints one JSON object,",
          "in UTF-8: bytes of the path that are not UTF-8 read U+FFFD. A DIR stands",
          "for its .dat files; several files print a report each, headed by its name,",
          "--json one object a line, --csv a table with a header; a file that fails",
          "gives its error there too"}},
        {"render",
         VerbFiles::ONE_OR_MORE,
         {layer,
          blockType,
          {.name = "--zoom",
           .value = "1|2|4|8",
           .apply = &CCommandLine::SetZoom,
           .man = {"The zoom divisor (default 1): the picture is 2048 / _zoom_ pixels square."}},
          hillshade,
          azimuth,
          altitude,
          zFactor,
          scale,
          enhanced,
          palette,
          {.name = "--compression",
           .value = "0-9",
           .apply = &CCommandLine::SetCompression,
           .man = {"Packs the PNG at that zlib level, the up filter kept, 9 the smallest file. By "
                   "default the",
                   "PNG is packed fast (the up filter and run-length matches)."}},
          {.name = "-o",
           .value = "OUT.png|DIR",
           .required = true,
           .apply = &CCommandLine::SetOutput,
           .man =
               {"The output file, or the output folder: with several files, or a name that ends in",
                "_/_. Required."}}},
         RunRender,
         {"the viewer's picture of a layer (default 0) or of the block kinds, at a",
          "zoom divisor (default 1), as an 8-bit palette PNG; --enhanced stretches",
          "the picture's scale to the values it holds. The PNG is packed fast;",
          "--compression N packs it at zlib level N, 9 the smallest;",
          "--hillshade shades the layer's relief as gdaldem hillshade -compute_edges",
          "does on the layer north up, lit from azimuth A (default 315: the upper left;",
          "degrees clockwise from the top of the picture) and altitude E (default 45)",
          "degrees, heights times Z (default 1) over cells S (default 32) height units wide;",
          "--palette relief colours the layer's heights from deep blue through green",
          "and brown to white over its range of heights (--enhanced: the picture's),",
          "black where a cell holds none; with --hillshade, lit by it as an RGB PNG.",
          "With several FILEs, or a DIR that ends in \"/\", -o names a folder (made when",
          "missing) that takes NAME.png for each NAME.dat, rendered on all cores; a file",
          "that fails is told and the others written"}},
        {"world",
         VerbFiles::FILES_OR_FOLDERS,
         {Untold(layer),
          Untold(blockType),
          {.name = "--zoom",
           .value = "1|2|4|8|16|32|64",
           .apply = &CCommandLine::SetZoom,
           .man = {"The zoom divisor (default 8): each region is 2048 / _zoom_ pixels square."}},
          Untold(hillshade),
          Untold(azimuth),
          Untold(altitude),
          Untold(zFactor),
          Untold(scale),
          Untold(enhanced),
          Untold(palette),
          {.name = "-o",
           .value = "OUT.vrt|OUT.png|OUT.tif",
           .required = true,
           .apply = &CCommandLine::SetOutput}},
         RunWorld,
         {"the regions X_Y.dat of the folders and files as one map, north up, region",
          "X east and Y south: OUT.vrt a GDAL VRT of the layer (or the block kinds)",
          "through the driver, absent regions masked; OUT.png and OUT.tif the world's",
          "picture with render's options at a zoom divisor (default 8), on all cores,",
          "--enhanced over the whole world's values, the relief shading without seams;",
          "absent regions transparent in the PNG, masked in the Cloud-Optimised",
          "GeoTIFF, which carries the world's geotransform. Other files are told and",
          "left out, a region that fails is told and the others drawn"}},
        {"export-raw",
         VerbFiles::ONE,
         {{.name = "--layer", .value = "N", .required = true, .apply = &CCommandLine::SetLayer},
          {.name = "-o", .value = "OUT.raw", .required = true, .apply = &CCommandLine::SetOutput}},
         RunExportRaw,
         {"one layer as 2048 x 2048 signed 16-bit little-endian values, no header"}},
        {"diff",
         VerbFiles::TWO,
         {{.name = "--json",
           .apply = &CCommandLine::SetJson,
           .man = {"Prints all of it as one JSON object, every rectangle included."}},
          {.name = "--layer",
           .value = "N",
           .apply = &CCommandLine::SetLayer,
           .needs = {"-o"},
           .man =
               {"The layer of the picture (default 0); it must be below the larger layer count."}},
          {.name = "--zoom",
           .value = "1|2|4|8",
           .apply = &CCommandLine::SetZoom,
           .needs = {"-o"},
           .man = {"The picture's zoom divisor (default 1): a pixel is changed when any of its",
                   "_zoom_ × _zoom_ cells is. A world's picture takes the next larger power of two "
                   "while",
                   "its longer side would exceed 8192 pixels."}},
          {.name = "-o",
           .value = "OUT.png",
           .apply = &CCommandLine::SetOutput,
           .man =
               {"Writes the picture of the change of a layer as an 8-bit palette PNG, legend-free:",
                "the unchanged cells as _A_'s grey picture of the layer with its contrast cut to "
                "5/8",
                "(grey), raised cells red and lowered cells blue, from a dull to a bright shade as "
                "the",
                "change grows towards the layer's largest (a value that appears counts as the "
                "largest",
                "rise, one that disappears as the largest fall), and yellow on the border of each "
                "block",
                "whose kind changed. Of worlds, regions added are green, regions removed purple "
                "and",
                "places that neither has black."}}},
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
        {"--man-page", VerbFiles::NONE, {}, RunManPage, {}, true},
    };
    return verbs;
}

// "--zoom 1|2|4|8" for an option with a value, "--json" for a flag.
std::string OptionUsage(const VerbOption& option)
{
    return option.value ? std::string(option.name) + " " + option.value : option.name;
}

// Compares the whole name, so "rend" does not find render. Hidden verbs are found as well. Null
// for an unknown name, which the caller must test for.
const Verb* FindVerb(const std::string& name)
{
    for (const Verb& verb : AllVerbs())
        if (name == verb.name)
            return &verb;
    return nullptr;
}

// Looks only among this verb's options, since one name can differ between verbs: --zoom goes up to
// 64 for world and to 8 for render. Null when the verb has no such option; otherwise the pointer
// lives as long as the verb.
const VerbOption* FindOption(const Verb& verb, const std::string& name)
{
    for (const VerbOption& option : verb.options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// The plain form, for a terminal; the other overload takes the markup.
std::string UsageLines()
{
    return UsageLines(PLAIN_USAGE);
}

// Verbs with files or options get a line each in table order. Those that take nothing are gathered
// in one line put at the end, "geodata --help | --version".
std::string UsageLines(const UsageStyle& style)
{
    std::string lines;
    std::string alone;
    for (const Verb& verb : AllVerbs())
    {
        // Skipped before the test below, as the hidden verbs take nothing either and would join
        // the shared last line.
        if (verb.hidden)
            continue;
        // The first verb that takes nothing opens the shared line with the tool's name, styled as
        // a command; the later ones are added to it in the style of options.
        if (!TakesNothing(verb))
            lines += UsageOf(verb, style) + "\n";
        else if (alone.empty())
            alone = style.command(std::string("geodata ") + verb.name);
        else
            alone += " | " + style.option(verb.name);
    }
    return lines + alone + "\n";
}

// Only a verb that takes files goes through RunOnFile, whose error names an input path. The others
// have no input to name, so running out of memory leaves them as std::bad_alloc.
int RunCommand(const CCommandLine& commandLine)
{
    const Verb& verb = commandLine.GetVerb();
    return verb.files != VerbFiles::NONE ? RunOnFile(verb, commandLine) : verb.run(commandLine);
}
