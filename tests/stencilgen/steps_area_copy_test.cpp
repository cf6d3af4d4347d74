// Copying a step area to like parts: one part inside copies to every part of its footprint on
// the side, turned by the rotation difference; a group copies where the whole group sits again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "shell/ProgramFixture.h"
#include "stencil/steps/StepAreaCopy.h"

namespace step_copy_test {

// Each scenario lays parts and one polygon on an in-memory layer table, collects the parts inside
// the polygon with FindPartsInStepArea, hands them to CopyStepAreaToParts, and then reads the
// paste layer back. The count returned, the corner positions and the undo frames are the evidence.
// Layer types, the step record and the undo stack are shared state that SetUp prepares before any
// part is placed. The group fixture builds on the single-part one by adding a turnable pattern of
// three parts.
constexpr int kPasteTop = 1, kPasteBot = 2;

// Part() writes its Location field in hexadecimal, so 100000 becomes "186A0". The cast makes a
// negative value print as its unsigned bit pattern, with no minus sign.
std::string Hex(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
    return b;
}

// A point turned about the centre by thousandths of a degree, rounded.
TPt<int> Turned(TPt<int> p, TPt<int> c, int angle)
{
    // The angle becomes degrees, then radians: 90000 is 90 degrees, which takes a point 30000 to
    // the right of the centre to 30000 above it in y. Rounding moves a coordinate by up to half a
    // unit, hence the small tolerances where results are compared.
    const double a = angle / 1000.0 * 3.14159265358979323846 / 180.0;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return TPt<int>(static_cast<int>(std::lround(c.x + dx * std::cos(a) - dy * std::sin(a))),
                    static_cast<int>(std::lround(c.y + dx * std::sin(a) + dy * std::cos(a))));
}

class StepAreaCopyTest : public shelltest::PortsDesignTest {
protected:
    StepAreaCopyTest() : PortsDesignTest("step-area-copy") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        m_table->GetLayer(kPasteTop)->Type = LT_PASTE_TOP;
        m_table->GetLayer(kPasteBot)->Type = LT_PASTE_BOT;
        // Area() stamps the id of entry 0 on its polygons, so this list must not be empty when a
        // test calls it.
        m_table->stepThicknesses = {NewStepThickness(12700)};
        ASSERT_TRUE(SetUndoEnabled(true));
        // Starting from an empty stack lets the tests assert exact frame counts. Parts and areas
        // placed by the helpers leave no frame themselves, as the expected count of 0 in
        // NoLikePartMakesNoFrame shows.
        ClearUndo();
        m_cap = Footprint("C0603", 2);
        m_ic = Footprint("SOIC8", 8);
    }
    CFootPrint* Footprint(const char* name, int pins)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        std::vector<CPin> list(static_cast<std::size_t>(pins));
        for (int i = 0; i < pins; ++i) {
            list[static_cast<std::size_t>(i)].name = StringId(std::to_string(i + 1));
            // Pins sit in a row 1000 apart from the footprint's origin, so the eight-pin one spans
            // x from 0 to 7000.
            list[static_cast<std::size_t>(i)].location = TPt<int>(i * 1000, 0);
        }
        fp->SetPins(std::move(list));
        fp->NewDevice(std::string(name) + "-D");
        return library.AddFootPrint(std::move(fp));
    }
    // Builds the part by feeding Read a text record. FootPrintId ties it to its footprint, which
    // decides what counts as a like part. The record carries no angle, so SetAngle has to follow
    // the read.
    CPartBlock* Part(const CFootPrint* fp, int x, int y, int angle = 0, bool top = true)
    {
        // Counting up before use gives ids 1, 2, 3 and so on, and reference designators P1, P2, P3
        // that don't repeat within a test.
        const int id = ++m_nextId;
        auto* part = new CPartBlock(m_table.get());
        const std::vector<std::string> lines = {
            "Id " + std::to_string(id), "FootPrintId " + std::to_string(fp->number),
            "RefDes P" + std::to_string(id), "Location " + Hex(x) + " " + Hex(y),
            std::string("Top ") + (top ? "Y" : "N"), "Unassociated Y", "$End"};
        std::size_t next = 0;
        // The callback hands over one line per call and returns false once the list is used up, so
        // reading ends even if "$End" were not recognised.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        part->Top = top;
        part->SetAngle(angle);
        // The pin entries are blank; their number has to come from the footprint so that part and
        // footprint agree.
        std::vector<tagPARTPIN> pins(static_cast<std::size_t>(fp->GetPinCount()));
        part->SetPins(std::move(pins));
        m_table->RegisterBlock(part);
        return part;
    }
    CDbItem* Area(int layer, int x1, int y1, int x2, int y2)
    {
        CDbPoly poly(x1, y1, x2, y2);
        poly.SetRaster(true);
        poly.SetStepIndex(m_table->stepThicknesses[0].Id);
        EXPECT_TRUE(m_table->GetLayer(layer)->AddItem(&poly, 0, false, false));
        // The polygon built above is a local that ends with this function, so callers get the item
        // held by the layer instead.
        return m_table->GetLayer(layer)->GetLastItem();
    }
    // Returns live items in slot order, skipping empty slots and deleted items. The tests lean on
    // that order: the source area is entry 0 and the copies follow.
    std::vector<CDbItem*> Areas(int layer)
    {
        std::vector<CDbItem*> out;
        CLayer& l = *m_table->GetLayer(layer);
        for (int64_t i = 0; i < l.GetSlotCount(); ++i)
            if (CItemSlot* slot = l.GetSlot(i); slot && slot->HasLiveItem())
                out.push_back(slot->item);
        return out;
    }
    // The outline's first corner.
    static TPt<int> First(const CDbItem* area)
    {
        // The cast is unchecked, so this may be given polygons only, which is all these tests put
        // on the paste layers.
        return static_cast<const CDbPoly*>(area)->GetOutline()->GetCrn(0).Loc();
    }
    // Ignores whether the search found anything; tests that care which parts are inside call the
    // two steps themselves.
    int Copy(CDbItem* area)
    {
        std::vector<CPartBlock*> inside;
        FindPartsInStepArea(*m_table, *area, inside);
        return CopyStepAreaToParts(*m_table, *area, inside);
    }

    CFootPrint* m_cap = nullptr;
    CFootPrint* m_ic = nullptr;
    int m_nextId = 0;
};

