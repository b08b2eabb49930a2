/*
 * Keeps settings in one map whose key is the pair of section and entry.
 */
#include "framework/MemoryProfile.h"

std::string CMemoryProfile::GetProfileString(const std::string& section, const std::string& entry,
                                             const std::string& defaultValue) const
{
    const auto found = m_values.find({section, entry});
    // A value stored as an empty string is returned as such; the default is only for a missing
    // key.
    return found == m_values.end() ? defaultValue : found->second;
}

void CMemoryProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                        const std::string& value)
{
    m_values[{section, entry}] = value;
}

void CMemoryProfile::WriteProfileSection(const std::string& section,
                                         const std::vector<ProfileEntry>& entries)
{
    // Old entries go first, so those not in the new list disappear and an empty list clears the
    // section.
    std::erase_if(m_values, [&](const auto& value) { return value.first.first == section; });
    for (const auto& [entry, value] : entries)
        m_values[{section, entry}] = value;
}
