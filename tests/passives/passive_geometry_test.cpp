// The measures of resistor flashes and termination bars, the designator counter and the
// bar-extension repair, on a real layer table with undo on.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "PassiveFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/PassiveLinks.h"
#include "model/PolyItem.h"

namespace {

// Checks the passive measures on flashes placed on the base fixture's passive and copper layers.
// Each test gets a designator counter of its own, registered in SetUp and taken back in TearDown,
// so no count carries over from one test to the next. Example builds the linked resistor that
// several tests start from and leaves its three items in the members. The other tests place their
// own flashes and hand them straight to the measuring functions.
class PassiveGeometryTest : public PassiveTest {
protected:
    void SetUp() override
    {
        PassiveTest::SetUp();
        // The seam holds a plain pointer to a member of this fixture, so it has to be set again
        // for each test.
        SetPassiveDesignators(&m_counter);
    }
    void TearDown() override
    {
        // The counter dies with the fixture. Without this the seam would still point at it when
        // the next test begins.
        SetPassiveDesignators(nullptr);
        PassiveTest::TearDown();
    }
    // The resistor of the Part's example: 300 by 100 between two bars 200 high on y = 0.
    CDbItem* Example(int barDCode1, int barDCode2)
    {
        // The bars' centres sit on the resistor's ends: half of 300 is 150 either side of x = 0.
        resistor = Flash(passive, 0, 0, DCode(300, 100));
        bar1 = Flash(copper, -150, 0, barDCode1);
        bar2 = Flash(copper, 150, 0, barDCode2);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function
        // returns a pointer.
        EXPECT_TRUE(LinkResistor(resistor, bar1, bar2, "R1"));
        return resistor;
    }
    CPassiveDesignatorCounter m_counter;
    CDbItem* resistor = nullptr;
    CDbItem* bar1 = nullptr;
    CDbItem* bar2 = nullptr;
};

// The bars lie along X, so the 300 width is the size along the line and the 100 height the size
// across it.
TEST_F(PassiveGeometryTest, ResistanceOfTheSheetExample)
{
    const int bar = DCode(50, 200);
    Example(bar, bar);
    EXPECT_EQ(GetResistanceText(resistor), "300.00");
    EXPECT_EQ(GetBarAxis(resistor, PassiveFlashAperture(resistor)), kBarAxisX);
    EXPECT_EQ(GetResistorSizeAcross(resistor), 100);
    EXPECT_EQ(GetResistorSizeAlong(resistor), 300);
}

// Both bars are 200 high, but widths of 50 and 60 make two D-codes, and that is enough to give up
// on a value. The failure shows in the text while the links still count as present, so a caller
// can't take existing links as proof of a number.
TEST_F(PassiveGeometryTest, BarsOfDifferentDCodesAreUncomputableYetValid)
{
    Example(DCode(50, 200), DCode(60, 200));
    EXPECT_EQ(GetResistanceText(resistor), "Uncomputable");
    EXPECT_TRUE(PassiveLinksExist(resistor));
}

// The bars lie on a horizontal line; the aperture's rotation sets the angle between them.
TEST_F(PassiveGeometryTest, BarAxisLimits)
{
    struct Case {
        // In thousandths of a degree, so a full turn is 360000. The 5 degree limit is inclusive on
        // both sides of each axis: 355000 is 5000 short of a turn and still X, 354999 is 5001
        // short and is neither.
        int rotation;
        int axis;
    } cases[] = {
        {0, kBarAxisX},      {5000, kBarAxisX},   {5001, kBarAxisNone}, {355000, kBarAxisX},
        {354999, kBarAxisNone}, {175000, kBarAxisX}, {185000, kBarAxisX}, {185001, kBarAxisNone},
        {85000, kBarAxisY},  {95000, kBarAxisY},  {95001, kBarAxisNone}, {84999, kBarAxisNone},
        {265000, kBarAxisY}, {275000, kBarAxisY}, {45000, kBarAxisNone},
    };
    CDbItem* a = Flash(copper, -150, 0, DCode(50, 200));
    CDbItem* b = Flash(copper, 150, 0, DCode(50, 200));
    for (const Case& c : cases) {
        // A local aperture is enough, as GetBarAxis takes the aperture and the two bars as
        // separate arguments. The bars stay where they are and the rotation is the one thing that
        // varies.
        CApRectangle ap(300, 100, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0);
        ap.SetRotationField(c.rotation);
        // The axis is counted in the aperture's own frame: the bars are on a horizontal line, yet
        // a quarter turn of the aperture (90000, inside 85000 to 95000) makes it Y.
        EXPECT_EQ(GetBarAxis(&ap, a, b), c.axis) << c.rotation;
    }
}

// X wins when the X distance is greater than the Y distance, signs ignored. (100, 99) is along X,
// while (100, 100) and (99, 100) are not, so a tie goes to Y.
TEST_F(PassiveGeometryTest, AlongXAxisIsStrictAtTheDiagonals)
{
    // Unequal sides of 100 and 40 show which of the two sizes was picked; a square would pass
    // either way.
    CDbItem* from = Flash(copper, 0, 0, DCode(100, 40));
    struct Case {
        int x, y;
        bool along;
    } cases[] = {
        {100, 0, true},    {100, 100, false},  {-100, 100, false}, {-100, 0, true},
        {100, 99, true},   {99, 100, false},   {0, 100, false},    {-100, -99, true},
        {100, -100, false}, {100, -99, true},
    };
    for (const Case& c : cases) {
        CDbItem* to = Flash(copper, c.x, c.y, DCode(100, 40));
        EXPECT_EQ(IsAlongXAxis(from, to, PassiveFlashAperture(from)), c.along) << c.x << "," << c.y;
        // Along X the own X size lies on the line, else the Y size.
        EXPECT_EQ(GetSizeAlong(from, to), c.along ? 100 : 40);
        // Across is the other side of the same choice, so it must switch at the same diagonal as
        // GetSizeAlong.
        EXPECT_EQ(GetSizeAcross(from, to), c.along ? 40 : 100);
    }
}

TEST_F(PassiveGeometryTest, FlashGapAndEdges)
{
    CDbItem* bar = Flash(copper, 0, 0, DCode(50, 200));
    // The height differs too, so measuring with the wrong side shows: Y sizes would give 1000 -
    // (200 + 250) / 2 = 775 and not 945.
    CDbItem* other = Flash(copper, 1000, 0, DCode(60, 250));
    // 1000 apart, minus (50 + 60) / 2.
    EXPECT_EQ(GetFlashGap(bar, other), 945);
    CDbItem* above = Flash(copper, 0, 1001, DCode(50, 200));
    // Along Y both take their Y sizes: 1001 - (200 + 200) / 2.
    EXPECT_EQ(GetFlashGap(bar, above), 801);
    // A polygon is not a flash and has no aperture to take a size from. The gap and the size then
    // come back as 0 and the edge functions return false.
    CDbPoly poly(400, -50, 600, 50);
    ASSERT_TRUE(copper->AddItem(&poly, 0, false, false));
    CDbItem* bare = copper->GetLastItem();
    EXPECT_EQ(GetFlashGap(bar, bare), 0);
    EXPECT_EQ(GetSizeAlong(bare, bar), 0);

    TPt<int> p1, p2;
    // The edge belongs to the first flash. Inner is its side facing the second one, at half its
    // width, x = 25, and spans half its height each way, 100 to -100. Outer is the opposite side,
    // x = -25, with the points in the same order.
    ASSERT_TRUE(GetInnerEdge(bar, other, p1, p2));
    EXPECT_EQ(p1, TPt<int>(25, 100));
    EXPECT_EQ(p2, TPt<int>(25, -100));
    ASSERT_TRUE(GetOuterEdge(bar, other, p1, p2));
    EXPECT_EQ(p1, TPt<int>(-25, 100));
    EXPECT_EQ(p2, TPt<int>(-25, -100));
    EXPECT_FALSE(GetInnerEdge(bare, bar, p1, p2));
    // No direction between two flashes at one place.
    EXPECT_FALSE(GetOuterEdge(bar, Flash(copper, 0, 0, DCode(50, 200)), p1, p2));
}

TEST_F(PassiveGeometryTest, AStaleBarIndexIsFoundAgainByUniqueId)
{
    const int bar = DCode(50, 200);
    Example(bar, bar);
    // The index names another live item of the copper layer.
    CDbItem* stranger = Flash(copper, 900, 900, bar);
    resistor->EnsurePropertyList()->SetInteger(StringId("EPTBar1Idx"), stranger->GetStoreIndex());
    // Reading the bar has a side effect: when the index leads to the wrong item, the right one is
    // found by its id and the stored index is corrected, as the next check shows.
    EXPECT_EQ(PassiveBar1(resistor), bar1);
    EXPECT_EQ(resistor->GetPropertyList()->Find(StringId("EPTBar1Idx"))->GetInteger(), bar1->GetStoreIndex());
    // An index past the store, as a file may hold, is no slot at all.
    resistor->EnsurePropertyList()->SetInteger(StringId("EPTBar2Idx"), INT_MAX);
    EXPECT_EQ(PassiveBar2(resistor), bar2);
    // A negative index must be refused before it is used as a slot, just as one past the end.
    resistor->EnsurePropertyList()->SetInteger(StringId("EPTBar2Idx"), -7);
    EXPECT_EQ(PassiveBar2(resistor), bar2);
}

// The next number is one above the highest designator made of digits alone. 1, 7, R12 and an empty
// one give 8; R99 and 5A have letters and leave the count at 1. A leading zero is read as decimal,
// so 012 gives 13. 2147483647 still counts and its successor lies past the int range, so the text
// must come from a wider type, while 2147483648 itself is passed over.
TEST_F(PassiveGeometryTest, CounterFollowsTheAllDigitDesignators)
{
    struct Case {
        std::vector<const char*> designators;
        const char* next;
    } cases[] = {
        {{"1", "7", "R12", ""}, "8"},
        {{}, "1"},
        {{"R99", "5A"}, "1"},
        {{"012"}, "13"},
        // Twelve digits are past the int range: the counter stays.
        {{"3", "123456789012"}, "4"},
        {{"2147483647"}, "2147483648"},
        {{"2147483648"}, "1"},
    };
    for (const Case& c : cases) {
        std::vector<CDbItem*> made;
        for (const char* d : c.designators) {
            CDbItem* f = Flash(passive, 0, 0, DCode(300, 100));
            std::unique_ptr<CDbItem> copy(f->Clone());
            copy->SetFlag(IF_EMBEDDED_PASSIVE);
            copy->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId(d));
            // The flag and designator go in through a changed clone, and f remains the item that
            // is deleted at the end of the case.
            ASSERT_TRUE(passive->UpdateItem(f, copy.get(), false, false, true));
            made.push_back(f);
        }
        ResetRefDesCounter(m_table.get());
        EXPECT_EQ(PeekNextRefDes(), c.next);
        // The reset reads the flashes on the layers, so leftovers would spoil the next case: the 7
        // of the first would turn the empty second case's 1 into 8.
        for (CDbItem* f : made)
            passive->DeleteItem(f, false, false, true);
    }
}