// Angles are thousandths of a degree from the positive x axis, and the zero vector gives 0.
TEST(StepPolarAngleTest, QuadrantsAndReduction)
{
    struct Case {
        int64_t x, y;
        int angle;
    };
    // The last two rows pin down truncation toward zero before reduction. (100000, -1) is about
    // -0.57 thousandths, which becomes 0 and not 359999; (100000, -2000) is about -1145.8, which
    // becomes -1145 and then 358855.
    const Case cases[] = {{1, 0, 0},        {0, 1, 90000},       {-1, 0, 180000},  {0, -1, 270000},
                          {1, 1, 45000},    {-1, 1, 135000},     {-1, -1, 225000}, {1, -1, 315000},
                          {0, 0, 0},        {100000, -1, 0}, {100000, -2000, 358855}};
    for (const Case& c : cases)
        EXPECT_EQ(StepPolarAngle(c.x, c.y), c.angle) << c.x << "," << c.y;
    // Reduction folds into 0 up to but not including 360000, for negative input and for more than
    // one full turn: 720001 less two turns is 1.
    EXPECT_EQ(ReduceStepAngle(-90000), 270000);
    EXPECT_EQ(ReduceStepAngle(360000), 0);
    EXPECT_EQ(ReduceStepAngle(720001), 1);
    // On the circle: 359.900 and 0.100 degrees are 200 apart.
    EXPECT_EQ(StepAngleGap(359900, 100), 200);
    EXPECT_EQ(StepAngleGap(100, 359900), 200);
    // Half a turn is the largest gap possible, since the shorter way round is the one measured.
    EXPECT_EQ(StepAngleGap(0, 180000), 180000);
}

