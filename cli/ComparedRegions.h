#pragma once

#include "cli/LoadedGeoFile.h"
#include "geodata/RegionDiff.h"
#include "geodata/ValueCounts.h"

#include <iosfwd>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class CDibImage;

// Two versions of a region read whole, each with its counts of values, and what changed between
// them: `geodata diff A.dat B.dat`.
class CComparedRegions
{
public:
    // Raises CToolError as CLoadedGeoFile does.
    CComparedRegions(const std::string& pathA, const std::string& pathB);

    const CRegionDiff& GetDiff() const { return *m_diff; }

    // The short report: at most a screenful of rectangles.
    void WriteText(std::ostream& out) const;
    // All of it; the world's report takes the same fields for each changed region.
    nlohmann::ordered_json Json() const;
    // Raises a usage error unless one of the versions has the layer.
    void RequireLayer(int layer) const;
    bool BuildPicture(CDibImage& image, int layer, int zoom) const;

private:
    std::unique_ptr<CValueCounts> m_countsA;
    std::unique_ptr<CValueCounts> m_countsB;
    CLoadedGeoFile m_a;
    CLoadedGeoFile m_b;
    std::unique_ptr<CRegionDiff> m_diff;
};

// What changed, as the world's report and the region's share them.
nlohmann::ordered_json DiffJson(const CRegionDiff& diff);
// One line of counts: "640 cells in 2 layers, 3 blocks changed kind".
std::string DiffSummary(const CRegionDiff& diff);
