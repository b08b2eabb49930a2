/*
 * Checks how a path string is split into directory and file name, and how a numbered .raw name is
 * put together from the same pieces. Forward slashes separate the parts. A bare name counts as
 * lying in the root.
 */
#include "geodata/PathHelpers.h"

#include <gtest/gtest.h>

namespace
{

TEST(PathHelpers, DirectoryAndFileNameParts)
{
    struct Case
    {
        const char* path;
        const char* dirWithSeparator;
        const char* dirWithout;
        const char* nameWithout;
        const char* nameWith;
    };
    // The extension starts at the last dot of the name, so a.b.dat gives a.b, while the dot in
    // maps.old belongs to the directory and cuts nothing.
    const Case cases[] = {
        {"/geo/region.dat", "/geo/", "/geo", "region", "region.dat"},
        // In the root the directory is "/" itself, whose only separator is then removed.
        {"/region.dat", "/", "", "region", "region.dat"},
        {"region.dat", "/", "", "region", "region.dat"},
        {"/maps.old/region", "/maps.old/", "/maps.old", "region", "region"},
        {"/geo/a.b.dat", "/geo/", "/geo", "a.b", "a.b.dat"},
        {"", "", "", "", ""},
        // A run of separators before the name goes entirely.
        {"/geo//region.dat", "/geo/", "/geo", "region", "region.dat"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPathDirectory(c.path, true), c.dirWithSeparator) << c.path;
        EXPECT_EQ(GetPathDirectory(c.path, false), c.dirWithout) << c.path;
        EXPECT_EQ(GetPathFileName(c.path, false), c.nameWithout) << c.path;
        EXPECT_EQ(GetPathFileName(c.path, true), c.nameWith) << c.path;
    }
}

TEST(PathHelpers, ProposedRawFileName)
{
    EXPECT_EQ(ProposeRawFileName("/geo/region.dat", 0), "/geo/region_0.raw");
    EXPECT_EQ(ProposeRawFileName("/geo/region.dat", 7), "/geo/region_7.raw");
    EXPECT_EQ(ProposeRawFileName("/maps.old/region", 1), "/maps.old/region_1.raw");
    EXPECT_EQ(ProposeRawFileName("region.dat", 0), "/region_0.raw");
    // Unlike a bare name, the empty path gets no leading slash, so just the suffix is left.
    EXPECT_EQ(ProposeRawFileName("", 0), "_0.raw");
}

} // namespace
