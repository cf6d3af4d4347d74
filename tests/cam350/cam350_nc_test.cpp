// CAM350 NC data: tool tables, drill and mill tools, mill tabs, pad drill holes and the NC paths
// block with its drill paths, mill paths and drilled items.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Cam350Fixture.h"
#include "support/TempFolder.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Layer 0 an NC drill layer and layer 1 an NC mill layer, both naming CAM350 tool table 7, which
// holds CAM350 tools 11 (tool 1, 20 units) and 12 (tool 2, 40 units, referring to tool 11).
const char* const kNcLayers = "*LAYERSWID3\n0 drill 9 1 2 0 0 7\n1 rout 10 1 2 0 0 7\n*END_LAYERS\n";
// The table name runs to the end of the line, so it may contain a space. The third field of a tool
// record gives its type: 3 is a drill and 2 a mill. Tool 12 refers to tool 11 by its CAM350
// number, not by the tool number 1.
const char* const kToolTable = "*NC_TOOL_TBLS\nNC_TOOL_TBL 7 3 0 My Drills\n"
                               "NC_TOOL 11 1 3 100 5 10 15 1000 20 0 0 2\n"
                               "NC_TOOL 12 2 2 200 0 0 0 0 0 11 0 2\n"
                               "END_NC_TOOL_TBL\n*END_NC_TOOL_TBLS\n";

// Adds short access to layers, item counts and tool tables, plus a text builder that gives the
// path tests the same two NC layers and the same tool table.
class Cam350Nc : public Cam350Test {
protected:
    CLayer* L(int n) { return m_table->GetLayer(n); }
    int Count(int n) { return L(n)->CountItems(false, ITEM_LIST_END); }
    CNCToolTable* Table(const char* name) { return m_table->FindNCToolTable(name); }
    // The layer records come before the tool table they name, so tests built on this text also
    // rely on the reader linking table 7 to the layers although it is defined later.
    static std::string Nc(const std::string& paths) { return Header() + kNcLayers + kToolTable + paths; }
};

TEST_F(Cam350Nc, ToolTableKeepsItsToolsAndResolvesReferences)
{
    ASSERT_TRUE(Read(Header() + kToolTable));
    CNCToolTable* t = Table("My Drills");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetType(), NC_TOOL_DRILL);
    // The design's tools carry their own numbers, 1 and 2. The CAM350 numbers 7, 11 and 12 are
    // remembered by the reader and must be asked for there.
    EXPECT_EQ(m_reader->Cam350TableNumber(t), 7);
    ASSERT_EQ(t->GetToolCount(), 2);
    const CNCTool* a = t->GetToolAt(0);
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(a->type, NC_TOOL_DRILL);
    // Lengths and rates are scaled by one fifth under this header: size 100 becomes 20, and the
    // rates 5, 10 and 15 become 1, 2 and 3. Speed and hit count are plain numbers and stay
    // unscaled.
    EXPECT_EQ(a->size, 20);
    EXPECT_DOUBLE_EQ(a->plungeRate, 1);
    EXPECT_DOUBLE_EQ(a->retractRate, 2);
    EXPECT_DOUBLE_EQ(a->feedRate, 3);
    EXPECT_EQ(a->rpm, 1000);
    EXPECT_EQ(a->maxHits, 20);
    EXPECT_EQ(a->linkTool, 0);  // a reference of 0 stays 0
    EXPECT_EQ(a->usage, NC_USAGE_BOTH);
    EXPECT_EQ(m_reader->Cam350ToolNumber(a), 11);
    const CNCTool* b = t->GetToolAt(1);
    EXPECT_EQ(b->type, NC_TOOL_MILL);
    EXPECT_EQ(b->linkTool, 1);  // CAM350 tool 11 is tool 1
    EXPECT_TRUE(m_reader->ToolTablesByNumber());
    // The lookup takes the CAM350 table and tool numbers and returns the design's tool number, so
    // (7, 12) gives 2. An unknown tool and an unknown table both give -1, and a caller can't tell
    // them apart.
    EXPECT_EQ(m_reader->FindToolId(7, 12), 2);
    EXPECT_EQ(m_reader->FindToolId(7, 13), -1);
    EXPECT_EQ(m_reader->FindToolId(8, 11), -1);
}

