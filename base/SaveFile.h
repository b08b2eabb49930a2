#pragma once

#include "base/File.h"

#include <string>

// A file written in full or not at all: Open creates a new temporary file beside the chosen one,
// and only Commit puts it in place of the chosen name. A file that is never committed (a write
// failed, an exception left the scope) is removed, and an earlier file of the chosen name stays
// as it was. When no file can be made beside it (a folder closed to new files), an existing
// writable file is written in place instead, as a plain CFile writes it: a failed write then
// leaves it part-written. Error texts name the chosen file, never the temporary one nor the
// file that a link names.
//
// The folder is found once, as the system resolves the chosen name, and held open: the
// temporary file is made in it with O_EXCL and written, given its mode and synced through that
// one descriptor, then renamed within the same folder, which is synced after. A replaced file
// gives the new one its permissions, never its set-user-id, set-group-id or sticky bits.
class CSaveFile : public CFile
{
public:
    CSaveFile() = default;
    // A file that never replaces `input` (the file a program has read, under any of its names):
    // Open refuses it as a file it may not write.
    explicit CSaveFile(std::string input) : m_strInput(std::move(input)) {}
    // Removes the temporary file unless it was committed.
    ~CSaveFile() override;

    // openFlags must ask to create for writing (modeCreate | modeWrite). False, with the reason
    // in *error, when the chosen name cannot be written: its folder is missing or closed to us,
    // or it is a read-only file or not a regular file. A link is followed to the file it names,
    // which is made when it does not exist yet.
    bool Open(const std::string& path, UINT openFlags, CFileException* error = nullptr) override;

    // Makes sure the file's bytes are on the disk, closes it and renames it over the chosen
    // name. Raises CFileException; the chosen name is then unchanged.
    void Commit();

    // The temporary file until it is committed or removed; empty while writing in place.
    const std::string& GetTemporaryPath() const { return m_strTempPath; }

private:
    // 0 once the file to write is open, else the errno value that says why it is not.
    int OpenForTarget(const std::string& chosen);
    // 0 once m_nFolder is the folder of the file that writing to path changes and m_strName its
    // name there, links followed; else the errno value.
    int FindTarget(const std::string& path);
    // 0 once a new temporary file is open in the folder, else the errno value.
    int CreateTemporary(bool replaces, mode_t mode);
    void RemoveTemporary();
    void CloseFolder();

    std::string m_strInput;
    // The folder of the file that is written, held open from Open until Commit or the end.
    int m_nFolder = -1;
    // The name of the chosen file within the folder, and of the temporary one.
    std::string m_strName;
    std::string m_strTempName;
    std::string m_strTempPath;
};
