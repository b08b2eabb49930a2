#pragma once

#include "geodata/RegionPlace.h"
#include "imaging/WorldComparison.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CRegionWorld;

// The world window's comparison with a second version of its folder: the regions compared on
// all cores behind the window, as `geodata diff DIR_A DIR_B` compares them, each region's
// change drawn into the window's screen as soon as it is known, and what became of the region
// under the pointer.
class CWorldChange
{
public:
    struct Handlers
    {
        // On the window's thread, once a region is compared (error empty) or could not be.
        std::function<void(RegionPlace place, const QString& error)> compared;
        // On the window's thread, once every region is.
        std::function<void()> done;
    };

    // Raises std::bad_alloc when there is no memory for the picture of the change.
    CWorldChange(const CRegionWorld& a, const CRegionWorld& b, int layer, int zoom);
    // Stops the comparison and waits for the regions being compared.
    ~CWorldChange();
    CWorldChange(const CWorldChange&) = delete;
    CWorldChange& operator=(const CWorldChange&) = delete;

    // Starts comparing; the handlers are called through the event loop of the thread that made
    // this comparison, and never once it is gone.
    void Start(Handlers handlers);
    bool IsComparing() const { return m_worker.joinable(); }
    // Once `done` has been called.
    void Join();

    // The layer (or RENDER_BLOCK_KINDS) whose change is shown.
    int GetLayer() const { return m_layer; }
    // The places of both versions, over which the picture lies.
    RegionPlace GetFirst() const { return m_comparison.GetFirst(); }
    int GetTileSize() const { return m_comparison.GetTileSize(); }
    QSize GetSize() const;
    std::size_t GetRegionCount() const { return m_comparison.GetRegions().size(); }
    // Every place that either version has, as pixels of the picture.
    std::vector<std::pair<RegionPlace, QRect>> GetPlaces() const;
    bool Holds(RegionPlace place) const;
    QRect RectOf(RegionPlace place) const;

    // A compared region's change into `screen` (the picture's size), in the change's colours.
    void Show(RegionPlace place, QImage& screen) const;
    // " added ", " removed ", " changed: N cells ", " the same ", or empty while the region at
    // the place is not compared yet (or there is none).
    QString Describe(RegionPlace place) const;

private:
    int m_layer;
    CWorldComparison m_comparison;
    // The reports of the regions compared so far, on the window's thread.
    std::map<RegionPlace, QString> m_reports;
    // Receives the worker's reports on the window's thread; the reports still queued go with it.
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    std::thread m_worker;
    std::atomic<bool> m_cancel = false;
};
