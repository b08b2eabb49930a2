#pragma once

// Shows the busy cursor: the window layer installs the host; without one nothing is shown.
class IWaitCursorHost
{
public:
    virtual ~IWaitCursorHost() = default;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// The busy cursor for the lifetime of the object, also when its scope is left by an exception.
// Scopes may nest.
class CWaitCursor
{
public:
    CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor();

private:
    IWaitCursorHost* m_host;
};

// Installs the host of later cursors (null: none); returns the previous one.
IWaitCursorHost* AfxSetWaitCursorHost(IWaitCursorHost* host);
