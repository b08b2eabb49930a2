/*
 * Splits a name given to GDAL into a path and a choice of heights or kinds, and builds the name of
 * the kinds view.
 */
#include "gdal/VelmoraName.h"

#include <cpl_string.h>

#include <string_view>

namespace
{
constexpr std::string_view KINDS_SUFFIX = ":kinds";
}

bool CVelmoraName::HasPrefix(const char* name)
{
    return STARTS_WITH_CI(name, PREFIX);
}

std::optional<CVelmoraName> CVelmoraName::Parse(const char* name)
{
    if (!HasPrefix(name))
        return CVelmoraName(name, false);
    const std::string_view rest = std::string_view(name).substr(std::string_view(PREFIX).size());
    // Without an opening quote the whole rest is the path, so Velmora:a.dat:kinds asks for the
    // heights of a file called a.dat:kinds.
    if (rest.empty() || rest.front() != '"')
        return rest.empty() ? std::nullopt : std::optional(CVelmoraName(std::string(rest), false));
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string path(rest.substr(1, close - 1));
    const std::string_view after = rest.substr(close + 1);
    if (after.empty())
        return CVelmoraName(path, false);
    // Must match exactly, case included, although the prefix ignores case.
    if (after == KINDS_SUFFIX)
        return CVelmoraName(path, true);
    return std::nullopt;
}

std::string CVelmoraName::KindsName(const std::string& path)
{
    return std::string(PREFIX) + '"' + path + '"' + std::string(KINDS_SUFFIX);
}
