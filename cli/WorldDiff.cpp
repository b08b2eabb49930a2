#include "cli/WorldDiff.h"

#include "cli/ComparedRegions.h"
#include "cli/LoadedGeoFile.h"
#include "cli/ProgressBar.h"
#include "cli/ToolError.h"
#include "geodata/GeoGrid.h"
#include "geodata/RegionWorld.h"
#include "imaging/ChangePicture.h"
#include "platform/Exception.h"
#include "platform/File.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int SIZE = CGeoGrid::GRID_SIZE;
// The largest zoom of a region's own picture; a world's overview samples that picture further.
constexpr int REGION_ZOOM = 8;
constexpr UINT CHUNK_BYTES = 1 << 20;

std::unique_ptr<CFile> OpenForReading(const std::string& path)
{
    try
    {
        return std::make_unique<CFile>(path, CFile::modeRead | CFile::shareDenyWrite);
    }
    catch (const CFileException& e)
    {
        throw CToolError::FileError(path, e.GetErrorMessage());
    }
}

UINT ReadChunk(CFile& file, const std::string& path, std::vector<BYTE>& chunk)
{
    try
    {
        return file.Read(chunk.data(), static_cast<UINT>(chunk.size()));
    }
    catch (const CFileException& e)
    {
        throw CToolError::FileError(path, e.GetErrorMessage());
    }
}

// Whether two files have the same length and bytes; only then are they read to the end.
bool SameBytes(const std::string& pathA, const std::string& pathB)
{
    const std::unique_ptr<CFile> a = OpenForReading(pathA);
    const std::unique_ptr<CFile> b = OpenForReading(pathB);
    if (a->GetLength() != b->GetLength())
        return false;
    std::vector<BYTE> chunkA(CHUNK_BYTES);
    std::vector<BYTE> chunkB(CHUNK_BYTES);
    for (;;)
    {
        const UINT readA = ReadChunk(*a, pathA, chunkA);
        const UINT readB = ReadChunk(*b, pathB, chunkB);
        if (readA != readB || std::memcmp(chunkA.data(), chunkB.data(), readA) != 0)
            return false;
        if (readA == 0)
            return true;
    }
}

std::string NameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

nlohmann::ordered_json PlaceJson(RegionPlace place, const nlohmann::ordered_json& more)
{
    nlohmann::ordered_json json = {{"x", place.x}, {"y", place.y}};
    json.update(more);
    return json;
}
} // namespace

CWorldDiff::CWorldDiff(const std::string& folderA, const std::string& folderB,
                       std::optional<PictureRequest> picture)
    : m_folderA(folderA), m_folderB(folderB), m_request(picture)
{
    const CRegionWorld a = GatherWorld(folderA);
    const CRegionWorld b = GatherWorld(folderB);
    PairRegions(a, b);
    if (m_request)
        MakePicture(a, b);
}

CRegionWorld CWorldDiff::GatherWorld(const std::string& folder)
{
    CRegionWorld world;
    try
    {
        world = CRegionWorld::Gather({folder});
    }
    catch (const CFileException& e)
    {
        throw CToolError::FileError(folder, e.GetErrorMessage());
    }
    if (!world.GetConflicts().empty())
    {
        const CRegionWorld::Conflict& conflict = world.GetConflicts().front();
        throw CToolError::UsageError(conflict.first + " and " + conflict.second +
                                     " are the same region");
    }
    for (const std::string& path : world.GetUnplaced())
        std::cerr << "geodata: " << path << " is not named X_Y.dat and is left out\n";
    return world;
}

void CWorldDiff::PairRegions(const CRegionWorld& a, const CRegionWorld& b)
{
    std::map<RegionPlace, Region> places;
    for (const CRegionWorld::Region& region : a.GetRegions())
        places[region.place] = {region.place, region.path, {}, State::REMOVED, {}, {}};
    for (const CRegionWorld::Region& region : b.GetRegions())
    {
        Region& pair = places[region.place];
        pair.place = region.place;
        pair.pathB = region.path;
        pair.state = pair.pathA.empty() ? State::ADDED : State::SAME;
    }
    for (auto& [place, region] : places)
        m_regions.push_back(std::move(region));
}

