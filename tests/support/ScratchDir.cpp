/*
 * Creates a uniquely named folder and deletes its whole tree on destruction; failure to create
 * throws, failure to delete is only printed.
 */
#include "tests/support/ScratchDir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

CScratchDir::CScratchDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the real
    // path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::filesystem::filesystem_error("cannot make a scratch folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    m_path = pattern;
}

CScratchDir::~CScratchDir()
{
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
    // A destructor cannot fail the test; the folder left behind is at least named.
    if (error)
        std::fprintf(stderr, "cannot remove the scratch folder %s: %s\n", m_path.c_str(),
                     error.message().c_str());
}
