#pragma once

#include <string>
#include <vector>

class IProfile;

// The recent-file list: the paths of the files opened last, newest first, kept in the profile
// section "Recent File List" as the entries "File1", "File2", ... An empty entry is unused.
class CRecentFileList
{
public:
    static constexpr const char* SECTION = "Recent File List";
    static constexpr const char* ENTRY_PREFIX = "File";
    // How long a menu text's path may be before its directory part is shortened.
    static constexpr int DEFAULT_DISPLAY_LENGTH = 30;

    explicit CRecentFileList(int nSize = 8, int nMaxDisplayLength = DEFAULT_DISPLAY_LENGTH);

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    // The full path of entry nIndex (0 the newest), empty when unused.
    const std::string& operator[](int nIndex) const { return m_arrNames[nIndex]; }

    // Puts the file's absolute path first: moved up when it is already listed, otherwise added,
    // the oldest entry falling off a full list.
    void Add(const std::string& pathName);
    // Removes entry nIndex; the later entries move up.
    void Remove(int nIndex);

    void ReadList(const IProfile& profile);
    // Replaces the section with the used entries.
    void WriteList(IProfile& profile) const;

    // The path of entry nIndex as a menu shows it: shortened to the display length where
    // possible by replacing directories after the first with "...", the file name kept whole.
    std::string GetDisplayName(int nIndex) const;
    // "&1 " and the display name, with any "&" doubled so that it is not taken as a mnemonic.
    std::string GetMenuText(int nIndex) const;

private:
    static std::string EntryName(int nIndex);

    std::vector<std::string> m_arrNames;
    int m_nMaxDisplayLength;
};
