/*
 * Pairs the regions of two worlds by place in the constructor, then lets Run's workers take the
 * pairs from a shared counter. A region of one world alone becomes a flat square; a pair is first
 * compared byte by byte, and is loaded whole and diffed only when the bytes differ. Workers draw
 * into the one picture without a lock, since each place has its own square of pixels. Failures
 * travel as exceptions up to CompareOrFail, which turns them into text, so that one bad file does
 * not stop the rest. The counter is not reset, so Run is meant to be called once.
 */
#include "imaging/WorldComparison.h"

#include "base/Exception.h"
#include "base/File.h"
#include "geodata/GeoFileLoader.h"
#include "geodata/GeoGrid.h"
#include "geodata/RegionWorld.h"
#include "geodata/ValueCounts.h"
#include "imaging/ChangePicture.h"
#include "imaging/RegionWorkers.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

namespace
{
constexpr int SIZE = CGeoGrid::GRID_SIZE;
// The largest zoom of a region's own picture; a world's overview samples that picture further.
constexpr int REGION_ZOOM = 8;
// Each comparison of a pair holds two buffers of this size, so 2 MiB for every worker busy with
// one.
constexpr UINT CHUNK_BYTES = 1 << 20;

// A file that could not be read, in the reader's words.
struct FileFailure
{
    std::string path;
    std::string text;
};

std::unique_ptr<CFile> OpenForReading(const std::string& path)
{
    try
    {
        return std::make_unique<CFile>(path, CFile::modeRead | CFile::shareDenyWrite);
    }
    catch (const CFileException& e)
    {
        // Rethrown with the path, so that CompareOrFail can tell which file of the pair failed.
        throw FileFailure{path, e.GetErrorMessage()};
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
        throw FileFailure{path, e.GetErrorMessage()};
    }
}

// Whether two files have the same length and bytes; only then are they read to the end.
bool SameBytes(const std::string& pathA, const std::string& pathB)
{
    const std::unique_ptr<CFile> a = OpenForReading(pathA);
    const std::unique_ptr<CFile> b = OpenForReading(pathB);
    // Files of different lengths are told apart here, before a buffer is allocated or a byte read.
    if (a->GetLength() != b->GetLength())
        return false;
    std::vector<BYTE> chunkA(CHUNK_BYTES);
    std::vector<BYTE> chunkB(CHUNK_BYTES);
    for (;;)
    {
        const UINT readA = ReadChunk(*a, pathA, chunkA);
        const UINT readB = ReadChunk(*b, pathB, chunkB);
        // The counts are compared first, so that memcmp looks only at bytes that both reads have
        // filled.
        if (readA != readB || std::memcmp(chunkA.data(), chunkB.data(), readA) != 0)
            return false;
        // The counts are equal here, so 0 means that both files ended together without a
        // difference; two empty files get here on the first pass.
        if (readA == 0)
            return true;
    }
}

// A region read whole, as the viewer opens it; a file of length 0 holds no values.
void LoadRegion(const std::string& path, CGeoGrid& grid, CGeoGrid::LayerSet keep,
                CValueCounts* counts)
{
    try
    {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        const std::uint64_t size = CGeoFileLoader::Load(file,
                                                        [&](CArchive& ar)
                                                        {
                                                            if (counts)
                                                                grid.Load(ar, *counts, keep);
                                                            else
                                                                grid.Load(ar, keep);
                                                        });
        if (size == 0 && counts)
            counts->Clear();
    }
    catch (const CException& e)
    {
        throw FileFailure{path, e.GetErrorMessage()};
    }
}

// Both versions of a region read whole with their counts of values, and their comparison.
struct RegionPair
{
    std::unique_ptr<CValueCounts> countsA = std::make_unique<CValueCounts>();
    std::unique_ptr<CValueCounts> countsB = std::make_unique<CValueCounts>();
    std::unique_ptr<CGeoGrid> a = std::make_unique<CGeoGrid>();
    std::unique_ptr<CGeoGrid> b = std::make_unique<CGeoGrid>();
    std::unique_ptr<CRegionDiff> diff;

    RegionPair(const std::string& pathA, const std::string& pathB)
    {
        // Every layer is kept, whichever one the picture shows, because the diff is made from both
        // whole grids.
        LoadRegion(pathA, *a, CGeoGrid::ALL_LAYERS, countsA.get());
        LoadRegion(pathB, *b, CGeoGrid::ALL_LAYERS, countsB.get());
        diff = std::make_unique<CRegionDiff>(*a, *countsA, *b, *countsB);
    }
};
} // namespace

