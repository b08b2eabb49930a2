#pragma once

#include "base/Types.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScriptedFileDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CGeoFileBuilder;
class CMainFrame;
class CVelmoraDoc;
class CVelmoraView;
class QAction;
class QMainWindow;

// The viewer's real application and main window under the offscreen platform, for tests that
// drive it as the user does: message boxes are recorded, file dialogs answered from a script,
// settings and files kept in a folder of the test's own that goes with it.
class AppHarness : public ::testing::Test
{
protected:
    void SetUp() override;
    // Closes the application, if it still runs; the test's folder goes with the harness.
    void TearDown() override;

    // Starts the application with these command-line arguments; its InitInstance's result.
    BOOL Start(std::vector<std::string> arguments);
    // Ends the application and deletes the windows that are waiting to be deleted.
    void Stop();

    // Writes the builder's file into the test's folder; its full path.
    std::string Write(const std::string& name, const CGeoFileBuilder& builder) const;

    CMainFrame* Frame() const;
    QMainWindow* Window() const;
    CVelmoraDoc* Doc() const;
    CVelmoraView* View() const;
    std::string Title() const;

    std::string Pane(UINT nID) const;
    // The cursor, height and block-kind panes.
    std::vector<std::string> CellPanes() const;

    // The item of the menu bar as it shows while its pop-up is open.
    QAction* Item(UINT nID) const;

    // Drags the files onto the main window and drops them there; the window opens them once
    // events are processed next.
    void DropFiles(const std::vector<std::string>& paths) const;

    // Paints the view now, as it does when it has been invalidated; it then refreshes the zoom
    // and size panes.
    void Repaint() const;

    CRecordingMessageBox m_boxes;
    CScriptedFileDialog m_dialogs;
    const CScratchDir m_dir{"app-test"};
};
