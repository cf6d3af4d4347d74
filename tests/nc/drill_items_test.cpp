// The drill kinds on a real NC layer with a real tool table: hits, extents, conversion to Gerber,
// pilot holes, the layer's typed adds, the NC utilities and the drill data of a design.
#include "NcLayerFixture.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "layers/LayerSet.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "nc/DrillData.h"
#include "nc/NcDrills.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "platform/Settings.h"

namespace {

// Fixture for tests that need an NC layer: layer 3 of a fresh table, with four drills in its tool
// table. The expected numbers below are worked out from those four sizes, so changing one moves
// many of the results. All sizes and coordinates are in units of 1/2,540,000 inch.
class DrillItemTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        // The real mill path and NC item code is installed after the base set-up and before any
        // item is added, because the typed adds and conversions under test go through it.
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        m_table = NewTable();
        m_nc = m_table->GetLayer(3);
        // The type is set before the tool table is asked for. Layer 0 never becomes an NC layer
        // here and later serves as a target without a tool table.
        m_nc->Type = LT_NC;
        m_tools = m_nc->GetNCToolTable();
        // Tool 1 (1000) gives the half tool of 500 seen in most extents below, and tool 4 (25400)
        // the half tool of 12700. Number 5 stays free, so a tool made during a conversion is
        // expected to get it.
        for (auto [number, size] : {std::pair{1, 1000}, {2, 300}, {3, 500}, {4, 25400}})
            m_tools->AddSimpleTool(number, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0);
        // GetHits and GetExtents take no dialect argument, so the spacing they use depends on this
        // setting. GetDrillHits is told the dialect by its first argument instead.
        GetDesignEnv().DisplayNC.Dialect = kNcExcellon2;
    }
    void TearDown() override
    {
        // The mill path hook is shared by the whole program, so it is cleared before the base
        // class takes its own state down.
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    // The item just added to the NC layer.
    template <class T>
    T* Last()
    {
        // The cast is unchecked: the caller must know which kind was added last. The layer must
        // not be empty, as the index would then be -1.
        return static_cast<T*>(m_nc->GetItem(static_cast<int>(m_nc->GetSlotCount()) - 1));
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_nc = nullptr;
    CNCToolTable* m_tools = nullptr;
};

}  // namespace

// The hit step is the distance at which neighbouring round hits leave a ridge of 1270 units
// between them: the square root of r² - (r - 1270)², with r the tool radius.
TEST(DrillHitStepTest, CuspOfHalfAThousandth)
{
    EXPECT_NEAR(DrillHitStep(0), 5535.80, 0.005);
    // Size 0 falls back to a tool of 25400, so r is 12700 and r - 1270 is 11430. A negative size
    // takes the same fallback.
    EXPECT_DOUBLE_EQ(DrillHitStep(0), std::sqrt(12700.0 * 12700 - 11430.0 * 11430));
    EXPECT_DOUBLE_EQ(DrillHitStep(-5), DrillHitStep(0));
    // With size 2540 the radius is 1270, r - 1270 is 0 and the root is the radius itself.
    EXPECT_DOUBLE_EQ(DrillHitStep(2540), 1270.0);  // radius equal to the cusp
    EXPECT_DOUBLE_EQ(DrillHitStep(1000), 500.0);  // below it: hits touch, no root of a negative
}

TEST_F(DrillItemTest, DrilledTextLaysOutHits)
{
    // Tool 1 measures 1000 and the hits lie on a grid with a pitch of 1.2 tool sizes, here 1200.
    // The location is the place of the first hit of the A.
    ASSERT_TRUE(m_nc->AddDrilledText(TPt<int>(100, 200), "AB", false, 1, -1, 0, 0, 0, true));
    auto* text = Last<CDbDrilledText>();
    ASSERT_EQ(text->GetType(), ITEM_DRILLED_TEXT);
    const std::vector<TPt<int>> hits = text->GetHits();
    ASSERT_EQ(hits.size(), 33u);  // 16 for A, 17 for B
    EXPECT_EQ(hits[0], TPt<int>(100, 200));
    // The fifth hit of the A lies one pitch across and three pitches up.
    EXPECT_EQ(hits[4], TPt<int>(100 + 1200, 200 + 3600));
    EXPECT_EQ(hits[16], TPt<int>(100 + 6000, 200));  // B starts one advance on
    // Sieb & Meyer advances six pitches.
    std::vector<TPt<int>> sm;
    // False asks for Sieb & Meyer spacing whatever the design's dialect is: 6 x 1200 = 7200 per
    // character, against 5 x 1200 = 6000 for Excellon.
    ASSERT_TRUE(text->GetDrillHits(false, sm));
    EXPECT_EQ(sm[16], TPt<int>(100 + 7200, 200));
    // Lower case draws as upper case; a space only advances; vertical text turns.
    CDbDrilledText lower(*text);
    // The A still gives 16 hits and the space none, so index 16 is again the first hit of the B,
    // now two advances on at 2 x 6000.
    lower.SetText("a b");
    std::vector<TPt<int>> lowerHits;
    lower.GetDrillHits(true, lowerHits);
    EXPECT_EQ(lowerHits[16], TPt<int>(100 + 12000, 200));
    // Vertical text turns each offset from (x, y) to (-y, x) about the location: (1200, 3600)
    // becomes (-3600, 1200), and the advance runs up instead of right. The output vector is
    // refilled on each call, not appended to.
    lower.SetVertical(true);
    lower.GetDrillHits(true, lowerHits);
    EXPECT_EQ(lowerHits[4], TPt<int>(100 - 3600, 200 + 1200));
    EXPECT_EQ(lowerHits[16], TPt<int>(100, 200 + 12000));
    // Empty text is a failure for GetDrillHits, but the count and the end point still answer: zero
    // hits, and the location itself.
    lower.SetText("");
    EXPECT_FALSE(lower.GetDrillHits(true, lowerHits));
    EXPECT_EQ(lower.GetHitCount(), 0);
    EXPECT_EQ(lower.GetEndPoint(false), lower.GetLocation());

    // Extents: width 6 n a - p, height 8.4 a, moved by half the tool.
    const TRct<int> e = text->GetExtents();
    // For two characters and a tool of 1000 the width is 6 x 2 x 1000 - 1200 = 10800 and the
    // height 8400. Both are measured from the lower left corner, which is the location less 500.
    EXPECT_EQ(e, TRct<int>(100 - 500, 200 - 500, 100 - 500 + 10800, 200 - 500 + 8400));
    EXPECT_TRUE(text->HitTest(TPt<int>(5000, 3000)));
    EXPECT_FALSE(text->HitTest(TPt<int>(20000, 3000)));
}

