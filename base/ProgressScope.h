#pragma once

#include <memory>

// The window that shows a long step's progress. The viewer provides it; without one (the
// command-line tool, the core tests) a step runs with no window at all.
class IProgressWindow
{
public:
    virtual ~IProgressWindow() = default;
    virtual bool HasWindow() const = 0;
    virtual void SetPercent(double percent) = 0;
    virtual void SetText(const char* text) = 0;
    virtual void OnCancel() = 0;
};

using ProgressWindowFactory = std::unique_ptr<IProgressWindow> (*)();

// Held as a local object by a long step: shows the progress window with a caption while it
// lives, and takes the window away when it goes out of scope, also during unwinding.
class CProgressScope
{
public:
    explicit CProgressScope(const char* caption);
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;
    virtual ~CProgressScope();

    void SetPercent(double percent);

    // True while a long step of the calling thread holds a scope: windows that could end the
    // step's data wait. Steps of other threads (a world's regions read in the background) own
    // their data, and whoever started them waits for them.
    static bool IsAnyOpen() { return s_openScopes > 0; }

private:
    // Counts the scope from before its window is made until after the window is gone.
    struct COpenCount
    {
        COpenCount() { ++s_openScopes; }
        ~COpenCount() { --s_openScopes; }
    };

    // Loads may run on several threads at once (batch work); only the viewer's show windows.
    static inline thread_local int s_openScopes = 0;
    COpenCount m_openCount;
    std::unique_ptr<IProgressWindow> m_wnd;
};

// Installs what makes the windows of later scopes (null: no window); returns the previous.
ProgressWindowFactory AfxSetProgressWindowFactory(ProgressWindowFactory factory);
