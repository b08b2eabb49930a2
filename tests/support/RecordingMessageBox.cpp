/*
 * Each recorder keeps the host it displaced, so nested recorders must be destroyed in reverse
 * order.
 */
#include "tests/support/RecordingMessageBox.h"

CRecordingMessageBox::CRecordingMessageBox() : m_previous(AfxSetMessageBoxHost(this)) {}

CRecordingMessageBox::~CRecordingMessageBox()
{
    AfxSetMessageBoxHost(m_previous);
}

int CRecordingMessageBox::Show(const std::string& text, UINT type)
{
    m_boxes.push_back({text, type});
    return m_answer;
}
