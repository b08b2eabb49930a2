/*
 * Checks how a region's place is read from its file name and how files and folders are gathered
 * into a world of placed regions. A name gives a column and a row, from which the cell offsets and
 * the geotransform follow. Gathering sorts files by such places into regions, files without a
 * place and conflicts. The gathering tests work on real files in a temporary folder, which the
 * fixture makes before each test and removes after it.
 */
#include "geodata/RegionWorld.h"
#include "base/FileException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

TEST(RegionPlace, FromPath)
{
    struct Case
    {
        const char* path;
        bool placed;
        int x;
        int y;
    };
    // The largest index, 1048575, times 2048 cells is 2147481600, which still fits a signed 32-bit
    // integer; one more gives 2147483648, which does not.
    const Case cases[] = {
        {"0_0.dat", true, 0, 0},
        {"/srv/geo/12_7.dat", true, 12, 7},
        {"/srv/geo/012_007.DAT", true, 12, 7},
        {"1048575_3.dat", true, RegionPlace::MAX_INDEX, 3},
        // Too large for its cells to fit the geotransform's offsets.
        {"1048576_3.dat", false, 0, 0},
        {"99999999999999999999_1.dat", false, 0, 0},
        {"-1_2.dat", false, 0, 0},
        {"1_2_3.dat", false, 0, 0},
        {"1__2.dat", false, 0, 0},
        {"_2.dat", false, 0, 0},
        {"1_.dat", false, 0, 0},
        {"1_2.dat.bak", false, 0, 0},
        {"1_2.raw", false, 0, 0},
        {"1 _2.dat", false, 0, 0},
        {"region.dat", false, 0, 0},
        {".dat", false, 0, 0},
        // The place is in the file's name, not in its folder's.
        {"/srv/3_4.dat/region.dat", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::optional<RegionPlace> place = RegionPlace::FromPath(c.path);
        ASSERT_EQ(place.has_value(), c.placed) << c.path;
        if (place)
        {
            EXPECT_EQ(place->x, c.x) << c.path;
            EXPECT_EQ(place->y, c.y) << c.path;
        }
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((RegionPlace{3, 5}.CellX()), 3 * 2048);
    EXPECT_EQ((RegionPlace{3, 5}.CellY()), 5 * 2048);
    using Transform = std::array<double, 6>;
    // The y offset and step are negative because rows run downwards: row 5 starts at -5 * 2048 =
    // -10240.
    EXPECT_EQ((RegionPlace{3, 5}.GeoTransform()), (Transform{6144, 1, 0, -10240, 0, -1}));
    EXPECT_EQ((RegionPlace{0, 0}.GeoTransform(8)), (Transform{0, 8, 0, 0, 0, -8}));
}

class RegionWorldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp puts the final name over the X's.
        char pattern[] = "/tmp/region_world_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The content is no region, so gathering has to go by names alone. A subfolder in the name
    // must exist already, as a failed open goes unnoticed here.
    std::string Touch(const std::string& name)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }

    std::string m_dir;
};

TEST_F(RegionWorldTest, FolderGivesItsPlacedDatFilesInPlaceOrder)
{
    Touch("2_1.dat");
    Touch("0_1.dat");
    Touch("1_0.dat");
    Touch("notes.txt");
    Touch("big.dat");
    // Only the folder itself is searched: 5_5.dat below it turns up neither as a region nor as
    // unplaced.
    std::filesystem::create_directory(m_dir + "/old");
    Touch("old/5_5.dat");

    const CRegionWorld world = CRegionWorld::Gather({m_dir});
    ASSERT_EQ(world.GetRegions().size(), 3u);
    // Ordered by row first, then by column, so (1, 0) comes before (0, 1).
    EXPECT_EQ(world.GetRegions()[0].place, (RegionPlace{1, 0}));
    EXPECT_EQ(world.GetRegions()[1].place, (RegionPlace{0, 1}));
    EXPECT_EQ(world.GetRegions()[2].place, (RegionPlace{2, 1}));
    EXPECT_EQ(world.GetRegions()[2].path, m_dir + "/2_1.dat");
    EXPECT_EQ(world.GetUnplaced(), std::vector<std::string>{m_dir + "/big.dat"});
    EXPECT_TRUE(world.GetConflicts().empty());

    // The corner of the bounding box, taken from the smallest x and the smallest y of different
    // files; no region lies there, as the last Find shows.
    EXPECT_EQ(world.GetFirst(), (RegionPlace{0, 0}));
    EXPECT_EQ(world.GetLast(), (RegionPlace{2, 1}));
    EXPECT_EQ(world.GetColumns(), 3);
    EXPECT_EQ(world.GetRows(), 2);
    ASSERT_NE(world.Find({0, 1}), nullptr);
    EXPECT_EQ(world.Find({0, 1})->path, m_dir + "/0_1.dat");
    EXPECT_EQ(world.Find({0, 0}), nullptr);
}

TEST_F(RegionWorldTest, TwoFilesOfOnePlaceConflict)
{
    const std::string first = Touch("3_4.dat");
    const std::string second = Touch("03_4.dat");
    const CRegionWorld world = CRegionWorld::Gather({first, second});
    ASSERT_EQ(world.GetConflicts().size(), 1u);
    EXPECT_EQ(world.GetConflicts()[0].place, (RegionPlace{3, 4}));
    // The earlier argument counts as first, and the place keeps a single region.
    EXPECT_EQ(world.GetConflicts()[0].first, first);
    EXPECT_EQ(world.GetConflicts()[0].second, second);
    EXPECT_EQ(world.GetRegions().size(), 1u);
}

TEST_F(RegionWorldTest, MissingArgumentIsAFileError)
{
    try
    {
        CRegionWorld::Gather({m_dir + "/none"});
        FAIL() << "no error";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, m_dir + "/none");
    }
    EXPECT_TRUE(CRegionWorld::Gather({}).IsEmpty());
    // An empty world must not come out as one column, as last - first + 1 would give for equal
    // corners.
    EXPECT_EQ(CRegionWorld::Gather({}).GetColumns(), 0);
}

} // namespace
