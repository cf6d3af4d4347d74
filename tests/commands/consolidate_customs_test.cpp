// Consolidating custom definitions: equal shapes up to a turn merged into the first, tilted ones
// made again upright, every flash drawing what it drew before, the whole run one undo step.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "fab/CustomConsolidate.h"
#include "fab/PolyMeasures.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// Sizes below are multiples of this, so a square is 100,000 wide and the 300 allowed in
// ExpectSameShapes is 0.3 percent of its side.
constexpr int kMm = 100000;

// A w x h rectangle about (cx, cy) turned by the angle (degrees), as one polygon primitive.
tagADPRIM* Rectangle(int w, int h, double degrees, int cx = 0, int cy = 0)
{
    auto* p = new tagADPOLYGON;
    const double a = degrees * std::acos(-1.0) / 180.0;
    const double corners[4][2] = {{-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {w / 2.0, h / 2.0}, {-w / 2.0, h / 2.0}};
    // Each corner is turned about the rectangle's own middle first and moved to (cx, cy) after, so
    // the offset itself isn't turned. A square of 100,000 at 45 degrees about (2000, 1000) gets
    // its first corner at (2000, -69711). Rounding to whole units moves a corner by up to half a
    // unit per axis.
    for (const auto& c : corners)
        p->pts.push_back({static_cast<int>(std::lround(cx + c[0] * std::cos(a) - c[1] * std::sin(a))),
                          static_cast<int>(std::lround(cy + c[0] * std::sin(a) + c[1] * std::cos(a)))});
    // The outline is closed by repeating its first point, yet n counts the corners without it: pts
    // holds five entries and n is 4.
    p->pts.push_back(p->pts.front());
    p->n = 4;
    return p;
}

// The tests compare what the flashes draw, not how they are stored: FlashShapes is taken before
// the run and again after each step, and ExpectSameShapes matches the two lists. The definition
// index that AddCustom returns is compared with DefinitionOf to see which definition an aperture
// uses.
class ConsolidateCustomsTest : public UndoTest {
protected:
    // A definition of the primitive and a custom aperture of it at the D-code, flashed at `at`.
    int AddCustom(const char* name, tagADPRIM* prim, int dcode, TPt<int> at)
    {
        const int def = Apertures().AddCustomAp(name, CGraphic(prim), -1);
        // The checks here are EXPECT because ASSERT returns without a value and can't be used in a
        // function that returns an int.
        EXPECT_TRUE(Apertures().SetAperture(dcode, new CApCustom(def, 0, &Apertures())));
        EXPECT_TRUE(Layer(0)->AddFlash(at, dcode, 0, 0, 0, false));
        return def;
    }
    // What the layer's flashes draw, each flash's shape where it lies.
    std::vector<std::unique_ptr<CZandroPolyList>> FlashShapes()
    {
        std::vector<std::unique_ptr<CZandroPolyList>> shapes;
        for (int64_t i = 0; i < Layer(0)->GetSlotCount(); ++i) {
            CItemSlot* slot = Layer(0)->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            // The aperture is looked up by D-code at every call, so a changed definition or
            // rotation shows up in the shape. Shapes come out in slot order, which is what pairs
            // them by index later.
            CAperture* ap = Apertures().GetAt(slot->item->GetDCodeValue());
            const TPt<int> at = slot->item->GetLocation();
            shapes.emplace_back(ap->GetGraphic(true)->MakePolyList(&at, true));
        }
        return shapes;
    }
    static void ExpectSameShapes(const std::vector<std::unique_ptr<CZandroPolyList>>& a,
                                 const std::vector<std::unique_ptr<CZandroPolyList>>& b, const char* step)
    {
        // A failed ASSERT leaves only this helper, which keeps the loop within both lists; the
        // calling test goes on.
        ASSERT_EQ(a.size(), b.size()) << step;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(IsEquivalentWithin(a[i].get(), b[i].get(), 300)) << step << " flash " << i;
    }
    // The cast is unchecked, so the D-code must hold a custom aperture.
    int DefinitionOf(int dcode) { return static_cast<CApCustom*>(Apertures().GetAt(dcode))->GetDefinitionIndex(); }
};

TEST_F(ConsolidateCustomsTest, TwoEqualSquaresOneTurnedMergeAndTheFlashesStayInPlace)
{
    const int first = AddCustom("SQA", Rectangle(kMm, kMm, 0), 10, TPt<int>(0, 0));
    // The second square is off its own origin as well as turned: flashed at (500,000, 0), it is
    // centred on (502,000, 1000). The first is centred on its origin, so the shapes match
    // afterwards only if the offset is made up for along with the turn.
    const int second = AddCustom("SQB", Rectangle(kMm, kMm, 45, 2000, 1000), 11, TPt<int>(5 * kMm, 0));
    const auto before = FlashShapes();
    const int undos = GetUndoCount();
    ASSERT_TRUE(ConsolidateCustoms(*m_table, kConsolidateTolerance, kConsolidateAngleTolerance));
    // A run ends its log with two lines, first the result of the merging and then that of the
    // reorienting, hence the index from the end.
    EXPECT_EQ(LogTexts()[LogTexts().size() - 2],
              "Consolidated 1 customs, original custom count: 2, remaining custom count: 1");
    EXPECT_EQ(LogTexts().back(), "No customs reoriented");
    EXPECT_EQ(DefinitionOf(11), first);
    // Angles are in thousandths of a degree. A square looks the same after each quarter turn, so
    // 45000, 135000 and -45000 are all accepted: the remainder by 90000 is 45000 or -45000.
    EXPECT_EQ(std::abs(Apertures().GetAt(11)->GetRotation() % 90000), 45000);
    // The merged definition is freed in place and its index can still be asked for, so the indexes
    // of other definitions don't shift.
    EXPECT_TRUE(Apertures().GetCustomApAt(second)->IsFree());
    EXPECT_EQ(CountCustoms(Apertures()), 1);
    ExpectSameShapes(before, FlashShapes(), "consolidated");

    // One step, undone and redone as a whole.
    ASSERT_EQ(GetUndoCount(), undos + 1);
    // Captions count from zero, so the step just added sits at the old count.
    EXPECT_EQ(GetUndoCaption(undos), "Consolidate Customs");
    UndoLast(true);
    EXPECT_EQ(DefinitionOf(11), second);
    // The name shows that undo restores the content of the freed definition, not just the index in
    // the aperture.
    EXPECT_EQ(Apertures().GetCustomApAt(second)->name, "SQB");
    EXPECT_EQ(CountCustoms(Apertures()), 2);
    ExpectSameShapes(before, FlashShapes(), "undone");
    RedoNext(true);
    EXPECT_EQ(DefinitionOf(11), first);
    EXPECT_EQ(CountCustoms(Apertures()), 1);
    ExpectSameShapes(before, FlashShapes(), "redone");
}

TEST_F(ConsolidateCustomsTest, ASingleCustomIsNotEligible)
{
    AddCustom("ONE", Rectangle(2 * kMm, kMm, 0), 10, TPt<int>(0, 0));
    const int undos = GetUndoCount();
    // Finding nothing to do still counts as success; the log tells the difference, and no empty
    // undo step is left behind.
    ASSERT_TRUE(ConsolidateCustoms(*m_table, kConsolidateTolerance, kConsolidateAngleTolerance));
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "No customs eligible for consolidation");
    EXPECT_EQ(log.back(), "No customs reoriented");
    EXPECT_EQ(DefinitionOf(10), 0);
    EXPECT_EQ(Apertures().GetCustomApCount(), 1);
    EXPECT_EQ(GetUndoCount(), undos);
}