TEST_F(DrillItemTest, ADrilledTextAtTheEdgeKeepsItsExtentsInTheRange)
{
    // A text that runs past the edge of the range: every sum stops at the range.
    ASSERT_TRUE(
        m_nc->AddDrilledText(TPt<int>(INT_MAX - 1000, INT_MAX - 1000), "ABCDEFGH", false, 1, -1, 0, 0, 0, true));
    // The text starts 1000 units short of INT_MAX in both axes. Its width of 6 x 8 x 1000 - 1200 =
    // 46800 and its height of 8400 would both wrap to negative values in plain int arithmetic.
    auto* text = Last<CDbDrilledText>();
    const TRct<int> e = text->GetExtents();
    // The lower left corner is still in range, at INT_MAX - 1000 - 500. The other two edges are
    // held at INT_MAX.
    EXPECT_EQ(e, TRct<int>(INT_MAX - 1500, INT_MAX - 1500, INT_MAX, INT_MAX));
    text->SetVertical(true);
    const TRct<int> v = text->GetExtents();
    // Turned text has its height to the left of the location: the right edge is the location plus
    // 500 and the left edge 8400 less than that. Only the top, along which the text runs, is held
    // at the limit.
    EXPECT_EQ(v, TRct<int>(INT_MAX - 500 - 8400, INT_MAX - 1500, INT_MAX - 500, INT_MAX));

    // A 40-inch text, as an Excellon file may give, wider than the whole range.
    m_tools->AddSimpleTool(5, NC_TOOL_DRILL, 40 * 2540000, NC_USAGE_BOTH, 0);
    ASSERT_TRUE(m_nc->AddDrilledText(TPt<int>(2540000, 2540000), "ABCDEFGH", false, 5, -1, 0, 0, 0, true));
    // The width is 6 x 8 x 40 - 48 = 1872 inches, or 4,754,880,000 units, so even the product does
    // not fit an int. The height of 336 inches does fit, so the top is an exact value and not the
    // limit.
    const TRct<int> wide = Last<CDbDrilledText>()->GetExtents();
    EXPECT_EQ(
        wide,
        TRct<int>(2540000 - 20 * 2540000, 2540000 - 20 * 2540000, INT_MAX, 2540000 - 20 * 2540000 + 336 * 2540000));
}

