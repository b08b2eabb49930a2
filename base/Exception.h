#pragma once

#include "base/MessageBox.h"

#include <string>

// Base of the framework's exceptions. They are thrown by value and caught by reference.
class CException
{
public:
    virtual ~CException() = default;

    // The text that the framework shows for this error.
    virtual std::string GetErrorMessage() const = 0;

    // Shows GetErrorMessage in a message box (exclamation icon by default).
    int ReportError(UINT type = MB_OK) const;
};
