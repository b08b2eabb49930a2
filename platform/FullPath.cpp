/*
 * Makes a path absolute and tidies it as text, returning the input unchanged if that fails.
 */
#include "platform/FullPath.h"

#include <filesystem>

std::string AfxFullPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}
