// Two worlds compared region by region as the world window runs the comparison: stopped part of
// the way, drawn as the block-kind map, and a region that does not read told beside the others.
#include "imaging/WorldComparison.h"
#include "geodata/RegionWorld.h"
#include "imaging/ChangePicture.h"
#include "imaging/LayerRenderer.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace
{

constexpr int ZOOM = 8;
constexpr int TILE = 2048 / ZOOM;

class WorldComparison : public testing::Test
{
protected:
    void Write(const std::string& name, const CGeoFileBuilder& builder) const
    {
        const std::filesystem::path path = m_dir.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        CGeoFileBuilder::WriteFile(path.string(), builder.Bytes());
    }

    CRegionWorld World(const char* folder) const
    {
        return CRegionWorld::Gather({(m_dir.Path() / folder).string()});
    }

    const CScratchDir m_dir{"world-comparison"};
};

// Flat blocks, block (1, 2) complex when `complex`.
CGeoFileBuilder Region(bool complex)
{
    CGeoFileBuilder builder(10, 20);
    if (complex)
        builder.SetComplex(1, 2, [](int dx, int) { return static_cast<WORD>(30 + dx); });
    return builder;
}

TEST_F(WorldComparison, StopsOnceCancelledAfterTheRegionsBeingCompared)
{
    for (int x = 0; x < 5; ++x)
    {
        const std::string name = std::to_string(x) + "_0.dat";
        Write("A/" + name, Region(false));
        Write("B/" + name, Region(true));
    }
    CWorldComparison comparison(World("A"), World("B"), std::nullopt);
    std::atomic<bool> cancel = false;
    int reported = 0;
    EXPECT_TRUE(comparison.Run(
        [&](const CWorldComparison::Region& region, const CWorldComparison::Failure& failure)
        {
            EXPECT_EQ(region.state, CWorldComparison::State::CHANGED);
            EXPECT_EQ(failure.text, "");
            ++reported;
            cancel = true;
        },
        &cancel, 1));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(comparison.GetRegions()[1].state, CWorldComparison::State::SAME);
}

// The block-kind map marks the changed kind, and a region that is the same by its bytes shows
// its dimmed kinds; a region that does not read is told with its file, the others are drawn.
TEST_F(WorldComparison, DrawsTheBlockKindsAndTellsARegionThatDoesNotRead)
{
    Write("A/0_0.dat", Region(false));
    Write("B/0_0.dat", Region(true));
    Write("A/1_0.dat", Region(true));
    Write("B/1_0.dat", Region(true));
    CGeoFileBuilder bad;
    bad.SetBadType(0, 0, 7);
    Write("A/2_0.dat", Region(false));
    Write("B/2_0.dat", bad);
    CWorldComparison comparison(World("A"), World("B"),
                                CWorldComparison::PictureRequest{RENDER_BLOCK_KINDS, ZOOM});
    std::mutex lock;
    std::vector<std::string> failures;
    EXPECT_FALSE(comparison.Run(
        [&](const CWorldComparison::Region&, const CWorldComparison::Failure& failure)
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (!failure.text.empty())
                failures.push_back(failure.path + ": " + failure.text);
        }));
    EXPECT_EQ(failures, std::vector<std::string>{(m_dir.Path() / "B/2_0.dat").string() +
                                                 ": Unexpected file format."});

    const CDibImage& picture = comparison.GetPicture();
    ASSERT_EQ(picture.GetWidth(), 3 * TILE);
    const auto at = [&](int c, int r) { return picture.GetBits()[r * picture.GetPitch() + c]; };
    // Block (1, 2) is cells 8..15 across and 16..23 down: pixels 1 and 2 at zoom 8.
    EXPECT_EQ(at(1, 2), CHANGE_KIND);
    EXPECT_EQ(ChangeWeight(at(5, 5)), 0);
    EXPECT_EQ(ChangeWeight(at(TILE + 1, 2)), 0);
    // The complex block shows as the kinds map shows it, dimmed, apart from the flat ones.
    EXPECT_NE(at(TILE + 1, 2), at(TILE + 5, 5));
    EXPECT_EQ(comparison.GetRegions()[0].state, CWorldComparison::State::CHANGED);
    EXPECT_EQ(comparison.GetRegions()[0].diff->GetKindChangedBlocks(), 1);
}

} // namespace