TEST_F(StepAreaCopyTest, OneCapacitorCopiesToItsLikesTurnedByTheirRotationDifference)
{
    // The source part stands at 30 degrees, so a copy turned by the target's own angle instead of
    // the difference would land wrong.
    CPartBlock* c1 = Part(m_cap, 100000, 100000, 30000);
    const int turns[] = {0, 90000, 180000};
    std::vector<CPartBlock*> others;
    for (int k = 0; k < 3; ++k)
        others.push_back(Part(m_cap, 300000 + 200000 * k, 100000, 30000 + turns[k]));
    Part(m_ic, 100000, 400000);  // another footprint
    Part(m_cap, 900000, 100000, 0, false);  // the other side
    // The outline spans x 90000 to 120000, which takes in c1 while the nearest like part is at
    // 300000.
    CDbItem* area = Area(kPasteTop, 90000, 95000, 120000, 105000);
    std::vector<CPartBlock*> inside;
    ASSERT_TRUE(FindPartsInStepArea(*m_table, *area, inside));
    ASSERT_EQ(inside, std::vector<CPartBlock*>{c1});
    ASSERT_EQ(CopyStepAreaToParts(*m_table, *area, inside), 3);
    const std::vector<CDbItem*> items = Areas(kPasteTop);
    ASSERT_EQ(items.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        // Entry 0 is the source area, so copy k is entry k + 1; the copies come in the order the
        // parts were placed.
        const CDbItem* copy = items[static_cast<std::size_t>(k + 1)];
        const TPt<int> to = others[static_cast<std::size_t>(k)]->Location;
        // The expected corner is shifted by the offset between the parts, then turned about the
        // target part. For k = 1 a corner at (90000, 95000) shifts to (490000, 95000), and a
        // quarter turn about (500000, 100000) puts it at (505000, 90000).
        const TPt<int> moved(First(area).x + to.x - c1->Location.x, First(area).y + to.y - c1->Location.y);
        const TPt<int> want = Turned(moved, to, turns[k]);
        EXPECT_NEAR(First(copy).x, want.x, 1) << k;
        EXPECT_NEAR(First(copy).y, want.y, 1) << k;
        EXPECT_EQ(copy->GetStepIndex(), area->GetStepIndex());
        EXPECT_TRUE(IsStepArea(*copy, m_table->stepThicknesses));
    }
    EXPECT_TRUE(Areas(kPasteBot).empty());
    // Three copies share one frame, so a single undo takes them all back.
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Copy Step Polygon");
}

TEST_F(StepAreaCopyTest, NoLikePartMakesNoFrame)
{
    Part(m_cap, 100000, 100000);
    Part(m_ic, 300000, 100000);
    CDbItem* area = Area(kPasteTop, 90000, 95000, 120000, 105000);
    EXPECT_EQ(Copy(area), 0);
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_EQ(Areas(kPasteTop).size(), 1u);
}

TEST_F(StepAreaCopyTest, PartsOutsideTheAreaOrOnTheOtherSideAreNotInside)
{
    // This part lies within the outline but on the bottom, while the area is on the top paste
    // layer; the next one is on the right side but 80000 past the right edge.
    Part(m_cap, 100000, 100000, 0, false);
    Part(m_cap, 200000, 100000);
    CDbItem* area = Area(kPasteTop, 90000, 95000, 120000, 105000);
    std::vector<CPartBlock*> inside;
    EXPECT_FALSE(FindPartsInStepArea(*m_table, *area, inside));
    // A part on the outline counts.
    CPartBlock* edge = Part(m_cap, 120000, 100000);
    EXPECT_TRUE(FindPartsInStepArea(*m_table, *area, inside));
    // The vector is reused from the search above and must now hold the edge part alone.
    EXPECT_EQ(inside, std::vector<CPartBlock*>{edge});
    // Not a paste layer: no side.
    CDbPoly poly(0, 0, 10, 10);
    // Starting from false makes the last check meaningful: the value can be true only if the
    // second call wrote it.
    bool top = false;
    EXPECT_FALSE(GetPasteSide(poly, top));
    EXPECT_TRUE(GetPasteSide(*area, top));
    EXPECT_TRUE(top);
}

// An IC with two capacitors beside it: the pattern at several places, each turned.
class StepGroupCopyTest : public StepAreaCopyTest {
protected:
    // The group about (x, y) turned by angle; the first capacitor pushed away from the IC.
    void Place(int x, int y, int angle, int push = 0)
    {
        // The IC is the centre. Unpushed, the capacitors sit at (+30000, 0) and (-20000, -25000)
        // from it, and the second one is turned a further 90 degrees. Positions and part angles
        // turn together, so the group stays rigid.
        const TPt<int> c(x, y);
        Part(m_ic, x, y, angle);
        const TPt<int> c1 = Turned(TPt<int>(x + 30000 + push, y), c, angle);
        const TPt<int> c2 = Turned(TPt<int>(x - 20000, y - 25000), c, angle);
        Part(m_cap, c1.x, c1.y, angle);
        Part(m_cap, c2.x, c2.y, angle + 90000);
    }
    // Fits a group placed at (100000, 100000) with angle 0: its parts lie at (100000, 100000),
    // (130000, 100000) and (80000, 75000), all within this rectangle.
    CDbItem* PatternArea() { return Area(kPasteTop, 70000, 65000, 140000, 120000); }
};

