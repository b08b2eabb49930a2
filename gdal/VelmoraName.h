#pragma once

#include <optional>
#include <string>

// What GDAL is asked to open: a region file's path, and whether its heights or its block-kind
// map. A plain path names the heights; `Velmora:"PATH"` the same with the driver's prefix, and
// `Velmora:"PATH":kinds` the block-kind map.
class CVelmoraName
{
public:
    static constexpr const char* PREFIX = "Velmora:";

    // True when the name carries the driver's prefix, so the driver answers for it whatever it
    // holds.
    static bool HasPrefix(const char* name);
    // The name parsed; nothing when a prefixed name is not of the forms above.
    static std::optional<CVelmoraName> Parse(const char* name);
    // The prefixed name of the file's block-kind map.
    static std::string KindsName(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    bool IsKinds() const { return m_kinds; }

private:
    CVelmoraName(std::string path, bool kinds) : m_path(std::move(path)), m_kinds(kinds) {}

    std::string m_path;
    bool m_kinds;
};
