// Find Embedded Passives: the bar pair chosen for a resistor, the three steps of a run, the run
// in one undo frame, its failures reported with the frame closed and busy ended, and the
// dialog's field rules and checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PassiveFixture.h"
#include "analysis/passives/PassiveEdits.h"
#include "analysis/passives/PassiveFind.h"
#include "analysis/passives/PassiveFindDialog.h"
#include "analysis/passives/PassiveGeometry.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "core/Exceptions.h"
#include "layers/PassiveLinks.h"
#include "libs/polygon/ZandroFail.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// The tests lay rectangular resistor flashes on the passive layer and bar flashes on copper, then
// drive the search at four levels: the free functions that choose bars, CEPFindScope for single
// steps, CEPFindSettings::Run for whole runs, and CEPFindDlgModel for the fields that yield the
// settings. Layers count from zero in the settings and from one in the dialog's text, so 3 and 0
// there are "4" and "1" here. Messages and scripted answers pass through the headless port, which
// SetUp clears so that a test sees its own boxes.
class PassiveFindTest : public PassiveTest {
protected:
    void SetUp() override
    {
        PassiveTest::SetUp();
        // gtest builds a new fixture object for each test, so the numbering starts afresh and
        // tests may expect the designators "1" and "2".
        SetPassiveDesignators(&m_counter);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The registered pointer leads into this fixture object, which is destroyed after
        // TearDown; it has to be withdrawn before then.
        SetPassiveDesignators(nullptr);
        PassiveTest::TearDown();
    }
    // The polygon handed to AddItem is a local, so callers get the layer's last item instead.
    // EXPECT is used because gtest's ASSERT macros cannot return from a function with a result.
    CDbItem* Rect(CLayer* layer, int x1, int y1, int x2, int y2)
    {
        CDbPoly poly(x1, y1, x2, y2);
        EXPECT_TRUE(layer->AddItem(&poly, 0, false, false));
        return layer->GetLastItem();
    }
    // Sets just the two layers and the constant. The step flags keep their defaults, and a test
    // that wants no conversion switches it off itself.
    CEPFindSettings Settings()
    {
        CEPFindSettings s;
        s.passiveLayer = 3;
        s.conductiveLayer = 0;
        s.materialConstant = 100.0;
        return s;
    }
    int Flashes(CLayer* layer)
    {
        int n = 0;
        // A slot can be null or hold no live item, so both are tested before item is read; the
        // order of the conditions matters.
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
            if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                ++n;
        return n;
    }
    // The flash in the lowest slot, or null when the layer has none, so callers check the result
    // first.
    CDbItem* FirstFlash(CLayer* layer)
    {
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
            if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                return s->item;
        return nullptr;
    }
    CPassiveDesignatorCounter m_counter;
};

// ---- the bar pair -------------------------------------------------------------------------------

TEST_F(PassiveFindTest, TheNearestPairBeatsTheLargestAperture)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    const int small = DCode(50, 200), large = DCode(60, 250);
    // Distances decide: the small pair sums 1000 + 1100 = 2100, the large pair 1500 + 1500 = 3000.
    CDbItem* near1 = Flash(copper, 1000, 0, small);
    CDbItem* near2 = Flash(copper, -1100, 0, small);
    CDbItem* far1 = Flash(copper, 0, 1500, large);
    CDbItem* far2 = Flash(copper, 0, -1500, large);
    // The two D-codes alternate in the list, so a pair has to be gathered by D-code and not from
    // neighbouring entries.
    const std::vector<CDbItem*> candidates{near1, far1, near2, far2};
    // Confirms the premise: the far bars do have the largest aperture and lose all the same.
    EXPECT_EQ(FindLargestApertureDCode(candidates), large);
    const auto [first, second] = FindBestBarPair(*r, candidates);
    EXPECT_EQ(first, near1);
    EXPECT_EQ(second, near2);
}

