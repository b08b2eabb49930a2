#pragma once

#include "base/Types.h"

#include <string>

// Message-box types and icons, with the framework's values.
enum : UINT
{
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNO = 0x04,
    MB_TYPEMASK = 0x0F,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
};

enum : int
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Where message boxes appear: the window layer installs one that shows a real box; without one
// the text goes to standard error.
class IMessageBoxHost
{
public:
    virtual ~IMessageBoxHost() = default;
    virtual int Show(const std::string& text, UINT type) = 0;
};

// Shows a modal message box. A box of type MB_OK or MB_OKCANCEL without an icon gets the
// exclamation icon, as the framework gives it.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);

// Installs the host of all later boxes (null restores standard error); returns the previous one.
IMessageBoxHost* AfxSetMessageBoxHost(IMessageBoxHost* host);
