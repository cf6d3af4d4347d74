// CAM350 test-fixture records: probe types into the probe table, test points as flashes on the
// test-point layers, the fixture rule's generation options and the view grid.
#include <gtest/gtest.h>

#include "Cam350Fixture.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/ProbeTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"

namespace {

// Adds a lookup by layer name, since the test-point records carry a side and no layer number. A
// test has to find out which layer a side went to from the name the reader gave it.
class Cam350TestFixtureRecords : public Cam350Test {
protected:
    // Returns the first layer whose name matches exactly, or nullptr when there is none, so a
    // caller has to check the result before it uses it.
    CLayer* Named(const char* name)
    {
        for (int i = 0; i < m_table->GetCount(); ++i)
            if (std::string(m_table->GetLayer(i)->GetName()) == name)
                return m_table->GetLayer(i);
        return nullptr;
    }
};

TEST_F(Cam350TestFixtureRecords, ProbeDefinitionsFillTheTable)
{
    // IDs 14 and 15 lie above the limit of 13 and ID 0 below the first valid one. The definition
    // of ID 3 stands on a single line: blanks separate its words as well as line ends do.
    ASSERT_TRUE(Read(Header() +
                     "TFPINDEFS\nTFPINDEF\nID 2\nSHAFTDIA 500\nMAXDEFLECTION_DIST 1000\nPADMAX 9 9\nTYPE x y\nODD 1\n"
                     "END_TFPINDEF\nTFPINDEF ID 3 END_TFPINDEF\nSTRAY 2\n"
                     "TFPINDEF\nID 14\nEND_TFPINDEF\nTFPINDEF\nID 15\nEND_TFPINDEF\nTFPINDEF\nID 0\nEND_TFPINDEF\n"
                     "END_TFPINDEFS\n"));
    tagPROBEENTRY e;
    // ID 2 is found in entry 1, so an entry's index is the file's ID less one. Lengths are stored
    // as fifths of the file's number: 500 gives 100 and 1000 gives 200.
    ASSERT_TRUE(GetProbeEntry(1, e));
    EXPECT_EQ(e.Diameter, 100);
    EXPECT_EQ(e.MaxDeflection, 200);
    EXPECT_TRUE(e.Defined);
    ASSERT_TRUE(GetProbeEntry(2, e));
    EXPECT_EQ(e.Diameter, 0);  // none given
    EXPECT_EQ(e.MaxDeflection, 0);
    // Two definitions are over the limit, yet the message is logged once.
    EXPECT_EQ(CountLogged("The maximum number (13) of test fixture probes has been exceeded."), 1);
    EXPECT_TRUE(Logged("probe with ID 0 was dropped"));
    // The Id names the kind of block the word stood in: 27 inside a single definition, 28 between
    // definitions.
    EXPECT_TRUE(Logged("Unknown Format, Id 27, Buffer: ODD"));
    EXPECT_TRUE(Logged("Unknown Format, Id 28, Buffer: STRAY"));
}

TEST_F(Cam350TestFixtureRecords, TestPointsAreFlashedBySide)
{
    // Four points with sides 3, 2, 1 and 5. Sides 3 and 1 land on the top layer in file order,
    // side 2 on the bottom layer. The unknown word ODD in the first point must not stop its
    // remaining lines from being read.
    ASSERT_TRUE(Read(Header() + "TFTESTPTS\n"
                                "TFTESTPT\nLOC 500 1000\nSide 3\nAPERID 7\nPROBED 1\nODD\nEND_TFTESTPT\n"
                                "TFTESTPT\nLOC 0 500\nSide 2\nEND_TFTESTPT\n"
                                "TFTESTPT\nSide 1\nEND_TFTESTPT\n"
                                "TFTESTPT\nSide 5\nEND_TFTESTPT\nEND_TFTESTPTS\n"));
    CLayer* top = Named("TopTestPoints");
    CLayer* bot = Named("BotTestPoints");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bot, nullptr);
    ASSERT_EQ(top->CountItems(false, ITEM_LIST_END), 2);  // side 5 has no aperture: no flash
    EXPECT_EQ(top->GetItem(0)->GetLocation(), TPt<int>(100, 200));
    // The flash takes the D-code the reader holds for the side, not one made from the record's
    // APERID 7.
    EXPECT_EQ(top->GetItem(0)->GetDCodeValue(), m_reader->GetTestPointDcode(3));
    // PROBED 1 in the record leaves no flag bit on the flash.
    EXPECT_EQ(top->GetItem(0)->GetFlags(), 0u);
    EXPECT_EQ(top->GetItem(1)->GetLocation(), TPt<int>(0, 0));  // no LOC
    EXPECT_EQ(top->GetItem(1)->GetDCodeValue(), m_reader->GetTestPointDcode(1));
    ASSERT_EQ(bot->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(bot->GetItem(0)->GetDCodeValue(), m_reader->GetTestPointDcode(2));
    // APERID 7 as a modal record would select 7 + 10 = D17. Were it taken as modal here, items
    // after the block would be drawn with it.
    EXPECT_NE(m_reader->CurrentDCode(), 17);  // the test point's APERID is not the modal aperture
    EXPECT_TRUE(Logged("Unknown Format, Id 29, Buffer: ODD"));
}

TEST_F(Cam350TestFixtureRecords, GenerationFilterSetsTheOptionBits)
{
    // The filter edits bits that are already there. A last field of 0 sets the isolated bit and 1
    // leaves it as it was, so the first case keeps it and the second does not gain it. The end bit
    // is cleared by the 1 1 0 1 rows and set by the 0 0 1 0 rows. The double-sided bit passes
    // through untouched.
    struct Case {
        const char* flags;
        std::uint32_t before, after;
    };
    const Case cases[] = {
        {"1 1 0 1 1", kTestPointEnds | kTestPointExcludeIsolated, kTestPointExcludeIsolated},
        {"1 1 0 1 1", kTestPointEnds, 0},
        {"0 0 1 0 0", 0, kTestPointEnds | kTestPointExcludeIsolated},
        {"0 0 1 0 1", kTestPointDoubleSided, kTestPointDoubleSided | kTestPointEnds},
    };
    for (const Case& c : cases) {
        // The default records outlive a load, so every case has to set its own starting bits.
        DefaultRecords().TestPoints.Options = c.before;
        // The same keyword under *TESTPT_FILTERS must have no effect. Its five zeros, read as a
        // generation filter, would set the isolated bit and break the second case, which expects
        // 0.
        ASSERT_TRUE(Read(Header() + "*TESTFIXTURE_RULE\n*TESTPT_GENFILTER\nTESTPT_GENFILTER1 " + c.flags +
                         "\n*END_TESTPT_GENFILTER\n*TESTPT_FILTERS\nTESTPT_GENFILTER1 0 0 0 0 0\n*END_TESTPT_FILTERS\n"
                         "TFSTAGGER 1\nEND_TFSTAGGER\nTFDRLRULE\nEND_TFDRLRULE\nODD 3\n*END_TESTFIXTURE_RULE\n"));
        EXPECT_EQ(DefaultRecords().TestPoints.Options, c.after) << c.flags;
    }
    EXPECT_TRUE(Logged("Unknown Format, Id 31, Buffer: ODD"));
}

TEST_F(Cam350TestFixtureRecords, ViewGridAndFixtureDrillTools)
{
    ASSERT_TRUE(Read(Header() + "TFVIEW\nGRIDSIZE 2500\nODD 1\nEND_TFVIEW\n"
                                "*LAYERSWID\n1 t 15 1 2 0\n*END_LAYERS\n"
                                "*TESTFIXTURE_RULE\n*DRILLTOOLS1\n*DRILLTOOL1 3 250 0 0\n*END_DRILLTOOLS\n"
                                "*END_TESTFIXTURE_RULE\n"));
    // The grid size is scaled like a coordinate: 2500 / 5 = 500.
    EXPECT_EQ(DefaultRecords().TestPoints.GridSize, 500);
    EXPECT_TRUE(Logged("Unknown Format, Id 32, Buffer: ODD"));
    // Drill tools given inside the fixture rule get a table with a name of its own, looked for at
    // the end of the list. The list must not be empty before back() is called.
    const auto& tables = m_table->ToolTables();
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables.back()->GetName(), "TestTools");
    ASSERT_EQ(tables.back()->Self()->GetToolCount(), 1);
    EXPECT_EQ(tables.back()->Self()->GetToolAt(0)->number, 3);
    EXPECT_EQ(tables.back()->Self()->GetToolAt(0)->usage, NC_USAGE_NONPLATED);
}

TEST_F(Cam350TestFixtureRecords, BadRecordsFailTheLoad)
{
    // In order: an ID that is no number, a definition without its end keyword, a location with one
    // coordinate, a side one above the largest 32-bit integer, a filter with two of its five
    // flags, and a grid size without a value.
    const char* cases[] = {
        "TFPINDEFS\nTFPINDEF\nID x\n",
        "TFPINDEFS\nTFPINDEF\nID 1\n",
        "TFTESTPTS\nTFTESTPT\nLOC 5\n",
        "TFTESTPTS\nTFTESTPT\nSide 2147483648\nEND_TFTESTPT\n",
        "*TESTFIXTURE_RULE\nTESTPT_GENFILTER1 1 1\n",
        "TFVIEW\nGRIDSIZE\n",
    };
    for (const char* c : cases)
        EXPECT_FALSE(Read(Header() + c)) << c;
}

}  // namespace
