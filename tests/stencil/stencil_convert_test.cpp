// The single-pad stencil conversion: which apertures quick conversion takes, the sizes an opening is
// built from, the matching flashes of one template flash replaced in one undo step, and the
// information list.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "stencil/StencilConvert.h"
#include "stencil/StencilShape.h"
#include "support/UndoFrameRecorder.h"

namespace {

// Exercises the conversion of pads into stencil openings, with lengths in units of 2540 to the mil
// and rotations in thousandths of a degree. Two plain tests check which apertures qualify and how
// a pad's sizes and rotation are worked out. The others put flashes on a layer with Board, which
// also stores the template the search compares with, queue the answer to the confirmation, and
// only then call StencilConvertFlashes. Results are read from the live items of the layers, the
// recorded messages and the undo labels.
constexpr int kMil = 2540;

class StencilConvertTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Records each undo step's label, which lets the tests tell one step for all pads from a
        // step for each.
        SetUndoRecorder(&undo);
        SetDesignApertureList(&Apertures());
        m_table = NewTable();
        rect = Apertures().FindOrAddShape(ApShapeRectangle, 40 * kMil, 20 * kMil, 0, 0, true);
        other = Apertures().FindOrAddShape(ApShapeRound, 30 * kMil, 0, 0, 0, true);
    }
    void TearDown() override
    {
        SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);  // its layer belongs to the table
        // The design's list pointer is taken back before the base class tears down what it points
        // to.
        SetDesignApertureList(nullptr);
        LayerTest::TearDown();
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // Slots without a live item are skipped, so the result holds just what is on the layer now.
    // Conversion replaces items, so tests call this again afterwards instead of keeping old
    // pointers.
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    // Plain opening 2 mil smaller each way.
    static CStencilShape Shrink()
    {
        // A negative amount shrinks the side, so a pad of 40 by 20 mil gives an opening of 38 by
        // 18 mil with the pad's own shape.
        CStencilShape s;
        s.SetKindDefaults(kShapeOriginal, false, true, true);
        s.name = StringId("QuickConvert");
        s.Mod(kModHeight).method = kModAmount;
        s.Mod(kModHeight).amount = -2 * kMil;
        s.Mod(kModWidth).method = kModAmount;
        s.Mod(kModWidth).amount = -2 * kMil;
        return s;
    }
    // Three rectangles and a round on layer 1; the first rectangle is the template.
    CDbItem* Board()
    {
        for (int x : {0, 100000, 200000})
            L(1).AddFlash(TPt<int>(x, 0), rect, 0, 0, 0, false);
        L(1).AddFlash(TPt<int>(300000, 0), other, 0, 0, 0, false);
        // The first live item is the rectangle at x 0. It becomes the template but stays on the
        // board and is itself converted, so the three rectangles count as three matches.
        CDbItem* first = Live(1).front();
        SetStencilTemplateFlash(*m_table, GetDesignEnv().DrawToFlash, *first);
        return first;
    }
    pxtest::CUndoFrameRecorder undo;
    CLayerTable* m_table = nullptr;
    int rect = -1, other = -1;
};

TEST(StencilQuickConvertible, ShapesThatCanBecomeOpenings)
{
    CApertureList list(false);
    const struct {
        int shape;
        bool ok;
    } cases[] = {
        {ApShapeRound, true},    {ApShapeSquare, true},   {ApShapeRectangle, true}, {ApShapeOblong, true},
        {ApShapeBullet, true},   {ApShapeEllipse, true},  {ApShapeThermal, false},  {ApShapeDonut, false},
        {ApShapeOctagon, false}, {ApShapeMoire, false},   {ApShapeTriangle, false},
    };
    for (const auto& c : cases) {
        const int d = list.FindOrAddShape(c.shape, 50000, 30000, 0, 0, true);
        ASSERT_GE(d, 0) << c.shape;
        EXPECT_EQ(IsQuickConvertible(list.GetAt(d)), c.ok) << c.shape;
    }
    // No aperture at all counts as not convertible, so callers may pass a failed lookup.
    EXPECT_FALSE(IsQuickConvertible(nullptr));
}

