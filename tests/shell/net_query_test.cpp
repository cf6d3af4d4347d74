// Query Net and Query User Data: the net statistics (pads, segments, copper with holes taken
// away by their area), the eight-entry ring, the items without a net, and Add User Data.
#include "ShellFixture.h"

#include <cmath>
#include <numbers>

#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "netshared/NetList.h"
#include "view/ItemQuery.h"
#include "view/NetQuery.h"

namespace {

using shelltest::ShellTest;

// Lengths are whole numbers with 2540000 units to the inch, while copper is kept in square inches.
// The tests place items on the fixture's layers, run a query, then read what it left behind: the
// returned count, the statistics, the ring entries, the status text or the properties bar.
constexpr int kTenth = 254000;  // 0.1 inch
constexpr double kPi = std::numbers::pi;

// Apertures 40 (round) and 41 (square) have the same 0.1 inch width, so differences in copper
// between them come from their shape alone. Both layers used here are made visible before a query
// runs. The undo step test needs undo switched on, and a failed assertion in SetUp keeps the test
// body from running.
class NetQueryTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_apertures->SetShape(40, ApShapeRound, kTenth, kTenth, 0, 0);
        m_apertures->SetShape(41, ApShapeSquare, kTenth, kTenth, 0, 0);
        m_table->GetLayer(0)->Visibility = 1;
        m_table->GetLayer(1)->Visibility = 1;
        m_gnd = StringId("GND");
        ASSERT_TRUE(SetUndoEnabled(true));
    }
    CLayer* Top() const { return m_table->GetLayer(0); }
    uint64_t m_gnd = 0;
};

}  // namespace

TEST_F(NetQueryTest, ARoundTenthInchFlashIsOnePadOfAHundredthSquareInch)
{
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, m_gnd, 0, false));
    tagNETSTATS stats;
    EXPECT_EQ(HighlightNet(m_gnd, {}, false, &stats), 1);
    EXPECT_EQ(stats.pads, 1);
    EXPECT_EQ(stats.segments, 0);
    EXPECT_EQ(NetStatusText(stats, false).substr(0, 16), "Pads: 1, Segs: 0");
    EXPECT_NE(NetStatusText(stats, false).find("Cu: 0.01 sq.in."), std::string::npos);
    EXPECT_NE(NetStatusText(stats, true).find("Cu: 0.05 sq.cm."), std::string::npos);
}

// The design's net list holds a record for the net: the properties bar lists it, without the
// segments the record does not keep. Without a net list the bar stays as it was.
TEST_F(NetQueryTest, ANetWithARecordFillsThePropertiesBar)
{
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, m_gnd, 0, false));
    ASSERT_TRUE(Top()->AddDraw({0, 0}, {kTenth, 0}, 40, 0, m_gnd, 0, false));
    // The bar is emptied first so that a Name found afterwards could only come from the query.
    PropertiesBar().Clear(true);
    ASSERT_EQ(HighlightNet(m_gnd, {}, false), 2);
    EXPECT_FALSE(PropertiesBar().Value("Name"));

    // The query before and the one after this are the same call. Between them come only this
    // access to the net list and the power flag, and now the bar is filled.
    CNetList& nets = GetNets(*m_table);
    COneNet* record = nets.FindByName(static_cast<STRID>(m_gnd));
    ASSERT_NE(record, nullptr);
    record->power = 1;
    ASSERT_EQ(HighlightNet(m_gnd, {}, false), 2);
    EXPECT_EQ(PropertiesBar().Title(), "Item Properties(Net)");
    EXPECT_EQ(PropertiesBar().Value("Name"), "GND");
    // The expected count is read from the record, because the bar shows the record's pads and not
    // the query's own tally.
    EXPECT_EQ(PropertiesBar().Value("Pads"), std::to_string(record->pads.size()));
    EXPECT_EQ(PropertiesBar().Value("Is Power"), "Yes");
    EXPECT_EQ(PropertiesBar().Value("Layer Count"), "1");
    EXPECT_FALSE(PropertiesBar().Value("Segs"));
    ASSERT_TRUE(PropertiesBar().Value("Cu"));
    EXPECT_NE(PropertiesBar().Value("Cu")->find(" sq.in."), std::string::npos);
    // Given values win over the record's; segments are shown when given.
    ShowNetProperties(*record, 1.0, 254000, 7, 3);
    EXPECT_EQ(PropertiesBar().Value("Pads"), "7");
    EXPECT_EQ(PropertiesBar().Value("Segs"), "3");
    EXPECT_EQ(PropertiesBar().Value("Cu"), "1.00 sq.in.");
}