TEST_F(Cam350Nc, ToolRecordVersionsAndMissingReferences)
{
    struct Case {
        const char* record;
        int size, link;
    };
    // Later record forms insert fields after the size: one in NC_TOOL2, four in NC_TOOL3 and
    // NC_TOOL4. The 9s fill those places, so a miscounted field would show up as a feed rate other
    // than 3. Reference 99 names no tool and becomes -1, while 11 is the tool itself and becomes
    // 1.
    const Case cases[] = {
        {"NC_TOOL 11 1 0 100 5 10 15 0 0 99 0 2", 20, -1},
        {"NC_TOOL2 11 1 0 100 9 5 10 15 0 0 99 0 2", 20, -1},
        {"NC_TOOL3 11 1 0 100 9 9 9 9 5 10 15 0 0 11 0 2", 20, 1},
        {"NC_TOOL4 11 1 0 100 9 9 9 9 5 10 15 0 0 11 0 2", 20, 1},
    };
    for (const Case& c : cases) {
        // The table record is of form 4 in every case while the tool records vary, so the form of
        // a tool is read from its own word and not taken from the table around it.
        ASSERT_TRUE(Read(Header() + "*NC_TOOL_TBLS4\nNC_TOOL_TBL4 3 0 0 T\n" + c.record + "\nEND_NC_TOOL_TBL4\n" +
                         "*END_NC_TOOL_TBLS4\n"))
            << c.record;
        const CNCToolTable* t = m_table->FindNCToolTable("T");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetToolCount(), 1) << c.record;
        EXPECT_EQ(t->GetToolAt(0)->size, c.size) << c.record;
        EXPECT_EQ(t->GetToolAt(0)->linkTool, c.link) << c.record;
        EXPECT_EQ(t->GetToolAt(0)->type, NC_TOOL_BOTH) << c.record;
        EXPECT_DOUBLE_EQ(t->GetToolAt(0)->feedRate, 3) << c.record;
        EXPECT_EQ(t->GetType(), NC_TOOL_BOTH);
        // Tool tables stay in the design from one read to the next. Without the deletion, a later
        // case could find the table of an earlier one under the same name.
        m_table->DeleteNCToolTableByName("T");
    }
}

TEST_F(Cam350Nc, MillToolsClearTheNumberMark)
{
    // The *NC_TOOL_TBLS block alone leaves the mark set; the *MILLTOOLS1 block after it clears it.
    // Tool records are accepted with or without their star, the third field is the size (250
    // becomes 50), and trailing text is ignored.
    ASSERT_TRUE(Read(Header() + kToolTable + "*MILLTOOLS1\n*MILLTOOL1 4 10 250 x\nMILLTOOL1 5 10 500\n"
                                             "ODDWORD 1\n*END_MILLTOOLS\n"));
    EXPECT_FALSE(m_reader->ToolTablesByNumber());
    const CNCToolTable* t = Table("MillTools");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetType(), NC_TOOL_MILL);
    ASSERT_EQ(t->GetToolCount(), 2);
    EXPECT_EQ(t->GetToolAt(0)->number, 4);
    EXPECT_EQ(t->GetToolAt(0)->size, 50);
    EXPECT_EQ(t->GetToolAt(0)->type, NC_TOOL_MILL);
    EXPECT_EQ(t->GetToolAt(1)->size, 100);
    // The unknown word is reported but not fatal: the read succeeds, and both tools around it are
    // kept.
    EXPECT_TRUE(Logged("Unknown Format, Id 18, Buffer: ODDWORD"));
}

