#pragma once

#include "base/Types.h"

#include <memory>
#include <string>

// A reader of a file's version resource: its file and product versions and its translations.
class CVersionInfo
{
public:
    // Reads the version resource of fileName, or of the program's own file when fileName is null
    // or empty. A file without one reads as version 0.0.0.0 with no translations.
    explicit CVersionInfo(const char* fileName);
    virtual ~CVersionInfo();

    CVersionInfo(const CVersionInfo&) = delete;
    CVersionInfo& operator=(const CVersionInfo&) = delete;

    // Selects the translation (language, codePage); true when the table holds it. Otherwise the
    // first translation stays selected.
    bool SetTranslation(unsigned short language, unsigned short codePage);

    // The major and minor file version, "0.8".
    std::string GetFileVersionString() const;

    const WORD* GetFileVersion() const { return m_fileVersion; }
    const WORD* GetProductVersion() const { return m_productVersion; }
    int GetTranslationIndex() const { return m_translationIndex; }
    int GetTranslationCount() const { return m_translationCount; }

private:
    void ReadTranslations();
    void ReadFixedVersions();

    // Each version is the high and low word of its most significant double word, then those of
    // its least significant one.
    WORD m_productVersion[4];
    WORD m_fileVersion[4];
    int m_translationIndex = 0;
    // Language and code-page pairs inside m_versionData.
    const WORD* m_translations = nullptr;
    std::unique_ptr<BYTE[]> m_versionData;
    DWORD m_versionDataSize = 0;
    int m_translationCount = 0;
};
