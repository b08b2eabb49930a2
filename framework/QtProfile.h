#pragma once

#include "framework/Profile.h"

#include <QSettings>

#include <string>

// The application's settings in the user's settings of the toolkit: on Linux the INI file
// "<organization>/<application>.conf" under $XDG_CONFIG_HOME. Sections are groups of it.
class CQtProfile : public IProfile
{
public:
    CQtProfile(const std::string& organization, const std::string& application);

    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = {}) const override;
    // Each change is written to the file at once: a section in one write. A value written again
    // unchanged leaves the file as it is.
    void WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value) override;
    void WriteProfileSection(const std::string& section,
                             const std::vector<ProfileEntry>& entries) override;

private:
    QSettings m_settings;
};