TEST_F(DrillItemTest, DrilledTextValidation)
{
    // Each dialect has its own character set: the star exists only for Excellon, while the
    // exclamation mark, equals sign and question mark exist only for Sieb & Meyer. Null text
    // counts as valid, a tab does not.
    struct Case {
        const char* text;
        bool siebMeyer, valid;
    } cases[] = {
        {nullptr, false, true}, {"AB 12", false, true}, {"A*B", false, true}, {"A*B", true, false},
        {"HI!", false, false},  {"HI!", true, true},    {"X=?", true, true},  {"tab\t", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDrilledText(c.text, c.siebMeyer), c.valid) << (c.text ? c.text : "null") << c.siebMeyer;
    // A character accepted by a dialect must also have a glyph to drill, since the layout would
    // otherwise drop it in silence. The bounds of 3 and 20 hits catch an empty or garbled entry
    // without fixing each shape.
    for (char ch : std::string("+-/*0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const size_t n = DrilledGlyph(ch, false).size();
        EXPECT_TRUE(n >= 3 && n <= 20) << ch;
    }
    for (char ch : std::string("!\"()+,-./:=>?0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const size_t n = DrilledGlyph(ch, true).size();
        EXPECT_TRUE(n >= 3 && n <= 20) << ch;
    }
    // An empty glyph has two meanings: a character the dialect lacks, and a space, which is valid
    // and only moves the position on.
    EXPECT_TRUE(DrilledGlyph('*', true).empty());
    EXPECT_TRUE(DrilledGlyph(' ', false).empty());
}

TEST_F(DrillItemTest, DrillsAndSlotsAtTheEdgeKeepTheirExtentsInTheRange)
{
    // A drill 30 m left of the origin comes in held to the range; its tool must not wrap it.
    SetTrueSizeExtents(true);
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(-INT_MAX, INT_MAX), 4, -1, 0, 0, 0, false));
    // Tool 4 reaches 12700 to each side. The two outer edges stay at the limit instead of
    // wrapping, and the inner edges keep their exact values. The lower limit is -INT_MAX, not
    // INT_MIN, so a coordinate can be negated without overflow.
    EXPECT_EQ(Last<CDbDrill>()->GetExtents(), TRct<int>(-INT_MAX, INT_MAX - 12700, -INT_MAX + 12700, INT_MAX));
    ASSERT_TRUE(m_nc->AddSlot(TPt<int>(-INT_MAX, 0), TPt<int>(INT_MAX, 0), 4, -1, 0, 0, 0, false));
    // The slot spans the full range in x, so both ends are held there, while y shows the plain
    // half tool of 12700.
    EXPECT_EQ(Last<CDbSlot>()->GetExtents(), TRct<int>(-INT_MAX, -12700, INT_MAX, 12700));
    // True size extents are a program-wide switch, so it is put back for the tests that follow.
    SetTrueSizeExtents(false);
}

TEST_F(DrillItemTest, DrilledCircleHitsAndTests)
{
    // The hits run on a circle of the radius less half the tool, so that the tool's outer edge
    // cuts the given radius. Here that is 100 - 150 = -50, which leaves nothing to drill, yet the
    // item itself is accepted.
    ASSERT_TRUE(m_nc->AddDrilledCircle(TPt<int>(0, 0), 100, 2, -1, 0, 0, 0, true));
    EXPECT_EQ(Last<CDbDrilledCircle>()->GetHitCount(), 0);  // b < 1
    ASSERT_TRUE(m_nc->AddDrilledCircle(TPt<int>(0, 0), 10000, 1, -1, 0, 0, 0, true));
    auto* circle = Last<CDbDrilledCircle>();
    const std::vector<TPt<int>> hits = circle->GetHits();
    ASSERT_FALSE(hits.empty());
    // The first hit lies on the positive x axis at 10000 - 500 = 9500.
    EXPECT_EQ(hits[0], TPt<int>(9500, 0));
    // Hits are rounded to whole units, so their distance from the centre may be off by a little
    // over one unit.
    for (const TPt<int>& h : hits)
        EXPECT_NEAR(std::hypot(h.x, h.y), 9500, 1.5);
    // Neighbouring hits lie no further apart than twice the hit step.
    EXPECT_LE(std::hypot(hits[1].x - hits[0].x, hits[1].y - hits[0].y), 2 * DrillHitStep(1000) + 1);
    // The hit circle of 9500 plus half the tool gives back the nominal radius of 10000.
    EXPECT_EQ(circle->GetExtents(), TRct<int>(-10000, -10000, 10000, 10000));
    EXPECT_TRUE(circle->HitTest(TPt<int>(9500, 0)));
    // Only the drilled ring between 9000 and 10000 counts as a hit. This point lies right on its
    // inner edge, while the centre and a point at 10001 miss.
    EXPECT_TRUE(circle->HitTest(TPt<int>(0, -9000)));
    EXPECT_FALSE(circle->HitTest(TPt<int>(0, 0)));
    EXPECT_FALSE(circle->HitTest(TPt<int>(10001, 0)));
    EXPECT_TRUE(circle->HitTestRect(TRct<int>(9000, -100, 9800, 100), true));
    EXPECT_FALSE(circle->HitTestRect(TRct<int>(-100, -100, 100, 100), true));
    // The true argument asks for the point opposite the first hit, at half the turn round the hit
    // circle.
    EXPECT_EQ(circle->GetEndPoint(true), TPt<int>(-9500, 0));
    // The length is in inches and follows the hit circle of 9500, not the nominal radius.
    EXPECT_NEAR(circle->GetPathLength(), 2 * M_PI * 9500 / 2540000.0, 1e-12);
    // Unlike a circle too small for its tool, a radius of zero is refused by the add itself.
    EXPECT_FALSE(m_nc->AddDrilledCircle(TPt<int>(0, 0), 0, 1, -1, 0, 0, 0, true));
}

TEST_F(DrillItemTest, SlotHitsAndLength)
{
    // A hit count of 0 marks the case whose count is worked out from the step in the loop.
    struct Case {
        int length;
        size_t hits;
    } cases[] = {{1000, 2}, {0, 2}, {25400, 0}};
    for (const Case& c : cases) {
        CDbSlot slot(TPt<int>(0, 0), TPt<int>(c.length, 0), 1);
        // A slot with no layer has no tool table to ask, so it takes a size of 254000. Its radius
        // of 127000 gives a step of about 17916.
        const int step = static_cast<int>(std::lround(DrillHitStep(254000)));  // off a layer: default tool
        const std::vector<TPt<int>> hits = slot.GetHits();
        // The two ends are always drilled, even when they coincide, and further hits are added
        // while the step fits in between. For a length of 25400 that is 2 + 25399 / 17916 = 3.
        const size_t expected = c.hits ? c.hits : 2 + static_cast<size_t>((c.length - 1) / step);
        EXPECT_EQ(hits.size(), expected) << c.length;
        EXPECT_EQ(hits.front(), TPt<int>(0, 0));
        EXPECT_EQ(hits.back(), TPt<int>(c.length, 0));
        if (hits.size() > 2) {
            // The hits between the ends are laid out back from the end point, so the odd remainder
            // falls next to the start: 25400 - 17916 = 7484.
            EXPECT_EQ(hits[1], TPt<int>(c.length - step, 0));
        }
    }
    EXPECT_DOUBLE_EQ(CDbSlot(TPt<int>(0, 0), TPt<int>(25400, 0), 1).GetPathLength(), 0.01);
    EXPECT_DOUBLE_EQ(CDbSlot(TPt<int>(0, 0), TPt<int>(2540000, 0), 1).GetPathLength(), 1.0);
}

TEST_F(DrillItemTest, CopiesAndFilters)
{
    CDbDrill drill(TPt<int>(5, 5), 1);
    drill.SetNCValue(7);
    drill.SetBlockId(3);
    std::unique_ptr<CDbItem> copy(drill.Clone());
    // A copy gives up its export order and its part block, which belong to the original's place.
    // Equality leaves both out, so the copy still compares equal.
    EXPECT_EQ(copy->GetNCValue(), -1);
    EXPECT_EQ(copy->GetBlockId(), -1);
    EXPECT_TRUE(copy->IsEqual(drill));
    // The first argument is the tool number; -1 in the other two places restricts nothing.
    EXPECT_TRUE(drill.MatchesNCFilter(1, -1, -1));
    EXPECT_FALSE(drill.MatchesNCFilter(2, -1, -1));
    CDbDrilledText a(TPt<int>(0, 0), "X", false, 1), b(a);
    EXPECT_TRUE(a.IsEqual(b));
    // Null text is kept as null and not turned into an empty string, and clearing the copy leaves
    // the text of the source alone.
    b.SetText(nullptr);
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_EQ(b.GetText(), nullptr);
    CDbDrilledCircle c(TPt<int>(0, 0), 100, 1);
    c.Scale(2, 4);
    // A circle cannot become an ellipse, so unequal factors are averaged: 100 x (2 + 4) / 2 = 300.
    EXPECT_EQ(c.GetRadius(), 300);
}

TEST_F(DrillItemTest, UserPropertiesOfNcItems)
{
    CDbDrill drill(TPt<int>(0, 0), 1);
    // The value -1 stands for "not set". Writing it clears the property again, as the last read of
    // the three shows.
    EXPECT_EQ(GetDepthControlH(drill), -1);
    SetDepthControlH(drill, 42);
    EXPECT_EQ(GetDepthControlH(drill), 42);
    SetDepthControlH(drill, -1);
    EXPECT_EQ(GetDepthControlH(drill), -1);
    SetPecked(drill, true);
    EXPECT_TRUE(IsPecked(drill));
    SetPinlessRout(drill, true);  // only mill items
    EXPECT_FALSE(IsPinlessRout(drill));
    // The placeholder is returned while no message is stored. Storing a message before the item
    // also raises the item's own messageBefore mark.
    EXPECT_EQ(GetOperatorMessage(drill, true), "???");
    SetOperatorMessage(drill, true, "Change bit");
    EXPECT_EQ(GetOperatorMessage(drill, true), "Change bit");
    EXPECT_EQ(drill.messageBefore, 1);
}

TEST_F(DrillItemTest, TypedAddsRecordTheirUndoStep)
{
    // The cases run in this order on one layer without clearing it, and the plating checks after
    // the loop rely on that: index 1 is the slot and index 2 the circle.
    struct Case {
        const char* caption;
        std::function<bool()> add;
        int type;
    } cases[] = {
        {"Add Drill", [&] { return m_nc->AddDrill(TPt<int>(1, 1), 3, -1, 0, 0, 0, true); }, ITEM_DRILL},
        {"Add Slot", [&] { return m_nc->AddSlot(TPt<int>(0, 0), TPt<int>(900, 0), 3, 1, 0, 0, 0, true); }, ITEM_SLOT},
        {"Add Drilled Circle", [&] { return m_nc->AddDrilledCircle(TPt<int>(0, 0), 5000, 3, 0, 0, 0, 0, true); },
         ITEM_DRILLED_CIRCLE},
        {"Add Drilled Text", [&] { return m_nc->AddDrilledText(TPt<int>(0, 0), "P", true, 3, -1, 0, 0, 0, true); },
         ITEM_DRILLED_TEXT},
    };
    // Adds are recorded only with a recorder in place, and the design's undo setting is switched
    // on as well. The frames are cleared for each case so that the last one belongs to the add
    // just made.
    SetUndoRecorder(&undo);
    GetDesignEnv().Undo = 1;
    for (const Case& c : cases) {
        undo.frames.clear();
        ASSERT_TRUE(c.add()) << c.caption;
        CDbItem* item = m_nc->GetItem(static_cast<int>(m_nc->GetSlotCount()) - 1);
        EXPECT_EQ(item->GetType(), c.type);
        EXPECT_EQ(item->GetTool(), 3);
        // The adds pass zeros after the plating, so 999 is the group an item gets when none is
        // given.
        EXPECT_EQ(item->GetNCGroup(), 999);
        ASSERT_FALSE(undo.frames.empty()) << c.caption;
        EXPECT_EQ(undo.frames.back(), c.caption);
    }
    EXPECT_EQ(static_cast<CDbNC*>(m_nc->GetItem(1))->GetPlating(), 1);
    // The circle was added with plating 0 but reads back 2: the adds take 0 for non-plated, while
    // the item stores 1 for plated and 2 for non-plated.
    EXPECT_EQ(static_cast<CDbNC*>(m_nc->GetItem(2))->GetPlating(), 2);
}

TEST_F(DrillItemTest, ConvertToGerber)
{
    CLayer* art = m_table->GetLayer(0);
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(10, 20), 1, -1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddSlot(TPt<int>(0, 0), TPt<int>(5000, 0), 1, -1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrilledCircle(TPt<int>(0, 0), 5000, 1, -1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrilledText(TPt<int>(0, 0), "1", false, 1, -1, 0, 0, 0, false));
    const TPt<int> offset(100, 0);
    ASSERT_TRUE(static_cast<CDbDrill*>(m_nc->GetItem(0))->ConvertTo(art, offset));
    ASSERT_TRUE(static_cast<CDbSlot*>(m_nc->GetItem(1))->ConvertTo(art, offset));
    ASSERT_TRUE(static_cast<CDbDrilledCircle*>(m_nc->GetItem(2))->ConvertTo(art, offset));
    auto* text = static_cast<CDbDrilledText*>(m_nc->GetItem(3));
    ASSERT_TRUE(text->ConvertTo(art, offset));
    // The drill gives one flash, the slot one draw and the circle two arcs, which makes four. The
    // text then adds one item for each of its hits.
    ASSERT_EQ(art->GetSlotCount(), 4 + static_cast<int64_t>(text->GetHitCount()));
    EXPECT_EQ(art->GetItem(0)->GetType(), ITEM_FLASH);
    EXPECT_EQ(art->GetItem(0)->GetLocation(), TPt<int>(110, 20));
    EXPECT_EQ(art->GetItem(1)->GetType(), ITEM_DRAW);
    EXPECT_EQ(art->GetItem(2)->GetType(), ITEM_ARC);
    EXPECT_EQ(art->GetItem(3)->GetType(), ITEM_ARC);
    // The flash needs an aperture as wide as the tool, here 1000 for tool 1.
    const int dcode = art->GetItem(0)->GetDCodeValue();
    EXPECT_EQ(Apertures().GetWidth(dcode), 1000);
    EXPECT_FALSE(static_cast<CDbDrill*>(m_nc->GetItem(0))->ConvertTo(nullptr, offset));
}

TEST_F(DrillItemTest, PilotHolesFollowTheirDrills)
{
    // The pilot tool is set in the table and the switch turned on before the drill is added,
    // because the layer makes the hole during the add.
    m_tools->FindTool(1)->pilotTool = 2;
    GetEnvironment().GenAutoDrills = true;
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, -1, 0, 0, 0, false));
    CDbItem* drill = m_nc->GetItem(0);
    ASSERT_EQ(m_nc->GetSlotCount(), 2);  // the layer made the pilot hole
    CDbItem* hole = m_nc->GetItem(1);
    EXPECT_EQ(hole->GetTool(), 2);
    EXPECT_EQ(hole->GetFlags(), IF_NC_PILOT_HOLE);
    EXPECT_EQ(CollectPilotHoles(m_nc, drill, 2).size(), 1u);
    // Moves the holes under tool 1 from pilot tool 2 to tool 3. The table entry of tool 1 is
    // brought in line separately, before the removal below.
    ChangePilotTool(m_nc, 1, 3, 2);
    EXPECT_EQ(CollectPilotHoles(m_nc, drill, 3).size(), 1u);
    m_tools->FindTool(1)->pilotTool = 3;
    RemovePilotHolesFor(m_nc, drill);
    EXPECT_TRUE(CollectPilotHoles(m_nc, drill, 3).empty());
    // A pilot tool missing from the table, or the switch off: nothing.
    m_tools->FindTool(1)->pilotTool = 77;
    AddPilotHolesFor(m_nc, drill);
    GetEnvironment().GenAutoDrills = false;
    m_tools->FindTool(1)->pilotTool = 2;
    AddPilotHolesFor(m_nc, drill);
    EXPECT_TRUE(CollectPilotHoles(m_nc, drill, 2).empty());
}