TEST_F(PassiveFindTest, PairRules)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    const int bar = DCode(50, 200), other = DCode(70, 200);
    CDbItem* a = Flash(copper, 500, 0, bar);
    CDbItem* b = Flash(copper, -500, 0, bar);
    CDbItem* c = Flash(copper, 0, 400, other);
    // Third bar of its D-code, 600 away against 500 for a and b, so it must not displace either of
    // them.
    CDbItem* d = Flash(copper, 0, 600, bar);
    // One of each D-code: no pair.
    EXPECT_EQ(FindBestBarPair(*r, {a, c}).first, nullptr);
    EXPECT_EQ(FindBestBarPair(*r, {}).second, nullptr);
    // Equal distances: the one met first stays ahead.
    EXPECT_EQ(FindBestBarPair(*r, {b, a, d}).first, b);
    EXPECT_EQ(FindBestBarPair(*r, {a, b, d}).first, a);
    // Equal sums: the group examined first (the larger aperture) stays.
    CDbItem* e = Flash(copper, 0, -400, other);
    // With e this makes 400 + 600 = 1000, equal to g and d, which sets up the tie tested last.
    CDbItem* f = Flash(copper, 0, 600, other);
    CDbItem* g = Flash(copper, 400, 0, bar);
    // The 70-wide group goes first: e and c (400 each, e met first) sum 800 against g and d's 1000.
    EXPECT_EQ(FindBestBarPair(*r, {g, d, e, f, c}).first, e);
    // f stands before c in the list but is 600 away against 400, so nearness puts c second.
    EXPECT_EQ(FindBestBarPair(*r, {g, d, e, f, c}).second, c);
    // A later group only wins when strictly smaller: g and d's 1000 against f and e's 1000.
    EXPECT_EQ(FindBestBarPair(*r, {g, d, f, e}).first, e);
}

TEST_F(PassiveFindTest, LargerSizes)
{
    // In the mixed rows one side is wider and the other taller. 100x10 against 50x20 is 1000 to
    // 1000 and counts as larger; against 50x30 it is 1000 to 1500 and does not. Two identical
    // sizes are not a tie of this kind, and the answer is false.
    struct Case {
        int ax, ay, bx, by;
        bool larger;
    } cases[] = {
        {60, 250, 50, 200, true}, {50, 200, 60, 250, false}, {50, 200, 50, 200, false},
        // One size larger: the area decides, equal area counts.
        {100, 10, 50, 20, true},  {100, 10, 50, 30, false},  {51, 200, 50, 204, true},
        {50, 300, 60, 250, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLargerSize(c.ax, c.ay, c.bx, c.by), c.larger) << c.ax << "x" << c.ay << " " << c.bx << "x" << c.by;
    // No candidates gives -1 instead of a D-code.
    EXPECT_EQ(FindLargestApertureDCode({}), -1);
}

TEST_F(PassiveFindTest, CandidatesTouchTheGrownExtents)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));  // -150..150 by -50..50
    const int bar = DCode(50, 200);
    CDbItem* touching = Flash(copper, 175, 0, bar);  // its left edge at 150
    CDbItem* apart = Flash(copper, 186, 0, bar);     // 11 away
    // Touching edges count even with no tolerance. The resistor ends at 150 and the second bar
    // starts at 186 - 25 = 161, so growing by 10 reaches 160 and misses it, while growing by 11
    // just touches.
    EXPECT_EQ(CollectBarCandidates(*copper, *r, 0), std::vector<CDbItem*>{touching});
    EXPECT_EQ(CollectBarCandidates(*copper, *r, 10), std::vector<CDbItem*>{touching});
    EXPECT_EQ(CollectBarCandidates(*copper, *r, 11), (std::vector<CDbItem*>{touching, apart}));
}

// ---- the steps ----------------------------------------------------------------------------------

