/*
 * Turns a write request into the output's bytes behind an unmangled, noexcept function: the kind
 * selects the VRT text or the encoded picture, and a standard exception becomes false plus its
 * message.
 */
#include "cli/WorldWriterEntry.h"

#include <new>
#include <stdexcept>
#include <type_traits>

// The tool finds this by name with dlsym; everything else in the module stays hidden.
extern "C" __attribute__((visibility("default"))) bool
geodata_gdal_write_world(const WorldWriteRequest& request, std::vector<BYTE>& bytes,
                         std::string& error) noexcept
{
    try
    {
        // Each kind dereferences its own pointers alone, so the others are not read.
        if (request.kind == CWorldWriter::Kind::VRT)
        {
            const std::string text =
                CWorldWriter::VrtText(*request.world, *request.regions, request.selection);
            bytes.assign(text.begin(), text.end());
        }
        else
            bytes = CWorldWriter::EncodePicture(*request.picture, request.kind);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        error = "there is not enough memory for the picture";
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    return false;
}
// dlsym checks no types, so a signature that differs from WorldWriteEntry has to fail here.
static_assert(std::is_same_v<decltype(&geodata_gdal_write_world), WorldWriteEntry>);
