// The footprint library as the part drawing reads it from the design file's section.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "parts/Footprints.h"

namespace {

// Checks CFootprintLibrary from both sides: a full sample whose values are compared one by one,
// and short texts that end well or badly. FootprintSample loads the sample from the fuzz corpus,
// found relative to the test data folder, and a file that cannot be opened gives an empty string.
// Read takes the whole section including its "$FootPrintLibrary" line, and the lookups then return
// pointers into the library's own list.
std::string FootprintSample()
{
    std::string path = PRADELIX_TEST_DATA;
    path += "/../../fuzz/corpus/footprint_library/hand-two-pins";
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(FootprintLibrary, AFootprintWithItsPinsDrawingsAndDevice)
{
    CFootprintLibrary library;
    ASSERT_TRUE(library.Read(FootprintSample()));
    ASSERT_EQ(library.Footprints().size(), 1u);
    // A reference into the library's list, good only while the library lives and is not read
    // again.
    const tagFOOTPRINT& fp = library.Footprints()[0];
    EXPECT_EQ(fp.id, 1u);
    EXPECT_EQ(fp.name, "R0603");
    ASSERT_EQ(fp.outline.size(), 5u);
    EXPECT_EQ(fp.outline[0], TPt<int>(-50000, -25000));
    EXPECT_EQ(fp.outline[2], TPt<int>(50000, 25000));
    ASSERT_EQ(fp.pins.size(), 2u);
    EXPECT_EQ(fp.pins[0].name, "1");
    EXPECT_EQ(fp.pins[0].location, TPt<int>(-40000, 0));
    EXPECT_EQ(fp.pins[0].transform.GetAngle(), 90000);
    EXPECT_TRUE(fp.pins[0].transform.IsMirrored());
    EXPECT_EQ(fp.pins[0].mountType, 3);
    EXPECT_EQ(fp.pins[1].width, 40000) << "the one-line aperture form";
    EXPECT_EQ(fp.pins[1].height, 50000);
    EXPECT_EQ(fp.pins[1].mountType, 0);
    // Pad sizes are compared by side, not by area: pin 2 alone, at 40000 by 50000, supplies both
    // the largest and the smallest value.
    EXPECT_EQ(fp.LargestPadSize(), 50000);
    EXPECT_EQ(fp.SmallestPadSize(), 40000);
    ASSERT_EQ(fp.assembly.outlines.size(), 1u);
    EXPECT_EQ(fp.assembly.outlines[0].size(), 3u) << "an arc corner is a corner";
    ASSERT_EQ(fp.assembly.markings.size(), 1u);
    EXPECT_EQ(fp.assembly.markings[0].usage, 6);
    EXPECT_TRUE(fp.silkscreen.outlines.empty());
    const tagFOOTPRINT* owner = nullptr;
    const tagFOOTPRINTDEVICE* device = library.FindDevice(7, &owner);
    ASSERT_NE(device, nullptr);
    // Compares addresses: the owner is the library's own entry, not a copy. The device is looked
    // up by its id, 7, which is separate from the footprint's id, 1.
    EXPECT_EQ(owner, &fp);
    EXPECT_EQ(device->colour, 993);
    EXPECT_EQ(library.FindFootprint(1), &fp);
    EXPECT_EQ(library.FindFootprint(2), nullptr);
}

TEST(FootprintLibrary, FaultsEndTheReadAndKeepWhatCameBefore)
{
    // A complete footprint put before the faulty part of several cases, so that a count of 1 shows
    // it survived the failure.
    const std::string good = "\t$FootPrint\n\t\tId\t4\n\t$End\n";
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        // Footprints expected after the read, also when it fails. The one in which the fault
        // occurs is not counted: the short outline follows a good footprint and leaves 1, the bad
        // corner stands in the first footprint and leaves 0.
        size_t footprints;
    } cases[] = {
        {"empty section", "$FootPrintLibrary\n$End\n", true, 0},
        {"CR LF lines", "$FootPrintLibrary\r\n\t$FootPrint\r\n\t\tId\t4\r\n\t$End\r\n$End\r\n", true, 1},
        {"an unknown word", "$FootPrintLibrary\n" + good + "Stray\n$End\n", false, 1},
        {"the end of the text first", "$FootPrintLibrary\n" + good, false, 1},
        {"a short outline", "$FootPrintLibrary\n" + good + "\t$FootPrint\n\t\tOutline 3\n\t\t\t0 0\n\t$End\n$End\n",
         false, 1},
        {"a bad corner", "$FootPrintLibrary\n\t$FootPrint\n\t\tOutline 1\n\t\t\tzz 0\n\t$End\n$End\n", false, 0},
        {"a corner count beyond the limit", "$FootPrintLibrary\n\t$FootPrint\n\t\tOutline 1000001\n\t$End\n$End\n",
         false, 0},
        {"a line too long", "$FootPrintLibrary\n\t$FootPrint\n\t\tName\t" + std::string(2000, 'x') + "\n\t$End\n$End\n",
         false, 0},
        {"an unknown record is passed over",
         "$FootPrintLibrary\n\t$FootPrint\n\t\t$Other\n\t\t\t$Inner\n\t\t\t$End\n\t\t$End\n\t$End\n$End\n", true, 1},
    };
    // An unknown word in the section is a fault, but an unknown "$" record inside a footprint is
    // skipped up to its matching "$End", nested records included; stopping at the first "$End"
    // would close the wrong level.
    for (const Case& c : cases) {
        CFootprintLibrary library;
        EXPECT_EQ(library.Read(c.text), c.ok) << c.name;
        EXPECT_EQ(library.Footprints().size(), c.footprints) << c.name;
    }
}
