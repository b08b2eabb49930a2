/*
 * Checks CVersionInfo and the version functions GetFileVersionInfoSize, GetFileVersionInfo and
 * VerQueryValue against this test program's own file and against files put together here.
 * BuildVersionBlock makes a block and TagVersionBlock puts a tag and a size before it, by which
 * the reader finds it among other bytes. The tests plant, surround or damage such blocks, write
 * the result to a scratch directory and read it back. The two versions in play, 0.8 for the
 * program and 1.12 for OTHER_VERSION, show which block was found. The tests on the program file
 * need Linux, as they use its ELF layout and /proc.
 */
#include "app/VersionInfo.h"
#include "framework/VersionResource.h"
#include "res/VersionBlock.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<BYTE>;

// parts has to point at four words, the major number first. A failure is reported at the line in
// here, so callers that loop add a SCOPED_TRACE to show which case it was.
void ExpectVersion(const WORD* parts, const VersionNumber& expected)
{
    EXPECT_EQ((VersionNumber{parts[0], parts[1], parts[2], parts[3]}), expected);
}

// The state expected when no block was found: the version arrays can still be read and hold zeros,
// and selecting a translation fails and leaves the index at 0.
void ExpectNoVersion(CVersionInfo& info)
{
    EXPECT_EQ(info.GetFileVersionString(), "0.0");
    ExpectVersion(info.GetFileVersion(), {0, 0, 0, 0});
    ExpectVersion(info.GetProductVersion(), {0, 0, 0, 0});
    EXPECT_EQ(info.GetTranslationCount(), 0);
    EXPECT_FALSE(info.SetTranslation(1033, 1252));
    EXPECT_EQ(info.GetTranslationIndex(), 0);
}

std::u16string StoredText(const void* value, UINT characters)
{
    // The length counts UTF-16 units, two bytes each, and includes the terminator that
    // VerQueryValue reports. Copying the bytes avoids any demand on the alignment of value.
    std::u16string text(characters, u'\0');
    std::memcpy(text.data(), value, characters * 2);
    return text;
}

// Offset of the node whose key is key, found by its UTF-16 key (6 bytes behind the node start).
std::size_t NodeOffset(const Bytes& block, std::string_view key)
{
    Bytes pattern;
    VersionBlockWriter::AppendText(pattern, key);
    const auto at = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
    // A fatal assertion cannot be used in a function that returns a value, so a key that is not
    // found is only recorded here.
    EXPECT_NE(at, block.end()) << key;
    // Three words stand before the key. The damage cases below rely on the first, at offset 0,
    // being the node's length and the second, at offset 2, the length of its value.
    return static_cast<std::size_t>(at - block.begin()) - 6;
}

// Writes the low byte first, as the block stores its words.
void SetWord(Bytes& bytes, std::size_t offset, WORD value)
{
    bytes[offset] = static_cast<BYTE>(value & 0xFF);
    bytes[offset + 1] = static_cast<BYTE>(value >> 8);
}

