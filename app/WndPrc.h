#pragma once

#include "base/ProgressScope.h"

#include <memory>

class CSmoothProgressBar;
class QLabel;
class QDialog;
struct DialogTemplate;

// The small window of a long step: one line of text above a bar from 0 to 100 %, without title
// bar and with nothing to press, centred over the main window. It is shown at once when made,
// and hidden when the step ends; the next step shows the same window again.
// The step never returns to the event loop while the window lives, so the window draws each
// control itself as soon as it changes; it takes no focus and no input.
//
// Without a running QApplication no window is made: every call does nothing.
class CWndPrc : public IProgressWindow
{
public:
    CWndPrc();
    CWndPrc(const CWndPrc&) = delete;
    CWndPrc& operator=(const CWndPrc&) = delete;
    ~CWndPrc() override;

    bool HasWindow() const override;
    // Sets the bar to the percentage rounded half up.
    void SetPercent(double percent) override;
    void SetText(const char* text) override;
    // Hides the window.
    void OnCancel() override;

    // The factory that the viewer installs with AfxSetProgressWindowFactory.
    static std::unique_ptr<IProgressWindow> Make();

private:
    struct Spare;

    // Takes the window that an earlier step left, if any.
    bool TakeSpare();
    // Leaves the window, hidden, for the next step; false when it is to be deleted.
    bool KeepAsSpare();
    bool Create();
    void CreateControls(const DialogTemplate& dialog);
    void SetOwner();
    void CenterWindow();

    std::unique_ptr<QDialog> m_dialog;
    QLabel* m_text = nullptr;
    CSmoothProgressBar* m_progress = nullptr;
};
