/*
 * Turns a region file's path into its place in the world and derives from the place its name, cell
 * offsets and GDAL transform. FromPath strips folder and extension, splits the rest at the
 * underscore and has ParseIndex check both halves, so a place it returns has indices in
 * 0..MAX_INDEX.
 */
#include "geodata/RegionPlace.h"

#include "geodata/GeoGrid.h"

#include <strings.h>

namespace
{
constexpr std::string_view EXTENSION = ".dat";

// A run of decimal digits as a number no larger than RegionPlace::MAX_INDEX.
std::optional<int> ParseIndex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    long value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never passes 10 * MAX_INDEX + 9 and a digit run of any
        // length cannot overflow it.
        if (value > RegionPlace::MAX_INDEX)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace

std::optional<RegionPlace> RegionPlace::FromPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() <= EXTENSION.size() || strncasecmp(name.data() + name.size() - EXTENSION.size(),
                                                       EXTENSION.data(), EXTENSION.size()) != 0)
        return std::nullopt;
    name.remove_suffix(EXTENSION.size());
    // The first underscore splits the name, so `1_2_3.dat` fails in ParseIndex on its second half,
    // `2_3`.
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> x = ParseIndex(name.substr(0, underscore));
    const std::optional<int> y = ParseIndex(name.substr(underscore + 1));
    if (!x || !y)
        return std::nullopt;
    return RegionPlace{*x, *y};
}

std::string RegionPlace::Name() const
{
    return std::to_string(x) + "_" + std::to_string(y);
}

int RegionPlace::CellX() const
{
    return x * CGeoGrid::GRID_SIZE;
}

int RegionPlace::CellY() const
{
    return y * CGeoGrid::GRID_SIZE;
}

std::array<double, 6> RegionPlace::GeoTransform(int step) const
{
    // Place (1, 2) with step 4 gives {2048, 4, 0, -4096, 0, -4}.
    return {double(CellX()), double(step), 0.0, -double(CellY()), 0.0, -double(step)};
}