// A one inch stroke of 0.1 inch width covers 0.1 square inches between its end points. Both ends
// together add one whole aperture: 0.00785 for the round one, giving 0.10785, and 0.01 for the
// square one, giving 0.11.
TEST_F(NetQueryTest, StrokeEndsAndHolesCountByTheirAreas)
{
    const double w = 0.1;
    const struct {
        const char* what;
        int dcode;
        double copper;  // square inches, for a draw one inch long
    } draws[] = {
        {"round ends add a circle", 40, w * 1 + kPi * (w / 2) * (w / 2)},
        {"square ends add a square", 41, w * 1 + w * w},
    };
    for (const auto& d : draws) {
        CApertureList list(false);
        CLayerTable table(m_apertures.get());
        // New statistics for each draw keep the expected figures about one stroke alone, although
        // both draws land on the same layer.
        tagNETSTATS s;
        Top()->AddDraw({0, 0}, {2540000, 0}, d.dcode, 0, 0, 0, false);
        CDbItem* draw = Top()->GetLastItem();
        ASSERT_NE(draw, nullptr);
        AddItemToNetStats(*draw, Top(), s);
        EXPECT_NEAR(s.copper, d.copper, 1e-9) << d.what;
        EXPECT_EQ(s.segments, 1) << d.what;
        // The length runs from end point to end point; the aperture's overhang counts as copper
        // but not as length.
        EXPECT_EQ(s.length, 2540000) << d.what;
    }

    CLayer* nc = m_table->GetLayer(1);
    ASSERT_TRUE(nc->AddDrill({0, 0}, 1, -1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddSlot({0, 0}, {2540000, 0}, 1, -1, 0, 0, 0, false));
    // The tool size is turned into inches to match the copper's square inches. A size of zero
    // would make both expected areas zero and prove nothing, hence the check that follows.
    const double dia = nc->GetNCToolSize(1) / 2540000.0;
    ASSERT_GT(dia, 0);
    tagNETSTATS s;
    AddItemToNetStats(*nc->GetItem(0), nc, s);
    // A hole takes copper away, so statistics that start empty go negative. The slot below removes
    // one full circle for its two ends plus the tool diameter times its one inch of travel.
    EXPECT_NEAR(s.copper, -kPi * (dia / 2) * (dia / 2), 1e-12);
    tagNETSTATS slot;
    AddItemToNetStats(*nc->GetItem(1), nc, slot);
    EXPECT_NEAR(slot.copper, -(kPi * (dia / 2) * (dia / 2) + dia * 1.0), 1e-12);
}

TEST_F(NetQueryTest, TheNinthQueryDropsTheFirstNetsHighlight)
{
    std::vector<uint64_t> nets;
    for (int i = 0; i < 9; ++i) {
        nets.push_back(StringId(("N" + std::to_string(i)).c_str()));
        ASSERT_TRUE(Top()->AddFlash({i * 10000, 0}, 40, 0, nets.back(), 0, false));
    }
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(HighlightNet(nets[i], {}, false), 1);
    // This is a reference, so after the ninth query it shows what replaced the first net. The
    // highlight is looked up by its slot together with the address of the entry's own item list.
    tagNETRINGENTRY& first = NetRing().entries[0];
    const int slot = first.slot;
    ASSERT_TRUE(Highlights().IsHighlightProcData(slot, &first.items));
    ASSERT_EQ(HighlightNet(nets[8], {}, false), 1);
    // Eight queries fill entries 0 to 7 and the ninth wraps round to 0. Entries 1 to 7 must still
    // hold the nets they were given.
    EXPECT_EQ(NetRing().index, 0);
    ASSERT_EQ(first.items.size(), 1u);
    EXPECT_EQ(first.items[0].GetItem()->GetNet(), nets[8]);
    for (int i = 1; i < kNetRingEntries; ++i)
        EXPECT_EQ(NetRing().entries[i].items[0].GetItem()->GetNet(), nets[static_cast<size_t>(i)]);
    ClearNetHighlights();
    for (const tagNETRINGENTRY& e : NetRing().entries)
        EXPECT_EQ(e.slot, -1);
}

TEST_F(NetQueryTest, QuotedNoneTakesTheItemsWithoutANetAndAnUnknownNameIsNotFound)
{
    // Net 0 means that the item has no net. The searched name includes the quotation marks.
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, 0, 0, false));
    ASSERT_TRUE(Top()->AddFlash({10000, 0}, 40, 0, m_gnd, 0, false));
    ASSERT_TRUE(m_table->GetLayer(1)->AddDrill({0, 0}, 1, -1, 0, 0, 0, false));
    // The flash is a pad; the drill is highlighted too but counts as neither pad nor segment.
    EXPECT_EQ(QueryNetByName("\"<None>\""), 1);
    EXPECT_EQ(NetRing().entries[NetRing().index].items.size(), 2u);
    EXPECT_EQ(QueryNetByName("GND"), 1);
    // Only the growth in boxes is checked, so boxes shown earlier do not matter.
    const size_t boxes = Boxes().size();
    EXPECT_EQ(QueryNetByName("VCC"), 0);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back().request.text, "Net \"VCC\" not found.");
}

