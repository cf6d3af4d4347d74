// Templates of draws and of pad pairs: the replacement aperture of a stroke, the pair rules with
// their limits, pairs found also turned and replaced by two openings, the template's area check,
// and the automatic caller that never asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "stencil/StencilConvert.h"
#include "stencil/StencilShape.h"
#include "support/UndoFrameRecorder.h"

namespace {

// One mil in the coordinate units used here, so a pad of 40 * kPairMil is 101600 units wide.
constexpr int kPairMil = 2540;

// A stroke's replacement is as long as the stroke plus the aperture's own size along it, and is
// centred halfway. A 1000 unit stroke with a round of 200 gives 1200 x 200 at (500, 0). A diagonal
// of 1000 by 1000 is 1414 long, so a square of 100 gives 1514, turned by 45000 thousandths of a
// degree.
TEST(StencilReplacementAperture, StrokesBecomeOneAperture)
{
    CApertureList list(false);
    const int round = list.FindOrAddShape(ApShapeRound, 200, 0, 0, 0, true);
    const int square = list.FindOrAddShape(ApShapeSquare, 100, 0, 0, 0, true);
    const int rect = list.FindOrAddShape(ApShapeRectangle, 100, 50, 0, 0, true);
    // The table also fixes the choice of shape: squares and rectangles stay rectangles along an
    // axis and grow on that axis only, but become oblongs on a diagonal. The 100 x 50 rectangle
    // then takes its larger side, 100, as the height.
    const struct {
        int dcode;
        TPt<int> to;
        int shape, width, height, rotation;
        TPt<int> centre;
    } cases[] = {
        {round, {1000, 0}, ApShapeOblong, 1200, 200, 0, {500, 0}},
        {round, {-1001, 0}, ApShapeOblong, 1201, 200, 0, {-500, 0}},  // halved towards zero
        {square, {1000, 0}, ApShapeRectangle, 1100, 100, 0, {500, 0}},
        {square, {0, 1000}, ApShapeRectangle, 100, 1100, 0, {0, 500}},
        {square, {1000, 1000}, ApShapeOblong, 1514, 100, 45000, {500, 500}},
        {rect, {1000, 0}, ApShapeRectangle, 1100, 50, 0, {500, 0}},
        {rect, {0, -1000}, ApShapeRectangle, 100, 1050, 0, {0, -500}},
        {rect, {1000, 1000}, ApShapeOblong, 1514, 100, 45000, {500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CDbDraw draw(TPt<int>(0, 0), c.to, c.dcode);
        TPt<int> centre(0, 0);
        // The centre comes back through the reference argument, separately from the aperture,
        // because an aperture holds a size and a rotation but no place.
        std::unique_ptr<CAperture> ap = MakeReplacementAperture(list, draw, centre);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), c.shape);
        EXPECT_EQ(ap->GetWidth(), c.width);
        EXPECT_EQ(ap->GetHeight(), c.height);
        EXPECT_EQ(ap->GetRotation(), c.rotation);
        EXPECT_EQ(centre, c.centre);
    }
    // a flash is its own aperture; an arc has none
    CDbFlash flash(TPt<int>(7, 8), rect);
    TPt<int> centre(0, 0);
    std::unique_ptr<CAperture> own = MakeReplacementAperture(list, flash, centre);
    ASSERT_NE(own, nullptr);
    // For a flash the result equals the list's entry in full, and the centre is the flash's own
    // location instead of a computed midpoint.
    EXPECT_TRUE(own->IsEqual(*list.GetAt(rect)));
    EXPECT_EQ(centre, TPt<int>(7, 8));
    CDbArc arc(TPt<int>(100, 0), TPt<int>(0, 0), TPt<int>(0, 100), false, round);
    EXPECT_EQ(MakeReplacementAperture(list, arc, centre), nullptr);
}

// Fixture for conversions of whole layers. A test puts pads on a layer, hands one or two of them
// to Template() as the pattern to look for, and then runs ConvertWithStencilShape(), which finds
// that pattern in the DrawToFlash settings of the environment and not in its arguments. The
// recorder counts undo steps, and the headless UI port supplies queued answers and keeps the
// messages.
class StencilPairTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        SetDesignApertureList(&Apertures());
        m_table = NewTable();
        rect = Apertures().FindOrAddShape(ApShapeRectangle, 40 * kPairMil, 20 * kPairMil, 0, 0, true);
        // The rotation is set on a clone, since turning the entry that GetAt() returns would also
        // turn the pad behind rect. The turned pad thus gets a D-code of its own.
        std::unique_ptr<CAperture> upright(Apertures().GetAt(rect)->Clone());
        upright->SetRotation(90000);
        turned = Apertures().FindOrAddAperture(*upright, true);
    }
    void TearDown() override
    {
        // The settings live in the environment and not in the fixture, so a pattern left here
        // would reach the next test. The pattern is also a layer built on m_table, so it is
        // dropped before the base fixture is torn down.
        SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);
        SetDesignApertureList(nullptr);
        LayerTest::TearDown();
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // Items come in slot order, and empty slots or slots without a live item are passed over. The
    // pointers are borrowed from the layer, so tests call this again after a conversion instead of
    // keeping an earlier result.
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    // Needs at least one item, because the first one tells which layer is to be converted. That
    // item must sit on a layer, so callers pass results of Live().
    void Template(const std::vector<CDbItem*>& items)
    {
        auto pattern = std::make_shared<CLayer>(LF_TEMPORARY, m_table, 0);
        // In a helper this assertion leaves only Template(); the calling test runs on, without a
        // pattern.
        ASSERT_TRUE(pattern->Init(false));
        for (CDbItem* item : items) {
            // The clone is freed at the end of each pass, while the original stays on its own
            // layer and can itself be matched and converted.
            std::unique_ptr<CDbItem> copy(item->Clone());
            pattern->AddItem(copy.get(), 0, false, false);
        }
        SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, pattern);
        GetDesignEnv().DrawToFlash.LayerToConvert = items.front()->GetLayer()->GetNumber();
    }
    // Rectangle openings 2 mil smaller each way: a pair kind.
    static CStencilShape Shrunk()
    {
        CStencilShape s;
        // The defaults come first so that they cannot overwrite the name and the size changes set
        // below.
        s.SetKindDefaults(kShapeRectangle, false, true, true);
        s.name = StringId("Pair");
        s.Mod(kModHeight).method = kModAmount;
        // The amount is the total change and not the change per edge: 20 mil becomes 18, and the
        // width goes from 40 to 38.
        s.Mod(kModHeight).amount = -2 * kPairMil;
        s.Mod(kModWidth).method = kModAmount;
        s.Mod(kModWidth).amount = -2 * kPairMil;
        return s;
    }
    // Two upright pairs and one pair lying across, of pads turned by 90 degrees.
    void Pairs()
    {
        // The pads of a pair are 100 mil apart in Y, and the two pairs are 500 mil apart in X.
        for (int x : {0, 500 * kPairMil}) {
            L(1).AddFlash(TPt<int>(x, 0), rect, 0, 0, 0, false);
            L(1).AddFlash(TPt<int>(x, 100 * kPairMil), rect, 0, 0, 0, false);
        }
        // This pair is the template turned by 90 degrees as a whole: the pads are rotated and the
        // 100 mil step runs along X. It is found only if the search also tries turned positions.
        L(1).AddFlash(TPt<int>(1000 * kPairMil, 0), turned, 0, 0, 0, false);
        L(1).AddFlash(TPt<int>(1100 * kPairMil, 0), turned, 0, 0, 0, false);
        const auto live = Live(1);
        // The first two slots hold the pair at x = 0. It serves as the template and is still
        // counted, which makes three matches in all.
        Template({live[0], live[1]});
    }
    pxtest::CUndoFrameRecorder undo;
    CLayerTable* m_table = nullptr;
    // D-codes of the 40 x 20 mil pad, upright and turned by 90 degrees; -1 until SetUp() has run.
    int rect = -1, turned = -1;
};