// Shapes that differ stay apart.
TEST_F(ConsolidateCustomsTest, DifferentShapesAreNotMerged)
{
    AddCustom("WIDE", Rectangle(2 * kMm, kMm, 0), 10, TPt<int>(0, 0));
    AddCustom("SQUARE", Rectangle(kMm, kMm, 0), 11, TPt<int>(5 * kMm, 0));
    ASSERT_TRUE(ConsolidateCustoms(*m_table, kConsolidateTolerance, kConsolidateAngleTolerance));
    // With two candidates that don't match, the message differs from the one for a lone custom,
    // which is never eligible.
    EXPECT_EQ(LogTexts()[LogTexts().size() - 2], "No customs consolidated");
    EXPECT_EQ(CountCustoms(Apertures()), 2);
}

TEST_F(ConsolidateCustomsTest, ATiltedLongestEdgeIsMadeUprightBeyondTheAngleTolerance)
{
    struct Case {
        double degrees;
        bool reoriented;
    };
    // What counts is the distance to the nearest axis, horizontal or vertical: 89.5 degrees is
    // only 0.5 off vertical and is left alone, while 120 is 30 off and is turned.
    const Case cases[] = {{0.5, false}, {30.0, true}, {89.5, false}, {120.0, true}};
    for (const Case& c : cases) {
        if (&c != cases) {
            // Each later case needs a fresh table and log. The framework has already run SetUp for
            // the first case and will run TearDown after the last, so only the switches between
            // cases are done by hand.
            TearDown();
            SetUp();
        }
        const int old = AddCustom("BAR", Rectangle(2 * kMm, kMm, c.degrees), 10, TPt<int>(kMm, 2 * kMm));
        const auto before = FlashShapes();
        ASSERT_TRUE(ConsolidateCustoms(*m_table, kConsolidateTolerance, kConsolidateAngleTolerance));
        EXPECT_EQ(LogTexts().back(), c.reoriented ? "Reoriented 1 customs" : "No customs reoriented") << c.degrees;
        if (c.reoriented) {
            const int upright = DefinitionOf(10);
            EXPECT_NE(upright, old) << c.degrees;
            // The old definition stays in the list, unused.
            EXPECT_FALSE(Apertures().GetCustomApAt(old)->IsFree()) << c.degrees;
            const CGraphic* g = Apertures().GetCustomApAt(upright)->graphic;
            ASSERT_NE(g, nullptr);
            const TRct<int> box = g->GetExtents();
            // Taking the larger and the smaller side accepts a bar lying or standing. Left at 30
            // degrees, its box would be about 223,205 by 186,603, far outside the 300 allowed.
            EXPECT_NEAR(std::max(box.Width(), box.Height()), 2 * kMm, 300) << c.degrees;
            EXPECT_NEAR(std::min(box.Width(), box.Height()), kMm, 300) << c.degrees;
            UndoLast(true);
            EXPECT_EQ(DefinitionOf(10), old) << c.degrees;
            // Undo may leave the new index either without an entry or with a free one; the null
            // test must come first.
            EXPECT_TRUE(Apertures().GetCustomApAt(upright) == nullptr || Apertures().GetCustomApAt(upright)->IsFree())
                << c.degrees;
            RedoNext(true);
            EXPECT_EQ(DefinitionOf(10), upright) << c.degrees;
        } else {
            EXPECT_EQ(DefinitionOf(10), old) << c.degrees;
        }
        // For a reoriented bar this looks at the state after undo and redo, so it covers the
        // redone flash too.
        ExpectSameShapes(before, FlashShapes(), "oriented");
    }
}

}  // namespace
