#pragma once

#include <string>

// The absolute form of path that names the file the system opens for it: a relative path is
// taken from the current directory, "." and repeated separators go, and a ".." goes to the folder
// above the one that the system reaches, so the part of the path up to its last ".." is
// resolved as the system resolves it (links and all) when it exists. Links after it stay as
// they are, so that the name still reads as the user wrote it. An empty path stays empty.
std::string AfxFullPath(const std::string& path);
