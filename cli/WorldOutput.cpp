/*
 * Picks the output's kind from its extension and has the bytes made by a function in a separate
 * module that is loaded at run time. VrtFile and EncodePicture each fill a request for Write,
 * which loads the module through LoadEntry on its first call and keeps the function for later
 * ones. A failed load and an error that the module returns both come out as std::runtime_error.
 */
#include "cli/WorldOutput.h"

#include "cli/WorldWriterEntry.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <strings.h>

namespace
{
namespace fs = std::filesystem;

constexpr const char* MODULE_NAME = "geodata-gdal.so";

// Where the module lies: in the installed tree, the package's private folder, found from the
// program's own folder so that any install prefix works; in the build tree, beside the program.
// Never through the library search path, which the environment could point elsewhere.
std::vector<fs::path> ModuleCandidates()
{
    // With an error code read_symlink does not throw; an unreadable link gives no candidates, and
    // LoadEntry then names just the module in its error.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path folder = program.parent_path();
    return {(folder / GEODATA_GDAL_MODULE_DIR / MODULE_NAME).lexically_normal(),
            folder / MODULE_NAME};
}

std::string ModuleError(const std::string& text)
{
    return "not written, since the tool's GDAL module " + text;
}

WorldWriteEntry LoadEntry()
{
    const std::vector<fs::path> candidates = ModuleCandidates();
    for (const fs::path& candidate : candidates)
    {
        std::error_code error;
        // The first candidate that exists decides: if it fails to load, that is the error, and the
        // next one is not tried.
        if (!fs::exists(candidate, error))
            continue;
        // Kept loaded for the rest of the run: GDAL is not made to be unloaded.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW makes an unresolved symbol fail here, with a message, rather than in the middle
        // of a write.
        if (!module)
            throw std::runtime_error(ModuleError("cannot be loaded: " + std::string(::dlerror())));
        void* entry = ::dlsym(module, WORLD_WRITE_ENTRY);
        if (!entry)
            throw std::runtime_error(
                ModuleError(candidate.string() + " has no " + WORLD_WRITE_ENTRY));
        return reinterpret_cast<WorldWriteEntry>(entry);
    }
    std::string looked;
    for (const fs::path& candidate : candidates)
        looked += (looked.empty() ? "" : " or ") + candidate.string();
    throw std::runtime_error(
        ModuleError("is missing: there is no " + (looked.empty() ? MODULE_NAME : looked)));
}

std::vector<BYTE> Write(const WorldWriteRequest& request)
{
    // Initialised once, even with several threads. If LoadEntry throws, the static stays unset and
    // the next call tries again.
    static const WorldWriteEntry s_entry = LoadEntry();
    std::vector<BYTE> bytes;
    std::string error;
    if (!s_entry(request, bytes, error))
        throw std::runtime_error(error);
    return bytes;
}
} // namespace

std::optional<CWorldWriter::Kind> CWorldOutput::KindOf(const std::string& path)
{
    // Only the last extension counts: "map.tif.png" is a PNG. A name that is just ".png" has no
    // extension and gives nullopt.
    const std::string extension = fs::path(path).extension().string();
    const struct
    {
        const char* extension;
        CWorldWriter::Kind kind;
    } kinds[] = {{".vrt", CWorldWriter::Kind::VRT},
                 {".png", CWorldWriter::Kind::PNG},
                 {".tif", CWorldWriter::Kind::TIF},
                 {".tiff", CWorldWriter::Kind::TIF}};
    for (const auto& entry : kinds)
        if (strcasecmp(extension.c_str(), entry.extension) == 0)
            return entry.kind;
    return std::nullopt;
}

std::vector<BYTE> CWorldOutput::VrtFile(const CRegionWorld& world,
                                        const std::vector<CRegionWorld::Region>& regions,
                                        int selection)
{
    // The fields go by position; the picture stays null for a VRT, as the world and its regions do
    // for a picture.
    return Write({CWorldWriter::Kind::VRT, &world, &regions, selection, nullptr});
}

std::vector<BYTE> CWorldOutput::EncodePicture(const CWorldPicture& picture, CWorldWriter::Kind kind)
{
    return Write({kind, nullptr, nullptr, 0, &picture});
}
