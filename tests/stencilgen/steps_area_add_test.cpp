// Adding step areas to a paste layer under the program's wiring (undo, polygon engine): the
// boundary as an item of the current thickness, failures reported or silent, and the areas it
// meets merged, deleted or left as the user or the stored answer says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/ItemStore.h"
#include "geom/Polygon.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "shell/ProgramFixture.h"
#include "stencil/steps/StepAreaAdd.h"
#include "stencil/steps/StepPolygons.h"

namespace step_area_add_test {

// Index of the layer the tests work on. SetUp turns it into a top paste layer.
constexpr int kPaste = 1;

// A test places pads and areas directly on the paste layer, runs a build through Add, and then
// reads the result from the layer, the undo list, the log and the headless port. SetUp empties the
// last three, so counts start at zero.
class StepAreaAddTest : public shelltest::PortsDesignTest {
protected:
    StepAreaAddTest() : PortsDesignTest("step-area-add") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        // Must follow the base set-up, as m_table is used from here on.
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        m_table->GetLayer(kPaste)->Type = LT_PASTE_TOP;
        m_table->stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
        // Thin reads the first thickness in the table, so the list above has to be filled before
        // this line.
        GetDesignEnv().CurrentStencilStep = Thin();
        // Sharp corners by default, which lets the tests count exact outline points. The radius
        // tests switch rounding on themselves.
        m_settings.UseCornerRadius = false;
        // The stored overlap answer and its shift-only switch are settings: every test starts
        // without them, whatever ran before it in this process.
        ProfilePutString(kStepAreaSection, kOtherStepAreasKey, nullptr);
        ProfilePutString(kStepAreaSection, kOtherStepAreasShiftKey, nullptr);
        ASSERT_TRUE(SetUndoEnabled(true));
        // Clearing after enabling makes the undo count start at 0, so a test can expect exactly
        // one step for its build.
        ClearUndo();
        ResetLogList();
        HeadlessUiPort().Clear();
    }

    // Areas carry the Id of a thickness and not its position in the list, so comparisons go
    // through these two helpers.
    int Thin() const { return m_table->stepThicknesses[0].Id; }
    int Thick() const { return m_table->stepThicknesses[1].Id; }
    CLayer& Paste() { return *m_table->GetLayer(kPaste); }
    // A square pad of the side, centred on the point.
    CDbItem* Pad(int x, int y, int side = 10000)
    {
        // Pads of the same side share one D-code, because an existing shape is looked up before a
        // new one is added.
        const int d = m_apertures->FindOrAddShape(ApShapeSquare, side, 0, 0, 0, true);
        EXPECT_TRUE(Paste().AddFlash(TPt<int>(x, y), d, 0, 0, 0, false));
        // The flash just added is the last item. A failed add is recorded by the EXPECT but does
        // not stop the helper, which would then return an older item.
        return Paste().GetLastItem();
    }
    CDbItem* Area(int x1, int y1, int x2, int y2, int id)
    {
        CDbPoly poly(x1, y1, x2, y2);
        poly.SetRaster(true);
        // The raster flag and the thickness Id are set before the polygon is added, so the layer's
        // item is a step area from the start. The local polygon is gone on return, hence the item
        // is fetched from the layer.
        poly.SetStepIndex(id);
        EXPECT_TRUE(Paste().AddItem(&poly, 0, false, false));
        return Paste().GetLastItem();
    }
    // The live step areas of the layer.
    std::vector<CDbItem*> Areas()
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < Paste().GetSlotCount(); ++i) {
            // A slot can be null or hold an item that is no longer live, such as a deleted or
            // merged area, so counting slots would give too many. The result keeps slot order,
            // which puts a newly added area after older ones.
            CItemSlot* slot = Paste().GetSlot(i);
            if (slot && slot->HasLiveItem() && IsStepArea(*slot->item, m_table->stepThicknesses))
                out.push_back(slot->item);
        }
        return out;
    }
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        for (const tagBXLOG& e : LogEntries())
            if (e.type == LOG_WARNING)
                out.push_back(e.text);
        return out;
    }
    bool Add(const std::vector<CDbItem*>& items, bool interactive = true, bool shift = false)
    {
        // A new builder for each call, so no result code carries over, and changes a test makes to
        // m_settings beforehand take effect.
        CStepAreaBuilder builder(*m_table, m_settings);
        return builder.AddStepArea(Paste(), items, interactive, shift);
    }

    CStepAreaSettings m_settings;
};