TEST_F(Cam350Nc, MillTabsTakeTheirFieldsInOrder)
{
    // The perforation count comes before its size: 2, then 50, which becomes 10. The spacing 60,
    // border offset 70 and leg length 100 are scaled by the same fifth, to 12, 14 and 20.
    ASSERT_TRUE(Read(Header() + "*MILL_TABS\nMILL_TAB 4 3 1 500 0 2 50 60 70 45 100 Tab1\n"
                                "MILL_TAB 5 9 0 500 0 2 50 60 70 -90 100 Tab2\n*END_MILL_TABS\n"));
    ASSERT_EQ(m_table->MillTabs().size(), 2u);
    const CMillTab* a = m_table->FindMillTab(StringId("Tab1"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, TAB_CROWN_BREAK);
    EXPECT_EQ(a->Side, 1);
    EXPECT_EQ(a->PerfSize, 10);
    EXPECT_EQ(a->PerfCount, 2);
    EXPECT_EQ(a->PerfSpace, 12);
    EXPECT_EQ(a->BorderOffset, 14);
    // Angles are held in thousandths of a degree and are not scaled like lengths: 45 becomes
    // 45000. The second tab shows that the sign is kept.
    EXPECT_EQ(a->LegAngle, 45000);
    EXPECT_EQ(a->LegLength, 20);
    const CMillTab* b = m_table->FindMillTab(StringId("Tab2"));
    ASSERT_NE(b, nullptr);
    // Type number 9 yields a plain break tab, and the record is still kept.
    EXPECT_EQ(b->Type, TAB_BREAK);
    EXPECT_EQ(b->LegAngle, -90000);
}

TEST_F(Cam350Nc, DrillToolsPlatingFollowsTheNcLayerKinds)
{
    struct Case {
        const char* layers;
        int usage;
    };
    // The tool records are the same in each case, so only the layer kinds can change the result. A
    // drill layer (9) with a test layer (15) gives both, a test layer alone gives nonplated, and
    // no NC layer at all gives plated.
    const Case cases[] = {
        {"0 d 9 1 2 0\n1 t 15 1 2 0\n", NC_USAGE_BOTH},
        {"1 t 15 1 2 0\n", NC_USAGE_NONPLATED},
        {"0 top 0 1 2 0\n", NC_USAGE_PLATED},
    };
    for (const Case& c : cases) {
        // Each *DRILLTOOLS1 block makes a table of its own, even though both are called
        // DrillTools. They are not merged, so a lookup by name couldn't tell them apart and the
        // test goes by position.
        ASSERT_TRUE(Read(Header() + "*LAYERSWID\n" + c.layers + "*END_LAYERS\n*DRILLTOOLS1\n*DRILLTOOL1 1 125 0 0\n"
                         "*END_DRILLTOOLS\n*DRILLTOOLS1\n*DRILLTOOL1 2 250 0 0\n*END_DRILLTOOLS\n"));
        // The tables of this read are the last two of the design.
        const auto& tables = m_table->ToolTables();
        // Must stop the test here when it fails: the size is unsigned, and subtracting 2 from a
        // smaller one would wrap round to a huge start index.
        ASSERT_GE(tables.size(), 2u);
        for (std::size_t i = tables.size() - 2; i < tables.size(); ++i) {
            EXPECT_EQ(tables[i]->GetName(), "DrillTools");
            ASSERT_EQ(tables[i]->Self()->GetToolCount(), 1);
            EXPECT_EQ(tables[i]->Self()->GetToolAt(0)->usage, c.usage) << c.layers;
            EXPECT_EQ(tables[i]->Self()->GetToolAt(0)->type, NC_TOOL_DRILL);
        }
        EXPECT_EQ(tables[tables.size() - 1]->Self()->GetToolAt(0)->number, 2);
    }
}

TEST_F(Cam350Nc, CompensationValuesSkipTheFirstAndZeros)
{
    // Makes exactly 100 values: the three given and 97 zeros. The 5 at index 0 is skipped, the 0
    // at index 1 sets nothing, and the 10 at index 2 is stored as 2.
    std::string values = "5 0 10";
    for (int i = 0; i < 97; ++i)
        values += " 0";
    ASSERT_TRUE(Read(Header() + "*NC_TOOL_TBLS\nNC_TOOL_TBL 1 2 0 M\nNC_COMP_VALS " + values +
                     "\nEND_NC_TOOL_TBL\n*END_NC_TOOL_TBLS\n"));
    const CNCToolTable* t = Table("M");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsCompensationInUse());
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(t->RawCompensation(i), i == 2 ? 2 : 0) << i;
}

