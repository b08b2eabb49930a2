#pragma once

#include <string>

// The absolute, lexically normal form of path (relative paths are taken from the current
// directory; links are not resolved). An empty path stays empty.
std::string AfxFullPath(const std::string& path);
