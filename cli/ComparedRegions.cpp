/*
 * Loads two geodata files, works out once what differs between them, and gives the result out as
 * text, JSON, a one-line summary or a picture. The constructor does the loading and comparing; the
 * const methods then read the same grids, counts and CRegionDiff. DiffJson and DiffSummary need
 * only a CRegionDiff, so they also serve callers that hold no CComparedRegions. Json puts the two
 * files' paths and headers in front of what DiffJson returns.
 */
#include "cli/ComparedRegions.h"

#include "cli/ToolError.h"
#include "geodata/CellRecord.h"
#include "imaging/ChangePicture.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace
{
// Rectangles that the short report lists before it says how many more there are.
constexpr std::size_t SCREENFUL = 20;

// The kinds as JSON names them (as `info` does), by BLOCK_FLAT .. BLOCK_MULTILAYER.
const char* const s_jsonKindNames[] = {"flat", "complex", "multilayer"};

// Two digits a byte, high half first, so the bytes 0x0A 0xFF give "0aff".
std::string Hex(const BYTE* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i)
    {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0xF];
    }
    return hex;
}

std::string Cell(const CRegionDiff::Extreme& extreme)
{
    return "(" + std::to_string(extreme.x) + ", " + std::to_string(extreme.y) + ")";
}

nlohmann::ordered_json ExtremeJson(const CRegionDiff::Extreme& extreme)
{
    // A change that was not found becomes JSON null, so the "rise" and "fall" keys are present for
    // every layer.
    if (!extreme.IsFound())
        return nullptr;
    return {{"by", extreme.change}, {"x", extreme.x}, {"y", extreme.y}};
}

std::string Plural(long count, const char* one, const char* many)
{
    // Only a count of exactly 1 takes the singular; 0 gives "0 blocks".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void WriteKinds(std::ostream& out, const CRegionDiff& diff)
{
    out << "kinds:   " << Plural(diff.GetKindChangedBlocks(), "block", "blocks") << " changed:";
    // The first pair follows the colon after a space; once one is written, the later ones follow a
    // comma.
    const char* separator = " ";
    for (int from = 0; from < CRegionDiff::KINDS; ++from)
        for (int to = 0; to < CRegionDiff::KINDS; ++to)
            if (diff.GetKindChanges(from, to) > 0)
            {
                out << separator << diff.GetKindChanges(from, to) << " "
                    << BlockKindName(static_cast<BYTE>(from)) << " -> "
                    << BlockKindName(static_cast<BYTE>(to));
                separator = ", ";
            }
    out << '\n';
}

void WriteLayer(std::ostream& out, int layer, const CRegionDiff::LayerChange& change)
{
    out << "layer " << layer << ": " << Plural(change.cells, "cell", "cells") << " changed";
    // The plus is written by hand, since a stream prints a positive number without a sign. The
    // fall is printed just as it is stored.
    if (change.rise.IsFound())
        out << ", largest rise +" << change.rise.change << " at " << Cell(change.rise);
    if (change.fall.IsFound())
        out << ", largest fall " << change.fall.change << " at " << Cell(change.fall);
    if (change.appeared > 0)
        out << ", " << Plural(change.appeared, "value", "values") << " appeared";
    if (change.disappeared > 0)
        out << ", " << Plural(change.disappeared, "value", "values") << " disappeared";
    out << '\n';
}

void WriteRectangles(std::ostream& out, const CRegionDiff& diff)
{
    // Taken once, so that the count in the heading and the lines below it come from the same list.
    const std::vector<CRegionDiff::Rectangle> rectangles = diff.GetRectangles();
    out << "area:    " << Plural(diff.GetChangedBlocks(), "block", "blocks") << " in "
        << Plural(static_cast<long>(rectangles.size()), "rectangle", "rectangles") << '\n';
    for (std::size_t i = 0; i < rectangles.size() && i < SCREENFUL; ++i)
    {
        const CRegionDiff::Rectangle& r = rectangles[i];
        // Both ends are inclusive, hence the - 1: x 8 with width 16 prints as 8..23.
        out << "  x " << r.x << ".." << r.x + r.width - 1 << ", y " << r.y << ".."
            << r.y + r.height - 1 << '\n';
    }
    // With 27 rectangles, 20 are listed and this says 7 more; with exactly 20 nothing is added.
    // The test also keeps the unsigned subtraction from wrapping round.
    if (rectangles.size() > SCREENFUL)
        out << "  ... and " << rectangles.size() - SCREENFUL << " more (--json lists them all)\n";
}
} // namespace

// Members are built in the order in which the header declares them, whatever the order here: the
// counts first, since the files are loaded with pointers to them, then both files, and last the
// diff, which takes both grids and both counts. Moving a declaration in the header can break this.
// When a file fails to load, the exception leaves the constructor and the members already built
// are destroyed.
CComparedRegions::CComparedRegions(const std::string& pathA, const std::string& pathB)
    : m_countsA(std::make_unique<CValueCounts>()), m_countsB(std::make_unique<CValueCounts>()),
      m_a(pathA, CGeoGrid::ALL_LAYERS, m_countsA.get()),
      m_b(pathB, CGeoGrid::ALL_LAYERS, m_countsB.get()),
      m_diff(std::make_unique<CRegionDiff>(m_a.GetGrid(), *m_countsA, m_b.GetGrid(), *m_countsB))
{
}

