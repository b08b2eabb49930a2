/*
 * Runs a world comparison on a worker thread and passes its results to the window's thread. The
 * worker turns each compared region into a report text and queues it to m_receiver, on whose
 * thread it enters m_reports before the caller's handler runs. Show and Describe then serve that
 * handler from the same thread, so m_reports needs no lock. The destructor cancels and joins the
 * worker before the members it uses are destroyed.
 */
#include "app/WorldChange.h"

#include "geodata/RegionWorld.h"

#include <QMetaObject>

#include <algorithm>

namespace
{
using State = CWorldComparison::State;

QString ReportOf(const CWorldComparison::Region& region)
{
    switch (region.state)
    {
    case State::ADDED:
        return QStringLiteral(" added ");
    case State::REMOVED:
        return QStringLiteral(" removed ");
    case State::CHANGED:
    {
        // This state must come with a diff, which is read unchecked. A count of 1 gives "1 cell",
        // 2 gives "2 cells".
        const long cells = region.diff->GetChangedCells();
        return QStringLiteral(" changed: %1 %2 ").arg(cells).arg(cells == 1 ? "cell" : "cells");
    }
    case State::SAME:
        break;
    }
    return QStringLiteral(" the same ");
}
} // namespace

CWorldChange::CWorldChange(const CRegionWorld& a, const CRegionWorld& b, int layer, int zoom)
    : m_layer(layer), m_comparison(a, b, CWorldComparison::PictureRequest{layer, zoom})
{
}

CWorldChange::~CWorldChange()
{
    m_cancel = true;
    Join();
}

void CWorldChange::Join()
{
    // A finished thread stays joinable, so IsComparing holds until this call. Before Start, or a
    // second time, it does nothing.
    if (m_worker.joinable())
        m_worker.join();
}

void CWorldChange::Start(Handlers handlers)
{
    m_worker = std::thread(
        [this, handlers = std::move(handlers)]
        {
            m_comparison.Run(
                [&](const CWorldComparison::Region& region,
                    const CWorldComparison::Failure& failure)
                {
                    // Copied by value, because the queued call runs after this callback has
                    // returned.
                    const RegionPlace place = region.place;
                    const QString error =
                        failure.text.empty()
                            ? QString()
                            : QString::fromStdString(failure.path + ": " + failure.text);
                    const QString report = error.isEmpty() ? ReportOf(region) : QString();
                    QMetaObject::invokeMethod(
                        m_receiver.get(),
                        [this, handlers, place, error, report]
                        {
                            // Stored first, since the handler may call Describe at once. A failed
                            // region has no report and stays empty there.
                            if (!report.isEmpty())
                                m_reports[place] = report;
                            handlers.compared(place, error);
                        },
                        Qt::QueuedConnection);
                },
                &m_cancel);
            QMetaObject::invokeMethod(m_receiver.get(), handlers.done, Qt::QueuedConnection);
        });
}

QSize CWorldChange::GetSize() const
{
    const CDibImage& picture = m_comparison.GetPicture();
    return {picture.GetWidth(), picture.GetHeight()};
}

std::vector<std::pair<RegionPlace, QRect>> CWorldChange::GetPlaces() const
{
    std::vector<std::pair<RegionPlace, QRect>> places;
    for (const CWorldComparison::Region& region : m_comparison.GetRegions())
        places.emplace_back(region.place, RectOf(region.place));
    return places;
}

bool CWorldChange::Holds(RegionPlace place) const
{
    // The search relies on the regions being in ascending order of place.
    return std::ranges::binary_search(
        m_comparison.GetRegions(), place, [](RegionPlace a, RegionPlace b) { return a < b; },
        &CWorldComparison::Region::place);
}

QRect CWorldChange::RectOf(RegionPlace place) const
{
    // With a tile of 128 and a first place of 3, 5, the place 5, 6 starts at pixel 256, 128.
    const int tile = GetTileSize();
    return {(place.x - GetFirst().x) * tile, (place.y - GetFirst().y) * tile, tile, tile};
}

void CWorldChange::Show(RegionPlace place, QImage& screen) const
{
    const CDibImage& picture = m_comparison.GetPicture();
    RGBQUAD table[256];
    picture.GetColorTable(0, 256, table);
    QRgb colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    const QRect rect = RectOf(place);
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    for (int r = rect.top(); r <= rect.bottom(); ++r)
    {
        const BYTE* in = picture.GetBits() + static_cast<std::ptrdiff_t>(r) * picture.GetPitch();
        auto* out = reinterpret_cast<QRgb*>(screen.scanLine(r));
        for (int c = rect.left(); c <= rect.right(); ++c)
            out[c] = colours[in[c]];
    }
}

QString CWorldChange::Describe(RegionPlace place) const
{
    const auto found = m_reports.find(place);
    return found == m_reports.end() ? QString() : found->second;
}