TEST_F(Cam350Nc, DrillPathHitsBecomeDrillsWithTheResolvedTool)
{
    // Both location kinds, HIT and SYMBDRL_DEF, give an ordinary drill item. The path names CAM350
    // tool 12, and the items carry the resolved number 2.
    ASSERT_TRUE(Read(Nc("*NC_PATHS\nPLATED_DRILL_PATH 0 12 0 0 0 1 0 0\nNC_LOCS\nNC_LOC HIT 500 500\n"
                        "NC_LOC SYMBDRL_DEF 1000 500\nEND_NC_LOCS\n*END_NC_PATHS\n")));
    ASSERT_EQ(Count(0), 2);
    EXPECT_EQ(L(0)->GetItem(0)->GetType(), ITEM_DRILL);
    EXPECT_EQ(L(0)->GetItem(0)->GetLocation(), TPt<int>(100, 100));
    EXPECT_EQ(L(0)->GetItem(1)->GetLocation(), TPt<int>(200, 100));
    EXPECT_EQ(L(0)->GetItem(0)->GetTool(), 2);
    // The layer takes the table its record names.
    EXPECT_EQ(L(0)->GetToolTableEntry(), Table("My Drills"));
}

TEST_F(Cam350Nc, ADrillPathEndedByTheNextRecordKeepsThatRecord)
{
    // The first path has no END_NC_LOCS. The word UNPLATED_DRILL_PATH ends it and must then be
    // handled as a record in its own right. If it were swallowed, the second hole would be lost
    // and the count would be 1.
    ASSERT_TRUE(Read(Nc("*NC_PATHS\nPLATED_DRILL_PATH 0 11 0 0 0 1 0 0\nNC_LOC HIT 500 500\n"
                        "UNPLATED_DRILL_PATH 0 11 0 0 0 1 0 0\nNC_LOC HIT 1000 500\nEND_NC_LOCS\n*END_NC_PATHS\n")));
    EXPECT_EQ(Count(0), 2);
    EXPECT_FALSE(m_reader->UnknownRecordMet());
}

TEST_F(Cam350Nc, ADrillPathFailsOnOtherLocationsAndUnknownLayers)
{
    // ARC and TAB come with all their fields, so it is the kind of location that fails the read
    // and not a short line. A bare unknown word fails it too, although the same kind of word
    // between paths is only reported.
    for (const char* bad : {"NC_LOC PLUNGE 0 0", "NC_LOC POINT 0 0", "NC_LOC EXTRACT 0 0", "NC_LOC ARC 0 0 5 5 5 1",
                            "NC_LOC TAB 0 0 1", "NC_LOC WIGGLE 0 0", "WIGGLE"}) {
        EXPECT_FALSE(Read(Nc(std::string("*NC_PATHS\nPLATED_DRILL_PATH 0 11 0 0 0 1 0 0\n") + bad +
                             "\nEND_NC_LOCS\n*END_NC_PATHS\n")))
            << bad;
    }
    EXPECT_TRUE(Logged("Unknown Format, Id 47, Buffer: WIGGLE"));
    // The shared text has records for layers 0 and 1 only. A drill path on any other layer fails
    // the whole read, whereas a drilled circle on such a layer is merely dropped.
    EXPECT_FALSE(Read(Nc("*NC_PATHS\nPLATED_DRILL_PATH 5 11 0 0 0 1 0 0\nEND_NC_LOCS\n*END_NC_PATHS\n")));
    EXPECT_TRUE(Logged("layer 5, which has no layer record"));
}

