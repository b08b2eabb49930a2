#pragma once

#include "base/ProgressScope.h"

class IFileDialogHost;
class IMessageBoxHost;
class IWaitCursorHost;

// The services that the window layer lends the framework: message boxes, the file dialogs, the
// busy cursor and the progress window. Without one (the command-line tool, a core test) the
// framework goes without: no box, no dialog, no cursor, no window.
struct AFX_HOSTS
{
    IMessageBoxHost* pMessageBox = nullptr;
    IFileDialogHost* pFileDialog = nullptr;
    IWaitCursorHost* pWaitCursor = nullptr;
    ProgressWindowFactory pProgressWindow = nullptr;
};

// Installs all four hosts for its lifetime and puts the previous ones back afterwards.
class CHostScope
{
public:
    explicit CHostScope(const AFX_HOSTS& hosts);
    ~CHostScope();
    CHostScope(const CHostScope&) = delete;
    CHostScope& operator=(const CHostScope&) = delete;

private:
    static AFX_HOSTS Install(const AFX_HOSTS& hosts);

    AFX_HOSTS m_previous;
};
