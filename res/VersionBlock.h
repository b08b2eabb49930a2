#pragma once

#include "framework/VersionResource.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The four 16-bit parts of a version, most significant first: 0.8.0.0 is {0, 8, 0, 0}.
using VersionNumber = std::array<WORD, 4>;

struct LanguageAndCodePage
{
    WORD language;
    WORD codePage;
};

// What a version block says: the fixed versions, the translations, and the strings of the first
// translation's table.
struct VersionFields
{
    VersionNumber fileVersion;
    VersionNumber productVersion;
    std::span<const LanguageAndCodePage> translations;
    std::string_view productName;
};

// The program's own version block, as the program file carries it (the size is its first WORD).
const void* EmbeddedVersionBlock();

namespace VersionBlockWriter
{

constexpr WORD BINARY_VALUE = 0;
constexpr WORD TEXT_VALUE = 1;

using Bytes = std::vector<BYTE>;

constexpr void AppendWord(Bytes& out, std::size_t value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8 & 0xFF));
}

constexpr void AppendDword(Bytes& out, DWORD value)
{
    AppendWord(out, value & 0xFFFF);
    AppendWord(out, value >> 16);
}

// ASCII text as UTF-16LE with its terminating zero.
constexpr void AppendText(Bytes& out, std::string_view text)
{
    for (const char c : text)
        AppendWord(out, static_cast<unsigned char>(c));
    AppendWord(out, 0);
}

constexpr void PadToDword(Bytes& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

constexpr DWORD HighDword(const VersionNumber& v)
{
    return static_cast<DWORD>(v[0]) << 16 | v[1];
}

constexpr DWORD LowDword(const VersionNumber& v)
{
    return static_cast<DWORD>(v[2]) << 16 | v[3];
}

constexpr std::string VersionText(const VersionNumber& v)
{
    std::string text;
    for (const WORD part : v)
    {
        if (!text.empty())
            text += '.';
        std::string digits;
        for (unsigned rest = part; digits.empty() || rest != 0; rest /= 10)
            digits.insert(digits.begin(), static_cast<char>('0' + rest % 10));
        text += digits;
    }
    return text;
}

// The key of a string table: language and code page as eight hex digits, "040904e4".
constexpr std::string TableKey(WORD language, WORD codePage)
{
    constexpr std::string_view hex = "0123456789abcdef";
    const DWORD both = static_cast<DWORD>(language) << 16 | codePage;
    std::string key;
    for (int shift = 28; shift >= 0; shift -= 4)
        key += hex[both >> shift & 0xF];
    return key;
}

// One node at the next 32-bit boundary: header, key, padding, value, then whatever children
// writes; its wLength is set once the children are in.
template <class Children>
constexpr void AppendNode(Bytes& out, std::string_view key, WORD type, WORD valueLength,
                          const Bytes& value, Children children)
{
    PadToDword(out);
    const std::size_t start = out.size();
    AppendWord(out, 0);
    AppendWord(out, valueLength);
    AppendWord(out, type);
    AppendText(out, key);
    PadToDword(out);
    out.insert(out.end(), value.begin(), value.end());
    children(out);
    const std::size_t length = out.size() - start;
    out[start] = static_cast<BYTE>(length & 0xFF);
    out[start + 1] = static_cast<BYTE>(length >> 8 & 0xFF);
}

constexpr void NoChildren(Bytes&) {}

constexpr void AppendString(Bytes& out, std::string_view name, std::string_view text)
{
    Bytes value;
    AppendText(value, text);
    AppendNode(out, name, TEXT_VALUE, static_cast<WORD>(text.size() + 1), value, NoChildren);
}

constexpr Bytes FixedFileInfo(const VersionFields& fields)
{
    Bytes info;
    for (const DWORD value : {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, HighDword(fields.fileVersion),
                              LowDword(fields.fileVersion), HighDword(fields.productVersion),
                              LowDword(fields.productVersion), DWORD{0x3F}, DWORD{0},
                              VOS__WINDOWS32, VFT_APP, DWORD{0}, DWORD{0}, DWORD{0}})
        AppendDword(info, value);
    return info;
}

constexpr Bytes TranslationTable(const VersionFields& fields)
{
    Bytes table;
    for (const LanguageAndCodePage& pair : fields.translations)
    {
        AppendWord(table, pair.language);
        AppendWord(table, pair.codePage);
    }
    return table;
}

constexpr void AppendStringFileInfo(Bytes& out, const VersionFields& fields)
{
    const auto strings = [&](Bytes& table)
    {
        AppendString(table, "FileVersion", VersionText(fields.fileVersion));
        AppendString(table, "ProductName", fields.productName);
        AppendString(table, "ProductVersion", VersionText(fields.productVersion));
    };
    const LanguageAndCodePage& first = fields.translations.front();
    const auto tables = [&](Bytes& info)
    { AppendNode(info, TableKey(first.language, first.codePage), TEXT_VALUE, 0, {}, strings); };
    AppendNode(out, "StringFileInfo", TEXT_VALUE, 0, {}, tables);
}

constexpr void AppendVarFileInfo(Bytes& out, const VersionFields& fields)
{
    const Bytes table = TranslationTable(fields);
    const auto vars = [&](Bytes& info)
    {
        AppendNode(info, "Translation", BINARY_VALUE, static_cast<WORD>(table.size()), table,
                   NoChildren);
    };
    AppendNode(out, "VarFileInfo", TEXT_VALUE, 0, {}, vars);
}

} // namespace VersionBlockWriter

// The VS_VERSIONINFO block of fields: the fixed information, a StringFileInfo with FileVersion,
// ProductName and ProductVersion for the first translation, and a VarFileInfo with all of them.
constexpr std::vector<BYTE> BuildVersionBlock(const VersionFields& fields)
{
    using namespace VersionBlockWriter;
    const auto children = [&](Bytes& out)
    {
        if (!fields.translations.empty())
            AppendStringFileInfo(out, fields);
        AppendVarFileInfo(out, fields);
    };
    Bytes block;
    AppendNode(block, "VS_VERSION_INFO", BINARY_VALUE, sizeof(VS_FIXEDFILEINFO),
               FixedFileInfo(fields), children);
    return block;
}

// block as a program file carries it: behind the tag and its size.
constexpr std::vector<BYTE> TagVersionBlock(const std::vector<BYTE>& block)
{
    std::vector<BYTE> tagged;
    for (const BYTE masked : VERSION_TAG_MASKED)
        tagged.push_back(static_cast<BYTE>(masked ^ VERSION_TAG_MASK));
    VersionBlockWriter::AppendDword(tagged, static_cast<DWORD>(block.size()));
    tagged.insert(tagged.end(), block.begin(), block.end());
    return tagged;
}