TEST_F(Cam350Nc, MillPathVerticesByLocationKind)
{
    // The path's fourth and fifth fields, 1 and 3, are the compensation and its index. Each NC_LOC
    // line adds one vertex, in file order, so six lines make six vertices.
    ASSERT_TRUE(Read(Nc("*MILL_TABS\nMILL_TAB 4 3 1 500 0 2 50 60 70 45 100 Tab1\n*END_MILL_TABS\n"
                        "*NC_PATHS\nMILL_PATH 1 99 0 1 3 1 0 0\nNC_LOC PLUNGE 0 0\nNC_LOC POINT 500 0\n"
                        "NC_LOC ARC 500 500 500 250 0 1\nNC_LOC TAB 0 500 4\nNC_LOC TAB 0 600 8\n"
                        "NC_LOC EXTRACT 0 1000\nEND_NC_LOCS\n*END_NC_PATHS\n")));
    ASSERT_EQ(Count(1), 1);
    auto* path = dynamic_cast<CDbMillPath*>(L(1)->GetItem(0));
    ASSERT_NE(path, nullptr);
    // CAM350 tool 99 is not in the table: unresolved, the item takes the current tool as every
    // NC item made without one does.
    EXPECT_EQ(m_reader->FindToolId(7, 99), -1);
    EXPECT_EQ(path->GetTool(), GetDesignEnv().CurrentTool);
    EXPECT_EQ(path->GetCompensation(), 1);
    EXPECT_EQ(path->GetCompensationIndex(), 3);
    const CMillPath* v = MillPathOf(path);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetVertexCount(), 6);
    const int kinds[] = {MP_SEG_PLG, MP_SEG, MP_ARC, MP_TAB, MP_TAB, MP_EXT};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v->GetVertex(i)->GetKind(), kinds[i]) << i;
    // The arc's first pair is its end point and the second its centre: 500 250 becomes (100, 50).
    // The last field, 1, makes it clockwise.
    EXPECT_EQ(v->GetVertex(2)->GetCentre(), TPt<int>(100, 50));
    EXPECT_TRUE(v->GetVertex(2)->IsClockwise());
    // Tabs are named by their CAM350 number, so 4 finds Tab1 from the block read earlier. Number 8
    // is not defined: the vertex stays a tab, but its name is 0.
    EXPECT_EQ(v->GetVertex(3)->tabName, StringId("Tab1"));
    EXPECT_EQ(v->GetVertex(4)->tabName, 0u);
}

TEST_F(Cam350Nc, AMillPathWithAHitFails)
{
    // The layer and the tool are both valid here, so the HIT is what fails the read. It is the
    // counterpart of a drill path refusing PLUNGE.
    EXPECT_FALSE(Read(Nc("*NC_PATHS\nMILL_PATH 1 11 0 0 0 1 0 0\nNC_LOC HIT 0 0\nEND_NC_LOCS\n*END_NC_PATHS\n")));
}

TEST_F(Cam350Nc, MillSlotsAndCircles)
{
    // These records carry their geometry on their own line and need no location list. MILL_CIRCLE1
    // has one more field before the centre, and reading it with the older layout would shift every
    // coordinate.
    ASSERT_TRUE(Read(Nc("*NC_PATHS\nMILL_SLOT 1 12 0 0 0 1 0 0 0 0 500 0\nMILL_CIRCLE 1 12 0 0 0 1 0 0 500 500 250 0 1\n"
                        "MILL_CIRCLE1 1 12 0 0 0 1 0 0 0 500 500 250 1 0\n*END_NC_PATHS\n")));
    ASSERT_EQ(Count(1), 3);
    // A slot has no item type of its own: it is stored as a mill path from its first point to its
    // second.
    auto* slot = dynamic_cast<CDbMillPath*>(L(1)->GetItem(0));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTool(), 2);
    EXPECT_EQ(slot->GetPathStartPoint(), TPt<int>(0, 0));
    EXPECT_EQ(slot->GetPathEndPoint(), TPt<int>(100, 0));
    // The slot's compensation fields are 0, and its index comes out as -1, not 0.
    EXPECT_EQ(slot->GetCompensationIndex(), -1);
    auto* c = dynamic_cast<CDbMillCirc*>(L(1)->GetItem(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetLocation(), TPt<int>(100, 100));
    EXPECT_EQ(c->GetRadius(), 50);
    EXPECT_TRUE(c->IsClockwise());
    EXPECT_TRUE(c->IsInside());  // flag A clear
    auto* d = dynamic_cast<CDbMillCirc*>(L(1)->GetItem(2));
    ASSERT_NE(d, nullptr);
    // The last two fields are swapped against the first circle, 1 0 instead of 0 1, so both
    // answers must turn over. This shows that each flag is read from its own place.
    EXPECT_FALSE(d->IsClockwise());
    EXPECT_FALSE(d->IsInside());
}