// ---------------------------------------------------------------------------------------
// NC utilities

TEST_F(DrillItemTest, NamesAndTexts)
{
    EXPECT_STREQ(NCKindName(1), "Drill");
    // Kinds are bits, with 1 for drill and 2 for mill, yet "Both" is 7 and not 3.
    EXPECT_STREQ(NCKindName(7), "Both");
    EXPECT_STREQ(NCPlatingName(2), "NonPlated");
    // Names are matched without regard to case, and null gives 0, the value for no kind.
    EXPECT_EQ(NCKindFromName("mill"), 2);
    EXPECT_EQ(NCKindFromName(nullptr), 0);
    EXPECT_EQ(NCPlatingFromName("PLATED"), 1);
    EXPECT_STREQ(NCCompSideName(2), "Right");
    EXPECT_EQ(NCCompValueText(0, 3, 100), "");
    // A negative compensation index stands for the tool radius. An index of 3 starts the text with
    // its number, and without compensation the text is empty.
    EXPECT_NE(NCCompValueText(1, -1, 100).find(" (Radius)"), std::string::npos);
    EXPECT_EQ(NCCompValueText(1, 3, 100).rfind("3:", 0), 0u);
    EXPECT_EQ(NCFeedText(0), "Default");
    // Kind 0 restricts nothing and so matches a mill tool.
    EXPECT_TRUE(NCKindMatches(0, 2));
    EXPECT_FALSE(NCKindMatches(1, 2));
    std::string line = "T1 \"blue\" rest";
    EXPECT_EQ(TakeQuotedText(line), "blue");
    // The quotes go with the text, but the blanks on both sides stay, which leaves two in a row. A
    // line without quotes is not touched.
    EXPECT_EQ(line, "T1  rest");
    std::string none = "no quotes";
    EXPECT_EQ(TakeQuotedText(none), "");
    EXPECT_EQ(none, "no quotes");
}

