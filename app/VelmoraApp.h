#pragma once

#include "framework/Geometry.h"
#include "framework/WinApp.h"

#include <string>

// The organisation under which the program keeps its settings.
inline constexpr const char* REGISTRY_KEY = "Harrowen";

// The viewer application: one document template of the geodata document, the main frame and
// the map view; the command line opens a file or starts with an empty document.
class CVelmoraApp : public CWinApp
{
public:
    CVelmoraApp() = default;
    ~CVelmoraApp() override = default;

    // Settings, recent files, the template and the command line; then the main window is shown,
    // takes dropped files and gets its status panes. FALSE ends the program.
    BOOL InitInstance() override;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    // A folder (from the command line, a drop, a recent entry) opens as a world beside the
    // main window, whose document stays; any other name opens as the framework opens it.
    CDocument* OpenDocumentFile(const char* lpszFileName) override;

    // File › Open World: a folder dialog, then the folder's world.
    void OnFileOpenWorld();
    // The world of a folder in a window of its own; a folder without regions is told.
    void OpenWorld(const std::string& folder);
    // Opens a region in the main window, scrolled so that the cell lies under the pointer (or
    // in the middle of the view when the pointer is elsewhere).
    void OpenRegionAt(const std::string& path, CPoint cell);

    // Help › About: the About window, which lives on by itself until it closes.
    void OnAppAbout();

    // "0.8", from the version block of the program file, as the About window shows it.
    static std::string GetVersionString();

private:
    // Gives Qt the names of the settings and the desktop entry and the version, so that the
    // window manager, the settings file and --version tell the same program.
    void NameApplication() const;
};

extern CVelmoraApp theApp;