// Widths count as equal up to a difference of 19 units and as different from 20, in both
// directions. That is raw units, less than a hundredth of a mil. An offset of (100, 100) mil lies
// at 45 degrees and fails the angle rule although the sizes agree.
TEST_F(StencilPairTest, PairRulesOnBothSidesOfTheirLimits)
{
    CApertureList& list = Apertures();
    CStencilShape shape = Shrunk();
    const int round = list.FindOrAddShape(ApShapeRound, 30 * kPairMil, 0, 0, 0, true);
    const struct {
        int secondWidth;  // added to the first pad's 40 mil
        TPt<int> second;
        int secondDCode;  // -1: a rectangle of the given width
        const char* failure;
    } cases[] = {
        {19, {0, 100 * kPairMil}, -1, ""},
        {20, {0, 100 * kPairMil}, -1, "Apertures must be the same size."},
        {-19, {0, 100 * kPairMil}, -1, ""},
        {-20, {0, 100 * kPairMil}, -1, "Apertures must be the same size."},
        {0, {100 * kPairMil, 100 * kPairMil}, -1, "Apertures must be at a multiple of 90 degrees relative to each other."},
        {0, {0, 100 * kPairMil}, round, "The shapes being replaced must be the same."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        // The second pad gets an aperture of its own, so the passing rows show that the rule
        // compares shape and size and does not ask for one common D-code.
        const int second = c.secondDCode >= 0
                               ? c.secondDCode
                               : list.NewAperture(ApShapeRectangle, 40 * kPairMil + c.secondWidth, 20 * kPairMil, 0, -1);
        CDbFlash a(TPt<int>(0, 0), rect);
        CDbFlash b(c.second, second);
        tagSTENCILPAIR pair;
        EXPECT_EQ(ApplyStencilPairRules(list, shape, a, b, pair), c.failure);
        // An empty text means success, and only then is the pair's content checked. The size
        // reported is that of the first pad: with a second pad of 101619 units, sizeX is still
        // 101600.
        if (*c.failure == 0) {
            EXPECT_GE(pair.first, 0);
            EXPECT_GE(pair.second, 0);
            EXPECT_EQ(pair.sizeX, 40 * kPairMil);
            EXPECT_EQ(pair.sizeY, 20 * kPairMil);
        }
    }
    // an arc has no replacement aperture
    CDbFlash a(TPt<int>(0, 0), rect);
    CDbArc arc(TPt<int>(100, 0), TPt<int>(0, 0), TPt<int>(0, 100), false, round);
    tagSTENCILPAIR pair;
    EXPECT_EQ(ApplyStencilPairRules(list, shape, a, arc, pair), "Unable to determine replacement aperture.");
}

TEST_F(StencilPairTest, PairsAlsoTurnedAreReplacedByTwoOpeningsInOneStep)
{
    Pairs();
    CStencilShape shape = Shrunk();
    // The answer has to be queued before the call, because the question is asked and answered
    // inside it.
    HeadlessUiPort().PushAnswer(IdYes);
    // The first -1 leaves the openings on the source layer. The result counts pairs, so 3 stands
    // for six pads replaced by six openings.
    EXPECT_EQ(ConvertWithStencilShape(*m_table, -1, -1, shape, nullptr, false, false, false), 3);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "3 matching pads found.\nReplace?");
    // One label for three pairs: the whole conversion is a single undo step.
    ASSERT_EQ(undo.labels.size(), 1u);
    EXPECT_EQ(undo.labels[0], "Stencil Conversion");
    const auto live = Live(1);
    ASSERT_EQ(live.size(), 6u);
    for (CDbItem* item : live) {
        // Neither pad code may remain, which shows that the turned pair was replaced as well and
        // not just counted.
        EXPECT_NE(item->GetDCodeValue(), rect);
        EXPECT_NE(item->GetDCodeValue(), turned);
        const CAperture* ap = Apertures().GetAperture(item->GetDCodeValue());
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
    }
}

