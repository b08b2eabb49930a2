#pragma once

#include <string>

// Whether the two paths lead to one file (the same device and inode), through links and hard
// links alike. False when either names nothing.
bool AfxIsSameFile(const std::string& first, const std::string& second);
