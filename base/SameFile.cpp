/*
 * Device and inode come from stat, which follows links; any failure gives no identity.
 */
#include "base/SameFile.h"

#include <sys/stat.h>

std::optional<FileIdentity> AfxFileIdentity(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}
