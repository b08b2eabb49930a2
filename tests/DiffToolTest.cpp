// Runs the built `geodata diff` on pairs of small region files and of worlds, and checks what it
// prints, writes and returns.

#include "tests/fixtures/EditedTerrain.h"
#include "tests/fixtures/GeoFileBuilder.h"
#include "tests/fixtures/SyntheticTerrain.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A PNG decoded to RGB, rows from the top.
struct RgbPicture
{
    // A width of 0 means that the file could not be read.
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;

    // Three bytes per pixel without padding: in a picture 768 wide, (256, 0) starts at byte 768.
    // The point must lie inside the picture, as nothing checks it.
    std::array<int, 3> At(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

RgbPicture ReadRgb(const fs::path& path)
{
    RgbPicture picture;
    png_image image{};
    // libpng wants the version set and the rest zeroed before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // The format is chosen after the header is read and before the buffer is sized, since
    // PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGB;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which At relies on. The size is filled in only
    // on success, so a test that asserts the width stops before it indexes a failed read.
    if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
    {
        picture.width = static_cast<int>(image.width);
        picture.height = static_cast<int>(image.height);
    }
    png_image_free(&image);
    return picture;
}

WORD Word(int value)
{
    return static_cast<WORD>(value);
}

// Pictures show unchanged ground in grey and changes in colour, so this tells the two apart. Black
// counts as grey.
bool IsGrey(const std::array<int, 3>& rgb)
{
    return rgb[0] == rgb[1] && rgb[1] == rgb[2];
}

// Flat 10 and 20, with a complex block (0, 0) of heights 100 + dx + 8 dy.
CGeoFileBuilder Region()
{
    CGeoFileBuilder builder(10, 20);
    builder.SetComplex(0, 0, [](int dx, int dy) { return Word(100 + dx + 8 * dy); });
    return builder;
}

// The region with cell (3, 5) raised by 7, block (2, 1) multi-layer with a third value and a
// header byte changed.
CGeoFileBuilder ChangedRegion()
{
    CGeoFileBuilder builder = Region();
    // Sets the whole block again with one cell different: cell (3, 5) was 100 + 3 + 40 = 143 and
    // becomes 150.
    builder.SetComplex(0, 0,
                       [](int dx, int dy)
                       { return Word(100 + dx + 8 * dy + (dx == 3 && dy == 5 ? 7 : 0)); });
    // The first two values equal the flat heights 10 and 20, so layers 0 and 1 do not change here
    // and only layer 2 appears, in 64 cells.
    builder.SetMultiLayer(2, 1, CGeoFileBuilder::TYPE_MULTILAYER,
                          [](int, int) {
                              return std::vector<WORD>{10, 20, 30};
                          });
    CGeoFileBuilder::Header header{};
    header[0] = 0xAB;
    builder.SetHeader(header);
    return builder;
}

class DiffToolTest : public testing::Test
{
protected:
    fs::path PathOf(const std::string& name) const { return m_dir / name; }

    // Creates the parent folders too, so a name such as A/0_0.dat sets up a world.
    void Write(const std::string& name, const CGeoFileBuilder& builder) const
    {
        fs::create_directories(PathOf(name).parent_path());
        CGeoFileBuilder::WriteFile(PathOf(name), builder.Bytes());
    }

    // The tool is run with the scratch folder, so tests pass names relative to it, and messages
    // can be compared without a full path.
    RunResult Run(const std::vector<std::string>& args) const
    {
        return RunTool(m_dir, GEODATA_TOOL, args);
    }

    const CScratchDir m_scratch{"geodata-diff"};
    // Refers into m_scratch, so it has to be declared after it.
    const fs::path& m_dir = m_scratch.Path();
};

TEST_F(DiffToolTest, ExitStatusIsSameDifferentOrTrouble)
{
    Write("a.dat", Region());
    Write("copy.dat", Region());
    Write("b.dat", ChangedRegion());
    CGeoFileBuilder truncated = Region();
    // Cut off in the middle of the data, which the tool must report as a bad format and not as a
    // difference.
    truncated.TruncateAt(1000);
    Write("truncated.dat", truncated);
    fs::create_directory(PathOf("folder"));
    const struct
    {
        // Each case gives the arguments, the exit status (0 same, 1 different, 2 trouble) and a
        // piece of text looked for in both output streams together.
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"diff", "a.dat", "copy.dat"}, 0, "a.dat and copy.dat hold the same geodata"},
        {{"diff", "a.dat", "b.dat"}, 1, "a.dat and b.dat differ"},
        {{"diff", "a.dat", "b.dat", "-o", "change.png"}, 1, "differ"},
        {{"diff", "a.dat", "truncated.dat"}, 2, "truncated.dat: Unexpected file format."},
        {{"diff", "a.dat", "missing.dat"}, 2, "missing.dat"},
        {{"diff", "a.dat", "b.dat", "-o", "no/such/folder.png"}, 2, "no/such/folder.png"},
        {{"diff", "a.dat", "b.dat", "-o", "layer3.png", "--layer", "3"},
         2,
         "layer 3 is in neither a.dat nor b.dat"},
        {{"diff", "a.dat"}, 2, "diff compares two files or two folders"},
        {{"diff", "a.dat", "b.dat", "copy.dat"}, 2, "diff compares two files or two folders"},
        {{"diff", "a.dat", "folder"}, 2, "not one of each"},
        {{"diff", "a.dat", "b.dat", "--layer", "1"}, 2, "--layer needs -o"},
        {{"diff", "a.dat", "b.dat", "--zoom", "4"}, 2, "--zoom needs -o"},
        {{"diff", "a.dat", "b.dat", "-o", "b.dat"}, 2, "b.dat: is one of the input files"},
        {{"diff", "folder", "folder", "-o", "out.png", "--layer", "8"}, 2, "bad layer 8"},
        {{"diff", "folder", "folder", "-o", "out.png"}, 2, "neither folder nor folder holds"},
    };
    for (const auto& c : cases)
    {
        const RunResult result = Run(c.args);
        SCOPED_TRACE(c.args.back() + ": " + result.err);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE((result.out + result.err).find(c.says), std::string::npos) << result.out;
    }
    EXPECT_TRUE(fs::exists(PathOf("change.png")));
    EXPECT_FALSE(fs::exists(PathOf("layer3.png")));
    // One case names b.dat as the output as well as an input. Its unchanged size shows that the
    // refusal came before anything was written.
    EXPECT_EQ(ReadText(PathOf("b.dat")).size(), ChangedRegion().Bytes().size());
}

