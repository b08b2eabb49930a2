#pragma once

#include "framework/Geometry.h"
#include "geodata/RegionWorld.h"
#include "imaging/WorldPicture.h"
#include "imaging/WorldStyle.h"

#include <QMainWindow>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class CWorldCanvas;
class CWorldChange;
class QAction;
class QLabel;
class QProgressBar;
class QScrollArea;

// A world's overview in a window of its own: every region at an overview zoom (8 to begin with,
// Ctrl+wheel 4 to 64), north up, with its border and `X_Y` name, the absent places in the window
// colour, in the picture modes of the region view. The regions are read on all cores behind the
// window, which stays responsive and shows each region as it arrives, with a progress bar; the
// status bar tells the pointer's region, cell and height. A double-click or Return opens the
// region under the pointer in the main window.
class CWorldWindow : public QMainWindow
{
public:
    static constexpr int FIRST_ZOOM = 8;
    static constexpr int NEAREST_ZOOM = 4;
    static constexpr int FARTHEST_ZOOM = 64;

    // Opens a region's file in the main window with a cell of it under the pointer.
    using OpenRegion = std::function<void(const std::string& path, CPoint cell)>;

    // Raises std::runtime_error when the world's picture cannot be made (too large a world for
    // one picture, or for the memory).
    CWorldWindow(CRegionWorld world, const std::string& folder, OpenRegion open, QWidget* parent);
    // Stops the reading and waits for the regions being read.
    ~CWorldWindow() override;

    int GetZoom() const { return m_zoom; }
    const WorldStyle& GetStyle() const { return m_style; }
    // While the regions are read, or compared.
    bool IsReading() const;
    // While the world is compared with another version of its folder.
    bool IsComparing() const { return m_secondWorld.has_value(); }
    CWorldCanvas* GetCanvas() const { return m_canvas; }

private:
    void BuildMenus();
    QAction* AddModeAction(QMenu* menu, UINT id, const std::function<void()>& toggled);
    // False, with the reason in the status bar, when the picture cannot be made.
    bool StartReading();
    void StopReading();
    // The status bar's progress over that many regions, from none done.
    void StartProgress(std::size_t nRegions);
    // File › Compare with...: a folder dialog, then the change from this world to that
    // folder's in place of the picture; the same command again ends it.
    void OnFileCompare();
    // Like StartReading, for the comparison at the window's zoom and layer.
    bool StartComparing();
    // The world of a folder that the user chooses; none when the choice is cancelled or the
    // folder cannot be read or names a region twice, which is told.
    std::optional<CRegionWorld> ChooseSecondWorld();
    void OnRegionCompared(RegionPlace place, const QString& error);
    // The block of places that the screen shows, and its pixels a region side.
    RegionPlace FirstShown() const;
    int TileShown() const;
    // On the window's thread, for each region read and once all are.
    void OnRegionRead(int generation, RegionPlace place, const QString& error);
    void OnReadingDone(int generation);
    // The colours of the regions in the block of places around `place` into the screen: through
    // the picture's table, or from `lit`, the whole world's lit tint.
    void ShowPlaces(RegionPlace place, int reach, const QImage* lit = nullptr);
    void ShowPointer(QPoint pixel);
    void OpenAt(QPoint pixel);
    void ZoomBy(int notches, QPoint pixel);
    void ChangeStyle();
    // The world's cell that a pixel shows.
    QPoint CellOf(QPoint pixel) const;

    CRegionWorld m_world;
    OpenRegion m_open;
    WorldStyle m_style;
    bool m_reliefShading = false;
    int m_zoom = FIRST_ZOOM;
    std::unique_ptr<CWorldPicture> m_picture;
    std::thread m_reader;
    std::atomic<bool> m_cancel = false;
    // Counts the readings, so that the reports of one that was stopped are let go.
    int m_generation = 0;
    int m_regionsDone = 0;
    // Why the last picture could not be made.
    std::string m_failure;
    // The version compared with, and its comparison at the window's zoom and layer.
    std::optional<CRegionWorld> m_secondWorld;
    std::unique_ptr<CWorldChange> m_change;
    QAction* m_compareAction = nullptr;

    CWorldCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_regionPane = nullptr;
    QLabel* m_cellPane = nullptr;
    QLabel* m_heightPane = nullptr;
    QLabel* m_changePane = nullptr;
    QProgressBar* m_progress = nullptr;
};