TEST_F(Cam350Nc, DrilledItemsAndTheirRepeatFlag)
{
    // The sixth field drives the 0x100 flag in reverse: the circle has 0 there and gets the flag,
    // the slot has 1 and does not. DRILL_SLOT1 has one extra field before its points, and text
    // after the circle's radius is ignored.
    ASSERT_TRUE(Read(Nc("*NC_PATHS\nDRILL_CIRCLE 0 11 0 0 0 0 0 0 500 500 250 rest\n"
                        "DRILL_SLOT1 0 11 0 0 0 1 0 0 0 0 0 1000 0\n"
                        "DRILL_TEXT 0 11 0 0 0 1 0 0 0 0 1 AB12\n"
                        "DRILL_CIRCLE 6 11 0 0 0 0 0 0 500 500 250\n*END_NC_PATHS\n")));
    ASSERT_EQ(Count(0), 3);  // the circle on layer 6, which has no record, is dropped
    const CDbItem* circle = L(0)->GetItem(0);
    EXPECT_EQ(circle->GetType(), ITEM_DRILLED_CIRCLE);
    EXPECT_EQ(circle->GetFlags() & 0x100u, 0x100u);
    EXPECT_EQ(circle->GetTool(), 1);
    const CDbItem* slot = L(0)->GetItem(1);
    EXPECT_EQ(slot->GetType(), ITEM_SLOT);
    EXPECT_EQ(slot->GetFlags() & 0x100u, 0u);
    EXPECT_EQ(slot->GetLocation(), TPt<int>(200, 0));  // the second point read comes first
    auto* text = dynamic_cast<const CDbDrilledText*>(L(0)->GetItem(2));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "AB12");
    // The 1 just before the text makes it vertical.
    EXPECT_TRUE(text->IsVertical());
    EXPECT_FALSE(Logged("unsupported characters"));
}

TEST_F(Cam350Nc, UnsupportedDrilledTextCharactersAreReportedPerRecord)
{
    // Each record holds a character the dialect lacks, # and then @. The message appears once per
    // record, unlike the unknown layer message, which appears once however many records are
    // dropped.
    ASSERT_TRUE(Read(Nc("*NC_PATHS\nDRILL_TEXT 0 11 0 0 0 1 0 0 0 0 0 A#B\nDRILL_TEXT1 0 11 0 0 0 1 0 0 0 0 0 0 C@\n"
                        "*END_NC_PATHS\n")));
    EXPECT_EQ(Count(0), 2);  // the items stay
    EXPECT_EQ(CountLogged("Based on the current NC Dialect setting, unsupported characters were found in drilled "
                          "text."),
              2);
}