TEST_F(DiffToolTest, JsonHoldsEveryKnownChange)
{
    Write("a.dat", Region());
    Write("b.dat", ChangedRegion());
    const RunResult result = Run({"diff", "a.dat", "b.dat", "--json"});
    EXPECT_EQ(result.status, 1) << result.err;
    // Becomes JSON null, the value of a rise or fall that did not occur.
    const auto none = nullptr;
    // The 65 changed cells are the raised one and the 64 of block (2, 1), where layer 2 appeared.
    // Only those 64 changed their number of layers. Rectangles are in cells, so block (2, 1)
    // starts at (16, 8). The header is 18 bytes in hex, hence 36 digits.
    const nlohmann::ordered_json expected = {
        {"a", "a.dat"},
        {"b", "b.dat"},
        {"same", false},
        {"header", {{"a", std::string(36, '0')}, {"b", "ab" + std::string(34, '0')}}},
        {"layers", {{"a", 2}, {"b", 3}}},
        {"kinds", {{{"from", "flat"}, {"to", "multilayer"}, {"blocks", 1}}}},
        {"changes",
         {{{"layer", 0},
           {"cells", 1},
           {"appeared", 0},
           {"disappeared", 0},
           {"rise", {{"by", 7}, {"x", 3}, {"y", 5}}},
           {"fall", none}},
          {{"layer", 1},
           {"cells", 0},
           {"appeared", 0},
           {"disappeared", 0},
           {"rise", none},
           {"fall", none}},
          {{"layer", 2},
           {"cells", 64},
           {"appeared", 64},
           {"disappeared", 0},
           {"rise", none},
           {"fall", none}}}},
        {"changed_cells", 65},
        {"count_changed_cells", 64},
        {"changed_blocks", 2},
        {"rectangles",
         {{{"x", 0}, {"y", 0}, {"width", 8}, {"height", 8}},
          {{"x", 16}, {"y", 8}, {"width", 8}, {"height", 8}}}},
    };
    // Parsed as ordered JSON, so the order of the keys is compared as well.
    EXPECT_EQ(nlohmann::ordered_json::parse(result.out), expected);
}