// A designator counts when its flash is marked as a passive and also lies on a passive layer. Each
// flash here misses one of the two, and counting either would give 41 or 51.
TEST_F(PassiveGeometryTest, UnflaggedFlashesAndOtherLayersDoNotCount)
{
    CDbItem* plain = Flash(passive, 0, 0, DCode(300, 100));
    plain->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId("40"));
    CDbItem* onCopper = Flash(copper, 0, 0, DCode(300, 100));
    std::unique_ptr<CDbItem> copy(onCopper->Clone());
    copy->SetFlag(IF_EMBEDDED_PASSIVE);
    copy->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId("50"));
    ASSERT_TRUE(copper->UpdateItem(onCopper, copy.get(), false, false, true));
    ResetRefDesCounter(m_table.get());
    EXPECT_EQ(PeekNextRefDes(), "1");
}

TEST_F(PassiveGeometryTest, NewDesignatorsCountUpAndResetWithTheSession)
{
    EXPECT_EQ(PeekNextRefDes(), "1");
    EXPECT_EQ(NewRefDes(), "1");
    // Peeking twice gives the same number; NewRefDes is what uses one up.
    EXPECT_EQ(PeekNextRefDes(), "2");
    EXPECT_EQ(PeekNextRefDes(), "2");
    // Linking without a designator takes the next one through the seam.
    const int bar = DCode(50, 200);
    // Example links its resistor as R1, which is not all digits, so 2 is still the next number for
    // the resistor linked below.
    Example(bar, bar);
    CDbItem* other = Flash(passive, 0, 500, DCode(300, 100));
    ASSERT_TRUE(LinkResistor(other, bar1, bar2, ""));
    EXPECT_EQ(Prop(other, "EPRefDes"), "2");
    ResetSession();
    EXPECT_EQ(PeekNextRefDes(), "1");
}