TEST_F(StencilPairTest, AnotherDestinationDeletesSourcesOnlyWhenAsked)
{
    for (bool deleteSource : {false, true}) {
        SCOPED_TRACE(deleteSource);
        // Both layers are emptied on each pass; otherwise the second pass would find the six
        // openings of the first still on layer 3.
        L(1).Clear(false);
        L(3).Clear(false);
        L(1).Init(false);
        L(3).Init(false);
        Pairs();
        CStencilShape shape = Shrunk();
        HeadlessUiPort().PushAnswer(IdYes);
        EXPECT_EQ(ConvertWithStencilShape(*m_table, 3, -1, shape, nullptr, false, deleteSource, false), 3);
        EXPECT_EQ(Live(3).size(), 6u);
        // The openings go to layer 3 either way. The flag decides only whether the six source pads
        // stay or go.
        EXPECT_EQ(Live(1).size(), deleteSource ? 0u : 6u);
    }
}

// No answer is queued here. The conversion does the same work and still records one undo step, but
// leaves no message behind.
TEST_F(StencilPairTest, TheAutomaticConversionDoesNotAsk)
{
    Pairs();
    CStencilShape shape = Shrunk();
    EXPECT_EQ(ConvertWithStencilShape(*m_table, -1, -1, shape, nullptr, false, false, false,
                                      StencilConvertCaller::Automatic),
              3);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(undo.labels.size(), 1u);
}