CWorldComparison::CWorldComparison(const CRegionWorld& a, const CRegionWorld& b,
                                   std::optional<PictureRequest> picture)
    : m_request(picture)
{
    PairRegions(a, b);
    // Comes after the pairing, as MakePicture makes no picture when m_regions is empty.
    if (m_request)
        MakePicture(a, b);
}

void CWorldComparison::PairRegions(const CRegionWorld& a, const CRegionWorld& b)
{
    // The map brings both versions of a place together and sets the order of m_regions, that of
    // RegionPlace.
    std::map<RegionPlace, Region> places;
    // Each region of a counts as removed until the pass over b finds its place again.
    for (const CRegionWorld::Region& region : a.GetRegions())
        places[region.place] = {region.place, region.path, {}, State::REMOVED, {}};
    for (const CRegionWorld::Region& region : b.GetRegions())
    {
        Region& pair = places[region.place];
        pair.place = region.place;
        pair.pathB = region.path;
        // A place that a lacks has just been made by operator[] with an empty pathA, which marks
        // it as added. A pair starts as SAME, and Compare changes that only once it finds a
        // difference.
        pair.state = pair.pathA.empty() ? State::ADDED : State::SAME;
    }
    for (auto& [place, region] : places)
        m_regions.push_back(std::move(region));
}

void CWorldComparison::MakePicture(const CRegionWorld& a, const CRegionWorld& b)
{
    if (m_regions.empty())
        return;
    // An empty world has no bounds, so it borrows those of the other and does not stretch the
    // picture.
    const auto first = [](const CRegionWorld& w, RegionPlace other)
    { return w.IsEmpty() ? other : w.GetFirst(); };
    const auto last = [](const CRegionWorld& w, RegionPlace other)
    { return w.IsEmpty() ? other : w.GetLast(); };
    const RegionPlace firstA = first(a, first(b, {0, 0}));
    const RegionPlace firstB = first(b, firstA);
    const RegionPlace lastA = last(a, last(b, {0, 0}));
    const RegionPlace lastB = last(b, lastA);
    // With first columns -2 and 0 and last columns 1 and 3, m_first.x is -2 and the picture is 3 +
    // 2 + 1 = 6 regions wide.
    m_first = {std::min(firstA.x, firstB.x), std::min(firstA.y, firstB.y)};
    const long long columns = std::max(lastA.x, lastB.x) - m_first.x + 1;
    const long long rows = std::max(lastA.y, lastB.y) - m_first.y + 1;
    m_zoom = m_request->zoom;
    // Six regions of 2048 cells at zoom 8 make 1536 pixels; for a maxSide of 1000 the zoom doubles
    // to 16, which makes 768. The doubling ends at one pixel a region, even if the picture is
    // still longer than maxSide.
    while (m_request->maxSide > 0 && std::max(columns, rows) * SIZE / m_zoom > m_request->maxSide &&
           m_zoom < SIZE)
        m_zoom *= 2;
    const long long side = SIZE / m_zoom;
    // The negative height asks for rows from the top down, which the offsets in Place and Fill
    // count on.
    if (!m_picture.Create(static_cast<int>(columns * side), -static_cast<int>(rows * side), 8))
        throw std::bad_alloc();
    // Row by row, as the pitch may exceed the width. Places without a region in either world keep
    // this value.
    for (int r = 0; r < m_picture.GetHeight(); ++r)
        std::memset(m_picture.GetBits() + static_cast<std::ptrdiff_t>(r) * m_picture.GetPitch(),
                    CHANGE_NO_REGION, static_cast<std::size_t>(m_picture.GetWidth()));
    InstallChangeTable(m_picture);
}

int CWorldComparison::GetTileSize() const
{
    return SIZE / m_zoom;
}

bool CWorldComparison::Run(const RegionDone& done, const std::atomic<bool>* cancel, int workers)
{
    // Returns after every worker has ended, so m_failed is final when it is read below.
    RunRegionWorkers(m_regions.size(), workers, [&] { Work(done, cancel); });
    return !m_failed;
}