TEST_F(DrillItemTest, ToolKindQuestion)
{
    CNCTool* mill = m_tools->AddSimpleTool(9, NC_TOOL_MILL, 1000, NC_USAGE_BOTH, 0);
    m_tools->SetTableType(NC_TOOL_DRILL);  // no hits: every tool becomes a drill
    // Set again after the table type, since that call has just turned this tool into a drill along
    // with the others.
    mill->type = NC_TOOL_MILL;
    HeadlessUiPort().Clear();
    // Answers are queued before the call that asks, because the question is answered from this
    // queue during the call.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(CheckToolKind(*m_nc, 9, 1));
    EXPECT_EQ(mill->type, NC_TOOL_MILL);
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Confirm");
    EXPECT_NE(boxes[0].request.text.find("\"" + m_tools->GetName() + "\""), std::string::npos);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(CheckToolKind(*m_nc, 9, 1));
    // Agreeing widens both the tool and its table to "both", so existing mill hits keep a fitting
    // tool.
    EXPECT_EQ(mill->type, NC_TOOL_BOTH);
    EXPECT_EQ(m_tools->GetType(), NC_TOOL_BOTH);
    // Tool 1 already drills, so no question is needed and no answer is queued. An unknown tool and
    // a layer that is not NC are refused.
    EXPECT_TRUE(CheckToolKind(*m_nc, 1, 1));
    EXPECT_FALSE(CheckToolKind(*m_nc, 77, 1));
    EXPECT_FALSE(CheckToolKind(*m_table->GetLayer(0), 1, 1));
}

TEST_F(DrillItemTest, UpPathLengthOverTheLayer)
{
    EXPECT_EQ(UpPathLength(*m_table->GetLayer(0)), 0);
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, -1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddSlot(TPt<int>(3000, 4000), TPt<int>(9000, 4000), 1, -1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(9000, 0), 1, -1, 0, 0, 0, false));
    // Only travel between items counts: 5000 from the first drill to the slot's start (a 3-4-5
    // triangle) and 4000 from the slot's end to the last drill. The 6000 cut along the slot is
    // left out.
    EXPECT_EQ(UpPathLength(*m_nc), 5000 + 4000);
}

