#pragma once

#include "base/Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The fixed part of a version resource, the value of its root block "\".
struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VOS__WINDOWS32 = 0x00000004;
constexpr DWORD VFT_APP = 0x00000001;

// A program file carries its version block behind a 16-byte tag and a little-endian DWORD with
// the block's size. Only the tag's masked form is kept here: the reader compares masked bytes, so
// the one plain copy of the tag in a program file is the one in front of its block. The reader
// also checks that the size and the block's own header agree, so a stray copy is passed over.
constexpr std::size_t VERSION_TAG_SIZE = 16;
constexpr BYTE VERSION_TAG_MASK = 0xA5;

constexpr std::array<BYTE, VERSION_TAG_SIZE> MaskVersionTag(std::string_view tag)
{
    std::array<BYTE, VERSION_TAG_SIZE> masked{};
    for (std::size_t i = 0; i < VERSION_TAG_SIZE; ++i)
        masked[i] = static_cast<BYTE>((i < tag.size() ? tag[i] : 0) ^ VERSION_TAG_MASK);
    return masked;
}

constexpr std::array<BYTE, VERSION_TAG_SIZE> VERSION_TAG_MASKED = MaskVersionTag("GEOVIEW-VERSION");

// The section of an ELF program file that holds its tagged block, so that the reader takes only
// the file's headers and that section (a few KB) instead of searching all of the file. A file
// without the section is searched whole. A macro, since a section attribute takes a literal.
#define GEOVIEW_VERSION_SECTION "geoview_version"

// The size of the version block in fileName, 0 when the file cannot be read or has none.
// *handle (when given) is set to 0.
DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle);

// Copies the version block of fileName into data. Fails when the file has no block or len is
// smaller than the block, so that the copy is always a whole block.
BOOL GetFileVersionInfo(const char* fileName, DWORD handle, DWORD len, void* data);

// Finds the value at subBlock ("\" for the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" for the
// language and code-page pairs, "\StringFileInfo\040904e4\FileVersion" for a string, which comes
// back as stored: UTF-16LE, len in characters). block must be a whole block as
// GetFileVersionInfo gives it; everything inside it is checked against its stated lengths.
BOOL VerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* len);

// A path that opens the running program's own image: /proc/self/exe, which keeps giving the
// image that runs also after the program's file was replaced or deleted.
std::string GetModuleFileName();