// A: 0_0 (kept), 1_0 (changed), 0_1 (removed), 3_0 (kept, not even a geodata file); B the same
// with 2_0 added.
TEST_F(DiffToolTest, WorldsCompareRegionByRegion)
{
    for (const char* world : {"A", "B"})
    {
        Write(std::string(world) + "/0_0.dat", Region());
        CGeoFileBuilder bad;
        // Both worlds get the same unreadable file, so it must end up among the unchanged regions.
        bad.SetBadType(0, 0, 7);
        Write(std::string(world) + "/3_0.dat", bad);
    }
    Write("A/1_0.dat", Region());
    Write("B/1_0.dat", ChangedRegion());
    Write("A/0_1.dat", Region());
    Write("B/2_0.dat", Region());

    const RunResult json = Run({"diff", "A", "B", "--json"});
    EXPECT_EQ(json.status, 1) << json.err;
    const nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["added"], nlohmann::json::parse(R"([{"x": 2, "y": 0, "b": "B/2_0.dat"}])"));
    EXPECT_EQ(report["removed"], nlohmann::json::parse(R"([{"x": 0, "y": 1, "a": "A/0_1.dat"}])"));
    // Asserted because the next lines index the first entry.
    ASSERT_EQ(report["changed"].size(), 1u);
    EXPECT_EQ(report["changed"][0]["x"], 1);
    EXPECT_EQ(report["changed"][0]["changed_cells"], 65);
    // The file that no load could read is the same by its bytes alone.
    EXPECT_EQ(report["unchanged"],
              nlohmann::json::parse(R"([{"x": 0, "y": 0}, {"x": 3, "y": 0}])"));

    const RunResult text = Run({"diff", "A", "B"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "A and B differ: 1 changed, 1 added, 1 removed, 2 the same\n"
                        "added:   2_0.dat\nremoved: 0_1.dat\n"
                        "changed: 1_0.dat: 65 cells, 1 block changed kind, layers 2 -> 3, "
                        "header\n");
    // A world equals itself even though it holds a file that cannot be loaded.
    EXPECT_EQ(Run({"diff", "A", "A"}).status, 0);
}

TEST_F(DiffToolTest, TheWorldsPictureShowsEachRegionsChange)
{
    Write("A/0_0.dat", Region());
    Write("B/0_0.dat", Region());
    Write("A/1_0.dat", Region());
    Write("B/1_0.dat", ChangedRegion());
    Write("A/0_1.dat", Region());
    Write("B/2_0.dat", Region());
    const RunResult result = Run({"diff", "A", "B", "-o", "world.png", "--zoom", "8"});
    EXPECT_EQ(result.status, 1) << result.err;
    const RgbPicture picture = ReadRgb(PathOf("world.png"));
    // Regions span columns 0 to 2 and rows 0 to 1, and each takes 2048 / 8 = 256 pixels a side.
    ASSERT_EQ(picture.width, 3 * 256);
    ASSERT_EQ(picture.height, 2 * 256);
    EXPECT_TRUE(IsGrey(picture.At(0, 0)));
    // Region 1_0's changed cell (3, 5) and its changed block (2, 1) fall in its first pixel.
    EXPECT_FALSE(IsGrey(picture.At(256, 0)));
    // This pixel covers cells 8 to 15 across and 0 to 7 down of region 1_0, where nothing changed.
    EXPECT_TRUE(IsGrey(picture.At(257, 0)));
    // Pixel (600, 100) lies in column 600 / 256 = 2, row 0, the added region; (100, 300) lies in
    // column 0, row 1, the removed one. Added ground has more green than red, removed ground more
    // blue than green.
    const std::array<int, 3> added = picture.At(600, 100);
    const std::array<int, 3> removed = picture.At(100, 300);
    EXPECT_GT(added[1], added[0]);
    EXPECT_GT(removed[2], removed[1]);
    // Falls in region 1_1, which neither world has, so it stays black.
    EXPECT_EQ(picture.At(400, 400), (std::array<int, 3>{0, 0, 0}));
}

