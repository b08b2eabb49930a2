#pragma once

#include <compare>
#include <optional>
#include <string>
#include <sys/types.h>

// What makes a file the one file it is, whatever its names: its device and inode.
struct FileIdentity
{
    dev_t device;
    ino_t inode;

    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file that path leads to, through links; none when it leads to nothing.
std::optional<FileIdentity> AfxFileIdentity(const std::string& path);