// Each test gets its own scratch directory. Writing twice under one name replaces the first file,
// which the loops below make use of.
class VersionInfoFile : public ::testing::Test
{
protected:
    std::string Write(const Bytes& bytes, const std::string& name = "file.bin")
    {
        const std::string path = m_dir.File(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a reader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    const CScratchDir m_dir{"version-info-test"};
};

constexpr LanguageAndCodePage THREE_TRANSLATIONS[] = {{1031, 1252}, {1033, 1252}, {1036, 1252}};
// 65535 is the largest value that a version part can hold.
constexpr VersionFields OTHER_VERSION{{1, 12, 3, 4}, {2, 0, 65535, 7}, THREE_TRANSLATIONS, "other"};

TEST(VersionInfo, OwnProgramFileReadsTheProjectVersion)
{
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        CVersionInfo info(name);
        EXPECT_EQ(info.GetFileVersionString(), "0.8");
        ExpectVersion(info.GetFileVersion(), {0, 8, 0, 0});
        ExpectVersion(info.GetProductVersion(), {0, 8, 0, 0});
        EXPECT_EQ(info.GetTranslationCount(), 1);
        // The file has a single translation at index 0, and a failed search also leaves the index
        // at 0, so only the return value tells the two apart. Language and code page both have to
        // match: 1033 with 1200 is refused.
        EXPECT_FALSE(info.SetTranslation(1036, 1252));
        EXPECT_EQ(info.GetTranslationIndex(), 0);
        EXPECT_TRUE(info.SetTranslation(1033, 1252));
        EXPECT_EQ(info.GetTranslationIndex(), 0);
        EXPECT_FALSE(info.SetTranslation(1033, 1200));
    }
}

TEST(VersionInfo, ProgramFileHoldsExactlyTheEmbeddedBlock)
{
    const std::string self = GetModuleFileName();
    ASSERT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe"));
    const auto* embedded = static_cast<const BYTE*>(EmbeddedVersionBlock());
    const DWORD size = GetFileVersionInfoSize(self.c_str(), nullptr);
    // The block starts with its own length as a little-endian word, so the size reported for the
    // file has to equal that word.
    ASSERT_EQ(size, embedded[0] | embedded[1] << 8);
    Bytes block(size);
    ASSERT_TRUE(GetFileVersionInfo(self.c_str(), 0, size, block.data()));
    EXPECT_EQ(block, Bytes(embedded, embedded + size));
    // A buffer one byte too small is refused instead of being filled in part.
    EXPECT_FALSE(GetFileVersionInfo(self.c_str(), 0, size - 1, block.data()));

    void* value = nullptr;
    UINT length = 0;
    // The key joins language and code page in hex: 1033 is 0409 and 1252 is 04E4. The second query
    // writes the same key in lower case and has to find the node as well.
    ASSERT_TRUE(
        VerQueryValue(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length));
    EXPECT_EQ(StoredText(value, length), std::u16string(u"0.8.0.0\0", 8));
    ASSERT_TRUE(
        VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\ProductName", &value, &length));
    EXPECT_EQ(StoredText(value, length), std::u16string(u"Kaldris ][ GeoData viewer\0", 26));
    EXPECT_FALSE(VerQueryValue(block.data(), "\\VarFileInfo\\Nothing", &value, &length));
    // The node exists but holds only children and no value, so the query fails.
    EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo", &value, &length));
}

// Standard output of a shell command.
std::string Output(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If the command cannot be started the result is empty, which matches none of the expected
    // outputs.
    if (pipe == nullptr)
        return output;
    char buffer[256];
    // Lines longer than the buffer arrive in pieces and are joined again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    ::pclose(pipe);
    return output;
}

// A copy of a program that links the version block replaces or deletes its own file while it
// runs: it still reads its own version from the image that runs, while its path reads the file
// that is there now.
TEST_F(VersionInfoFile, RunningProgramReadsItsOwnImageAfterItsFileIsReplacedOrDeleted)
{
    struct Case
    {
        const char* change;
        const char* versions; // the running program's, then its path's
    };
    // The running program reports 0.8 in both cases. Its path gives 1.12 once another file has
    // taken its place and 0.0 once nothing is there.
    const Case cases[] = {{"replace", "0.8 1.12\n"}, {"delete", "0.8 0.0\n"}};
    for (const Case& c : cases)
    {
        const std::filesystem::path program = m_dir.Path() / "program";
        // Works on a copy, since the program changes its own file. Overwriting is allowed because
        // the replaced file from the first round is still there in the second.
        std::filesystem::copy_file(VERSION_SELF_CHECK, program,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(Output("'" + program.string() + "' " + c.change), c.versions) << c.change;
    }
}

// A copy of this program with another tagged block planted early in the file: the version still
// comes from the program's version section, and only once that section has another name does
// the search of the whole file find the planted block first.
TEST_F(VersionInfoFile, ProgramFileGivesTheBlockOfItsVersionSection)
{
    std::ifstream in(GetModuleFileName(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes planted = TagVersionBlock(BuildVersionBlock(OTHER_VERSION));
    constexpr std::size_t PLANTED_AT = 1024;
    ASSERT_GT(program.size(), PLANTED_AT + planted.size());
    // The planted block overwrites bytes and does not insert any, so the offsets in the ELF
    // headers still lead to the version section.
    std::copy(planted.begin(), planted.end(), program.begin() + PLANTED_AT);
    CVersionInfo sectioned(Write(program, "sectioned").c_str());
    EXPECT_EQ(sectioned.GetFileVersionString(), "0.8");

    // sizeof counts the terminator as well, so only a name that ends there matches and not a
    // longer one that begins the same way.
    const std::string_view section(GEOVIEW_VERSION_SECTION, sizeof(GEOVIEW_VERSION_SECTION));
    auto name = std::search(program.begin(), program.end(), section.begin(), section.end());
    ASSERT_NE(name, program.end());
    // Changes every occurrence, since the name can also stand elsewhere in the file, for instance
    // as a string constant. Size - 2 is the offset of the last character before the terminator, so
    // the name keeps its length, and the increment moves the next search past this match.
    for (; name != program.end();
         name = std::search(name, program.end(), section.begin(), section.end()))
        *(name++ + section.size() - 2) = 'X';
    CVersionInfo searched(Write(program, "searched").c_str());
    EXPECT_EQ(searched.GetFileVersionString(), "1.12");
}

// An ELF header whose section table, names or version section lie outside the file or are
// absurdly large sends the reader to the search of the whole file, which finds the block.
TEST_F(VersionInfoFile, DamagedElfHeadersFallBackToTheSearch)
{
    std::ifstream in(GetModuleFileName(), std::ios::binary);
    const Bytes program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 64-bit ELF header is 64 bytes long, and the cases write as far as byte 63.
    ASSERT_GE(program.size(), 64u);
    const auto setAt = [](Bytes& b, std::size_t offset, std::uint64_t value, std::size_t size)
    {
        // Stores the value in little-endian order, one byte for each step of 8 bits.
        for (std::size_t i = 0; i < size; ++i)
            b[offset + i] = static_cast<BYTE>(value >> (8 * i));
    };
    // Offsets in the 64-bit ELF header: e_shoff 40, e_shnum 60, e_shstrndx 62.
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"section table past the end", [&](Bytes& b) { setAt(b, 40, b.size() + 4096, 8); }},
        {"section table far past the end", [&](Bytes& b) { setAt(b, 40, ~std::uint64_t{0}, 8); }},
        {"too many sections", [&](Bytes& b) { setAt(b, 60, 0xFFFF, 2); }},
        {"no sections", [&](Bytes& b) { setAt(b, 60, 0, 2); }},
        {"names section out of range", [&](Bytes& b) { setAt(b, 62, 0xFFFE, 2); }},
        {"cut inside the section table", [&](Bytes& b) { b.erase(b.end() - 100, b.end()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes damaged = program;
        c.damage(damaged);
        CVersionInfo info(Write(damaged, "damaged").c_str());
        // No foreign block is planted here, so the search of the whole file ends at the program's
        // own block and the version stays 0.8.
        EXPECT_EQ(info.GetFileVersionString(), "0.8");
    }
}

TEST_F(VersionInfoFile, FilesWithoutABlockReadZero)
{
    const std::string missing = m_dir.File("missing.exe");
    const std::string empty = Write({}, "empty");
    const std::string small = Write({'M', 'Z', 0, 1, 2, 3}, "small");
    const std::string strayTag = Write(TagVersionBlock({1, 2, 3}), "stray");
    // Covers a path that was never written, an empty file, one too short for a block, a tag
    // followed by three bytes that form no block, and a directory.
    for (const std::string& name : {missing, empty, small, strayTag, m_dir.Path().string()})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetFileVersionInfoSize(name.c_str(), nullptr), 0u);
        CVersionInfo info(name.c_str());
        ExpectNoVersion(info);
    }
}

TEST_F(VersionInfoFile, BlockAmongOtherBytesIsFoundPastAStrayTag)
{
    // 37 bytes in front put the tags at an odd offset, so the search cannot depend on alignment.
    // The 11 bytes at the end make sure that the size comes from the block and not from the end of
    // the file.
    Bytes file(37, 0xCC);
    const Bytes stray = TagVersionBlock({1, 2, 3, 4, 5, 6, 7, 8});
    file.insert(file.end(), stray.begin(), stray.end());
    const Bytes tagged = TagVersionBlock(BuildVersionBlock(OTHER_VERSION));
    file.insert(file.end(), tagged.begin(), tagged.end());
    file.insert(file.end(), 11, 0xEE);

    const std::string name = Write(file);
    CVersionInfo info(name.c_str());
    EXPECT_EQ(info.GetFileVersionString(), "1.12");
    ExpectVersion(info.GetFileVersion(), {1, 12, 3, 4});
    ExpectVersion(info.GetProductVersion(), {2, 0, 65535, 7});
    EXPECT_EQ(info.GetTranslationCount(), 3);
    // The constructor has already looked for 1036/1252, the third pair.
    EXPECT_EQ(info.GetTranslationIndex(), 2);
    EXPECT_TRUE(info.SetTranslation(1033, 1252));
    EXPECT_EQ(info.GetTranslationIndex(), 1);
    // A failed search does more than return false: it sets the index back from 1 to 0.
    EXPECT_FALSE(info.SetTranslation(1033, 1251));
    EXPECT_EQ(info.GetTranslationIndex(), 0);

    // "1.12.3.4" leaves its string node off a 32-bit boundary: the next one is found past padding.
    Bytes block(GetFileVersionInfoSize(name.c_str(), nullptr));
    ASSERT_TRUE(
        GetFileVersionInfo(name.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    void* value = nullptr;
    UINT length = 0;
    // 040704e4 is 1031 and 1252 in hex, the first pair of THREE_TRANSLATIONS.
    ASSERT_TRUE(
        VerQueryValue(block.data(), "\\StringFileInfo\\040704e4\\ProductName", &value, &length));
    EXPECT_EQ(StoredText(value, length), std::u16string(u"other\0", 6));
}

// Damaged blocks, each given as a change to a good tagged block. The reader must stay inside the
// bytes it was given (the sanitizer build checks it) and report what it still can.
TEST_F(VersionInfoFile, DamagedBlocksReadSafely)
{
    const Bytes good = TagVersionBlock(BuildVersionBlock(OTHER_VERSION));
    // Offset of the root node: the tag and the DWORD with the block's size come before it.
    constexpr std::size_t BLOCK = VERSION_TAG_SIZE + sizeof(DWORD);
    // Offsets are looked up in the undamaged block. They hold for the copies because the cases
    // that use them change bytes in place and keep the length.
    const auto node = [&](std::string_view key) { return NodeOffset(good, key); };
    // The signature follows the root's header, its 32-byte key and 2 bytes of padding.
    constexpr std::size_t SIGNATURE = BLOCK + 40;
    const DWORD size = static_cast<DWORD>(good.size() - BLOCK);

    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* version;
        std::optional<int> translations; // none: whatever the damaged walk still finds
    };
    // The expected pairs show how far damage reaches. A broken root or size loses everything. A
    // wrong signature loses only the fixed version, and the 3 translations are still found. Damage
    // further down the tree leaves 1.12 but no translations: a StringFileInfo of length 0, for
    // example, gives the walk no step to the node behind it.
    const Case cases[] = {
        {"cut inside the block", [](Bytes& b) { b.erase(b.end() - 10, b.end()); }, "0.0", 0},
        {"size field beyond the file",
         [&](Bytes& b) { SetWord(b, VERSION_TAG_SIZE, static_cast<WORD>(size + 4)); }, "0.0", 0},
        {"root length beyond the data",
         [&](Bytes& b) { SetWord(b, BLOCK, static_cast<WORD>(size + 8)); }, "0.0", 0},
        {"root length shorter than a header", [&](Bytes& b) { SetWord(b, BLOCK, 2); }, "0.0", 0},
        {"root value beyond the root", [&](Bytes& b) { SetWord(b, BLOCK + 2, 0xFFFF); }, "0.0", 0},
        {"root key unterminated",
         [&](Bytes& b) { std::fill(b.begin() + BLOCK + 6, b.end(), BYTE{'A'}); }, "0.0", 0},
        {"bad fixed-info signature", [&](Bytes& b) { b[SIGNATURE] ^= 1; }, "0.0", 3},
        {"fixed info too short", [&](Bytes& b) { SetWord(b, BLOCK + 2, 8); }, "0.0", {}},
        {"sibling of zero length", [&](Bytes& b) { SetWord(b, node("StringFileInfo"), 0); }, "1.12",
         0},
        {"child longer than its parent", [&](Bytes& b) { SetWord(b, node("Translation"), 0x7FFF); },
         "1.12", 0},
        {"child shorter than its key", [&](Bytes& b) { SetWord(b, node("VarFileInfo"), 10); },
         "1.12", 0},
        {"translation value beyond its node",
         [&](Bytes& b) { SetWord(b, node("Translation") + 2, 200); }, "1.12", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so the damage does not add up.
        Bytes damaged = good;
        c.damage(damaged);
        CVersionInfo info(Write(damaged).c_str());
        EXPECT_EQ(info.GetFileVersionString(), c.version);
        if (c.translations)
        {
            EXPECT_EQ(info.GetTranslationCount(), *c.translations);
        }
    }
}

} // namespace