void CWorldComparison::Work(const RegionDone& done, const std::atomic<bool>* cancel)
{
    // The atomic increment hands each index to one worker only, so a Region is never written by
    // two threads.
    for (std::size_t index = m_next++; index < m_regions.size(); index = m_next++)
    {
        // Looked at between regions only, so a comparison under way is finished and reported.
        if (cancel && *cancel)
            return;
        Region& region = m_regions[index];
        const Failure failure = CompareOrFail(region);
        if (!failure.text.empty())
            m_failed = true;
        // Calls from several workers may overlap, so done must guard what it shares; an exception
        // that leaves it on a helper thread ends the program.
        done(region, failure);
    }
}

CWorldComparison::Failure CWorldComparison::CompareOrFail(Region& region)
{
    // Names the region in failures that carry no path of their own.
    const std::string& name = region.pathB.empty() ? region.pathA : region.pathB;
    try
    {
        Compare(region);
        return {};
    }
    catch (const FileFailure& failure)
    {
        return {failure.path, failure.text};
    }
    catch (const std::bad_alloc&)
    {
        // Caught ahead of std::exception, its base class, to report plain words in place of
        // what().
        return {name, "Out of memory."};
    }
    catch (const std::exception& e)
    {
        return {name, e.what()};
    }
}

void CWorldComparison::Compare(Region& region)
{
    // No file is read for these, and the state from the pairing stands.
    if (region.state == State::ADDED || region.state == State::REMOVED)
    {
        if (m_request)
            Fill(region.place,
                 region.state == State::ADDED ? CHANGE_REGION_ADDED : CHANGE_REGION_REMOVED);
        return;
    }
    // The region is drawn no coarser than REGION_ZOOM, and Place reduces it further, so that a
    // small change is not lost between sampled cells.
    const int zoom = std::min(m_zoom, REGION_ZOOM);
    CDibImage picture;
    bool drawn = true;
    if (SameBytes(region.pathA, region.pathB))
    {
        if (!m_request)
            return;
        // Equal bytes need no diff, so only the layer to draw is loaded; a negative layer number
        // leaves the set empty.
        CGeoGrid::LayerSet layer;
        if (m_request->layer >= 0)
            layer.set(static_cast<std::size_t>(m_request->layer));
        const auto grid = std::make_unique<CGeoGrid>();
        LoadRegion(region.pathA, *grid, layer, nullptr);
        drawn = BuildDimmedGreyPicture(picture, *grid, m_request->layer, zoom);
    }
    else
    {
        RegionPair pair(region.pathA, region.pathB);
        if (m_request)
            drawn = BuildChangePicture(picture, *pair.a, *pair.countsA, *pair.b, *pair.countsB,
                                       *pair.diff, m_request->layer, zoom);
        // Files with different bytes can still hold equal regions; those stay SAME and keep no
        // diff.
        if (!pair.diff->IsSame())
        {
            region.state = State::CHANGED;
            region.diff = std::move(pair.diff);
        }
    }
    if (!drawn)
        throw FileFailure{region.pathA, "there is not enough memory for the picture"};
    if (m_request)
        Place(picture, region.place);
}

// Each world pixel takes the strongest change among the region pixels it covers, or else the
// grey of the first of them, as a zoomed picture samples its cells.
void CWorldComparison::Place(const CDibImage& picture, RegionPlace place)
{
    // At a world zoom of 32 the region picture has zoom 8, so each world pixel covers 4 x 4 of its
    // pixels; up to zoom 8 the factor is 1 and pixels are copied as they are.
    const int factor = m_zoom / std::min(m_zoom, REGION_ZOOM);
    const int side = SIZE / m_zoom;
    // With m_first.x at -2 and 64 pixels a side, the place at x = 1 starts at pixel 192.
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
                // Strictly greater, so among equal weights the pixel met first stays.
                for (int dc = 0; dc < factor; ++dc)
                    if (ChangeWeight(in[dc]) > ChangeWeight(pixel))
                        pixel = in[dc];
            }
            out[c] = pixel;
        }
    }
}

void CWorldComparison::Fill(RegionPlace place, BYTE value)
{
    const int side = SIZE / m_zoom;
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(place.x - m_first.x) * side;
    const std::ptrdiff_t top = static_cast<std::ptrdiff_t>(place.y - m_first.y) * side;
    for (int r = 0; r < side; ++r)
        std::memset(m_picture.GetBits() + (top + r) * m_picture.GetPitch() + left, value,
                    static_cast<std::size_t>(side));
}

bool CWorldComparison::IsSame() const
{
    // Holds for an empty list too. Pairs start as SAME, so the answer means something only after
    // Run has compared them.
    return std::all_of(m_regions.begin(), m_regions.end(),
                       [](const Region& r) { return r.state == State::SAME; });
}
