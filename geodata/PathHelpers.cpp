/*
 * Splits paths purely as text at the last separator, without asking the file system, and builds
 * the proposed export name from the two halves.
 */
#include "geodata/PathHelpers.h"

#include <string_view>

namespace
{

constexpr char SEPARATOR = '/';

// Where the final component of path begins.
std::size_t FindFileName(std::string_view path)
{
    const std::size_t lastSeparator = path.rfind(SEPARATOR);
    return lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
}

} // namespace

std::string GetPathDirectory(const char* pszPath, bool bAddSeparator)
{
    const std::string_view path(pszPath);
    if (path.empty())
        return {};
    std::string directory(path.substr(0, FindFileName(path)));
    // A loop, because separators can be doubled: "/geo//a.dat" is first cut to "/geo//" and ends
    // as "/geo".
    while (!directory.empty() && directory.back() == SEPARATOR)
        directory.pop_back();
    if (bAddSeparator)
        directory += SEPARATOR;
    return directory;
}

std::string GetPathFileName(const char* pszPath, bool bKeepExtension)
{
    std::string_view name(pszPath);
    name.remove_prefix(FindFileName(name));
    // Without a dot rfind gives npos, so substr keeps the whole name; ".dat" becomes empty.
    if (!bKeepExtension)
        name = name.substr(0, name.rfind('.'));
    return std::string(name);
}

std::string ProposeRawFileName(const std::string& docPath, int nLayer)
{
    return GetPathDirectory(docPath.c_str(), true) + GetPathFileName(docPath.c_str(), false) + "_" +
           std::to_string(nLayer) + ".raw";
}
