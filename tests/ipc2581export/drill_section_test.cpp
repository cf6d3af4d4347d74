// Padstack definitions, holes and slots, and the drill layer set check before the export.
#include <gtest/gtest.h>

#include "SectionFixture.h"
#include "io/ipc2581/write/DrillSection.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "model/NcItem.h"

namespace {

class DrillSectionTest : public SectionTest {
protected:
    // Returns void because ASSERT_NE needs that; a failed assertion leaves this helper, not the
    // calling test. The layer numbers are zero-based indexes.
    void DrillSet(const char* name, std::vector<int> members, int drillLayer)
    {
        auto* set = dynamic_cast<CDrillLayerSet*>(m_design->GetLayerSets()->Create(LSK_DRILL, name));
        ASSERT_NE(set, nullptr);
        set->members = std::move(members);
        set->drillLayer = drillLayer;
    }
    // The check's message, "" when it passed.
    std::string Check(const std::function<bool(const CLayer&)>& exported = {})
    {
        // Only the export exception becomes text. Any other exception passes through and fails the
        // test, so "" really means that the check returned normally.
        try {
            CheckDrillLayerSets(*m_design, exported);
        } catch (const COffspringExportException& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(DrillSectionTest, TwoSetsOfOneDrillLayerStopTheExport)
{
    // The members differ and only the drill layer is shared, so that alone causes the error. Index
    // 12 is reported as layer 13 because the message counts from one.
    DrillSet("A", {1, 2}, 12);
    DrillSet("B", {3, 4}, 12);
    EXPECT_EQ(Check(), "IPC-2581 Export: Invalid drill layer sets, drill layer 13 is used in multiple layer sets");
}

TEST_F(DrillSectionTest, SetWithoutMembersStopsTheExport)
{
    DrillSet("Empty", {}, 5);
    EXPECT_EQ(Check(),
              "IPC-2581 Export: Invalid drill layer set Empty, there are no conductive layers in the layer set");
}

TEST_F(DrillSectionTest, NonContiguousSetIsLoggedOnce)
{
    const std::string warning = "Drill layer set \"Blind\" is non-contiguous.";
    struct Case {
        std::vector<int> members;
        bool exportedBetween;
        int logged;
    };
    // Set {1, 4} spans layers 2 and 3. Layer 2 is the set's own drill layer, so layer 3 breaks the
    // set, but only if it is exported. Set {1, 3} spans nothing but layer 2.
    const Case cases[] = {
        {{1, 4}, true, 1},
        {{1, 2}, true, 0},
        // Layers between that are not exported keep the set contiguous.
        {{1, 4}, false, 0},
        // The set's own drill layer between its members does not count.
        {{1, 3}, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.members.front() << "-" << k.members.back());
        ResetLogList();
        // Every case makes a set on drill layer 2. If the previous one stayed, the check would
        // stop with the error for a drill layer used in multiple sets.
        m_design->GetLayerSets()->RemoveByKind(LSK_DRILL);
        DrillSet("Blind", k.members, 2);
        // The empty message shows that a gap is only a warning: the export may go on. The
        // predicate gives one answer for all layers.
        EXPECT_EQ(Check([&](const CLayer&) { return k.exportedBetween; }), "");
        EXPECT_EQ(LogCount(warning), k.logged);
    }
}

TEST_F(DrillSectionTest, PadStackDefsOncePerNameInOrderOfUse)
{
    // Footprint B repeats both names in reverse order and adds nothing. The third pin of A names
    // no padstack and yields no entry.
    Footprint("A", {Pin("1", 0, 0, "PS1"), Pin("2", 100000, 0, "PS2"), Pin("3", 200000, 0)});
    Footprint("B", {Pin("1", 0, 0, "PS2"), Pin("2", 100000, 0, "PS1")});
    WritePadStackDefs(C());
    EXPECT_EQ(Text(), "<PadStackDef name=\"PS1\" />\n<PadStackDef name=\"PS2\" />\n");
}

TEST_F(DrillSectionTest, PadStackDefsOnlyWithTheirSection)
{
    Footprint("A", {Pin("1", 0, 0, "PS1")});
    // The pin would otherwise yield a definition, so the empty output is due to this flag alone.
    Opt().sections[SECTION_PADSTACK_DEFINITIONS] = false;
    WritePadStackDefs(C());
    EXPECT_EQ(Text(), "");
}

TEST_F(DrillSectionTest, HolesAndSlotsNamedInSequence)
{
    // WriteHoles takes its names from the same counter as NextHoleName, so the later single hole
    // becomes Hole3. Slots count separately, which is why the slot between them is Slot1.
    WriteHoles(C(), {TPt<int>(100000, 200000), TPt<int>(0, 0)}, 50000);
    WriteSlot(C(), C().NextSlotName(), TPt<int>(0, 0), TPt<int>(254000, 0), 80000, true);
    // With both flags true the status is VIA, not PLATED.
    WriteHole(C(), C().NextHoleName(), TPt<int>(0, 0), 30000, true, true);
    EXPECT_EQ(Text(),
              "<Hole name=\"Hole1\" diameter=\"0.5\" platingStatus=\"NONPLATED\" plusTol=\"0.0\" minusTol=\"0.0\" "
              "x=\"1\" y=\"2\" />\n"
              "<Hole name=\"Hole2\" diameter=\"0.5\" platingStatus=\"NONPLATED\" plusTol=\"0.0\" minusTol=\"0.0\" "
              "x=\"0\" y=\"0\" />\n"
              "<Slot name=\"Slot1\" platingStatus=\"PLATED\" plusTol=\"0.0\" minusTol=\"0.0\">\n"
              "    <Line startX=\"0\" startY=\"0\" endX=\"2.54\" endY=\"0\">\n"
              "        <LineDesc lineWidth=\"0.8\" lineEnd=\"ROUND\" />\n"
              "    </Line>\n"
              "</Slot>\n"
              "<Hole name=\"Hole3\" diameter=\"0.3\" platingStatus=\"VIA\" plusTol=\"0.0\" minusTol=\"0.0\" x=\"0\" "
              "y=\"0\" />\n");
}

TEST_F(DrillSectionTest, DrillHoleTakesFinishedSizeAndTolerances)
{
    struct Case {
        int finished;
        int plating;
        std::string diameter;
        std::string status;
    };
    // A finished size of 0 means none is given, and the tool size of 100000 units is written as 1.
    // A finished size of 80000 takes precedence and gives 0.8.
    const Case cases[] = {
        {0, 1, "1", "PLATED"},
        {80000, 1, "0.8", "PLATED"},
        {0, 2, "1", "NONPLATED"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.finished);
        // Each case expects Hole1 and nothing else in the text, so output and numbering must start
        // afresh here.
        Begin();
        // Checked first, since the pointer from FindTool is used right below without a test of its
        // own.
        ASSERT_NE(m_nc->GetNCTool(1), nullptr);
        CNCTool* tool = m_nc->GetNCToolTable()->FindTool(1);
        tool->size = 100000;
        tool->finishedSize = k.finished;
        tool->tolPlus = 5000;
        tool->tolMinus = 2540;
        ASSERT_TRUE(m_nc->AddDrill(TPt<int>(100000, 0), 1, 1, 0, 0, 0, false));
        // The drill just added sits in the last slot.
        CDbItem* drill = m_nc->GetSlot(m_nc->GetSlotCount() - 1)->item;
        // The plating the tool's usage gave, set as the item holds it.
        static_cast<CDbNC*>(drill)->SetPlating(k.plating);
        WriteDrillHole(C(), *drill);
        EXPECT_EQ(Text(),
                  "<Hole name=\"Hole1\" diameter=\"" + k.diameter + "\" platingStatus=\"" + k.status +
                      "\" plusTol=\"0.05\" minusTol=\"0.0254\" x=\"1\" y=\"0\" />\n");
    }
}

TEST_F(DrillSectionTest, DrillWithoutToolWritesZeroTolerances)
{
    // A drill layer without a tool table: the drill's own size, tolerances "0".
    CLayer* bare = m_design->GetLayer(5);
    bare->Type = LT_NC;
    ASSERT_TRUE(bare->AddDrill(TPt<int>(0, 0), 3, 1, 0, 0, 0, false));
    CDbItem* drill = bare->GetSlot(bare->GetSlotCount() - 1)->item;
    // The case needs a drill whose tool cannot be found. If adding the drill created tool 3, that
    // condition is not met and the test is skipped instead of failing.
    if (bare->GetNCToolTable() && bare->GetNCToolTable()->FindTool(3))
        GTEST_SKIP() << "the layer made a tool table for the drill";
    WriteDrillHole(C(), *drill);
    const std::string text = Text();
    // The closing quotes matter: they tell the "0" written here from the "0.0" that WriteHoles
    // produces.
    EXPECT_NE(text.find("plusTol=\"0\" minusTol=\"0\""), std::string::npos) << text;
}

TEST_F(DrillSectionTest, DrilledCircleHitsAreNonPlatedHolesInSequence)
{
    ASSERT_NE(m_nc->GetNCTool(1), nullptr);
    m_nc->GetNCToolTable()->FindTool(1)->size = 50000;
    ASSERT_TRUE(m_nc->AddDrilledCircle(TPt<int>(0, 0), 500000, 1, 1, 0, 0, 0, false));
    // Goes through the feature writer for the whole layer, so it also covers the path from a
    // drilled circle to its single holes. Two names are enough to show that the hits are numbered
    // in sequence; their total is not fixed here.
    WriteLayerFeatures(C(), m_nc);
    const std::string text = Text();
    EXPECT_NE(text.find("name=\"Hole1\" diameter=\"0.5\" platingStatus=\"NONPLATED\" plusTol=\"0.0\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("name=\"Hole2\""), std::string::npos) << text;
}

}  // namespace
