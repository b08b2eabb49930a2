#pragma once

#include "framework/FileDialog.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// A file-dialog host for tests: remembers every request and answers each from a queue of
// scripted answers, a path to confirm or nullopt to cancel; with the queue empty it cancels.
// It installs itself for its lifetime and puts the previous host back afterwards.
class CScriptedFileDialog : public IFileDialogHost
{
public:
    struct Shown
    {
        bool bOpen;
        FileDialogRequest request;
    };

    CScriptedFileDialog();
    ~CScriptedFileDialog() override;

    bool GetOpenFileName(FileDialogRequest& request) override;
    bool GetSaveFileName(FileDialogRequest& request) override;

    std::deque<std::optional<std::string>> m_answers;
    std::vector<Shown> m_shown;

private:
    bool Answer(bool bOpen, FileDialogRequest& request);

    IFileDialogHost* m_previous;
};
