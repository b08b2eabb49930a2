#include "app/FileWatch.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

CFileWatch::CFileWatch(Changed changed, QObject* pParent)
    : QObject(pParent), m_changed(std::move(changed))
{
    m_settle.setInterval(SETTLE_MS);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { OnDiskEvent(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { OnDiskEvent(); });
    connect(&m_settle, &QTimer::timeout, this, [this] { OnSettleTick(); });
}

void CFileWatch::Watch(const std::string& pathName)
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_settle.stop();
    m_pending.reset();
    m_pathName = pathName;
    m_known = ReadSignature(pathName);
    if (pathName.empty())
        return;
    // The folder sees a file renamed over the watched one, which the file's own watch loses.
    const QString path = QFile::decodeName(pathName.c_str());
    m_watcher.addPath(QFileInfo(path).absolutePath());
    FollowPath();
}

// A replaced file is a new one: its watch is made again.
void CFileWatch::FollowPath()
{
    const QString path = QFile::decodeName(m_pathName.c_str());
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
}

void CFileWatch::OnDiskEvent()
{
    FollowPath();
    if (m_settle.isActive())
        return;
    const std::optional<Signature> now = ReadSignature(m_pathName);
    if (now != m_known)
    {
        m_pending = now;
        m_settle.start();
    }
}

void CFileWatch::OnSettleTick()
{
    const std::optional<Signature> now = ReadSignature(m_pathName);
    FollowPath();
    if (now != m_pending)
    {
        // Still being written, or replaced again: wait another moment.
        m_pending = now;
        return;
    }
    m_settle.stop();
    if (!now || now == m_known)
        return; // gone (waited for), or back as it was
    m_known = now;
    m_changed();
}

std::optional<CFileWatch::Signature> CFileWatch::ReadSignature(const std::string& pathName)
{
    struct stat info;
    if (pathName.empty() || ::stat(pathName.c_str(), &info) != 0)
        return std::nullopt;
    return Signature{
        static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
        static_cast<long long>(info.st_size),
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}
