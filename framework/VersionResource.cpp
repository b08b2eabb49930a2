#include "framework/VersionResource.h"

#include <elf.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Values are handed out as pointers into the block, so the block's little-endian words must be
// the machine's own.
static_assert(std::endian::native == std::endian::little);

namespace
{

constexpr std::size_t NODE_HEADER_SIZE = 6; // wLength, wValueLength, wType
constexpr WORD TEXT_VALUE = 1;              // wType of a node whose wValueLength counts WCHARs
constexpr std::size_t TAG_PREFIX_SIZE = VERSION_TAG_SIZE + sizeof(DWORD);
constexpr std::string_view ROOT_KEY = "VS_VERSION_INFO";

WORD ReadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

DWORD ReadDword(const BYTE* p)
{
    return ReadWord(p) | static_cast<DWORD>(ReadWord(p + 2)) << 16;
}

std::size_t AlignToDword(std::size_t offset)
{
    return (offset + 3) & ~std::size_t{3};
}

// One node of a block, as offsets from the start of the block: header, key, padding, value,
// padding, children.
struct Node
{
    std::size_t keyBegin;
    std::size_t keyEnd; // at the key's terminating zero
    std::size_t valueBegin;
    std::size_t valueBytes;
    WORD valueLength; // as stored: bytes, or WCHARs for a text value
    std::size_t childrenBegin;
    std::size_t end;
};

// The node at offset, when all of it lies before limit.
std::optional<Node> ParseNode(const BYTE* block, std::size_t offset, std::size_t limit)
{
    if (offset > limit || limit - offset < NODE_HEADER_SIZE)
        return std::nullopt;
    const std::size_t length = ReadWord(block + offset);
    if (length < NODE_HEADER_SIZE || length > limit - offset)
        return std::nullopt;
    Node node{};
    node.end = offset + length;
    node.valueLength = ReadWord(block + offset + 2);
    const bool text = ReadWord(block + offset + 4) == TEXT_VALUE;
    node.keyBegin = offset + NODE_HEADER_SIZE;
    node.keyEnd = node.keyBegin;
    for (;; node.keyEnd += 2)
    {
        if (node.end - node.keyEnd < 2)
            return std::nullopt;
        if (ReadWord(block + node.keyEnd) == 0)
            break;
    }
    // A node without a value may end before the padding that would follow its key.
    node.valueBegin = std::min(AlignToDword(node.keyEnd + 2), node.end);
    node.valueBytes = text ? std::size_t{node.valueLength} * 2 : node.valueLength;
    if (node.valueBytes > node.end - node.valueBegin)
        return std::nullopt;
    node.childrenBegin = std::min(AlignToDword(node.valueBegin + node.valueBytes), node.end);
    return node;
}

bool KeyEquals(const BYTE* block, const Node& node, std::string_view key)
{
    if ((node.keyEnd - node.keyBegin) / 2 != key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
    {
        const WORD unit = ReadWord(block + node.keyBegin + 2 * i);
        const unsigned char wanted = static_cast<unsigned char>(key[i]);
        if (unit > 0x7F || std::tolower(unit) != std::tolower(wanted))
            return false;
    }
    return true;
}

std::optional<Node> FindChild(const BYTE* block, const Node& parent, std::string_view key)
{
    for (std::size_t offset = parent.childrenBegin; offset < parent.end;)
    {
        const std::optional<Node> child = ParseNode(block, offset, parent.end);
        if (!child)
            return std::nullopt;
        if (KeyEquals(block, *child, key))
            return child;
        offset = AlignToDword(child->end);
    }
    return std::nullopt;
}

std::optional<Node> ParseRoot(const BYTE* block)
{
    return ParseNode(block, 0, ReadWord(block));
}

bool IsFixedFileInfo(const BYTE* block, const Node& root)
{
    return root.valueBytes >= sizeof(VS_FIXEDFILEINFO) &&
           ReadDword(block + root.valueBegin) == VS_FFI_SIGNATURE;
}

// A version block of exactly size bytes whose root parses and carries the root key.
bool IsVersionBlock(const BYTE* block, std::size_t size)
{
    if (size < NODE_HEADER_SIZE || ReadWord(block) != size)
        return false;
    const std::optional<Node> root = ParseRoot(block);
    return root && KeyEquals(block, *root, ROOT_KEY);
}

bool MatchesTag(const BYTE* p)
{
    for (std::size_t i = 0; i < VERSION_TAG_SIZE; ++i)
        if ((p[i] ^ VERSION_TAG_MASK) != VERSION_TAG_MASKED[i])
            return false;
    return true;
}

std::vector<BYTE> ReadWholeFile(const char* fileName)
{
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return {};
    return bytes;
}

// Limits on what a section lookup reads, far above any program's, so that a damaged header
// cannot make it read much.
constexpr std::size_t MOST_SECTIONS = 4096;
constexpr std::size_t MOST_SECTION_BYTES = 1 << 16;

// count bytes at offset, or nothing when the file does not hold them all.
std::optional<std::vector<BYTE>> ReadAt(std::ifstream& in, std::uint64_t offset, std::size_t count)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()))
        return std::nullopt;
    std::vector<BYTE> bytes(count);
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count)))
        return std::nullopt;
    return bytes;
}

