/*
 * Switches the current path of the whole process, so nested objects must be destroyed in reverse
 * order.
 */
#include "tests/support/WorkingDirectory.h"

CWorkingDirectory::CWorkingDirectory(const std::filesystem::path& dir)
    : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

CWorkingDirectory::~CWorkingDirectory()
{
    std::filesystem::current_path(m_previous);
}