TEST(NetUserData, AddedTextJoinsWithABlankBeforeACommaAndIsNotRepeated)
{
    EXPECT_EQ(AddedUserData("A", ",X"), "A ,X");
    EXPECT_EQ(AddedUserData("AX", "X"), "AX");
    EXPECT_EQ(AddedUserData("", "X"), "X");
    EXPECT_EQ(AddedUserData("A", "B"), "AB");
    // 250 + 7 would be 257 characters; the result is cut to 255.
    EXPECT_EQ(AddedUserData(std::string(250, 'a'), "bcdefgh").size(), 255u);
}

TEST_F(NetQueryTest, AddUserDataChangesTheNetsItemsInOneUndoStep)
{
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, m_gnd, StringId("A"), false));
    ASSERT_TRUE(Top()->AddFlash({10000, 0}, 40, 0, m_gnd, StringId("B,X"), false));
    ASSERT_TRUE(Top()->AddFlash({20000, 0}, 40, 0, 0, 0, false));
    // One answer is queued for the question that AddUserDataToNet asks. The second item already
    // contains ",X" and stays as it is, and the third has no net and is not touched.
    HeadlessUiPort().PushStringAnswer(std::string(",X"));
    const int undo = GetUndoCount();
    ASSERT_TRUE(AddUserDataToNet(m_gnd));
    EXPECT_STREQ(StringPtr(Top()->GetItem(0)->GetUserData()), "A ,X");
    EXPECT_STREQ(StringPtr(Top()->GetItem(1)->GetUserData()), "B,X");
    EXPECT_EQ(Top()->GetItem(2)->GetUserData(), 0u);
    ASSERT_EQ(GetUndoCount(), undo + 1);
    EXPECT_EQ(GetUndoCaption(0), "Net Add User Data");
    UndoLast(false);
    EXPECT_STREQ(StringPtr(Top()->GetItem(0)->GetUserData()), "A");

    // A cancelled question changes nothing.
    EXPECT_FALSE(AddUserDataToNet(m_gnd));
    // The first call used up the only queued answer, so the second question counts as cancelled.
    // The count is back at its starting value because the undo removed the one step.
    EXPECT_EQ(GetUndoCount(), undo);
}

TEST_F(NetQueryTest, UserDataHighlightsAnyShownLayersItemsContainingTheText)
{
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, 0, StringId("R12"), false));
    ASSERT_TRUE(Top()->AddFlash({10000, 0}, 40, 0, 0, StringId("C3"), false));
    // The text may match anywhere in the user data: "R1" finds "R12". The search for "Z" finds
    // nothing, yet the ring still reports itself as highlighted until it is cleared.
    EXPECT_EQ(HighlightUserData("R1"), 1);
    EXPECT_EQ(HighlightUserData("Z"), 0);
    EXPECT_TRUE(UserDataRing().highlighted);
    ClearUserDataHighlights();
    EXPECT_EQ(UserDataRing().entries[0].slot, -1);
}