TEST_F(DrillItemTest, DrilledTextDialogFiles)
{
    tagDRILLEDTEXTDLG dlg;
    std::string error;
    const std::string path = m_folder / "text.txt";
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before Load opens it.
    std::ofstream(path, std::ios::binary) << "LINE1\nLINE2";
    ASSERT_TRUE(dlg.Load(path, error));
    // The dialog holds line ends as CR LF for its edit box, while files get a bare LF. Both
    // streams are binary so that the platform does not translate them as well.
    EXPECT_EQ(dlg.text, "LINE1\r\nLINE2");
    ASSERT_TRUE(dlg.Save(m_folder / "out.txt", error));
    std::ifstream in(m_folder / "out.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "LINE1\nLINE2");
    // The largest file accepted is 65535 bytes. The refused size comes last so that its message is
    // still in the error string after the loop.
    for (size_t size : {65535u, 65536u}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, 'A');
        EXPECT_EQ(dlg.Load(path, error), size < 65536) << size;
    }
    EXPECT_EQ(error, "File too big!");
    EXPECT_FALSE(dlg.Load(m_folder / "none.txt", error));
    EXPECT_EQ(error, "Can't open input file...");
    EXPECT_FALSE(dlg.Save(m_folder / "no/such/dir.txt", error));
    EXPECT_EQ(error, "Can't open output file...");

    CDbDrilledText item(TPt<int>(0, 0), "OLD", false, 1);
    dlg.text = "NEW";
    dlg.vertical = true;
    // The change is made on a new item that the caller owns. The source stays as it was.
    std::unique_ptr<CDbDrilledText> changed(ModifyDrilledText(item, dlg));
    EXPECT_STREQ(changed->GetText(), "NEW");
    EXPECT_TRUE(changed->IsVertical());
    EXPECT_STREQ(item.GetText(), "OLD");
}

// ---------------------------------------------------------------------------------------
// drill data

TEST(DrillMatchTest, FindsWithinTheTolerance)
{
    // The three points are in order of x and then y, the order that built drill data also has.
    std::vector<tagDRILLREC> points(3);
    points[0].pt = TPt<int>(0, 0);
    points[1].pt = TPt<int>(100000, 0);
    points[2].pt = TPt<int>(100000, 50000);
    EXPECT_EQ(FindDrillAt(TPt<int>(100050, 0), points.data(), 3), &points[1]);
    // The tolerance is 10000 and the limit itself is outside: 110000 is exactly 10000 away and
    // finds nothing.
    EXPECT_EQ(FindDrillAt(TPt<int>(110000, 0), points.data(), 3), nullptr);
    EXPECT_EQ(FindDrillAt(TPt<int>(1, 1), points.data(), 0), nullptr);
    // Each axis is compared on its own, so a point 9999 off in both still matches although its
    // straight distance is about 14140.
    EXPECT_EQ(FindDrillAt(TPt<int>(-9999, 9999), points.data(), 3), &points[0]);
    EXPECT_EQ(SetDrillNetAt(TPt<int>(100000, 25000), points.data(), 3, 7), 0);
    // The result counts changes, not finds: the first call sets the net and returns 1, the second
    // finds the same drill with net 7 already in place and returns 0.
    EXPECT_EQ(SetDrillNetAt(TPt<int>(100000, 5), points.data(), 3, 7), 1);
    EXPECT_EQ(SetDrillNetAt(TPt<int>(100000, 5), points.data(), 3, 7), 0);
    // The setter returns the value it replaces. Zero is raised to 1, as the next call shows, and
    // that call also puts back the shared tolerance for the comparisons that follow.
    EXPECT_EQ(SetDrillMatchTolerance(0), 10000);
    EXPECT_EQ(SetDrillMatchTolerance(10000), 1);
    // Differences below the tolerance count as zero, so points that nearly coincide compare as
    // equal. From the tolerance on, the real difference is returned.
    EXPECT_EQ(DrillDelta(5, 9999), 0);
    EXPECT_EQ(DrillDelta(10000, 0), 10000);
    EXPECT_EQ(CompareDrillPoints(TPt<int>(0, 0), TPt<int>(20000, 0)), -1);
    tagDRILLREC a, b;
    b.tool = 2;
    // Both records lie at the same point, so the tool number decides and the lower one comes
    // first.
    EXPECT_EQ(CompareDrillRecords(a, b), -1);
}

TEST_F(DrillItemTest, AnalysisPassDrillDataReadsTheHitsOfItsDrillLayer)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(500, 0), 1, 0, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 3, 1, 0, 0, 0, false));
    std::unique_ptr<CPassDrillData> built = NcPassDrillDataSource().BuildDrillData(*m_table, 3);
    auto* drills = dynamic_cast<CAnalysisDrillData*>(built.get());
    ASSERT_NE(drills, nullptr);
    ASSERT_EQ(drills->data.GetCount(), 1);
    EXPECT_EQ(drills->data.GetEntry(0)->through, 1);
    // Plated and non-plated hits are both taken in; the plating is kept with each point and not
    // used to drop it.
    EXPECT_EQ(drills->data.GetEntry(0)->points.size(), 2u);

    // Without a drill layer there are no through hits.
    std::unique_ptr<CPassDrillData> none = NcPassDrillDataSource().BuildDrillData(*m_table, -1);
    EXPECT_EQ(static_cast<CAnalysisDrillData*>(none.get())->data.GetCount(), 0);
}

