/*
 * Maps each path to the stamp its file had and a weak reference to its layout, in one process-wide
 * table under one mutex.
 */
#include "gdal/OpenLayouts.h"

#include <map>
#include <mutex>

namespace
{
struct Kept
{
    COpenLayouts::Stamp stamp;
    std::weak_ptr<const CRecordLayout> layout;
};

std::mutex g_keeping;
// Under g_keeping.
std::map<std::string, Kept> g_kept;
} // namespace

std::optional<COpenLayouts::Stamp> COpenLayouts::Stamp::Of(const std::string& path)
{
    VSIStatBufL stat;
    if (VSIStatL(path.c_str(), &stat) != 0)
        return std::nullopt;
    return Stamp{static_cast<vsi_l_offset>(stat.st_size), stat.st_mtime};
}

std::shared_ptr<const CRecordLayout> COpenLayouts::Find(const std::string& path)
{
    // Taken before the lock, so that a slow file system does not hold up other threads.
    const std::optional<Stamp> now = Stamp::Of(path);
    std::lock_guard lock(g_keeping);
    const auto kept = g_kept.find(path);
    if (!now || kept == g_kept.end() || !(kept->second.stamp == *now))
        return nullptr;
    // Null once the last holder has let go, which the caller sees as not found.
    return kept->second.layout.lock();
}

void COpenLayouts::Keep(const std::string& path, const Stamp& stamp,
                        const std::shared_ptr<const CRecordLayout>& layout)
{
    std::lock_guard lock(g_keeping);
    // Clears dead entries of all paths, so that the map does not grow with every file once opened.
    std::erase_if(g_kept, [](const auto& entry) { return entry.second.layout.expired(); });
    g_kept[path] = Kept{stamp, layout};
}