void CWorldDiff::MakePicture(const CRegionWorld& a, const CRegionWorld& b)
{
    if (m_regions.empty())
        return;
    const auto first = [](const CRegionWorld& w, RegionPlace other)
    { return w.IsEmpty() ? other : w.GetFirst(); };
    const auto last = [](const CRegionWorld& w, RegionPlace other)
    { return w.IsEmpty() ? other : w.GetLast(); };
    const RegionPlace firstA = first(a, first(b, {0, 0}));
    const RegionPlace firstB = first(b, firstA);
    const RegionPlace lastA = last(a, last(b, {0, 0}));
    const RegionPlace lastB = last(b, lastA);
    m_first = {std::min(firstA.x, firstB.x), std::min(firstA.y, firstB.y)};
    const long long columns = std::max(lastA.x, lastB.x) - m_first.x + 1;
    const long long rows = std::max(lastA.y, lastB.y) - m_first.y + 1;
    m_zoom = m_request->zoom;
    while (std::max(columns, rows) * SIZE / m_zoom > MAX_PICTURE_SIDE && m_zoom < SIZE)
        m_zoom *= 2;
    const long long side = SIZE / m_zoom;
    if (!m_picture.Create(static_cast<int>(columns * side), -static_cast<int>(rows * side), 8))
        throw std::bad_alloc();
    for (int r = 0; r < m_picture.GetHeight(); ++r)
        std::memset(m_picture.GetBits() + static_cast<std::ptrdiff_t>(r) * m_picture.GetPitch(),
                    CHANGE_NO_REGION, static_cast<std::size_t>(m_picture.GetWidth()));
    InstallChangeTable(m_picture);
}

bool CWorldDiff::Run()
{
    CProgressBar progress(std::cerr, m_regions.size(), ::isatty(STDERR_FILENO) == 1);
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < std::min(cores, m_regions.size()); ++i)
        workers.emplace_back([&] { Work(progress); });
    for (std::thread& worker : workers)
        worker.join();
    progress.Finish();
    return !m_failed;
}

void CWorldDiff::Work(CProgressBar& progress)
{
    for (std::size_t index = m_next++; index < m_regions.size(); index = m_next++)
    {
        Region& region = m_regions[index];
        const std::string& name = region.pathB.empty() ? region.pathA : region.pathB;
        try
        {
            Compare(region);
        }
        catch (const CToolError& e)
        {
            progress.Report(e.what());
            m_failed = true;
        }
        catch (const std::bad_alloc&)
        {
            progress.Report(CToolError::FileError(name, "Out of memory.").what());
            m_failed = true;
        }
        catch (const std::exception& e)
        {
            progress.Report(CToolError::FileError(name, e.what()).what());
            m_failed = true;
        }
        progress.Advance();
    }
}

void CWorldDiff::Compare(Region& region)
{
    if (region.state == State::ADDED || region.state == State::REMOVED)
    {
        if (m_request)
            Fill(region.place,
                 region.state == State::ADDED ? CHANGE_REGION_ADDED : CHANGE_REGION_REMOVED);
        return;
    }
    const int zoom = std::min(m_zoom, REGION_ZOOM);
    CDibImage picture;
    bool drawn = true;
    if (SameBytes(region.pathA, region.pathB))
    {
        if (!m_request)
            return;
        CGeoGrid::LayerSet layer;
        layer.set(static_cast<std::size_t>(m_request->layer));
        const CLoadedGeoFile file(region.pathA, layer);
        drawn = BuildDimmedGreyPicture(picture, file.GetGrid(), m_request->layer, zoom);
    }
    else
    {
        const CComparedRegions compared(region.pathA, region.pathB);
        if (!compared.GetDiff().IsSame())
        {
            region.state = State::CHANGED;
            region.changes = DiffJson(compared.GetDiff());
            region.summary = DiffSummary(compared.GetDiff());
        }
        if (m_request)
            drawn = compared.BuildPicture(picture, m_request->layer, zoom);
    }
    if (!drawn)
        throw CToolError::FileError(region.pathA, "there is not enough memory for the picture");
    if (m_request)
        Place(picture, region.place);
}

