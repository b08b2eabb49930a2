/*
 * Sends each message box to g_host, which is never null: it starts at the standard-error host and
 * returns there when null is installed.
 */
#include "base/MessageBox.h"

#include <cstdio>

namespace
{

class CStandardErrorMessageBox : public IMessageBoxHost
{
public:
    int Show(const std::string& text, UINT) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        // Nobody is asked, so the answer is the same whatever buttons the type names.
        return IDOK;
    }
};

CStandardErrorMessageBox g_standardError;
IMessageBoxHost* g_host = &g_standardError;

UINT WithDefaultIcon(UINT type)
{
    if ((type & MB_ICONMASK) != 0)
        return type;
    const UINT buttons = type & MB_TYPEMASK;
    if (buttons == MB_OK || buttons == MB_OKCANCEL)
        return type | MB_ICONEXCLAMATION;
    // Other types, such as MB_YESNO, go on without an icon.
    return type;
}

} // namespace

int AfxMessageBox(const std::string& text, UINT type)
{
    return g_host->Show(text, WithDefaultIcon(type));
}

IMessageBoxHost* AfxSetMessageBoxHost(IMessageBoxHost* host)
{
    // The built-in host is reported as null, so handing the result back later restores it.
    IMessageBoxHost* previous = g_host == &g_standardError ? nullptr : g_host;
    g_host = host ? host : &g_standardError;
    return previous;
}
