#include "base/FullPath.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The folder that the system reaches through path, or empty when it reaches none.
fs::path Resolved(const fs::path& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? fs::path(real.get()) : fs::path();
}
} // namespace

std::string AfxFullPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code ignored;
    const fs::path absolute = fs::absolute(path, ignored);
    if (absolute.empty())
        return path;
    // "a/lnk/.." is the folder above the one lnk leads to, which only the system knows.
    const std::vector<fs::path> parts(absolute.begin(), absolute.end());
    const auto lastParent = std::find(parts.rbegin(), parts.rend(), fs::path(".."));
    if (lastParent == parts.rend())
        return absolute.lexically_normal().string();
    fs::path head, tail;
    for (auto part = parts.begin(); part != lastParent.base(); ++part)
        head /= *part;
    for (auto part = lastParent.base(); part != parts.end(); ++part)
        tail /= *part;
    const fs::path folder = Resolved(head);
    // A folder that is not there is named as written; opening it fails all the same.
    if (folder.empty())
        return absolute.string();
    return tail.empty() ? folder.string() : (folder / tail).lexically_normal().string();
}