void CComparedRegions::WriteText(std::ostream& out) const
{
    const CRegionDiff& diff = *m_diff;
    if (diff.IsSame())
    {
        out << m_a.GetPath() << " and " << m_b.GetPath() << " hold the same geodata\n";
        return;
    }
    out << m_a.GetPath() << " and " << m_b.GetPath() << " differ\n";
    // Each section below appears only when its own part differs, so a report may consist of the
    // first line and a single section.
    if (!diff.HeaderIsSame())
        out << "header:  " << Hex(m_a.GetGrid().m_header, CGeoGrid::HEADER_SIZE) << " -> "
            << Hex(m_b.GetGrid().m_header, CGeoGrid::HEADER_SIZE) << '\n';
    if (!diff.LayerCountIsSame())
        out << "layers:  " << diff.GetLayerCountA() << " -> " << diff.GetLayerCountB() << '\n';
    if (diff.GetKindChangedBlocks() > 0)
        WriteKinds(out, diff);
    // Layers without a changed cell are passed over here, while DiffJson lists them too.
    for (int layer = 0; layer < diff.GetLayers(); ++layer)
        if (diff.GetLayer(layer).cells > 0)
            WriteLayer(out, layer, diff.GetLayer(layer));
    if (diff.GetCountChangedCells() > 0)
        out << "values:  " << Plural(diff.GetCountChangedCells(), "cell holds", "cells hold")
            << " another number of values\n";
    if (diff.GetChangedBlocks() > 0)
        WriteRectangles(out, diff);
}

nlohmann::ordered_json CComparedRegions::Json() const
{
    nlohmann::ordered_json json = {
        {"a", m_a.GetPath()},
        {"b", m_b.GetPath()},
        {"same", m_diff->IsSame()},
        {"header",
         {{"a", Hex(m_a.GetGrid().m_header, CGeoGrid::HEADER_SIZE)},
          {"b", Hex(m_b.GetGrid().m_header, CGeoGrid::HEADER_SIZE)}}},
    };
    // The keys of DiffJson differ from the four above, so update overwrites none of them and, as
    // ordered_json keeps the order of insertion, adds them behind.
    json.update(DiffJson(*m_diff));
    return json;
}

void CComparedRegions::RequireLayer(int layer) const
{
    // Layers count from 0, so a GetLayers() of 3 admits 0, 1 and 2.
    if (layer < m_diff->GetLayers())
        return;
    throw CToolError::UsageError("layer " + std::to_string(layer) + " is in neither " +
                                 m_a.GetPath() + " nor " + m_b.GetPath() + " (they have " +
                                 std::to_string(m_diff->GetLayerCountA()) + " and " +
                                 std::to_string(m_diff->GetLayerCountB()) + " layers)");
}

bool CComparedRegions::BuildPicture(CDibImage& image, int layer, int zoom) const
{
    // The layer is passed on without a check here; a caller that wants the usage error for a layer
    // in neither file calls RequireLayer first.
    return BuildChangePicture(image, m_a.GetGrid(), *m_countsA, m_b.GetGrid(), *m_countsB, *m_diff,
                              layer, zoom);
}

nlohmann::ordered_json DiffJson(const CRegionDiff& diff)
{
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    // The kinds index s_jsonKindNames directly, so that table needs a name for each of the KINDS,
    // in the same order.
    for (int from = 0; from < CRegionDiff::KINDS; ++from)
        for (int to = 0; to < CRegionDiff::KINDS; ++to)
            if (diff.GetKindChanges(from, to) > 0)
                kinds.push_back({{"from", s_jsonKindNames[from]},
                                 {"to", s_jsonKindNames[to]},
                                 {"blocks", diff.GetKindChanges(from, to)}});
    // Every layer gets an entry, even with 0 changed cells, so an entry's place in the array
    // equals its layer number.
    nlohmann::ordered_json layers = nlohmann::ordered_json::array();
    for (int layer = 0; layer < diff.GetLayers(); ++layer)
    {
        const CRegionDiff::LayerChange& change = diff.GetLayer(layer);
        layers.push_back({{"layer", layer},
                          {"cells", change.cells},
                          {"appeared", change.appeared},
                          {"disappeared", change.disappeared},
                          {"rise", ExtremeJson(change.rise)},
                          {"fall", ExtremeJson(change.fall)}});
    }
    // No limit applies here, unlike in WriteRectangles, and the sizes are given instead of the
    // last cells: what the text shows as x 8..23 is x 8, width 16.
    nlohmann::ordered_json rectangles = nlohmann::ordered_json::array();
    for (const CRegionDiff::Rectangle& r : diff.GetRectangles())
        rectangles.push_back({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
    // "layers" holds the two files' layer counts; the changes layer by layer are under "changes".
    return {
        {"layers", {{"a", diff.GetLayerCountA()}, {"b", diff.GetLayerCountB()}}},
        {"kinds", kinds},
        {"changes", layers},
        {"changed_cells", diff.GetChangedCells()},
        {"count_changed_cells", diff.GetCountChangedCells()},
        {"changed_blocks", diff.GetChangedBlocks()},
        {"rectangles", rectangles},
    };
}

std::string DiffSummary(const CRegionDiff& diff)
{
    // The cell count always comes first, even at zero, so a difference in the header alone reads
    // "0 cells, header". With more changed it may read "640 cells, 3 blocks changed kind, layers 2
    // -> 3".
    std::string summary = Plural(diff.GetChangedCells(), "cell", "cells");
    if (diff.GetKindChangedBlocks() > 0)
        summary += ", " + Plural(diff.GetKindChangedBlocks(), "block", "blocks") + " changed kind";
    if (!diff.LayerCountIsSame())
        summary += ", layers " + std::to_string(diff.GetLayerCountA()) + " -> " +
                   std::to_string(diff.GetLayerCountB());
    if (!diff.HeaderIsSame())
        summary += ", header";
    return summary;
}