// 33 regions across do not fit 8192 pixels at zoom 8: the picture takes zoom 16, each pixel
// the strongest change of its 16 x 16 cells.
TEST_F(DiffToolTest, AWideWorldIsDrawnAtALargerZoom)
{
    Write("region.dat", Region());
    fs::create_directories(PathOf("A"));
    fs::create_directories(PathOf("B"));
    for (int x = 0; x < 33; ++x)
    {
        const std::string name = std::to_string(x) + "_0.dat";
        // Hard links give 65 region names the data of one file, which saves writing it again for
        // each.
        fs::create_hard_link(PathOf("region.dat"), PathOf("A/" + name));
        // Region 20 of B is left out here and written below as a file of its own. Writing it
        // through a link would change the shared data of all the others.
        if (x != 20)
            fs::create_hard_link(PathOf("region.dat"), PathOf("B/" + name));
    }
    Write("B/20_0.dat", ChangedRegion());
    const RunResult result = Run({"diff", "A", "B", "-o", "wide.png", "--zoom", "8"});
    EXPECT_EQ(result.status, 1) << result.err;
    const RgbPicture picture = ReadRgb(PathOf("wide.png"));
    // At zoom 16 a region is 2048 / 16 = 128 pixels wide, so 33 take 4224. At zoom 8 they would
    // need 33 * 256 = 8448, above 8192.
    ASSERT_EQ(picture.width, 33 * 128);
    ASSERT_EQ(picture.height, 128);
    // Cell (3, 5) and block (2, 1), cells 16..23 across, fall in the region's first two pixels.
    EXPECT_FALSE(IsGrey(picture.At(20 * 128, 0)));
    EXPECT_FALSE(IsGrey(picture.At(20 * 128 + 1, 0)));
    // Pixel 2 covers cells 32 to 47 across, to the right of both changes.
    EXPECT_TRUE(IsGrey(picture.At(20 * 128 + 2, 0)));
    // Pixel row 1 starts at cell row 16, below both changes, which end at row 15.
    EXPECT_TRUE(IsGrey(picture.At(20 * 128, 1)));
}

// README shows this picture: the demo region against its edited version.
TEST_F(DiffToolTest, TheReadmePictureIsTheDemosChange)
{
    Write("terrain.dat", MakeSyntheticTerrain());
    Write("edited.dat", MakeEditedTerrain());
    const RunResult result =
        Run({"diff", "terrain.dat", "edited.dat", "-o", "change.png", "--zoom", "4"});
    EXPECT_EQ(result.status, 1) << result.err;
    const fs::path shown = fs::path(SCREENSHOT_DIR) / "change.png";
    // With the variable set, the new picture replaces the stored one before both are read, so the
    // comparison below then reads back the copy just made.
    if (std::getenv("GEOVIEW_UPDATE_SCREENSHOTS"))
        fs::copy_file(PathOf("change.png"), shown, fs::copy_options::overwrite_existing);
    // The pixels, not the bytes: how the PNG is packed may change.
    const RgbPicture taken = ReadRgb(PathOf("change.png"));
    const RgbPicture readme = ReadRgb(shown);
    // The region is 2048 cells wide, and 2048 / 4 = 512.
    EXPECT_EQ(taken.width, 512);
    // Compared inside EXPECT_TRUE so that a failure does not print the pixel arrays. A stored
    // picture that cannot be read has width 0 and fails too.
    EXPECT_TRUE(taken.width == readme.width && taken.pixels == readme.pixels)
        << "run with GEOVIEW_UPDATE_SCREENSHOTS=1 to take it again";
}
} // namespace