TEST_F(DrillItemTest, DrillDataOfADesign)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(500, 0), 1, 0, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 3, 1, 0, 0, 0, false));
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    m_table->GetLayer(0)->Type = LT_TOP;
    tagNETLIST_SETTINGS settings;
    settings.DrillLayer = 3;

    // The entry for the drill layer is made whether or not points are wanted, so its span can be
    // known without collecting any hits.
    CDrillData off(m_table);
    ASSERT_EQ(off.Build(&settings), 1);
    EXPECT_EQ(off.GetEntry(0)->through, 1);
    EXPECT_TRUE(off.GetEntry(0)->points.empty());  // no option: no points

    CDrillData data(m_table);
    data.optionB = true;
    ASSERT_EQ(data.Build(&settings), 1);
    const tagDRILLDATAENTRY* e = data.GetEntry(0);
    ASSERT_EQ(e->points.size(), 2u);
    // The drill at x = 0 was added second and comes out first. Its size of 500 comes from tool 3,
    // and the non-plated drill at x = 500 follows it.
    EXPECT_EQ(e->points[0].pt, TPt<int>(0, 0));  // sorted
    EXPECT_EQ(e->points[0].size, 500);
    EXPECT_EQ(e->points[1].nonPlated, 1);
    EXPECT_EQ(data.CountLayerDrills(0), 2);
    // A through entry reaches every layer number, even one that holds no artwork.
    EXPECT_TRUE(data.IsLayerDrilled(5));
    EXPECT_TRUE(data.IsDrilledToCopper(3));
    EXPECT_FALSE(data.IsDrilledToCopper(4));

    CDrillDataIterator it(data, -1);
    EXPECT_EQ(it.Current(), data.GetEntry(0));
    // Asking for -1 walks all entries. There is one, so the first step already runs off the end
    // and gives null.
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Get(1), nullptr);  // past the end: no entry

    // A drill set spanning Top to Bottom makes its layer's entry through.
    m_table->GetLayer(1)->Type = LT_BOTTOM;
    ASSERT_TRUE(m_table->GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    auto* set = static_cast<CDrillLayerSet*>(m_table->GetLayerSets()->Create(LSK_DRILL, "span"));
    set->drillLayer = 3;
    set->AddLayer(0);
    set->AddLayer(1);
    // With no drill layer in the settings, the layer set is the only source left for an entry,
    // which shows that the span comes from the set.
    settings.DrillLayer = -1;
    CDrillData spans(m_table);
    ASSERT_EQ(spans.Build(&settings), 1);
    EXPECT_EQ(spans.GetEntry(0)->through, 1);
    EXPECT_TRUE(spans.IsSpanEnd(3, 0));
    // Only the first and last layers of the set are ends of the span.
    EXPECT_FALSE(spans.IsSpanEnd(3, 7));

    CDrillData top(m_table);
    // This works without Build: the one flash on the Top layer stands in for a drill, and the
    // entry is marked as synthesized.
    top.SynthesizeFromTop();
    ASSERT_EQ(top.GetCount(), 1);
    EXPECT_TRUE(top.IsSynthesized());
    EXPECT_EQ(top.GetEntry(0)->layer, 99999);
    EXPECT_EQ(top.GetEntry(0)->points.size(), 1u);
}

TEST_F(DrillItemTest, DrillLayerWithoutToolTableStopsTheBuild)
{
    // The tool table source is taken away before the new design is made, so its layer 6 cannot get
    // a table. Build then stops with an exception instead of returning an empty result.
    SetNcTools(nullptr);  // no table can be made for it
    CLayerTable* design = NewTable();
    design->GetLayer(6)->Type = LT_NC;
    tagNETLIST_SETTINGS settings;
    settings.DrillLayer = 6;
    CDrillData data(design);
    data.keepExtra = true;
    EXPECT_THROW(data.Build(&settings), CCommandAbortException);
}

// Artwork copied onto the NC layer takes the tool of its aperture's size.
TEST_F(DrillItemTest, ArtworkBecomesDrillsAndMillPaths)
{
    Apertures().SetAperture(10, new CApRound(1010));
    Apertures().SetAperture(11, new CApRound(70000));
    CLayer* art = m_table->GetLayer(0);
    ASSERT_TRUE(art->AddFlash(TPt<int>(5, 5), 10, 0, 0, 0, false));
    ASSERT_TRUE(art->AddDraw(TPt<int>(0, 0), TPt<int>(9000, 0), 11, 0, 0, 0, false));
    const TPt<int> offset(0, 100);
    ASSERT_TRUE(static_cast<CDbFlash*>(art->GetItem(0))->ConvertTo(m_nc, offset));
    CDbItem* drill = m_nc->GetItem(0);
    EXPECT_EQ(drill->GetType(), ITEM_DRILL);
    // The nearest tool within a small margin is taken, so an aperture of 1010 uses the drill of
    // 1000 and adds no tool.
    EXPECT_EQ(drill->GetTool(), 1);  // 10 units off tool 1
    EXPECT_EQ(drill->GetLocation(), TPt<int>(5, 105));
    ASSERT_TRUE(static_cast<CDbDraw*>(art->GetItem(1))->ConvertTo(m_nc, offset));
    CDbItem* path = m_nc->GetItem(1);
    EXPECT_EQ(path->GetType(), ITEM_MILL_PATH);
    // No tool comes near 70000, so one is added under the next free number.
    EXPECT_EQ(path->GetTool(), 5);  // a new tool of that size
    EXPECT_EQ(m_tools->FindTool(5)->size, 70000);
    EXPECT_FALSE(static_cast<CDbFlash*>(art->GetItem(0))->ConvertTo(m_table->GetLayer(9), offset));
}