TRct<int> Box(const CDbItem* item) { return item->GetExtents(); }

TEST_F(StepAreaAddTest, APadAloneGetsItsExtentsGrownByTheSelectedClearance)
{
    CDbItem* pad = Pad(100000, 100000);
    ASSERT_TRUE(Add({pad}));
    const std::vector<CDbItem*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    const TRct<int> r = Box(areas[0]);
    const TRct<int> p = Box(pad);
    // The clearance is 25400 on each side: a pad spanning 95000 to 105000 gives an area from 69600
    // to 130400.
    EXPECT_EQ(r.x1, p.x1 - 25400);
    EXPECT_EQ(r.y1, p.y1 - 25400);
    EXPECT_EQ(r.x2, p.x2 + 25400);
    EXPECT_EQ(r.y2, p.y2 + 25400);
    // The area takes the thickness chosen as the current stencil step in SetUp.
    EXPECT_EQ(areas[0]->GetStepIndex(), Thin());
    // An interactive build makes its own undo step, however many items it changes.
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Add Step Region");
}

TEST_F(StepAreaAddTest, TwoSeparatePadsWithNothingNearMakeOneRectangle)
{
    CDbItem* a = Pad(100000, 100000);
    CDbItem* b = Pad(300000, 180000);
    // Nothing lies between or beside the pads, so the outline is the box around both, grown by the
    // clearance, instead of two separate areas.
    ASSERT_TRUE(Add({a, b}));
    const std::vector<CDbItem*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    const CPolygon* outline = static_cast<CDbPoly*>(areas[0])->GetOutline();
    ASSERT_NE(outline, nullptr);
    // Four corners and the first repeated.
    EXPECT_EQ(outline->GetCount(), 5);
    const TRct<int> r = Box(areas[0]);
    EXPECT_EQ(r.x1, Box(a).x1 - 25400);
    EXPECT_EQ(r.y2, Box(b).y2 + 25400);
}

TEST_F(StepAreaAddTest, ASqueezedUnselectedPadIsReportedAndAddsNothing)
{
    CDbItem* left = Pad(100000, 100000);
    Pad(140000, 100000);  // between the two, closer than the clearances allow
    CDbItem* right = Pad(180000, 100000);
    // The gap on each side of the middle pad is 30000, from 105000 to 135000. Clearances of about
    // 25400 from both the selected and the loose pad need some 50800, so no boundary fits.
    EXPECT_FALSE(Add({left, right}));
    EXPECT_TRUE(Areas().empty());
    // A refused build must not leave an empty undo step behind.
    EXPECT_EQ(GetUndoCount(), 0);
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Unable to define step area: Unselected data is too close.");
    // The failure is told once in the log and once in a box; the silent build below does neither.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
}