TEST_F(PassiveFindTest, IdentifyCountsShapesAndClearsOthers)
{
    CDbItem* rect = Flash(passive, 0, 0, DCode(300, 100));
    CDbItem* square = Flash(passive, 1000, 0, DCode(200, 200));
    CApRound round(100);
    const int roundCode = Apertures().FindOrAddAperture(round, true);
    CDbItem* flaggedRound = Flash(passive, 2000, 0, roundCode);
    // The flag and properties are put on a clone and brought in through UpdateItem. The unique_ptr
    // goes on owning the clone, and the test goes on using flaggedRound, so the item must keep its
    // address through the update.
    std::unique_ptr<CDbItem> copy(flaggedRound->Clone());
    copy->SetFlag(IF_EMBEDDED_PASSIVE);
    copy->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId("R3"));
    copy->EnsurePropertyList()->SetInteger(StringId("EPTBar1UId"), 77);
    ASSERT_TRUE(passive->UpdateItem(flaggedRound, copy.get(), false, false, true));
    // The window is left at its default because identification takes the whole layer; the flashes
    // lie up to 2000 apart.
    CEPFindScope scope{TRct<int>(), passive, copper};
    // Only the rectangle and the square count. The round flash is left out although it carries the
    // flag, and without clear it keeps that flag.
    EXPECT_EQ(scope.IdentifyResistors(false), 2);
    EXPECT_TRUE(IsPassiveFlagged(flaggedRound));
    // Flagged ones count again; with clear the round flash loses flag and designator only.
    EXPECT_EQ(scope.IdentifyResistors(true), 2);
    EXPECT_FALSE(IsPassiveFlagged(flaggedRound));
    EXPECT_EQ(Prop(flaggedRound, "EPRefDes"), "<none>");
    ASSERT_NE(flaggedRound->GetPropertyList()->Find(StringId("EPTBar1UId")), nullptr);
    EXPECT_EQ(flaggedRound->GetPropertyList()->Find(StringId("EPTBar1UId"))->GetInteger(), 77);
    // Two passes have run and the numbers are still 1 and 2, so a resistor does not use up a new
    // number on each pass.
    EXPECT_EQ(Prop(rect, "EPRefDes"), "1");
    EXPECT_EQ(Prop(square, "EPRefDes"), "2");
}

