#pragma once

#include "base/MessageBox.h"

#include <string>
#include <vector>

// A message-box host for tests: remembers every box and answers with a chosen button. It
// installs itself for its lifetime and puts the previous host back afterwards.
class CRecordingMessageBox : public IMessageBoxHost
{
public:
    struct Box
    {
        std::string text;
        UINT type;
    };

    CRecordingMessageBox();
    ~CRecordingMessageBox() override;

    int Show(const std::string& text, UINT type) override;

    std::vector<Box> m_boxes;
    int m_answer = IDOK;

private:
    IMessageBoxHost* m_previous;
};
