/*
 * Exchanges the four hosts in one step: Install returns those it replaced, so the destructor
 * undoes the constructor by installing m_previous. Nested scopes must therefore end in reverse
 * order.
 */
#include "framework/HostScope.h"

#include "base/MessageBox.h"
#include "framework/FileDialog.h"
#include "framework/WaitCursor.h"

CHostScope::CHostScope(const AFX_HOSTS& hosts) : m_previous(Install(hosts)) {}

CHostScope::~CHostScope()
{
    Install(m_previous);
}

AFX_HOSTS CHostScope::Install(const AFX_HOSTS& hosts)
{
    return {AfxSetMessageBoxHost(hosts.pMessageBox), AfxSetFileDialogHost(hosts.pFileDialog),
            AfxSetWaitCursorHost(hosts.pWaitCursor),
            AfxSetProgressWindowFactory(hosts.pProgressWindow)};
}
