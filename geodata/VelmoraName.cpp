/*
 * Translates between the names GDAL passes in and a path with its view and layer. Parse tries the
 * forms from the plain path to the quoted one with a suffix and refuses a prefixed name that fits
 * none; Format writes the quoted form, which Parse reads back to the same path.
 */
#include "geodata/VelmoraName.h"

#include "geodata/GeoGrid.h"

#include <string_view>
#include <strings.h>

namespace
{
constexpr std::string_view LAYERS_SUFFIX = ":layers";
constexpr std::string_view LAYER_SUFFIX = ":layer";
constexpr std::string_view KINDS_SUFFIX = ":kinds";

// The quoted path at the start of `rest`, unescaped, and what follows its closing quote; nothing
// when the quote does not close.
std::optional<std::pair<std::string, std::string_view>> TakeQuotedPath(std::string_view rest)
{
    std::string path;
    for (std::size_t i = 1; i < rest.size(); ++i)
    {
        if (rest[i] == '"')
            return std::pair(std::move(path), rest.substr(i + 1));
        // Only a backslash before a quote or another backslash is dropped: `a\"b` reads as `a"b`,
        // while `a\b` keeps its backslash.
        if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\'))
            ++i;
        path += rest[i];
    }
    return std::nullopt;
}

std::string Quote(const std::string& path)
{
    std::string quoted = "\"";
    for (const char c : path)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

bool CVelmoraName::HasPrefix(const char* name)
{
    return strncasecmp(name, PREFIX, std::string_view(PREFIX).size()) == 0;
}

std::optional<CVelmoraName> CVelmoraName::Parse(const char* name)
{
    if (!HasPrefix(name))
        return CVelmoraName(name, View::HeightMap, 0);
    const std::string_view rest = std::string_view(name).substr(std::string_view(PREFIX).size());
    if (rest.empty())
        return std::nullopt;
    // Without quotes everything after the prefix is the path, so `Velmora:a.dat:kinds` asks for
    // the height map of `a.dat:kinds`.
    if (rest.front() != '"')
        return CVelmoraName(std::string(rest), View::HeightMap, 0);
    auto quoted = TakeQuotedPath(rest);
    if (!quoted)
        return std::nullopt;
    // `after` views the characters of `name`, so moving `path` out does not disturb it.
    auto& [path, after] = *quoted;
    if (after.empty())
        return CVelmoraName(std::move(path), View::HeightMap, 0);
    if (after == LAYERS_SUFFIX)
        return CVelmoraName(std::move(path), View::Layers, 0);
    if (after == KINDS_SUFFIX)
        return CVelmoraName(std::move(path), View::Kinds, 0);
    // One digit only: `:layer3` gives layer 3, while `:layer12` fails on its length and `:layer8`
    // on the range.
    if (after.size() == LAYER_SUFFIX.size() + 1 && after.starts_with(LAYER_SUFFIX) &&
        after.back() >= '0' && after.back() < '0' + CGeoGrid::MAX_LAYERS)
        return CVelmoraName(std::move(path), View::Layer, after.back() - '0');
    return std::nullopt;
}

std::string CVelmoraName::Format(const std::string& path, View view, int layer)
{
    const std::string name = PREFIX + Quote(path);
    switch (view)
    {
    case View::HeightMap:
        return name;
    case View::Layers:
        return name + std::string(LAYERS_SUFFIX);
    case View::Layer:
        // Parse reads back only layers 0 to MAX_LAYERS - 1, so `layer` must lie there.
        return name + std::string(LAYER_SUFFIX) + std::to_string(layer);
    case View::Kinds:
        return name + std::string(KINDS_SUFFIX);
    }
    return name;
}
