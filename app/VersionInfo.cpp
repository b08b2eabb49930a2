/*
 * Loads a file's version resource into one heap buffer and takes two things from it: the table of
 * translations and the fixed file and product versions. The constructor does all the reading, so
 * the accessors work without touching the file again. The table is used in place inside the
 * buffer, while the version words are copied out.
 */
#include "app/VersionInfo.h"

#include "framework/VersionResource.h"

#include <algorithm>

namespace
{

constexpr WORD HighWord(DWORD value)
{
    return static_cast<WORD>(value >> 16);
}

constexpr WORD LowWord(DWORD value)
{
    return static_cast<WORD>(value & 0xFFFF);
}

constexpr unsigned TRANSLATION_SIZE = 4; // a WORD language and a WORD code page

// Most significant word first: 0x00000008 and 0x00020001 give 0, 8, 2, 1.
void SplitVersion(DWORD mostSignificant, DWORD leastSignificant, WORD* parts)
{
    parts[0] = HighWord(mostSignificant);
    parts[1] = LowWord(mostSignificant);
    parts[2] = HighWord(leastSignificant);
    parts[3] = LowWord(leastSignificant);
}

} // namespace

CVersionInfo::CVersionInfo(const char* fileName)
{
    // The whole path is used: a program file deeper than 259 characters still finds its block.
    const std::string path =
        fileName != nullptr && *fileName != '\0' ? std::string(fileName) : GetModuleFileName();
    DWORD handle = 0;
    m_versionDataSize = GetFileVersionInfoSize(path.c_str(), &handle);
    if (m_versionDataSize != 0)
    {
        m_versionData = std::make_unique<BYTE[]>(m_versionDataSize);
        // On failure the buffer goes too, since the null pointer is what the later steps test
        // before they query it.
        if (!GetFileVersionInfo(path.c_str(), handle, m_versionDataSize, m_versionData.get()))
        {
            m_versionData.reset();
            m_versionDataSize = 0;
        }
        ReadTranslations();
        SetTranslation(1036, 1252);
    }
    // The arrays have no initialisers and ReadFixedVersions() may return early, so they are zeroed
    // before it runs.
    std::fill(std::begin(m_fileVersion), std::end(m_fileVersion), WORD{0});
    std::fill(std::begin(m_productVersion), std::end(m_productVersion), WORD{0});
    ReadFixedVersions();
}

CVersionInfo::~CVersionInfo() = default;

void CVersionInfo::ReadTranslations()
{
    void* table = nullptr;
    UINT length = 0;
    if (m_versionData == nullptr ||
        !VerQueryValue(m_versionData.get(), "\\VarFileInfo\\Translation", &table, &length))
        return;
    // Points into m_versionData, so it is valid only as long as that buffer is kept.
    m_translations = static_cast<const WORD*>(table);
    // The length is in bytes: 8 bytes make two translations, and an incomplete entry at the end is
    // not counted.
    m_translationCount = static_cast<int>(length / TRANSLATION_SIZE);
}

void CVersionInfo::ReadFixedVersions()
{
    void* buffer = nullptr;
    UINT length = 0;
    if (m_versionData == nullptr || !VerQueryValue(m_versionData.get(), "\\", &buffer, &length))
        return;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(buffer);
    SplitVersion(info->dwFileVersionMS, info->dwFileVersionLS, m_fileVersion);
    SplitVersion(info->dwProductVersionMS, info->dwProductVersionLS, m_productVersion);
}

bool CVersionInfo::SetTranslation(unsigned short language, unsigned short codePage)
{
    // Reset before the search, so a failed call drops an earlier choice and falls back to index 0,
    // even when the table is empty.
    m_translationIndex = 0;
    if (m_versionData == nullptr)
        return false;
    for (int i = 0; i < m_translationCount; ++i)
    {
        if (m_translations[2 * i] == language && m_translations[2 * i + 1] == codePage)
        {
            m_translationIndex = i;
            return true;
        }
    }
    return false;
}

// Built from the fixed version words, so the selected translation has no influence on it.
std::string CVersionInfo::GetFileVersionString() const
{
    return std::to_string(unsigned{m_fileVersion[0]}) + "." +
           std::to_string(unsigned{m_fileVersion[1]});
}