TEST(StencilTargetSize, NarrowSideBecomesTheWidth)
{
    CApertureList list(false);
    // A pad 40 mil wide and 20 high is described as 20 by 40 turned by 90 degrees, which covers
    // the same area. At 270 degrees the extra quarter turn makes a full circle, so 0 is expected.
    // A square has no narrow side and keeps its 45 degrees.
    const struct {
        int shape, x, y, rotation, kind;
        int width, height, turned;
    } cases[] = {
        {ApShapeRectangle, 40 * kMil, 20 * kMil, 0, kShapeOriginal, 20 * kMil, 40 * kMil, 90000},
        {ApShapeRectangle, 20 * kMil, 40 * kMil, 0, kShapeOriginal, 20 * kMil, 40 * kMil, 0},
        {ApShapeRectangle, 40 * kMil, 20 * kMil, 270000, kShapeOriginal, 20 * kMil, 40 * kMil, 0},
        {ApShapeRectangle, 30 * kMil, 30 * kMil, 45000, kShapeOriginal, 30 * kMil, 30 * kMil, 45000},
        // the rotation ends in whole degrees, halves away from zero
        {ApShapeRectangle, 20 * kMil, 40 * kMil, 89600, kShapeOriginal, 20 * kMil, 40 * kMil, 90000},
        {ApShapeRectangle, 20 * kMil, 40 * kMil, 10400, kShapeOriginal, 20 * kMil, 40 * kMil, 10000},
        {ApShapeRectangle, 20 * kMil, 40 * kMil, 10500, kShapeOriginal, 20 * kMil, 40 * kMil, 11000},
    };
    for (const auto& c : cases) {
        const int d = list.FindOrAddShape(c.shape, c.x, c.y, 0, 0, true);
        CAperture* ap = list.GetAt(d);
        ASSERT_NE(ap, nullptr);
        // The list may return the same entry for equal sizes, so the rotation is set on a copy;
        // turning the entry itself would carry over into later cases. The copy belongs to the
        // caller.
        std::unique_ptr<CAperture> turned(ap->Clone());
        turned->SetRotation(c.rotation);
        int w = 0, h = 0, r = 0;
        GetStencilTargetSize(*turned, c.kind, w, h, r);
        EXPECT_EQ(w, c.width) << c.x << "x" << c.y << " at " << c.rotation;
        EXPECT_EQ(h, c.height) << c.x << "x" << c.y << " at " << c.rotation;
        EXPECT_EQ(r, c.turned) << c.x << "x" << c.y << " at " << c.rotation;
    }
    // A bullet keeps its sizes whatever they are.
    const int bullet = list.FindOrAddShape(ApShapeBullet, 40 * kMil, 20 * kMil, 0, 0, true);
    int w = 0, h = 0, r = 0;
    GetStencilTargetSize(*list.GetAt(bullet), kShapeOriginal, w, h, r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(list.GetAt(bullet)->GetWidth(), list.GetAt(bullet)->GetHeight()));
}

TEST_F(StencilConvertTest, MatchingFlashesOfTheTemplateLayerAreReplacedInOneStep)
{
    Board();
    L(2).AddFlash(TPt<int>(0, 0), rect, 0, 0, 0, false);  // another layer: not searched
    CStencilShape shape = Shrink();
    // Queued beforehand because the conversion asks in the middle of its run.
    HeadlessUiPort().PushAnswer(IdYes);
    // The -1 for the destination leaves the result on the source layer. Three of the four flashes
    // match, as the round one has another shape.
    EXPECT_EQ(StencilConvertFlashes(*m_table, -1, -1, shape, nullptr, 0, false, 1), 3);
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.caption, "Confirm");
    EXPECT_EQ(boxes.back().request.text, "3 matching pads found.\nReplace?");
    // Three pads are replaced, yet a single label is recorded, so one undo takes all of them back.
    ASSERT_EQ(undo.labels.size(), 1u);
    EXPECT_EQ(undo.labels[0], "Stencil Conversion");

    const auto live = Live(1);
    ASSERT_EQ(live.size(), 4u);
    int converted = 0;
    for (CDbItem* item : live) {
        if (item->GetDCodeValue() == other) {
            EXPECT_EQ(item->GetLocation(), TPt<int>(300000, 0));
            continue;
        }
        ++converted;
        const CAperture* ap = Apertures().GetAperture(item->GetDCodeValue());
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
        // built upright (18 by 38 mil) and turned back by 90 degrees: the same place on the board
        EXPECT_EQ(std::make_pair(ap->GetWidth(), ap->GetHeight()), std::make_pair(18 * kMil, 38 * kMil));
        // An opening 18 wide and 38 high, turned by 90 degrees, lies 38 across and 18 high like
        // the pad it replaces.
        EXPECT_EQ(ap->GetRotation(), 90000);
        EXPECT_EQ(item->GetLocation().y, 0);
    }
    EXPECT_EQ(converted, 3);
    EXPECT_EQ(Live(2).front()->GetDCodeValue(), rect);
}

TEST_F(StencilConvertTest, TurnedPadsMatchAndKeepTheirOwnOrientation)
{
    Board();
    std::unique_ptr<CAperture> upright(Apertures().GetAt(rect)->Clone());
    upright->SetRotation(90000);
    // The turned copy gets its own aperture, so this pad differs from the template in D-code as
    // well, and it must still be found: three rectangles and this one make 4.
    const int turned = Apertures().FindOrAddAperture(*upright, true);
    L(1).AddFlash(TPt<int>(400000, 0), turned, 0, 0, 0, false);
    CStencilShape shape = Shrink();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(StencilConvertFlashes(*m_table, -1, -1, shape, nullptr, 0, false, 1), 4);
    for (CDbItem* item : Live(1)) {
        if (item->GetLocation() != TPt<int>(400000, 0))
            continue;
        const CAperture* ap = Apertures().GetAperture(item->GetDCodeValue());
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(std::make_pair(ap->GetWidth(), ap->GetHeight()), std::make_pair(18 * kMil, 38 * kMil));
        EXPECT_EQ(ap->GetRotation(), 0);  // upright already: 90 + 90 would lie across the pad
    }
}