// Declining must leave no trace: the result is 0, no undo step is opened and all six pads remain.
TEST_F(StencilPairTest, NoChangesNothing)
{
    Pairs();
    CStencilShape shape = Shrunk();
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(ConvertWithStencilShape(*m_table, -1, -1, shape, nullptr, false, false, false), 0);
    EXPECT_TRUE(undo.labels.empty());
    EXPECT_EQ(Live(1).size(), 6u);
}

TEST_F(StencilPairTest, PairInformationEntryNamesBothItems)
{
    Pairs();
    CStencilShape shape = Shrunk();
    CAnalysisErrorList list;
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(ConvertWithStencilShape(*m_table, -1, -1, shape, &list, false, false, false), 3);
    // The three pairs share one entry, which carries their number, instead of one entry each.
    ASSERT_EQ(list.GetCount(), 1);
    auto* entry = dynamic_cast<CStencilInfoDouble*>(list.GetAt(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->converted, 3);
    // 38 x 18 of 40 x 20 mil
    EXPECT_NEAR(entry->areaChange, 100.0 * 38 * 18 / (40 * 20), 0.01);
}

// The 85.5 % lies between the whole numbers 85 and 86, so moving either limit by one step flips
// the result.
TEST_F(StencilPairTest, AreaCheckOnBothSidesOfItsLimits)
{
    // one template pad: 38 x 18 of 40 x 20 mil is 85.5 %
    L(1).AddFlash(TPt<int>(0, 0), rect, 0, 0, 0, false);
    Template({Live(1).front()});
    const struct {
        int minPercent, maxPercent;
        const char* failure;
    } cases[] = {
        {85, 100, nullptr},
        {86, 100, "The area of the replacement aperture for stencil shape \"One\" is less than the minimum of 86% of "
                  "the data being replaced."},
        {40, 86, nullptr},
        {40, 85, "The area of the replacement aperture for stencil shape \"One\" is more than the maximum of 85% of "
                 "the data being replaced."},
    };
    for (const auto& c : cases) {
        // Packs both limits into one number for the trace: 86 and 100 give 86100.
        SCOPED_TRACE(c.minPercent * 1000 + c.maxPercent);
        CStencilShape shape;
        // The template is a single pad, so this uses a kind that works on one pad instead of the
        // pair kind from Shrunk().
        shape.SetKindDefaults(kShapeOriginal, false, true, true);
        shape.name = StringId("One");
        shape.Mod(kModHeight).method = kModAmount;
        shape.Mod(kModHeight).amount = -2 * kPairMil;
        shape.Mod(kModWidth).method = kModAmount;
        shape.Mod(kModWidth).amount = -2 * kPairMil;
        shape.areaCheck = true;
        shape.areaUsePercentSizes = true;
        shape.areaMinPercent = c.minPercent;
        shape.areaMaxPercent = c.maxPercent;
        std::vector<const CDbItem*> items{Live(1).front()};
        const std::string failed = CheckStencilTemplate(Apertures(), shape, items);
        EXPECT_EQ(failed, c.failure ? c.failure : "");
        if (c.failure) {
            // Older messages are cleared so that the last one surely belongs to this row. The
            // refusal comes in place of the question, so no answer is queued, and the pad is left
            // for the rows that follow.
            HeadlessUiPort().Clear();
            EXPECT_EQ(ConvertWithStencilShape(*m_table, -1, -1, shape, nullptr, false, false, false), 0);
            ASSERT_FALSE(HeadlessUiPort().Messages().empty());
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, c.failure);
            EXPECT_TRUE(undo.labels.empty());
        }
    }
    // absolute limits in square units
    CStencilShape shape = Shrunk();
    shape.areaCheck = true;
    shape.areaUsePercentSizes = false;
    // 38 x 18 mil is 4412894400 square units, more than a 32-bit int can hold, so the product is
    // formed in double.
    const double area = 38.0 * kPairMil * 18.0 * kPairMil;
    std::vector<const CDbItem*> items{Live(1).front()};
    shape.areaMin = area * 0.99;
    shape.areaMax = area * 1.01;
    EXPECT_EQ(CheckStencilTemplate(Apertures(), shape, items), "");
    shape.areaMin = area * 1.01;
    EXPECT_EQ(CheckStencilTemplate(Apertures(), shape, items),
              "The area of the replacement aperture for stencil shape \"Pair\" is less than the minimum area specified.");
    // With the minimum at 0 the lower check passes and the upper one decides the message.
    shape.areaMin = 0;
    shape.areaMax = area * 0.99;
    EXPECT_EQ(CheckStencilTemplate(Apertures(), shape, items),
              "The area of the replacement aperture for stencil shape \"Pair\" is more than the maximum specified.");
}

}  // namespace