TEST_F(PassiveFindTest, ConvertTurnsDrawnRectanglesIntoFlashes)
{
    Rect(passive, -150, -50, 150, 50);
    Rect(passive, 1000, 1000, 1200, 1200);
    // The layer's own extents serve as the window, so both rectangles lie inside it.
    CEPFindScope whole{passive->GetExtents(true), passive, copper};
    EXPECT_EQ(whole.ConvertShapes(0), 2);
    EXPECT_EQ(Flashes(passive), 2);
    EXPECT_EQ(passive->GetLastItem()->GetType(), ITEM_FLASH);
    CDbItem* first = FirstFlash(passive);
    ASSERT_NE(first, nullptr);
    const CAperture* ap = PassiveFlashAperture(first);
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
    // The flash sits at the centre of the drawn -150..150 by -50..50 and takes its full size, 300
    // by 100.
    EXPECT_EQ(first->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(std::make_pair(ap->GetWidth(), ap->GetHeight()), std::make_pair(300, 100));
    // The second rectangle is 200 by 200, and equal sides give a square aperture instead of a
    // rectangle one.
    const CAperture* square = PassiveFlashAperture(passive->GetLastItem());
    EXPECT_EQ(square->GetShapeType(), ApShapeSquare);
    // Nothing left to convert.
    EXPECT_EQ(whole.ConvertShapes(0), 0);
}

TEST_F(PassiveFindTest, AWindowRunConvertsInsideButBuildsTheWholeLayer)
{
    const int bar = DCode(50, 200);
    Rect(passive, -150, -50, 150, 50);
    Flash(copper, -150, 0, bar);
    Flash(copper, 150, 0, bar);
    CDbItem* outside = Flash(passive, 5000, 0, DCode(300, 100));
    Flash(copper, 4850, 0, bar);
    Flash(copper, 5150, 0, bar);
    Rect(passive, 9000, 0, 9300, 100);
    // Drops what the setup recorded, so the single entry counted below is the run itself.
    ASSERT_TRUE(ResetUndo());
    EXPECT_TRUE(Settings().Run(*m_table, TRct<int>(-1000, -1000, 1000, 1000)));
    // The drawn rectangle outside the window stays a polygon.
    EXPECT_EQ(Flashes(passive), 2);
    EXPECT_TRUE(PassiveLinksExist(outside));
    // 300 long by 100 wide makes three squares at 100 ohms each.
    EXPECT_EQ(GetResistanceText(outside), "300.00");
    EXPECT_TRUE(passive->GetPassiveInfo()->EPValid);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Find Embedded Passives");
    // One undo takes back every step: the flags go, and the converted flash is a polygon again,
    // leaving the one outside the window.
    UndoLast(false);
    EXPECT_FALSE(IsPassiveFlagged(outside));
    EXPECT_EQ(Flashes(passive), 1);
}

TEST_F(PassiveFindTest, ANewConductiveLayerDropsTheOldLinksFirst)
{
    const int bar = DCode(50, 200);
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    CDbItem* old1 = Flash(copper, -150, 0, bar);
    CDbItem* old2 = Flash(copper, 150, 0, bar);
    ASSERT_TRUE(LinkResistor(r, old1, old2, "R1"));
    CLayer* inner = Layer(1);
    inner->Type = LT_INNER;
    // Both new bars are 150 away, so the one placed first is expected as bar 1.
    CDbItem* new1 = Flash(inner, -150, 0, bar);
    Flash(inner, 150, 0, bar);
    CEPFindSettings s = Settings();
    s.conductiveLayer = 1;
    s.convert = false;
    EXPECT_TRUE(s.Run(*m_table, s.GetLayerExtents(*m_table)));
    EXPECT_FALSE(IsPassiveFlagged(old1));
    EXPECT_EQ(PassiveBar1(r), new1);
    // The links are rebuilt on the other layer, but the resistor keeps the designator it had.
    EXPECT_EQ(Prop(r, "EPRefDes"), "R1");
    EXPECT_EQ(PassiveConductiveLayer(passive), inner);
}

TEST_F(PassiveFindTest, ARunWithInvalidLayersDoesNothing)
{
    CEPFindSettings s = Settings();
    // The count is one past the last valid index.
    s.passiveLayer = m_table->GetCount();
    EXPECT_FALSE(s.Run(*m_table, TRct<int>(0, 0, 10, 10)));
    s = Settings();
    s.conductiveLayer = -1;
    EXPECT_FALSE(s.Run(*m_table, TRct<int>(0, 0, 10, 10)));
    // The conductive layer is still -1 here; one invalid layer of the two is enough for empty
    // extents.
    EXPECT_EQ(s.GetLayerExtents(*m_table), TRct<int>(0, 0, 0, 0));
}

// Forwards to the real recorder; once armed, the first nested frame (an item change inside the
// run's frame) throws before it begins.
class CThrowingRecorder : public IUndoRecorder {
public:
    // Holds the real recorder by reference, so that one must outlive this object.
    CThrowingRecorder(IUndoRecorder& real, int which) : m_real(real), m_which(which) {}
    void BeginUndoFrame() override
    {
        // At depth 0 the run's own frame is opening and passes through. Disarming before the throw
        // makes the failure happen once, so frames opened afterwards reach the real recorder.
        if (armed && depth > 0) {
            armed = false;
            if (m_which == 0)
                throw CMallocException();
            if (m_which == 1)
                throw CCommandAbortException("Stopped here.", "Warning");
            // This has to leave by throwing: if it returned, control would reach the macro error
            // below and case 2 would be passed on to the caller.
            if (m_which == 2)
                ZandroFail();
            throw CMacroErrorException(3, "macro stop");
        }
        // Counted only once the throw is behind, so a frame that never began needs no matching
        // end, and depth 0 after a run means every begun frame was closed.
        ++depth;
        m_real.BeginUndoFrame();
    }
    void EndUndoFrame(const char* label) override
    {
        --depth;
        m_real.EndUndoFrame(label);
    }
    void AddUndoRecord(int kind, CLayer* layer, CItemSlot* slot, std::unique_ptr<tagITEMCOPYRECORD> copy) override
    {
        m_real.AddUndoRecord(kind, layer, slot, std::move(copy));
    }
    void ResetUndo() override { m_real.ResetUndo(); }
    bool SetUndoRecording(bool on) override { return m_real.SetUndoRecording(on); }
    bool armed = true;
    int depth = 0;

private:
    IUndoRecorder& m_real;
    int m_which;
};

TEST_F(PassiveFindTest, AFailedRunClosesItsFrameAndEndsBusy)
{
    for (int which = 0; which < 4; ++which) {
        // Gives the run an unflagged resistor to change; with no item change there would be no
        // nested frame and nothing would throw.
        Flash(passive, 0, 0, DCode(300, 100));
        CThrowingRecorder recorder(m_recorder, which);
        SetUndoRecorder(&recorder);
        HeadlessUiPort().Clear();
        CEPFindSettings s = Settings();
        s.convert = false;
        bool passedOn = false;
        // Only the macro error is caught, so any other exception that escapes Run fails the test.
        try {
            s.Run(*m_table, s.GetLayerExtents(*m_table));
        } catch (const CMacroErrorException&) {
            passedOn = true;
        }
        // The throwing recorder is local to this round and must be replaced before it goes out of
        // scope.
        SetUndoRecorder(&m_recorder);
        // Run deals with the first three failures itself; the macro error alone travels on to its
        // caller.
        EXPECT_EQ(passedOn, which == 3) << which;
        EXPECT_EQ(recorder.depth, 0) << which;
        EXPECT_FALSE(HeadlessUiPort().Busy()) << which;
        if (which == 0) {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), "Error: Memory allocation failure.");
        }
        if (which == 1) {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back(), "Warning: Stopped here.");
        }
    }
}