namespace {

class TextToNcTest : public DrillItemTest {};

TEST_F(TextToNcTest, EachLineBecomesDrilledText)
{
    struct Case {
        int rotation;
        std::vector<TPt<int>> at;
        bool vertical;
    };
    // Stroke text of height 12,300 drawn with D10 of 400: character height 9,840 (tool of 1,200),
    // the first baseline 9,840 - 400 below the location, lines 12,300 apart.
    Apertures().SetAperture(10, new CApRound(400));
    // At 0 degrees the first line sits at 100000 - 9440 = 90560 and the others 12300 lower each.
    // At 90 degrees the same offsets turn into x, and lines follow each other to the right.
    const Case cases[] = {
        {0, {{0, 90560}, {0, 78260}, {0, 65960}}, false},
        {90, {{9440, 100000}, {21740, 100000}, {34040, 100000}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        // Both rotations use the same layer, so it is emptied for each case and the slot count
        // speaks for that case only.
        m_nc->Clear(false);
        m_nc->Init(false);
        CDbText text(10);
        text.SetOwner(m_table);
        text.ApplySettings(tagTEXT());
        text.SetHeight(12300);
        text.SetRotation(c.rotation);
        text.SetLocation(TPt<int>(0, 100000));
        for (const char* l : {"ONE", "TWO", "3"})
            text.AddLine(l);
        ASSERT_TRUE(text.ConvertTo(m_nc, TPt<int>(0, 0)));
        ASSERT_EQ(m_nc->GetSlotCount(), 3);
        for (int i = 0; i < 3; ++i) {
            auto* d = static_cast<CDbDrilledText*>(m_nc->GetItem(i));
            EXPECT_EQ(d->GetType(), ITEM_DRILLED_TEXT);
            EXPECT_EQ(d->GetLocation(), c.at[static_cast<size_t>(i)]);
            EXPECT_EQ(d->IsVertical(), c.vertical);
            // The size is looked up through the item's own tool number, so it does not matter
            // whether the tool was made in this case or left by the previous one.
            EXPECT_EQ(m_tools->FindTool(d->GetTool())->size, 1200);
        }
        EXPECT_STREQ(static_cast<CDbDrilledText*>(m_nc->GetItem(1))->GetText(), "TWO");
    }
    // Without a tool table nothing converts.
    CDbText text(10);
    text.ApplySettings(tagTEXT());
    text.AddLine("X");
    EXPECT_FALSE(text.ConvertTo(m_table->GetLayer(0), TPt<int>(0, 0)));
}

}  // namespace

TEST_F(DrillItemTest, PolygonsBecomeMillPathsAlongOutlineAndVoids)
{
    Apertures().SetAperture(12, new CApRound(2000));
    const TPt<int> offset(0, 100);
    // A square with a square void.
    auto square = [](bool raster) {
        // The box makes the outline. The void repeats its first corner as the last, so it too is a
        // closed run of four sides.
        CDbPoly p(0, 0, 10000, 10000);
        p.SetDCode(12);
        p.SetRaster(raster);
        CPolygon* v = p.AddVoid();
        for (TPt<int> c : {TPt<int>(2000, 2000), {2000, 4000}, {4000, 4000}, {4000, 2000}, {2000, 2000}})
            v->AddCrn(c);
        v->Close(false);
        return p;
    };
    // The void setting works on vector polygons too, despite its key, while the raster setting
    // works on raster ones only. When a raster polygon is left out, the conversion reports false
    // and adds nothing.
    struct Case {
        const char* name;
        bool raster;
        int currentTool;
        int ignoreRaster;
        int ignoreVoids;
        bool converts;
        int paths;
        int toolSize;
    } cases[] = {
        {"vector: a mill tool of the aperture's size", false, 1, 0, 0, true, 2, 2000},
        {"vector, voids left out", false, 1, 0, 1, true, 1, 2000},
        {"vector: raster setting does not apply", false, 1, 1, 0, true, 2, 2000},
        {"raster: the current tool", true, 2, 0, 0, true, 2, 300},
        {"raster: current D-code's size without the tool", true, 77, 0, 0, true, 2, 2000},
        {"raster left out", true, 2, 1, 0, false, 0, 0},
    };
    int layerNo = 4;
    for (const Case& c : cases) {
        // Each case gets a layer of its own, 4 to 9, but all share one tool table, so a tool made
        // for an earlier case is there for the later ones.
        CLayer* nc = m_table->GetLayer(layerNo++);
        nc->Type = LT_NC;
        nc->SetNCToolTable(m_tools);
        GetDesignEnv().CurrentTool = c.currentTool;
        GetDesignEnv().CurrentDcode = 12;
        AppSettings().PutInt("Copy", "Grbr2NCIgnoreRasterPolygons", c.ignoreRaster);
        AppSettings().PutInt("Copy", "Grbr2NCIgnoreRasterPolygonVoids", c.ignoreVoids);
        CDbPoly poly = square(c.raster);
        poly.SetOwner(m_table);
        EXPECT_EQ(poly.ConvertTo(nc, offset), c.converts) << c.name;
        ASSERT_EQ(nc->GetSlotCount(), c.paths) << c.name;
        for (int i = 0; i < c.paths; ++i) {
            const auto* path = static_cast<const CDbMillPath*>(nc->GetItem(i));
            ASSERT_EQ(path->GetType(), ITEM_MILL_PATH) << c.name;
            // No compensation: the tool's centre runs on the outline, as the aperture's did when
            // the outline was drawn.
            EXPECT_EQ(path->GetCompensation(), 0) << c.name;
            EXPECT_EQ(m_tools->FindTool(path->GetTool())->size, c.toolSize) << c.name;
            // The outline comes first and the void second, each moved by the offset of (0, 100).
            // Start and end agree because each path is closed.
            const TPt<int> start = i == 0 ? TPt<int>(0, 100) : TPt<int>(2000, 2100);
            EXPECT_EQ(path->GetPathStartPoint(), start) << c.name;
            EXPECT_EQ(path->GetPathEndPoint(), start) << c.name;
        }
        if (c.paths > 0) {
            EXPECT_EQ(static_cast<const CDbMillPath*>(nc->GetItem(0))->GetSegmentCount(), 4) << c.name;
        }
    }
    // These settings belong to the program and not to the test's design, so they are put back to
    // 0.
    AppSettings().PutInt("Copy", "Grbr2NCIgnoreRasterPolygons", 0);
    AppSettings().PutInt("Copy", "Grbr2NCIgnoreRasterPolygonVoids", 0);
    // No tool table on the target: nothing.
    CDbPoly lone = square(false);
    EXPECT_FALSE(lone.ConvertTo(m_table->GetLayer(0), offset));
}

// A drill made from a drilled circle or drilled text: at the source's location with its tool,
// group, plating and flags; no export order and no part block.
TEST(DrillFromNcItemTest, TakesTheSourcesPlaceToolAndSettings)
{
    CDbDrilledCircle circle(TPt<int>(3000, -4000), 2500, 7, 12);
    circle.SetPlating(2);
    circle.SetFlag(IF_CLEAR);
    circle.SetNCValue(5);
    circle.stopBefore = 1;
    // The cast picks the constructor that takes any NC item, as the circle is not itself a drill.
    const CDbDrill drill(static_cast<const CDbNC&>(circle));
    EXPECT_EQ(drill.GetType(), ITEM_DRILL);
    EXPECT_EQ(drill.GetLocation(), TPt<int>(3000, -4000));
    EXPECT_EQ(drill.GetTool(), 7);
    EXPECT_EQ(drill.GetNCGroup(), 12);
    EXPECT_EQ(drill.GetPlating(), 2);
    EXPECT_TRUE(drill.IsClear());
    EXPECT_EQ(drill.stopBefore, 1);
    EXPECT_EQ(drill.GetNCValue(), -1);
    EXPECT_EQ(drill.GetBlockId(), -1);
}
