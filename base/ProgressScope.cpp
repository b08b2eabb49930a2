/*
 * Forwards a step's progress to a window from the installed factory; without a window each call
 * does nothing.
 */
#include "base/ProgressScope.h"

namespace
{
ProgressWindowFactory g_factory = nullptr;
}

CProgressScope::CProgressScope(const char* caption) : m_wnd(g_factory ? g_factory() : nullptr)
{
    if (m_wnd)
        m_wnd->SetText(caption);
}

CProgressScope::~CProgressScope()
{
    // The window may already have gone while its object lives on; m_wnd frees the object
    // afterwards.
    if (m_wnd && m_wnd->HasWindow())
        m_wnd->OnCancel();
}

void CProgressScope::SetPercent(double percent)
{
    if (m_wnd)
        m_wnd->SetPercent(percent);
}

ProgressWindowFactory AfxSetProgressWindowFactory(ProgressWindowFactory factory)
{
    const ProgressWindowFactory previous = g_factory;
    g_factory = factory;
    return previous;
}
