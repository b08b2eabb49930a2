/*
 * Pairs begin and end calls on the host captured at construction, so installing another host
 * midway cannot split a pair.
 */
#include "framework/WaitCursor.h"

namespace
{
IWaitCursorHost* g_host = nullptr;
}

CWaitCursor::CWaitCursor() : m_host(g_host)
{
    if (m_host)
        m_host->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    if (m_host)
        m_host->EndWaitCursor();
}

IWaitCursorHost* AfxSetWaitCursorHost(IWaitCursorHost* host)
{
    IWaitCursorHost* previous = g_host;
    g_host = host;
    return previous;
}
