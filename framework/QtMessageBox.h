#pragma once

#include "base/MessageBox.h"

#include <string>

// Message boxes as real Qt boxes, captioned with the application's title.
class CQtMessageBox : public IMessageBoxHost
{
public:
    explicit CQtMessageBox(std::string caption) : m_caption(std::move(caption)) {}

    int Show(const std::string& text, UINT type) override;

private:
    std::string m_caption;
};
