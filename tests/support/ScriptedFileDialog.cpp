/*
 * Both dialog calls go through Answer, which logs the request and then takes the next scripted
 * answer.
 */
#include "tests/support/ScriptedFileDialog.h"

CScriptedFileDialog::CScriptedFileDialog() : m_previous(AfxSetFileDialogHost(this)) {}

CScriptedFileDialog::~CScriptedFileDialog()
{
    AfxSetFileDialogHost(m_previous);
}

bool CScriptedFileDialog::GetOpenFileName(FileDialogRequest& request)
{
    return Answer(true, request);
}

bool CScriptedFileDialog::GetSaveFileName(FileDialogRequest& request)
{
    return Answer(false, request);
}

bool CScriptedFileDialog::Answer(bool bOpen, FileDialogRequest& request)
{
    // Copied before fileName is overwritten below, so m_shown keeps the name the caller passed in.
    m_shown.push_back({bOpen, request});
    if (m_answers.empty())
        return false;
    const std::optional<std::string> answer = m_answers.front();
    m_answers.pop_front();
    // A scripted cancel is used up too, and leaves request unchanged.
    if (!answer)
        return false;
    request.fileName = *answer;
    return true;
}