// A change counts when the types differ and at least one of the two is a passive type. Top to
// bottom involves neither, and a type set to itself changes nothing.
TEST_F(PassiveGeometryTest, PassiveTypeChanges)
{
    struct Case {
        int from, to;
        bool change;
    } cases[] = {
        {LT_TOP, LT_PASSIVE_SUB, true},          {LT_TOP, LT_PASSIVE_ADD, true},
        {LT_TOP, LT_BOTTOM, false},              {LT_PASSIVE_SUB, LT_PASSIVE_SUB, false},
        {LT_PASSIVE_SUB, LT_PASSIVE_ADD, true},  {LT_PASSIVE_ADD, LT_TOP, true},
        {LT_UNDEFINED, LT_UNDEFINED, false},
    };
    for (const Case& c : cases) {
        CLayer* layer = Layer(5);
        layer->Type = c.from;
        EXPECT_EQ(layer->IsPassiveTypeChange(c.to), c.change) << c.from << " -> " << c.to;
    }
}

// An error that owns the repair's undo frame.
class CBarError : public CAnalysisError {
public:
    CBarError() : CAnalysisError(116) {}
    CAnalysisError* Clone() const override { return new CBarError; }
};

TEST_F(PassiveGeometryTest, BarsGrowAcrossTheirLineInOneUndoFrame)
{
    // The repair is undone through this registered undo, so it has to be in place before the bars
    // are resized.
    SetAnalysisFixUndo(&AnalysisFixUndo());
    const int bar = DCode(50, 200);
    Example(bar, bar);
    CBarError error;
    CAperture* ap = PassiveFlashAperture(bar1);
    // Bars along X: across is their Y size.
    EXPECT_EQ(ResizeTerminationBars(&error, bar1, ap, true, bar2, ap, true, 40), 2);
    // Bars that shared a D-code must share the new one too, or the resistor's value would become
    // uncomputable.
    EXPECT_EQ(DCodeOf(bar1), DCodeOf(bar2));
    EXPECT_EQ(PassiveFlashAperture(bar1)->GetHeight(), 240);
    EXPECT_EQ(PassiveFlashAperture(bar1)->GetWidth(), 50);
    ASSERT_TRUE(error.HasFixUndo());
    // One Unfix takes both bars back, which shows that the two changes lie in one frame held by
    // the error.
    error.Unfix();
    EXPECT_EQ(DCodeOf(bar1), bar);
    EXPECT_EQ(DCodeOf(bar2), bar);

    // A square becomes a rectangle; each bar its own aperture grown on its own axis.
    const int square = DCode(100, 100);
    CDbItem* s1 = Flash(copper, 0, 2000, square);
    CDbItem* s2 = Flash(copper, 0, 3000, bar);
    CBarError second;
    // With false the bars lie along Y, so X is across: 100 grows to 110 and 50 to 60. A square has
    // one side length, so 110 by 100 needs the rectangle shape.
    EXPECT_EQ(ResizeTerminationBars(&second, s1, PassiveFlashAperture(s1), false, s2, PassiveFlashAperture(s2),
                                    false, 10),
              2);
    EXPECT_EQ(PassiveFlashAperture(s1)->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(PassiveFlashAperture(s1)->GetWidth(), 110);
    EXPECT_EQ(PassiveFlashAperture(s2)->GetWidth(), 60);
    EXPECT_EQ(PassiveFlashAperture(s2)->GetHeight(), 200);
    // This class's TearDown takes back the designator counter alone, so the test removes the undo
    // itself.
    SetAnalysisFixUndo(nullptr);
}

// A round aperture has no side that could grow on its own. The call reports 0 changed bars, keeps
// the D-code and leaves the error without an undo frame.
TEST_F(PassiveGeometryTest, RoundBarsAreNotResized)
{
    CApRound round(100);
    const int dcode = Apertures().FindOrAddAperture(round, true);
    CDbItem* r1 = Flash(copper, 0, 0, dcode);
    CDbItem* r2 = Flash(copper, 500, 0, dcode);
    CBarError error;
    EXPECT_EQ(ResizeTerminationBars(&error, r1, PassiveFlashAperture(r1), true, r2, PassiveFlashAperture(r2), true, 10),
              0);
    EXPECT_EQ(DCodeOf(r1), dcode);
    EXPECT_FALSE(error.HasFixUndo());
}

}  // namespace