template <typename T> T ReadStruct(const std::vector<BYTE>& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// The bytes of the named section of a 64-bit little-endian ELF file, read with only the headers
// that find it; empty when the file is no such file, has no such section or a damaged header.
std::vector<BYTE> ReadElfSection(const char* fileName, std::string_view name)
{
    std::ifstream in(fileName, std::ios::binary);
    const std::optional<std::vector<BYTE>> header = ReadAt(in, 0, sizeof(Elf64_Ehdr));
    if (!header)
        return {};
    const auto elf = ReadStruct<Elf64_Ehdr>(*header, 0);
    if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 || elf.e_ident[EI_CLASS] != ELFCLASS64 ||
        elf.e_ident[EI_DATA] != ELFDATA2LSB || elf.e_shentsize != sizeof(Elf64_Shdr) ||
        elf.e_shnum == 0 || elf.e_shnum > MOST_SECTIONS || elf.e_shstrndx >= elf.e_shnum)
        return {};
    const std::optional<std::vector<BYTE>> table =
        ReadAt(in, elf.e_shoff, std::size_t{elf.e_shnum} * sizeof(Elf64_Shdr));
    if (!table)
        return {};
    const auto sectionAt = [&](std::size_t index)
    { return ReadStruct<Elf64_Shdr>(*table, index * sizeof(Elf64_Shdr)); };
    const Elf64_Shdr names = sectionAt(elf.e_shstrndx);
    if (names.sh_size > MOST_SECTION_BYTES)
        return {};
    const std::optional<std::vector<BYTE>> nameBytes =
        ReadAt(in, names.sh_offset, static_cast<std::size_t>(names.sh_size));
    if (!nameBytes)
        return {};
    for (std::size_t i = 0; i < elf.e_shnum; ++i)
    {
        const Elf64_Shdr section = sectionAt(i);
        if (section.sh_name >= nameBytes->size() || section.sh_type == SHT_NOBITS)
            continue;
        const char* sectionName =
            reinterpret_cast<const char*>(nameBytes->data()) + section.sh_name;
        if (strnlen(sectionName, nameBytes->size() - section.sh_name) != name.size() ||
            name.compare(0, name.size(), sectionName, name.size()) != 0)
            continue;
        if (section.sh_size > MOST_SECTION_BYTES)
            return {};
        return ReadAt(in, section.sh_offset, static_cast<std::size_t>(section.sh_size))
            .value_or(std::vector<BYTE>());
    }
    return {};
}

// The first tagged version block in the file's bytes; empty when there is none.
std::span<const BYTE> FindVersionBlock(const std::vector<BYTE>& file)
{
    for (std::size_t at = 0; file.size() - at >= TAG_PREFIX_SIZE; ++at)
    {
        const BYTE* tag = file.data() + at;
        if (!MatchesTag(tag))
            continue;
        const std::size_t size = ReadDword(tag + VERSION_TAG_SIZE);
        const BYTE* block = tag + TAG_PREFIX_SIZE;
        if (size <= file.size() - at - TAG_PREFIX_SIZE && IsVersionBlock(block, size))
            return {block, size};
    }
    return {};
}

// From the program's version section when the file has one, else from all of the file.
std::span<const BYTE> FindFileVersionBlock(const char* fileName, std::vector<BYTE>& file)
{
    // A directory opens as a stream too, with a nonsense size.
    std::error_code ignored;
    if (fileName == nullptr || !std::filesystem::is_regular_file(fileName, ignored))
        return {};
    file = ReadElfSection(fileName, GEOVIEW_VERSION_SECTION);
    if (const std::span<const BYTE> block = FindVersionBlock(file); !block.empty())
        return block;
    file = ReadWholeFile(fileName);
    return FindVersionBlock(file);
}

} // namespace

DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle)
{
    if (handle != nullptr)
        *handle = 0;
    std::vector<BYTE> file;
    return static_cast<DWORD>(FindFileVersionBlock(fileName, file).size());
}

BOOL GetFileVersionInfo(const char* fileName, DWORD, DWORD len, void* data)
{
    std::vector<BYTE> file;
    const std::span<const BYTE> block = FindFileVersionBlock(fileName, file);
    if (data == nullptr || block.empty() || len < block.size())
        return FALSE;
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* len)
{
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || len == nullptr)
        return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(block);
    std::optional<Node> node = ParseRoot(bytes);
    std::string_view path(subBlock);
    bool atRoot = true;
    while (node)
    {
        path.remove_prefix(std::min(path.find_first_not_of('\\'), path.size()));
        if (path.empty())
            break;
        const std::string_view key = path.substr(0, path.find('\\'));
        path.remove_prefix(key.size());
        node = FindChild(bytes, *node, key);
        atRoot = false;
    }
    if (!node || node->valueBytes == 0 || (atRoot && !IsFixedFileInfo(bytes, *node)))
        return FALSE;
    *buffer = const_cast<BYTE*>(bytes + node->valueBegin);
    *len = node->valueLength;
    return TRUE;
}

std::string GetModuleFileName()
{
    return "/proc/self/exe";
}