// Each world pixel takes the strongest change among the region pixels it covers, or else the
// grey of the first of them, as a zoomed picture samples its cells.
void CWorldDiff::Place(const CDibImage& picture, RegionPlace place)
{
    const int factor = m_zoom / std::min(m_zoom, REGION_ZOOM);
    const int side = SIZE / m_zoom;
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(place.x - m_first.x) * side;
    const std::ptrdiff_t top = static_cast<std::ptrdiff_t>(place.y - m_first.y) * side;
    for (int r = 0; r < side; ++r)
    {
        BYTE* const out = m_picture.GetBits() + (top + r) * m_picture.GetPitch() + left;
        for (int c = 0; c < side; ++c)
        {
            BYTE pixel =
                picture.GetBits()[static_cast<std::ptrdiff_t>(r) * factor * picture.GetPitch() +
                                  c * factor];
            for (int dr = 0; dr < factor; ++dr)
            {
                const BYTE* const in =
                    picture.GetBits() +
                    static_cast<std::ptrdiff_t>(r * factor + dr) * picture.GetPitch() + c * factor;
                for (int dc = 0; dc < factor; ++dc)
                    if (ChangeWeight(in[dc]) > ChangeWeight(pixel))
                        pixel = in[dc];
            }
            out[c] = pixel;
        }
    }
}

void CWorldDiff::Fill(RegionPlace place, BYTE value)
{
    const int side = SIZE / m_zoom;
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(place.x - m_first.x) * side;
    const std::ptrdiff_t top = static_cast<std::ptrdiff_t>(place.y - m_first.y) * side;
    for (int r = 0; r < side; ++r)
        std::memset(m_picture.GetBits() + (top + r) * m_picture.GetPitch() + left, value,
                    static_cast<std::size_t>(side));
}

bool CWorldDiff::IsSame() const
{
    return std::all_of(m_regions.begin(), m_regions.end(),
                       [](const Region& r) { return r.state == State::SAME; });
}

std::vector<const CWorldDiff::Region*> CWorldDiff::InState(State state) const
{
    std::vector<const Region*> regions;
    for (const Region& region : m_regions)
        if (region.state == state)
            regions.push_back(&region);
    return regions;
}

void CWorldDiff::WriteText(std::ostream& out) const
{
    const std::size_t same = InState(State::SAME).size();
    if (IsSame())
    {
        out << m_folderA << " and " << m_folderB << " hold the same geodata (" << same
            << (same == 1 ? " region)\n" : " regions)\n");
        return;
    }
    out << m_folderA << " and " << m_folderB << " differ: " << InState(State::CHANGED).size()
        << " changed, " << InState(State::ADDED).size() << " added, "
        << InState(State::REMOVED).size() << " removed, " << same << " the same\n";
    for (const Region* region : InState(State::ADDED))
        out << "added:   " << NameOf(region->pathB) << '\n';
    for (const Region* region : InState(State::REMOVED))
        out << "removed: " << NameOf(region->pathA) << '\n';
    for (const Region* region : InState(State::CHANGED))
        out << "changed: " << NameOf(region->pathB) << ": " << region->summary << '\n';
}

void CWorldDiff::WriteJson(std::ostream& out) const
{
    nlohmann::ordered_json added = nlohmann::ordered_json::array();
    for (const Region* region : InState(State::ADDED))
        added.push_back(PlaceJson(region->place, {{"b", region->pathB}}));
    nlohmann::ordered_json removed = nlohmann::ordered_json::array();
    for (const Region* region : InState(State::REMOVED))
        removed.push_back(PlaceJson(region->place, {{"a", region->pathA}}));
    nlohmann::ordered_json changed = nlohmann::ordered_json::array();
    for (const Region* region : InState(State::CHANGED))
    {
        nlohmann::ordered_json entry =
            PlaceJson(region->place, {{"a", region->pathA}, {"b", region->pathB}});
        entry.update(region->changes);
        changed.push_back(entry);
    }
    nlohmann::ordered_json same = nlohmann::ordered_json::array();
    for (const Region* region : InState(State::SAME))
        same.push_back(PlaceJson(region->place, nlohmann::ordered_json::object()));
    const nlohmann::ordered_json json = {
        {"a", m_folderA},     {"b", m_folderB},     {"same", IsSame()},  {"added", added},
        {"removed", removed}, {"changed", changed}, {"unchanged", same},
    };
    out << json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}
