/*
 * Provides a profile without a settings store behind it, whose contents can be set up and
 * inspected directly through m_values.
 */
#pragma once

#include "framework/Profile.h"

#include <map>
#include <string>
#include <utility>

// Settings held in memory, for tests.
class CMemoryProfile : public IProfile
{
public:
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = {}) const override;
    // Adds the entry or replaces its value.
    void WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value) override;
    // Replaces the whole section; if an entry is listed twice, the later value stays.
    void WriteProfileSection(const std::string& section,
                             const std::vector<ProfileEntry>& entries) override;

    // Every value, keyed by section and entry.
    std::map<std::pair<std::string, std::string>, std::string> m_values;
};
