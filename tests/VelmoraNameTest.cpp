/*
 * Checks CVelmoraName in both directions. The first test runs accepted and refused names through
 * Parse and compares the path, view and layer that come out. The second sends awkward paths
 * through Format and back through Parse, so the escaping done by one has to match the unescaping
 * done by the other.
 */
#include "geodata/VelmoraName.h"

#include <gtest/gtest.h>

namespace
{
using View = CVelmoraName::View;

TEST(VelmoraName, ParsesEveryViewAndRefusesOtherSuffixes)
{
    struct Case
    {
        const char* name;
        bool valid;
        const char* path;
        View view;
        int layer;
    };
    // The suffix has to match as a whole: layer7 is accepted, while layer8, layer10 and a bare
    // layer are refused. A name that ends in an escaped quote is refused too, because its quoted
    // part is never closed.
    const Case cases[] = {
        {"/geo/1_2.dat", true, "/geo/1_2.dat", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat\"", true, "/geo/1_2.dat", View::HeightMap, 0},
        {"velmora:\"/geo/1_2.dat\"", true, "/geo/1_2.dat", View::HeightMap, 0},
        {"Velmora:/geo/1_2.dat", true, "/geo/1_2.dat", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat\":layers", true, "/geo/1_2.dat", View::Layers, 0},
        {"Velmora:\"/geo/1_2.dat\":layer0", true, "/geo/1_2.dat", View::Layer, 0},
        {"Velmora:\"/geo/1_2.dat\":layer7", true, "/geo/1_2.dat", View::Layer, 7},
        {"Velmora:\"/geo/1_2.dat\":kinds", true, "/geo/1_2.dat", View::Kinds, 0},
        {"Velmora:\"/vsizip/w.zip/a b.dat\":kinds", true, "/vsizip/w.zip/a b.dat", View::Kinds, 0},
        {"Velmora:\"/geo/say \\\"hi\\\".dat\"", true, "/geo/say \"hi\".dat", View::HeightMap, 0},
        {"Velmora:\"C:\\\\geo\\\\a.dat\":layer3", true, "C:\\geo\\a.dat", View::Layer, 3},
        // A backslash before any other character is the path's own.
        {"Velmora:\"/geo/a\\b.dat\"", true, "/geo/a\\b.dat", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat\":layer8", false, "", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat\":layer", false, "", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat\":layer10", false, "", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat\":kind", false, "", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat", false, "", View::HeightMap, 0},
        {"Velmora:\"/geo/1_2.dat\\\"", false, "", View::HeightMap, 0},
        {"Velmora:", false, "", View::HeightMap, 0},
    };
    for (const Case& c : cases)
    {
        const std::optional<CVelmoraName> name = CVelmoraName::Parse(c.name);
        ASSERT_EQ(name.has_value(), c.valid) << c.name;
        // Refused rows hold only fillers for path, view and layer, and there is no parsed name to
        // compare them with.
        if (!name)
            continue;
        EXPECT_EQ(name->GetPath(), c.path) << c.name;
        EXPECT_EQ(name->GetView(), c.view) << c.name;
        EXPECT_EQ(name->GetLayer(), c.layer) << c.name;
    }
}

TEST(VelmoraName, FormattedNamesParseBackToTheirPathAndView)
{
    // Left bare, these quotes and backslashes would end the quoted part early or be read as
    // escapes.
    const char* paths[] = {"/geo/0_0.dat", "/geo/say \"hi\".dat", "/geo/back\\slash\\.dat",
                           "/geo/ends with quote\"", "/geo/a\\\"b.dat"};
    for (const char* path : paths)
        for (View view : {View::HeightMap, View::Layers, View::Layer, View::Kinds})
        {
            // Layer 5 is passed for every view, but only View::Layer carries it through; the
            // others parse back as layer 0.
            const std::string formatted = CVelmoraName::Format(path, view, 5);
            const std::optional<CVelmoraName> name = CVelmoraName::Parse(formatted.c_str());
            ASSERT_TRUE(name) << formatted;
            EXPECT_EQ(name->GetPath(), path) << formatted;
            EXPECT_EQ(name->GetView(), view) << formatted;
            EXPECT_EQ(name->GetLayer(), view == View::Layer ? 5 : 0) << formatted;
        }
    // The round trip would accept any spelling that Parse understands, so the exact text is fixed
    // here.
    EXPECT_EQ(CVelmoraName::Format("/g/1_2.dat", View::Kinds), "Velmora:\"/g/1_2.dat\":kinds");
    EXPECT_EQ(CVelmoraName::Format("/g/1_2.dat", View::Layer, 2), "Velmora:\"/g/1_2.dat\":layer2");
}

} // namespace