TEST_F(Cam350Nc, PanelRecordsGoToThePanelDesign)
{
    pxtest::TempFolder folder("cam350-nc-panel");
    m_reader = std::make_unique<cam350::CCam350Reader>(*m_table);
    // The versioned records end in a panel field: the single 1 of PLATED_DRILL_PATH1 and the first
    // of the two last fields of MILL_PATH2. The final path has no such field and stays on the
    // board.
    ASSERT_TRUE(m_reader->OpenText(folder / "board.cam",
                                   Nc("*NC_PATHS\nPLATED_DRILL_PATH1 0 11 0 0 0 1 0 0 1\nNC_LOC HIT 0 0\nEND_NC_LOCS\n"
                                      "MILL_PATH2 1 11 0 0 0 1 0 0 1 0\nNC_LOC PLUNGE 0 0\nNC_LOC EXTRACT 10 0\n"
                                      "END_NC_LOCS\nPLATED_DRILL_PATH 0 11 0 0 0 1 0 0\nNC_LOC HIT 0 0\nEND_NC_LOCS\n"
                                      "*END_NC_PATHS\n")));
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(Count(0), 1);  // a record of version 0 never goes to the panel
    CLayerTable* panel = m_reader->PanelTable();
    ASSERT_NE(panel, nullptr);
    // The items keep their layer numbers in the panel: the hole is on layer 0 and the mill path on
    // layer 1, as their records say.
    EXPECT_EQ(panel->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(panel->GetLayer(1)->CountItems(false, ITEM_LIST_END), 1);
    // The panel's NC layer has a table of its own, of the board table's name.
    ASSERT_NE(panel->GetLayer(0)->GetNCToolTable(), nullptr);
    // Same name, different object: the panel's layer must not point at the board's table.
    EXPECT_NE(panel->GetLayer(0)->GetNCToolTable(), L(0)->GetNCToolTable());
    EXPECT_EQ(panel->GetLayer(0)->GetNCToolTable()->GetName(), L(0)->GetNCToolTable()->GetName());
}

TEST_F(Cam350Nc, PadDrillHolesGoOnTheirLayers)
{
    // The step and repeat block holds two placements, yet the two holes give two items and not
    // four. Each hole line gives its position, layer and tool, and the last field sets the 0x100
    // flag when it is 0.
    ASSERT_TRUE(Read(Header() + kNcLayers + "*STEP&REPEAT\nSTEP_REPEAT 1 0 0\nSTEP_REPEAT 1 500 0\n"
                                            "*END_STEP&REPEAT\n*PADDRILLHOLES 2\n500 500 0 3 0\n1000 500 0 4 1\n"
                                            "*END_PADDRILLHOLES\n"));
    ASSERT_EQ(Count(0), 2);
    // The tool number is stored as written. No tool table is defined in this text, so nothing is
    // resolved through one.
    EXPECT_EQ(L(0)->GetItem(0)->GetTool(), 3);
    EXPECT_EQ(L(0)->GetItem(0)->GetFlags() & 0x100u, 0x100u);
    EXPECT_EQ(L(0)->GetItem(1)->GetFlags() & 0x100u, 0u);
    // One more than the largest signed 32-bit value is refused, although the block is closed. The
    // next text has a count that just fits but ends after one hole, so it fails as incomplete.
    EXPECT_FALSE(Read(Header() + "*PADDRILLHOLES 2147483648\n*END_PADDRILLHOLES\n"));
    EXPECT_FALSE(Read(Header() + "*PADDRILLHOLES 2147483647\n0 0 0 1 0\n"));
}

TEST_F(Cam350Nc, UnknownWordsOfEveryNcBlockAreReported)
{
    struct Case {
        const char* block;
        int context;
    };
    // Each block reports under its own context number, which tells a reader of the log where the
    // word stood. In all four the word is passed over and the read succeeds.
    const Case cases[] = {
        {"*NC_TOOL_TBLS\nODD 1\n*END_NC_TOOL_TBLS\n", 15},
        {"*DRILLTOOLS1\nODD 1\n*END_DRILLTOOLS\n", 17},
        {"*MILL_TABS\nODD 1\n*END_MILL_TABS\n", 16},
        {"*NC_PATHS\nODD 1\n*END_NC_PATHS\n", 19},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(Header() + c.block)) << c.block;
        EXPECT_TRUE(Logged("Unknown Format, Id " + std::to_string(c.context) + ", Buffer: ODD")) << c.block;
    }
}

