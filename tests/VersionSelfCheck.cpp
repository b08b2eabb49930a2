// version_self_check replace|delete: replaces its own program file with one of another version,
// or deletes it, then prints the version that it reads of itself and the version of the file now
// at its path ("0.0" for none), as "self file".
#include "app/VersionInfo.h"
#include "res/VersionBlock.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr LanguageAndCodePage US_ENGLISH[] = {{1033, 1252}};
constexpr VersionFields REPLACEMENT{{1, 12, 3, 4}, {1, 12, 3, 4}, US_ENGLISH, "replacement"};

// A new file under the program's name, moved into place as an update would do it.
bool ReplaceFile(const std::filesystem::path& path)
{
    const std::vector<BYTE> bytes = TagVersionBlock(BuildVersionBlock(REPLACEMENT));
    const std::filesystem::path next = path.string() + ".new";
    std::ofstream(next, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::error_code error;
    std::filesystem::rename(next, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    // The program carries the version block only when it names it.
    static_cast<void>(EmbeddedVersionBlock());
    if (argc != 2)
        return 2;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return 1;
    const bool bChanged = std::strcmp(argv[1], "replace") == 0 ? ReplaceFile(self)
                          : std::strcmp(argv[1], "delete") == 0
                              ? std::filesystem::remove(self, error)
                              : false;
    if (!bChanged)
        return 1;
    std::printf("%s %s\n", CVersionInfo(nullptr).GetFileVersionString().c_str(),
                CVersionInfo(self.c_str()).GetFileVersionString().c_str());
    return 0;
}
