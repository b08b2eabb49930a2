#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

// Watches the open file on the disk and reports once when it has changed: written in place, or
// replaced (a new file renamed over it, as editors and tools save). A change counts only once
// the file has held still for a moment, so that a writer that is still at work is not
// interrupted by a report of half a file. A file that is gone is waited for.
class CFileWatch : public QObject
{
public:
    using Changed = std::function<void()>;

    explicit CFileWatch(Changed changed, QObject* pParent = nullptr);

    // Watches pathName, as it stands now; an empty name watches nothing.
    void Watch(const std::string& pathName);
    const std::string& GetPathName() const { return m_pathName; }

    // How long the file must keep its size and time before a change counts.
    static constexpr int SETTLE_MS = 300;

private:
    // What tells one version of the file from another.
    struct Signature
    {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        bool operator==(const Signature&) const = default;
    };
    static std::optional<Signature> ReadSignature(const std::string& pathName);

    void OnDiskEvent();
    void OnSettleTick();
    void FollowPath();

    Changed m_changed;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::string m_pathName;
    // The version last reported or watched from; a change is a version unlike it.
    std::optional<Signature> m_known;
    // The version seen at the last tick while waiting for it to hold still.
    std::optional<Signature> m_pending;
};