TEST_F(Cam350Nc, NcBlocksCutAnywhereFailTheLoad)
{
    const std::string whole = Nc("*MILL_TABS\nMILL_TAB 4 3 1 500 0 2 50 60 70 45 100 Tab1\n*END_MILL_TABS\n"
                                 "*NC_PATHS\nMILL_PATH 1 11 0 0 0 1 0 0\nNC_LOC PLUNGE 0 0\nNC_LOC ARC 5 5 0 0 5 1\n"
                                 "END_NC_LOCS\nDRILL_TEXT 0 11 0 0 0 1 0 0 0 0 0 AB\n*END_NC_PATHS\n");
    // The uncut text has to load first. Otherwise the failures below could come from the text
    // itself and would prove nothing about the cuts.
    ASSERT_TRUE(Read(whole));
    // Every cut inside a block, up to the last character of its end word.
    for (const char* end : {"*END_NC_TOOL_TBLS", "*END_MILL_TABS", "*END_NC_PATHS"}) {
        // Dropping the five characters "*END_" and putting the star back turns "*END_MILL_TABS"
        // into "*MILL_TABS". The end word doesn't contain that string, so the search below finds
        // the opening word.
        const std::string begin = std::string("*") + (end + 5);
        const std::size_t from = whole.find(begin);
        const std::size_t to = whole.find(end) + std::string(end).size();
        // The shortest text ends with the star of the opening word and the longest lacks just the
        // last letter of the end word. The end position itself is left out, because the block
        // would then be complete.
        for (std::size_t cut = from + 1; cut < to; ++cut)
            EXPECT_FALSE(Read(whole.substr(0, cut))) << whole.substr(0, cut);
    }
}

TEST_F(Cam350Nc, AnNcLayerTakesItsTableBeforeItsFirstItem)
{
    // The layer record is read before either tool block, so there is no table to give it at that
    // moment. Kind 10 must still lead to MillTools once the line is added, though DrillTools was
    // defined first.
    ASSERT_TRUE(Read(Header() + "*LAYERSWID\n0 rout 10 1 2 0\n*END_LAYERS\n*DRILLTOOLS1\n*DRILLTOOL1 1 125 0 0\n"
                                "*END_DRILLTOOLS\n*MILLTOOLS1\n*MILLTOOL1 3 0 250\n*END_MILLTOOLS\n"
                                "LAYER 0\nAPERID -3\nLINE 3 0 0 500 0 500 500 1\n"));
    ASSERT_EQ(Count(0), 1);
    EXPECT_EQ(L(0)->GetToolTableEntry(), Table("MillTools"));
}

TEST_F(Cam350Nc, TheNcFixtureReadsWhole)
{
    // Binary mode passes the line ends on unchanged. A file that can't be opened gives an empty
    // string, which the check below catches before the reader sees it.
    std::ifstream in(PRADELIX_TEST_DATA "/cam350/nc-board.cam", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(Read(text));
    // A successful read alone isn't enough, since unknown words outside paths are only reported.
    // This also requires every record in the file to be recognised.
    EXPECT_FALSE(m_reader->UnknownRecordMet());
    EXPECT_EQ(Count(2), 8);  // two pad holes, three path hits, a circle, a slot, a text
    EXPECT_EQ(Count(3), 3);  // mill path, slot, circle
    EXPECT_EQ(L(2)->GetToolTableEntry(), Table("Board Drills"));
    EXPECT_EQ(L(3)->GetToolTableEntry(), Table("Board Routs"));
    EXPECT_EQ(Table("Board Routs")->GetCompensationValue(1), 50800);
    // The second tool's reference has been resolved to tool number 1 of its table.
    EXPECT_EQ(Table("Board Drills")->GetToolAt(1)->linkTool, 1);
    const CMillPath* path = MillPathOf(L(3)->GetItem(0));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetVertexCount(), 5);
    // The third vertex is a tab that took its name from the tab definitions, so the file's mill
    // tabs were read before this path.
    EXPECT_EQ(path->GetVertex(2)->tabName, StringId("Breakaway"));
    EXPECT_EQ(L(0)->Type, LT_COMPOSITE);
    EXPECT_EQ(L(1)->Type, LT_COMPOSITE);
    ASSERT_EQ(m_reader->Vents().size(), 1u);
    // The single vent covers both composite layers, 0 and 1.
    EXPECT_EQ(m_reader->Vents()[0]->layers, (std::vector<int>{0, 1}));
    EXPECT_TRUE(Logged("Open successful."));
}

}  // namespace
