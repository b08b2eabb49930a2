#pragma once

#include <string>
#include <utility>
#include <vector>

// An entry of a section and its value.
using ProfileEntry = std::pair<std::string, std::string>;

// The application's settings: named values in sections. The window layer keeps them in the
// settings file of the program; tests use CMemoryProfile.
class IProfile
{
public:
    virtual ~IProfile() = default;

    // The value of entry in section, or defaultValue when there is none.
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& defaultValue = {}) const = 0;
    virtual void WriteProfileString(const std::string& section, const std::string& entry,
                                    const std::string& value) = 0;
    // Replaces the section, with all its entries, by these entries in one change.
    virtual void WriteProfileSection(const std::string& section,
                                     const std::vector<ProfileEntry>& entries) = 0;
};