// ---- the dialog ---------------------------------------------------------------------------------

TEST_F(PassiveFindTest, DialogOpensOnThePassiveLayer)
{
    CEPFindDlgModel dlg(*m_table);
    dlg.Open();
    EXPECT_EQ(dlg.passiveLayer, "4");
    EXPECT_EQ(dlg.conductiveLayer, "1");
    EXPECT_EQ(dlg.materialConstant, "100.000");
    EXPECT_TRUE(dlg.convert && dlg.identify && dlg.clear && dlg.build && dlg.byLayer);
    EXPECT_EQ(dlg.conversionTolerance, FormatCoord(0));
    // Without a constant of its own the stored text.
    passive->SetPassiveMatConst(0);
    dlg.Open();
    // The stored text appears as it is, with one decimal, unlike the layer's constant, which is
    // formatted to three.
    EXPECT_EQ(dlg.materialConstant, "10.0");
}

TEST_F(PassiveFindTest, DialogCheckBoxRules)
{
    CEPFindDlgModel dlg(*m_table);
    dlg.Open();
    // Convert and Build checked: Identify cannot be unchecked.
    EXPECT_FALSE(dlg.identifyEnabled);
    dlg.SetIdentify(false);
    EXPECT_TRUE(dlg.identify);
    dlg.SetBuild(false);
    EXPECT_TRUE(dlg.identifyEnabled);
    EXPECT_FALSE(dlg.buildToleranceEnabled);
    // Unchecking Identify unchecks and disables Clear.
    dlg.SetIdentify(false);
    EXPECT_FALSE(dlg.clear);
    EXPECT_FALSE(dlg.clearEnabled);
    // Clear is disabled while Identify is off, so the call has no effect.
    dlg.SetClear(true);
    EXPECT_FALSE(dlg.clear);
    // Checking Build again forces Identify back on (Convert is still checked).
    dlg.SetBuild(true);
    EXPECT_TRUE(dlg.identify);
    EXPECT_TRUE(dlg.clearEnabled);
    // Build stays checked here, as Convert did earlier: unchecking either one of the two releases
    // Identify.
    dlg.SetConvert(false);
    EXPECT_FALSE(dlg.conversionToleranceEnabled);
    EXPECT_TRUE(dlg.identifyEnabled);
}