TEST_F(StencilConvertTest, NoChangesNothingAndOpensNoStep)
{
    Board();
    CStencilShape shape = Shrink();
    // Refusing returns 0, and no undo step may have been opened before the question.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(StencilConvertFlashes(*m_table, -1, -1, shape, nullptr, 0, false, 1), 0);
    EXPECT_TRUE(undo.labels.empty());
    for (CDbItem* item : Live(1))
        EXPECT_TRUE(item->GetDCodeValue() == rect || item->GetDCodeValue() == other);
}

TEST_F(StencilConvertTest, DestinationLayerKeepsOriginalsUnlessAskedToDelete)
{
    for (bool deleteOriginal : {false, true}) {
        SCOPED_TRACE(deleteOriginal);
        // Both layers are emptied so that the second pass does not count the first one's pads, and
        // Board then sets a new template, as the old one's flash is gone.
        L(1).Clear(false);
        L(3).Clear(false);
        L(1).Init(false);
        L(3).Init(false);
        Board();
        CStencilShape shape = Shrink();
        HeadlessUiPort().PushAnswer(IdYes);
        EXPECT_EQ(StencilConvertFlashes(*m_table, 3, -1, shape, nullptr, 0, deleteOriginal, 1), 3);
        EXPECT_EQ(Live(3).size(), 3u);
        // Deleting the originals takes the three matching rectangles and leaves the round flash;
        // otherwise all four stay beside the openings on layer 3.
        EXPECT_EQ(Live(1).size(), deleteOriginal ? 1u : 4u);
    }
    // A destination that is no layer of the design counts as none: the source layer.
    L(1).Clear(false);
    L(1).Init(false);
    Board();
    CStencilShape shape = Shrink();
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(StencilConvertFlashes(*m_table, 5000, -1, shape, nullptr, 0, false, 1), 3);
    EXPECT_EQ(Live(1).size(), 4u);
}

TEST_F(StencilConvertTest, PadsOfPartsArePassedOverWhenAsked)
{
    Board();
    // The third item is the rectangle at x 200000. The cast holds because Board adds nothing but
    // flashes.
    auto* pinned = static_cast<CDbFlash*>(Live(1)[2]);
    pinned->SetPartId(7);
    for (int skip : {1, 0}) {
        SCOPED_TRACE(skip);
        CStencilShape shape = Shrink();
        // Answering No keeps the board unchanged, so the second pass searches the same pads as the
        // first.
        HeadlessUiPort().PushAnswer(IdNo);
        StencilConvertFlashes(*m_table, -1, -1, shape, nullptr, 0, false, skip);
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
                  skip ? "2 matching pads found.\nReplace?" : "3 matching pads found.\nReplace?");
    }
    pinned->SetPartId(-1);
}

TEST_F(StencilConvertTest, InformationListGoesToTheResultsOnlyWithEntries)
{
    // Finishing before a list was ever asked for is allowed, returns false and does not create
    // one.
    EXPECT_FALSE(FinishStencilInfoList("Quick Conversion Information"));
    EXPECT_FALSE(HasStencilInfoList());
    const size_t before = AnalysisResults().lists.size();

    Board();
    CStencilShape shape = Shrink();
    // The first call makes the list under its default name. FinishStencilInfoList renames it and
    // hands it to the results, so this reference is not used after that.
    CAnalysisErrorList& list = GetStencilInfoList();
    EXPECT_STREQ(list.GetName(), "Stencil Conversion Information");
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(StencilConvertFlashes(*m_table, -1, -1, shape, &list, 0, false, 1), 3);
    // The list gets one entry for the whole conversion, not one for each of the three pads.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(FinishStencilInfoList("Quick Conversion Information"));
    EXPECT_FALSE(HasStencilInfoList());
    ASSERT_EQ(AnalysisResults().lists.size(), before + 1);
    EXPECT_STREQ(AnalysisResults().lists.back()->GetName(), "Quick Conversion Information");

    // Made but left empty: deleted, nothing handed on.
    GetStencilInfoList();
    EXPECT_FALSE(FinishStencilInfoList("Quick Conversion Information"));
    EXPECT_EQ(AnalysisResults().lists.size(), before + 1);
}

TEST_F(StencilConvertTest, ATemplateOfOtherThanOneFlashConvertsNothing)
{
    Board();
    tagDPC& dpc = GetDesignEnv().DrawToFlash;
    // The template now has no flash, so the conversion ends before it asks anything. That is why
    // no answer is queued and neither a message nor an undo step may appear.
    SetDrawToFlashPattern(dpc, nullptr);
    CStencilShape shape = Shrink();
    EXPECT_EQ(StencilConvertFlashes(*m_table, -1, -1, shape, nullptr, 0, false, 1), 0);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(undo.labels.empty());
}

}  // namespace
