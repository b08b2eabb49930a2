#include "framework/QtProfile.h"

namespace
{

QString KeyOf(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section + "/" + entry);
}

} // namespace

CQtProfile::CQtProfile(const std::string& organization, const std::string& application)
    : m_settings(QString::fromStdString(organization), QString::fromStdString(application))
{
}

std::string CQtProfile::GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& defaultValue) const
{
    const QVariant value = m_settings.value(KeyOf(section, entry));
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void CQtProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                    const std::string& value)
{
    const QString key = KeyOf(section, entry);
    const QString text = QString::fromStdString(value);
    // Rewriting the file costs a safe save with its flush to the disk, on the way to the first
    // picture when a start opens a file from the folder of the last one.
    if (m_settings.value(key) == text)
        return;
    m_settings.setValue(key, text);
    m_settings.sync();
}

void CQtProfile::WriteProfileSection(const std::string& section,
                                     const std::vector<ProfileEntry>& entries)
{
    m_settings.remove(QString::fromStdString(section));
    for (const auto& [entry, value] : entries)
        m_settings.setValue(KeyOf(section, entry), QString::fromStdString(value));
    m_settings.sync();
}
