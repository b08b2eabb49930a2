/*
 * Checks and prepares the places that outputs go to, and raises a tool error naming the path that
 * will not do. Files are compared by identity and not by name, so two spellings of one file count
 * as the same.
 */
#include "cli/OutputPaths.h"

#include "base/FileException.h"
#include "base/FullPath.h"
#include "base/SameFile.h"
#include "cli/ToolError.h"
#include "geodata/RegionWorld.h"

#include <cerrno>
#include <optional>
#include <set>
#include <sys/stat.h>

bool NamesFolder(const std::string& output)
{
    return !output.empty() && output.back() == '/';
}

void MakeFolder(const std::string& folder)
{
    struct stat info = {};
    // stat follows links, so a link to a folder is accepted as one.
    if (::stat(folder.c_str(), &info) == 0)
    {
        if (!S_ISDIR(info.st_mode))
            throw CToolError::FileError(folder, "is not a folder");
        return;
    }
    if (errno == ENOENT && ::mkdir(folder.c_str(), 0777) == 0)
        return;
    // Saved at once, since the calls that build the message may change errno. It comes from stat
    // unless that said ENOENT, and then from mkdir.
    const int osError = errno;
    throw CToolError::FileError(folder, CFileException(CFileException::OsErrorToCause(osError),
                                                       osError, AfxFullPath(folder))
                                            .GetErrorMessage());
}

void RequireNoneIsAnInput(const std::vector<std::string>& outputs,
                          const std::vector<std::string>& inputs)
{
    // Each file is asked once, so that a batch of many files stays quick.
    std::set<FileIdentity> read;
    for (const std::string& input : inputs)
        if (const std::optional<FileIdentity> identity = AfxFileIdentity(input))
            read.insert(*identity);
    for (const std::string& output : outputs)
    {
        const std::optional<FileIdentity> identity = AfxFileIdentity(output);
        // An output without an identity matches no input and passes.
        if (identity && read.contains(*identity))
            throw CToolError::FileError(output, "is one of the input files, which are never "
                                                "replaced; choose another output");
    }
}

std::vector<std::string> FilesRead(const std::vector<std::string>& arguments)
{
    try
    {
        return CRegionWorld::GatherFiles(arguments);
    }
    catch (const CFileException&)
    {
        return arguments;
    }
}