TEST_F(StepGroupCopyTest, AGroupCopiesWhereItSitsAgainButNotWhereACapacitorMoved)
{
    Place(100000, 100000, 0);
    Place(500000, 100000, 90000);
    Place(100000, 500000, 30000, 15);  // a capacitor 15 units off its place
    Place(500000, 500000, 180000);
    CDbItem* area = PatternArea();
    std::vector<CPartBlock*> inside;
    ASSERT_TRUE(FindPartsInStepArea(*m_table, *area, inside));
    ASSERT_EQ(inside.size(), 3u);
    // Of the three other places, the one with the capacitor pushed by 15 is skipped as a whole;
    // there is no partial copy.
    ASSERT_EQ(CopyStepAreaToParts(*m_table, *area, inside), 2);
    const std::vector<CDbItem*> items = Areas(kPasteTop);
    ASSERT_EQ(items.size(), 3u);
    // The copies sit about the other ICs, turned with them.
    const TPt<int> want1 = Turned(TPt<int>(First(area).x + 400000, First(area).y), TPt<int>(500000, 100000), 90000);
    EXPECT_NEAR(First(items[1]).x, want1.x, 2);
    EXPECT_NEAR(First(items[1]).y, want1.y, 2);
    const TPt<int> want2 =
        Turned(TPt<int>(First(area).x + 400000, First(area).y + 400000), TPt<int>(500000, 500000), 180000);
    EXPECT_NEAR(First(items[2]).x, want2.x, 2);
    EXPECT_NEAR(First(items[2]).y, want2.y, 2);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Copy Step Polygon");
}

TEST_F(StepGroupCopyTest, TheDistanceToleranceIsTenUnits)
{
    // The limit is inclusive: a capacitor pushed by 10 still matches and one pushed by 11 does
    // not, which leaves one copy.
    Place(100000, 100000, 0);
    Place(500000, 100000, 0, 10);
    Place(900000, 100000, 0, 11);
    EXPECT_EQ(Copy(PatternArea()), 1);
    const std::vector<CDbItem*> items = Areas(kPasteTop);
    ASSERT_EQ(items.size(), 2u);
    // With no turn there is no rounding, so the check is exact. The offset is that between the
    // ICs; the 10 units of push do not shift the copy.
    EXPECT_EQ(First(items[1]).x, First(items[0]).x + 400000);
}

TEST_F(StepGroupCopyTest, AGroupAngleJustEitherSideOfZeroStillMatches)
{
    // Pattern: the reference on the IC's x axis, the other capacitor at 0.1 degrees from it; the
    // other place has that capacitor at 359.9 degrees, within the angle tolerance on the circle.
    Part(m_ic, 100000, 100000);
    Part(m_cap, 100000 + 40000, 100000);
    Part(m_cap, 100000 + 20000, 100000 + 35);
    Part(m_ic, 500000, 100000);
    Part(m_cap, 500000 + 40000, 100000);
    // This capacitor is 70 units in y from where the pattern would put it, yet it matches: the
    // tolerances apply to distance and angle, not to x and y. The angles are 100 and 359900, a gap
    // of 200, where plain subtraction would give 359800.
    Part(m_cap, 500000 + 20000, 100000 - 35);
    // A group whose capacitor lies a degree and a half off matches nowhere.
    Part(m_ic, 900000, 100000);
    Part(m_cap, 900000 + 40000, 100000);
    // Its distance from the IC is about 19999.9 against 20000.0 in the pattern, well within ten
    // units, but its angle is about 1.6 degrees from the pattern's.
    Part(m_cap, 900000 + 19993, 100000 - 524);
    EXPECT_EQ(Copy(Area(kPasteTop, 90000, 90000, 145000, 110000)), 1);
}

}  // namespace step_copy_test