TEST_F(PassiveFindTest, DialogNumberFields)
{
    CEPFindDlgModel dlg(*m_table);
    dlg.Open();
    // Rejected input expects the value shown before it, accepted input its formatted form; zero is
    // accepted as a constant, negative numbers are not.
    struct Case {
        CEPFindDlgModel::Field field;
        std::string typed, shown;
    } cases[] = {
        {CEPFindDlgModel::kMaterialConstant, "-5", "100.000"},
        {CEPFindDlgModel::kMaterialConstant, "many", "100.000"},
        // A plain number: 25 ohms per square stays 25, whatever the units.
        {CEPFindDlgModel::kMaterialConstant, "25", "25.000"},
        {CEPFindDlgModel::kMaterialConstant, "0", "0.000"},
        {CEPFindDlgModel::kConversionTolerance, "-0.001", FormatCoord(0)},
        {CEPFindDlgModel::kConversionTolerance, FormatCoord(2540), FormatCoord(2540)},
        {CEPFindDlgModel::kBuildTolerance, "x", FormatCoord(0)},
    };
    for (const Case& c : cases) {
        // A reference to the dialog's own string, so the typed text goes into the field that
        // LeaveField then checks and rewrites.
        std::string& text = c.field == CEPFindDlgModel::kMaterialConstant     ? dlg.materialConstant
                            : c.field == CEPFindDlgModel::kConversionTolerance ? dlg.conversionTolerance
                                                                                : dlg.buildTolerance;
        if (c.typed == "-5" || c.typed == "many")
            text = "100.000";
        text = c.typed;
        dlg.LeaveField(c.field);
        EXPECT_EQ(text, c.shown) << c.typed;
    }
}

TEST_F(PassiveFindTest, DialogAcceptChecksTheLayers)
{
    CEPFindDlgModel dlg(*m_table);
    dlg.Open();
    // Layer 1 is the copper layer and cannot be the source.
    dlg.passiveLayer = "1";
    EXPECT_FALSE(dlg.Accept());
    EXPECT_EQ(Boxes().back(), "Warning: Source layer not valid.");
    dlg.passiveLayer = "4";
    // The passive layer cannot be its own conductive layer.
    dlg.conductiveLayer = "4";
    EXPECT_FALSE(dlg.Accept());
    EXPECT_EQ(Boxes().back(), "Warning: Conductive layer not valid.");
    dlg.conductiveLayer = "1";
    dlg.byLayer = false;
    dlg.conversionTolerance = FormatCoord(2540);
    ASSERT_TRUE(dlg.Accept());
    EXPECT_EQ(dlg.Settings().passiveLayer, 3);
    EXPECT_EQ(dlg.Settings().conductiveLayer, 0);
    EXPECT_TRUE(dlg.Settings().byWindow);
    EXPECT_EQ(dlg.Settings().conversionTolerance, 2540);
    EXPECT_DOUBLE_EQ(dlg.Settings().materialConstant, 100.0);
    // The profile keeps the dialog's one-based number, 4, where the settings hold 3. The defaults
    // passed in these reads differ from the expected values, so an entry that was never written
    // fails the check.
    EXPECT_EQ(ProfileGetInt("Find Embedded Passives", "EP Layer", 0), 4);
    EXPECT_EQ(ProfileGetInt("Find Embedded Passives", "Select Layer", 1), 0);
    EXPECT_EQ(ProfileGetInt("Find Embedded Passives", "Conversion Tolerance", 0), 2540);
}

TEST_F(PassiveFindTest, DialogAsksBeforeValidPassivesLoseTheirLayer)
{
    const int bar = DCode(50, 200);
    CDbItem* r = Flash(passive, 0, 0, DCode(300, 100));
    ASSERT_TRUE(LinkResistor(r, Flash(copper, -150, 0, bar), Flash(copper, 150, 0, bar), "R1"));
    // Makes the dialog's layer "2" acceptable as conductive, so that Accept gets as far as the
    // question.
    Layer(1)->Type = LT_INNER;
    CEPFindDlgModel dlg(*m_table);
    dlg.Open();
    dlg.conductiveLayer = "2";
    // Answers are queued before the call that asks for them.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(dlg.Accept());
    EXPECT_EQ(Boxes().back(),
              "Find Embedded Passives: The conductive layer is being changed, existing embedded passives will be "
              "removed!");
    // A cancelled Accept writes nothing to the profile, so the read falls back to its default of
    // 0.
    EXPECT_EQ(ProfileGetInt("Find Embedded Passives", "EP Layer", 0), 0);
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(dlg.Accept());
    EXPECT_EQ(dlg.Settings().conductiveLayer, 1);
}

}  // namespace
