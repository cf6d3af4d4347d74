// A part's rows in the properties bar: the twelve of the part alone, then the footprint's, its
// points in the display origin, the device's and the user properties; Query Part's designator
// search fills the bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PartsFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "parts/PartProperties.h"
#include "parts/QueryPartDialog.h"
#include "view/ItemQuery.h"

namespace {

class PartPropertiesTest : public PartsTest {
protected:
    // Keeps the rows' order, so comparing the result with a list also checks the order and that no
    // extra row is there.
    static std::vector<std::string> Names(const std::vector<tagPROPERTYROW>& rows)
    {
        std::vector<std::string> out;
        for (const tagPROPERTYROW& r : rows)
            out.push_back(r.name);
        return out;
    }
    // Gives the value of the first row with that name. A missing row gives a marker text, which
    // keeps it apart from a row with an empty value.
    static std::string Value(const std::vector<tagPROPERTYROW>& rows, const std::string& name)
    {
        for (const tagPROPERTYROW& r : rows)
            if (r.name == name)
                return r.value;
        return "<none>";
    }
};

// The order counts: one test expects exactly this list, the other appends the further rows to a
// copy of it.
const std::vector<std::string> kPartRows = {"Ref Des",  "Surface", "Mirrored X", "Mirrored Y", "Associated", "Pins",
                                            "Angle",    "Populate", "Height",    "Standoff",   "Weight",     "mountType"};

TEST_F(PartPropertiesTest, APartWithoutFootprintShowsOnlyItsTwelveRows)
{
    CPartBlock* part = AddPart("\tRefDes\t\"U4\"\n\tTop\tN\n\tFootPrintId\t99\n\tDeviceId\t99\n");
    // Set again after reading, which can give the part its device's footprint number. With both at
    // 99 no footprint is found.
    part->DeviceId = 99;
    part->FootPrintId = 99;
    const std::vector<tagPROPERTYROW> rows = PartPropertyRows(*part);
    EXPECT_EQ(Names(rows), kPartRows);
    EXPECT_EQ(Value(rows, "Ref Des"), "U4");
    EXPECT_EQ(Value(rows, "Surface"), "Bottom");
    EXPECT_EQ(Value(rows, "Populate"), "true");
    EXPECT_EQ(Value(rows, "mountType"), "OTHER");
    // Hidden first, so that a bar left open earlier cannot fail the last check. The title is still
    // set while the bar stays hidden.
    PropertiesBar().SetShown(false);
    ShowPartProperties(*part);
    EXPECT_EQ(PropertiesBar().Title(), "Item Properties(Part Instance)");
    EXPECT_FALSE(PropertiesBar().Shown()) << "without a footprint the bar is not brought up";
}

TEST_F(PartPropertiesTest, WithItsFootprintTheLocationsFollowTheDisplayOriginAndTheSizesDoNot)
{
    // Location is read as hexadecimal: 2710 is 10,000, the x of the centroid row while the display
    // offset is 0.
    CPartBlock* part = AddPart("\tRefDes\t\"R3\"\n\tFootPrintId\t3\n\tLocation\t2710 0\n");
    part->Height = 25400;
    part->MountType = PART_MOUNT_SMT;
    part->SetProperty("Supplier", "ACME");
    const std::vector<tagPROPERTYROW> before = PartPropertyRows(*part);
    std::vector<std::string> expected = kPartRows;
    for (const char* row : {"Footprint", "Centroid Loc", "Insertion Loc", "Pin 1 Loc", "Ref Des Loc", "Device",
                            "Number", "Value", "Tolerance", "Description", "Category", "Supplier"})
        expected.push_back(row);
    EXPECT_EQ(Names(before), expected);
    EXPECT_EQ(Value(before, "Footprint"), "R2");
    EXPECT_EQ(Value(before, "Device"), "R2_Device");
    EXPECT_EQ(Value(before, "mountType"), "SMT");
    EXPECT_EQ(Value(before, "Supplier"), "ACME");
    EXPECT_EQ(Value(before, "Centroid Loc"), FormatCoord(10000) + ":" + FormatCoord(0));
    // Only x moves: 10,000 + 5,000 gives 15,000 in the centroid row, and y stays 0.
    GetDesignEnv().DesignOffset[0] = 5000;
    const std::vector<tagPROPERTYROW> after = PartPropertyRows(*part);
    EXPECT_EQ(Value(after, "Centroid Loc"), FormatCoord(15000) + ":" + FormatCoord(0));
    for (const char* unchanged : {"Height", "Standoff", "Weight"})
        EXPECT_EQ(Value(after, unchanged), Value(before, unchanged)) << unchanged;
    // Put back by hand. The checks above are EXPECTs, which do not leave the test on failure, so
    // this line is reached.
    GetDesignEnv().DesignOffset[0] = 0;
}

TEST_F(PartPropertiesTest, QueryPartsDesignatorSearchFillsTheBar)
{
    AddPart("\tRefDes\t\"R3\"\n\tFootPrintId\t3\n");
    CQueryPartDialog dialog;
    dialog.SetKey(PartSearchKey::RefDes);
    dialog.SetZoom(false);
    ASSERT_EQ(dialog.Find("R3"), 1);
    EXPECT_EQ(PropertiesBar().Value("Ref Des"), "R3");
    EXPECT_EQ(PropertiesBar().Value("Footprint"), "R2");
    // Here the part has a footprint, so the bar is brought up.
    EXPECT_TRUE(PropertiesBar().Shown());
    dialog.ClearHighlights();
    dialog.SetZoom(true);
}

}  // namespace
