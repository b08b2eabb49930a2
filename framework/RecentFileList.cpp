#include "framework/RecentFileList.h"

#include "base/FullPath.h"
#include "framework/Profile.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr std::string_view ELLIPSIS = "/...";

// Shortens an absolute path to at most maxLength characters where that is possible: the first
// directory, "/...", then as many of the last directories as fit, and the file name. Gives the
// file name alone when not even "/first/.../name" fits.
std::string AbbreviateName(const std::string& path, std::size_t maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const std::size_t nameStart = path.rfind('/') + 1; // 0 without a separator
    const std::string name = path.substr(nameStart);
    if (maxLength < name.size())
        return name;
    // The part kept at the front: the first directory, unless the file is in the root.
    std::size_t volumeEnd = 0;
    if (nameStart > 1)
        volumeEnd = path.find('/', 1);
    if (maxLength < volumeEnd + ELLIPSIS.size() + 1 + name.size())
        return name;
    std::size_t tail = volumeEnd;
    while (volumeEnd + ELLIPSIS.size() + (path.size() - tail) > maxLength)
        tail = path.find('/', tail + 1);
    return path.substr(0, volumeEnd).append(ELLIPSIS).append(path, tail);
}

std::string DoubleAmpersands(const std::string& text)
{
    std::string doubled;
    for (const char c : text)
    {
        doubled += c;
        if (c == '&')
            doubled += c;
    }
    return doubled;
}

} // namespace

CRecentFileList::CRecentFileList(int nSize, int nMaxDisplayLength)
    : m_arrNames(static_cast<std::size_t>(nSize)), m_nMaxDisplayLength(nMaxDisplayLength)
{
}

void CRecentFileList::Add(const std::string& pathName)
{
    const std::string fullPath = AfxFullPath(pathName);
    auto found = std::find(m_arrNames.begin(), m_arrNames.end() - 1, fullPath);
    std::move_backward(m_arrNames.begin(), found, found + 1);
    m_arrNames.front() = fullPath;
}

void CRecentFileList::Remove(int nIndex)
{
    std::move(m_arrNames.begin() + nIndex + 1, m_arrNames.end(), m_arrNames.begin() + nIndex);
    m_arrNames.back().clear();
}

void CRecentFileList::ReadList(const IProfile& profile)
{
    for (int i = 0; i < GetSize(); ++i)
        m_arrNames[i] = profile.GetProfileString(SECTION, EntryName(i));
}

void CRecentFileList::WriteList(IProfile& profile) const
{
    std::vector<ProfileEntry> entries;
    for (int i = 0; i < GetSize(); ++i)
        if (!m_arrNames[i].empty())
            entries.emplace_back(EntryName(i), m_arrNames[i]);
    profile.WriteProfileSection(SECTION, entries);
}

std::string CRecentFileList::GetDisplayName(int nIndex) const
{
    return AbbreviateName(m_arrNames[nIndex], static_cast<std::size_t>(m_nMaxDisplayLength));
}

std::string CRecentFileList::GetMenuText(int nIndex) const
{
    return "&" + std::to_string(nIndex + 1) + " " + DoubleAmpersands(GetDisplayName(nIndex));
}

std::string CRecentFileList::EntryName(int nIndex)
{
    return ENTRY_PREFIX + std::to_string(nIndex + 1);
}