namespace {

// Paste pairs justified to the top copper: a pad of 30 mil along the pair pushes the 18 mil
// openings 6 mil outward (inward with "Justify Inward"); a pair without copper under it is
// justified to its own 20 mil pads (1 mil).
TEST_F(StencilPairTest, JustifiedPairsFollowTheCopperPadsOfTheirSide)
{
    for (bool inward : {false, true}) {
        SCOPED_TRACE(inward);
        for (int n : {0, 1}) {
            L(n).Clear(false);
            L(n).Init(false);
        }
        L(0).Type = LT_TOP;
        L(1).Type = LT_PASTE_TOP;
        const int copper = Apertures().NewAperture(ApShapeRectangle, 40 * kPairMil, 30 * kPairMil, 0, -1);
        L(0).AddFlash(TPt<int>(0, 0), copper, 0, 0, 0, false);
        L(0).AddFlash(TPt<int>(0, 100 * kPairMil), copper, 0, 0, 0, false);
        // Only the pair at x = 0 has copper under it; the one at 500 mil has to fall back on its
        // own pads.
        for (int x : {0, 500 * kPairMil}) {
            L(1).AddFlash(TPt<int>(x, 0), rect, 0, 0, 0, false);
            L(1).AddFlash(TPt<int>(x, 100 * kPairMil), rect, 0, 0, 0, false);
        }
        const auto live = Live(1);
        Template({live[0], live[1]});
        CStencilShape shape = Shrunk();
        shape.useJustification = true;
        shape.justifyInward = inward;
        HeadlessUiPort().PushAnswer(IdYes);
        EXPECT_EQ(ConvertWithStencilShape(*m_table, -1, -1, shape, nullptr, false, false, false), 2);
        std::vector<TPt<int>> at;
        for (CDbItem* item : Live(1))
            at.push_back(item->GetLocation());
        // Sorted by x and then y, so that the comparison does not depend on the slots the openings
        // land in.
        std::sort(at.begin(), at.end(), [](const TPt<int>& a, const TPt<int>& b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        });
        // Along the pair the copper reaches 15 mil from its centre and the opening 9, so a shift
        // of 6 mil brings their edges together. For the pads' own 20 mil it is 10 - 9 = 1.
        const int s = inward ? -6 * kPairMil : 6 * kPairMil;
        const int own = inward ? -kPairMil : kPairMil;
        // Outward, the openings of the first pair move from 0 and 100 mil to -6 and 106; inward,
        // to 6 and 94.
        const std::vector<TPt<int>> want{{0, -s},
                                         {0, 100 * kPairMil + s},
                                         {500 * kPairMil, -own},
                                         {500 * kPairMil, 100 * kPairMil + own}};
        EXPECT_EQ(at, want);
    }
}

}  // namespace
