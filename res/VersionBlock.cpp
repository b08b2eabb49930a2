#include "res/VersionBlock.h"

#include <array>

namespace
{

constexpr VersionNumber PROJECT_VERSION{GEOVIEW_VERSION_MAJOR, GEOVIEW_VERSION_MINOR,
                                        GEOVIEW_VERSION_PATCH, GEOVIEW_VERSION_TWEAK};
constexpr LanguageAndCodePage US_ENGLISH_WESTERN[] = {{1033, 1252}};
constexpr VersionFields PROGRAM_VERSION{
    PROJECT_VERSION,
    PROJECT_VERSION,
    US_ENGLISH_WESTERN,
    "Kaldris ][ GeoData viewer",
};

constexpr std::vector<BYTE> TaggedProgramBlock()
{
    return TagVersionBlock(BuildVersionBlock(PROGRAM_VERSION));
}

template <std::size_t Size> constexpr std::array<BYTE, Size> ToArray(const std::vector<BYTE>& bytes)
{
    std::array<BYTE, Size> array{};
    for (std::size_t i = 0; i < Size; ++i)
        array[i] = bytes[i];
    return array;
}

// The only copy of the tagged block in the program, in a section of its own; kept even when
// nothing reads it, since the version reader finds it in the program file, not in memory.
[[gnu::used, gnu::retain,
  gnu::section(GEOVIEW_VERSION_SECTION)]] constexpr auto TAGGED_PROGRAM_BLOCK =
    ToArray<TaggedProgramBlock().size()>(TaggedProgramBlock());

} // namespace

const void* EmbeddedVersionBlock()
{
    return TAGGED_PROGRAM_BLOCK.data() + VERSION_TAG_SIZE + sizeof(DWORD);
}