TEST_F(StepAreaAddTest, ASilentBuildThatFailsAnswersFalseWithoutALogLineOrBox)
{
    CDbItem* left = Pad(100000, 100000);
    Pad(140000, 100000);
    CDbItem* right = Pad(180000, 100000);
    CStepAreaBuilder builder(*m_table, m_settings);
    // The same squeezed layout as above, with the interactive argument false.
    EXPECT_FALSE(builder.AddStepArea(Paste(), {left, right}, false));
    // With nothing logged, the code kept in the builder is how a caller learns the reason.
    EXPECT_EQ(builder.LastCode(), StepAreaCode::TooClose);
    EXPECT_TRUE(Areas().empty());
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // An empty selection is refused by both kinds of build without a word.
    EXPECT_FALSE(builder.AddStepArea(Paste(), {}, true));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(StepAreaAddTest, AnUnselectedPadBesideTheSelectionIsNotchedAway)
{
    CDbItem* a = Pad(100000, 100000);
    CDbItem* b = Pad(100000, 200000);
    CDbItem* c = Pad(200000, 100000);
    CDbItem* loose = Pad(200000, 210000);  // in the L's corner, far enough to be cut round
    // The box around the three pads reaches 230400 in both directions and would swallow the loose
    // pad at 200000, 210000, so the corner must be cut out.
    ASSERT_TRUE(Add({a, b, c}));
    const std::vector<CDbItem*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    const CDbPoly* area = static_cast<CDbPoly*>(areas[0]);
    const TRct<int> l = Box(loose);
    // The notch keeps the unselected clearance from the loose pad, and no more.
    EXPECT_FALSE(area->ContainsPoint(TPt<int>(l.x1 - 25000, l.y1 - 25000)));
    EXPECT_TRUE(area->ContainsPoint(TPt<int>(l.x1 - 25800, l.y1 - 25800)));
    // The notch must not cut into the selected pad c, so its far corner has to stay covered.
    EXPECT_TRUE(area->ContainsPoint(TPt<int>(Box(c).x2, Box(c).y2)));
}

// The overlap of an area of the other thickness and what each answer leaves.
TEST_F(StepAreaAddTest, AnOtherThicknessAreaIsLeftDeletedOrMergedAsAnswered)
{
    struct Case {
        const char* name;
        int answerSlot;  // 0 Leave, 1 Delete, 2 Merge, -1 the box closed
        std::size_t areas;
        bool otherSurvives;
    };
    const Case cases[] = {
        {"leave", 0, 2, true},
        {"delete", 1, 1, false},
        {"merge", 2, 1, false},
        {"closed", -1, 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from an empty layer. The stored answer is deliberately not reset, see
        // the check at the end of the loop.
        Paste().Clear(false);
        HeadlessUiPort().Clear();
        CDbItem* pad = Pad(100000, 100000);
        // The new area reaches 130400 in x and this one starts at 120000, so they overlap by
        // 10400.
        Area(120000, 60000, 200000, 140000, Thick());
        // A request with the same buttons, built only to learn which answer ids they are given.
        MessageRequest shape;
        shape.buttons = MsgButtons::Custom;
        shape.customButtons = {"Leave", "Delete", "Merge"};
        const std::vector<int> ids = shape.Answers();
        // Closing answers what the box gives for Escape: here that is the first button.
        HeadlessUiPort().PushAnswer(k.answerSlot >= 0 ? ids[static_cast<std::size_t>(k.answerSlot)] : 6);
        ASSERT_TRUE(Add({pad}));
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
        const MessageRequest asked = HeadlessUiPort().Messages()[0].request;
        EXPECT_EQ(asked.caption, "Add Step Area");
        // Escape has to mean Leave, so that closing the box changes no existing area.
        EXPECT_EQ(asked.EscapeAnswer(), ids[0]);
        EXPECT_EQ(asked.text.rfind("A step area with a different thickness overlaps the new step area.", 0), 0u);
        const std::vector<CDbItem*> areas = Areas();
        EXPECT_EQ(areas.size(), k.areas);
        const bool other = std::any_of(areas.begin(), areas.end(), [&](CDbItem* i) { return i->GetStepIndex() == Thick(); });
        EXPECT_EQ(other, k.otherSurvives);
        if (k.answerSlot == 2) {
            ASSERT_EQ(areas.size(), 1u);
            EXPECT_EQ(areas[0]->GetStepIndex(), Thin());
            // The merged area takes the new area's thickness but reaches as far as the old one,
            // whose right edge is at 200000.
            EXPECT_EQ(Box(areas[0]).x2, 200000);
        }
        // Stored as the button's position plus one: Leave 1, Delete 2, Merge 3. The closed case
        // runs after Merge has stored 3, so reading 1 shows that closing is stored as Leave.
        EXPECT_EQ(ProfileGetInt(kStepAreaSection, kOtherStepAreasKey, 0), k.answerSlot >= 0 ? k.answerSlot + 1 : 1);
    }
}

TEST_F(StepAreaAddTest, TheShiftOnlyAnswerIsAppliedWithoutABoxUnlessShiftIsHeld)
{
    ProfilePutInt(kStepAreaSection, kOtherStepAreasShiftKey, 1);
    ProfilePutInt(kStepAreaSection, kOtherStepAreasKey, 2);  // Delete
    CDbItem* pad = Pad(100000, 100000);
    Area(120000, 60000, 200000, 140000, Thick());
    // Shift is not held, so the stored Delete is applied at once and only the new area remains.
    ASSERT_TRUE(Add({pad}));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_EQ(Areas()[0]->GetStepIndex(), Thin());

    // With Shift held the box comes back, its check box ticked; unticking it is stored.
    Area(320000, 60000, 400000, 140000, Thick());
    // This pad's area spans 269600 to 330400 in x. It meets only the area placed just before, not
    // the one left from the first build.
    CDbItem* second = Pad(300000, 100000);
    // The second argument is the state in which the check box is left when the button is pressed.
    HeadlessUiPort().PushAnswer(6, false);  // Leave
    ASSERT_TRUE(Add({second}, true, true));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_TRUE(HeadlessUiPort().Messages()[0].request.checkState);
    // The default here is the opposite of the expected value, so a key that was never written
    // would fail the check.
    EXPECT_EQ(ProfileGetInt(kStepAreaSection, kOtherStepAreasShiftKey, 1), 0);
    EXPECT_EQ(ProfileGetInt(kStepAreaSection, kOtherStepAreasKey, 0), 1);
}

TEST_F(StepAreaAddTest, ASilentBuildTakesTheStoredAnswer)
{
    ProfilePutInt(kStepAreaSection, kOtherStepAreasKey, 3);  // Merge
    CDbItem* pad = Pad(100000, 100000);
    Area(120000, 60000, 200000, 140000, Thick());
    CStepAreaBuilder builder(*m_table, m_settings);
    // A silent build opens no undo step of its own, so the caller brackets it and supplies the
    // caption.
    BeginUndoFrame();
    ASSERT_TRUE(builder.AddStepArea(Paste(), {pad}, false));
    EndUndoFrame("Caller");
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_EQ(Areas()[0]->GetStepIndex(), Thin());
    // Everything went into the caller's frame, none of its own.
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Caller");
}

TEST_F(StepAreaAddTest, ATouchingAreaOfTheSameThicknessMergesAndAFarOneStays)
{
    CDbItem* pad = Pad(100000, 100000);
    Area(120000, 60000, 200000, 140000, Thin());
    // The merged area ends at 140000 in y and this one starts at 200000, so it must stay separate.
    Area(150000, 200000, 220000, 260000, Thin());  // inside the window, not touching
    ASSERT_TRUE(Add({pad}));
    // An area of the same thickness merges without a question; only a different thickness brings
    // up the box.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    const std::vector<CDbItem*> areas = Areas();
    ASSERT_EQ(areas.size(), 2u);
    for (CDbItem* a : areas)
        EXPECT_EQ(a->GetStepIndex(), Thin());
}

TEST_F(StepAreaAddTest, CornersAreRoundedOnlyWithAPositiveRadius)
{
    // Counts the arc corners of an outline. A rounded rectangle has one at each of its four
    // corners.
    auto arcs = [](const CDbItem* item) {
        int n = 0;
        const CPolygon* outline = static_cast<const CDbPoly*>(item)->GetOutline();
        for (int i = 0; i < outline->GetCount(); ++i)
            n += outline->GetCrn(i).IsArc() ? 1 : 0;
        return n;
    };
    m_settings.UseCornerRadius = true;
    // A radius of 0 with rounding switched on must still give plain corners, without zero-length
    // arcs.
    m_settings.CornerRadius = 0;
    ASSERT_TRUE(Add({Pad(100000, 100000)}));
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_EQ(arcs(Areas()[0]), 0);
    m_settings.CornerRadius = 12700;
    ASSERT_TRUE(Add({Pad(500000, 100000)}));
    ASSERT_EQ(Areas().size(), 2u);
    // Index 1 is the newer area, since Areas follows slot order. The second pad is far enough away
    // for the two not to merge.
    EXPECT_EQ(arcs(Areas()[1]), 4);
}

// "Modify Corner Radius": 0 leaves four sharp corners, a new radius rounds them anew, each one
// undo step; an arc over 91 degrees leaves the area as it was and asks nothing.
TEST_F(StepAreaAddTest, ModifyCornerRadiusSharpensOrRoundsAStepArea)
{
    // Takes a finished outline, rounded or not, and returns the layer's own item, which is what
    // the radius command works on.
    auto place = [&](const CPolygon& outline) {
        CDbPoly area(outline);
        area.SetRaster(true);
        area.SetStepIndex(Thin());
        EXPECT_TRUE(Paste().AddItem(&area, 0, false, false));
        return Paste().GetLastItem();
    };
    auto arcs = [](const CDbItem* item) {
        int n = 0;
        for (const CPolyCrn& k : static_cast<const CDbPoly*>(item)->GetOutline()->GetCrns())
            n += k.IsArc() ? 1 : 0;
        return n;
    };
    const struct {
        int radius;
        int arcs;
    } cases[] = {{0, 0}, {5000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        Paste().Clear(false);
        HeadlessUiPort().Clear();
        // A rectangle of 70000 by 40000 with 8000 corners. The largest radius offered is half the
        // short side, 20000.
        CDbItem* area = place(StepRectangleOutline(TRct<int>(20000, 20000, 90000, 60000), 8000));
        // The answer is queued before the command runs, because the headless prompt takes it
        // during the call.
        HeadlessUiPort().PushStringAnswer(FormatCoord(c.radius));
        // The count is taken after the area is placed, so only the command's own step is measured
        // below.
        const int frames = GetUndoCount();
        ASSERT_TRUE(ModifyStepAreaCornerRadius(Paste(), *area));
        const auto prompts = HeadlessUiPort().StringDialogs();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].prompt, "The current corner radius is " + FormatCoord(8000) +
                                         ", the maximum corner radius that may be used is " + FormatCoord(20000) +
                                         ". Enter corner radius to use:");
        EXPECT_EQ(prompts[0].initial, FormatCoord(8000));
        const std::vector<CDbItem*> now = Areas();
        ASSERT_EQ(now.size(), 1u);
        EXPECT_EQ(arcs(now[0]), c.arcs);
        if (c.arcs == 0) {
            // Four corners plus the repeated first one: the old arcs are gone and leave no extra
            // points behind.
            EXPECT_EQ(static_cast<CDbPoly*>(now[0])->GetOutline()->GetCount(), 5);
        }
        ASSERT_EQ(GetUndoCount(), frames + 1);
        EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Modify Step Area Polygon Radii");
    }

    Paste().Clear(false);
    HeadlessUiPort().Clear();
    // The arc corner at 90000, 40000 lies midway between its neighbours, 20000 from each and in
    // line with them, so it is the centre of a half circle. At 180 degrees it is no rounded corner
    // that could be turned back into a sharp one.
    CPolygon wide;
    for (const CPolyCrn& k : {CPolyCrn({20000, 20000}, false, false), CPolyCrn({90000, 20000}, false, false),
                              CPolyCrn({90000, 40000}, true, false), CPolyCrn({90000, 60000}, false, false),
                              CPolyCrn({20000, 60000}, false, false), CPolyCrn({20000, 20000}, false, false)})
        wide.AddCrn(k);
    wide.SetFlagBits(POLY_CLOSED, true);
    CDbItem* area = place(wide);
    EXPECT_FALSE(ModifyStepAreaCornerRadius(Paste(), *area));
    // The check comes before the prompt, so the user is not asked for a radius that could not be
    // used.
    EXPECT_TRUE(HeadlessUiPort().StringDialogs().empty());
    EXPECT_EQ(arcs(area), 1);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "Unable to remove arcs for replacement, polygon has not been modified");
}

}  // namespace step_area_add_test
