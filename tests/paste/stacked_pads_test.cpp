// Stacked pad search: which pads are stacked at the tolerance's edge, how a pair is classified,
// what Remove deletes and Find reports, and the removal of a found list by ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/pads/StackedPads.h"

namespace {

// Each test gets a new layer table, installed as the current one, and four aperture codes to lay
// pads with. The tests hand the table and settings to the search themselves and then read the
// layers, the analysis results, the message boxes and the log.
class StackedPadsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        SetCurrentLayerTable(m_table);
        // Layer index 3 is made a drill layer, for the test that lays drill hits there.
        m_table->GetLayer(3)->Type = LT_NC;
        // The sizes fix the classification: the 20,000 round and the 20,000 x 10,000 rectangle fit
        // inside the 50,000 round, while the 80,000 x 10,000 rectangle is wider than the round but
        // lower, so neither of those two covers the other.
        big = Apertures().FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
        small = Apertures().FindOrAddShape(ApShapeRound, 20000, 0, 0, 0, true);
        rect = Apertures().FindOrAddShape(ApShapeRectangle, 20000, 10000, 0, 0, true);
        wide = Apertures().FindOrAddShape(ApShapeRectangle, 80000, 10000, 0, 0, true);
        // An empty layer list means every layer, so a test that does not fill it searches the
        // whole table.
        settings.Filter.Layers.clear();
        // Set outright because a reset settings object takes the stored tolerance, which accepting
        // the dialog changes.
        settings.Tolerance = 2540;
    }
    void TearDown() override
    {
        // The current table is unset before the base class tears down, so that nothing there can
        // reach it through the global.
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // Returns the items in slot order and passes over empty slots and deleted items, so an index
    // into the result counts survivors and is no slot number.
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    // Returns the layer's last item, which is the new pad only if the flash was added. A failed
    // add marks the test as failed but does not stop it.
    CDbItem* Flash(int n, int x, int y, int dcode, bool clear = false)
    {
        EXPECT_TRUE(L(n).AddFlash(TPt<int>(x, y), dcode, clear ? static_cast<uint32_t>(IF_CLEAR) : 0u, 0, 0, false));
        return L(n).GetLastItem();
    }
    // The findings of the last list: kind and the pad's position on its layer.
    std::vector<std::pair<int, CDbItem*>> Found()
    {
        std::vector<std::pair<int, CDbItem*>> out;
        CAnalysisResults& r = AnalysisResults();
        // back() on an empty vector is undefined, so a run that listed nothing gives an empty
        // result here.
        if (r.lists.empty())
            return out;
        for (CAnalysisError* e : r.lists.back()->Errors()) {
            // The cast is unchecked: it holds only while the last list is one of the stacked pad
            // search.
            auto* pad = static_cast<CStackedPadError*>(e);
            // The reference is resolved at the time of the call, so a pad deleted since the search
            // comes back as nullptr.
            out.emplace_back(pad->kind, ResolveItemReference(pad->item));
        }
        return out;
    }
    // Looks for a part of the text in any entry of the log, whichever run wrote it.
    bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    CLayerTable* m_table = nullptr;
    tagPADREMV settings;
    int big = -1, small = -1, rect = -1, wide = -1;
};

// The axes are compared one by one and not as a distance: the pair at -2539, 2539 is about 3,591
// units apart and still stacks, while 2540 on one axis alone is enough to keep a pair apart.
TEST_F(StackedPadsTest, PadsAreStackedOnlyWhenBothAxesDifferByLessThanTheTolerance)
{
    struct Case {
        int dx, dy;
        bool stacked;
    } cases[] = {
        {0, 0, true},     {2539, 0, true},     {2540, 0, false},   {0, 2539, true},    {0, 2540, false},
        {-2539, 2539, true}, {2539, -2540, false}, {-2540, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        // The layer is emptied for each case, or the pads of the case before would be paired and
        // counted too.
        L(0).Clear(false);
        L(0).Init(false);
        Flash(0, 100000, 100000, big);
        Flash(0, 100000 + c.dx, 100000 + c.dy, big);
        // In a macro the removal asks nothing, so no answer has to be queued. The flag is global
        // and is put back right after the call.
        GetDesignEnv().MacroRunning = 1;
        const tagSTACKEDRUN run = StackedPadRemoval(*m_table, settings, nullptr, false);
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(run.removed, c.stacked ? 1 : 0);
        EXPECT_EQ(Live(0).size(), c.stacked ? 1u : 2u);
    }
    // A tolerance of 0 or less counts as one unit: only pads at the very same place stack.
    settings.Tolerance = 0;
    L(0).Clear(false);
    L(0).Init(false);
    // The second pad is 1 unit off, which is not less than 1, so it stays. The third is 0 units
    // from the first and is the one pad removed.
    Flash(0, 0, 0, big);
    Flash(0, 1, 0, big);
    Flash(0, 0, 0, big);
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(StackedPadRemoval(*m_table, settings, nullptr, false).removed, 1);
    GetDesignEnv().MacroRunning = 0;
}

// Of two equal pads the later is reported. Otherwise the covered pad is, whichever was laid first,
// as a diminutive when both shapes are of one kind and as a dissimilar when they are not. When
// neither covers the other, both are reported as overlapped, which makes two findings for one
// pair.
TEST_F(StackedPadsTest, FindClassifiesEachPairAndDeletesNothing)
{
    struct Case {
        const char* name;
        int first, second;
        std::vector<int> kinds;  // of the findings, in order
        std::vector<int> pads;  // 0 the first pad, 1 the second
    } cases[] = {
        {"identical", big, big, {CStackedPadError::kDuplicate}, {1}},
        {"small round on a larger round", big, small, {CStackedPadError::kDiminutive}, {1}},
        {"larger round after the small one", small, big, {CStackedPadError::kDiminutive}, {0}},
        {"small rectangle in a round", big, rect, {CStackedPadError::kDissimilar}, {1}},
        {"wider but lower", big, wide, {CStackedPadError::kOverlapped, CStackedPadError::kOverlapped}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        L(0).Clear(false);
        L(0).Init(false);
        ClearResults(AnalysisResults());
        // A braced list is evaluated from left to right, so pads[0] is laid before pads[1], as the
        // expected indexes need.
        CDbItem* pads[2] = {Flash(0, 10000, 10000, c.first), Flash(0, 10000, 10000, c.second)};
        const tagSTACKEDRUN run = StackedPadRemoval(*m_table, settings, nullptr, true);
        EXPECT_EQ(run.removed, 0);
        EXPECT_EQ(Live(0).size(), 2u);
        EXPECT_EQ(run.found, static_cast<int>(c.kinds.size()));
        const auto found = Found();
        // Must stop the test on a mismatch, since the loop below indexes kinds and pads by the
        // number found.
        ASSERT_EQ(found.size(), c.kinds.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].first, c.kinds[i]);
            EXPECT_EQ(found[i].second, pads[c.pads[i]]);
        }
    }
    const auto boxes = HeadlessUiPort().Messages();
    // The boxes of all five cases have piled up; the last belongs to the overlapped pair, hence
    // its count of 2.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.caption, "Find Stacked Pads");
    EXPECT_EQ(boxes.back().request.text, "2 stacked/buried pads found.\n\nUse Navigator to View/Fix.");
    EXPECT_EQ(AnalysisResults().lists.back()->GetName(), std::string("Stacked Pads"));
}

TEST_F(StackedPadsTest, RemoveDeletesTheLaterPadAfterTheQuestionInOneUndoStep)
{
    Flash(0, 10000, 10000, big);
    CDbItem* later = Flash(0, 10000, 10000, big);
    Flash(0, 50000, 10000, big);
    Flash(0, 50000, 10000, wide);  // overlapped: both stay
    (void)later;
    // The answer is queued ahead, because the question is asked and answered within the call.
    HeadlessUiPort().PushAnswer(IdYes);
    const tagSTACKEDRUN run = StackedPadRemoval(*m_table, settings, nullptr, false);
    // The overlapped pair is neither counted in the question nor deleted: Find would report those
    // pads, but removal leaves them.
    EXPECT_EQ(run.removed, 1);
    EXPECT_EQ(run.layersChanged, 1);
    const auto live = Live(0);
    ASSERT_EQ(live.size(), 3u);
    // One pad is left at 10,000, so index 1 is the first of the overlapped pair at 50,000.
    EXPECT_EQ(live[1]->GetLocation(), TPt<int>(50000, 10000));
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.caption, "Confirm");
    // Messages and log number the layers from 1: index 0 is shown as layer 1 and L1.
    EXPECT_EQ(boxes[0].request.text, "Remove 1 stacked pad(s) from layer 1?");
    EXPECT_EQ(boxes[1].request.caption, "Note");
    EXPECT_EQ(boxes[1].request.text, "1 stacked pad(s) removed from 1 layer(s).");
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Stacked Pad Removal");
    EXPECT_TRUE(Logged("Removed 1 stacked pad(s) from L1:"));
    EXPECT_TRUE(Logged("Begin Stacked Pad Removal."));
    EXPECT_TRUE(Logged("End Stacked Pad Removal."));

    // No keeps the layer as it is.
    Flash(0, 90000, 10000, small);
    Flash(0, 90000, 10000, small);
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(StackedPadRemoval(*m_table, settings, nullptr, false).removed, 0);
    // The three survivors of the first run and the two new pads.
    EXPECT_EQ(Live(0).size(), 5u);
}

// A clear pad on a dark one is left out even at the same place with the same aperture, so the two
// findings both come from the drill layer.
TEST_F(StackedPadsTest, ClearOverDarkIsNeverPairedAndDrillHitsOfOneToolAreDuplicates)
{
    Flash(1, 0, 0, big);
    Flash(1, 0, 0, big, true);
    L(3).AddDrill(TPt<int>(5000, 5000), 1, 1, 0, 0, 0, false);
    L(3).AddDrill(TPt<int>(5000, 5000), 1, 1, 0, 0, 0, false);
    const tagSTACKEDRUN run = StackedPadRemoval(*m_table, settings, nullptr, true);
    const auto found = Found();
    // Two equal drill hits give a finding for each hit, where two equal flashes give one. Removal
    // still deletes just one of them, as the second run shows.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(run.found, 2);
    for (const auto& f : found) {
        EXPECT_EQ(f.first, CStackedPadError::kDuplicate);
        EXPECT_EQ(f.second->GetLayerNumber(), 3);
    }
    EXPECT_NE(found[0].second, found[1].second);
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(StackedPadRemoval(*m_table, settings, nullptr, false).removed, 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(Live(3).size(), 1u);
    EXPECT_EQ(Live(1).size(), 2u);
}

// Layer 0 has a pair at 0 and one at 500,000, layer 2 a pair at 0. The window spans 400,000 to
// 600,000 in x and the list names layer 0 only, so one pad of the six goes.
TEST_F(StackedPadsTest, AWindowLimitsThePadsAndTheLayerListTheLayers)
{
    Flash(0, 0, 0, big);
    Flash(0, 0, 0, big);
    Flash(0, 500000, 0, big);
    Flash(0, 500000, 0, big);
    Flash(2, 0, 0, big);
    Flash(2, 0, 0, big);
    settings.Filter.Layers = {0};
    const TRct<int> window(400000, -10000, 600000, 10000);
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(StackedPadRemoval(*m_table, settings, &window, false).removed, 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(Live(0).size(), 3u);
    EXPECT_EQ(Live(2).size(), 2u);
}

TEST_F(StackedPadsTest, FindInAMacroOnlyReports)
{
    Flash(0, 0, 0, big);
    // 4,000 units apart: stacked at 5,080 but not at 2,540, so a finding shows that the run's own
    // tolerance was used.
    Flash(0, 4000, 0, big);
    settings.Tolerance = 5080;  // the run's, not the design's 2,540
    GetDesignEnv().MacroRunning = 1;
    const tagSTACKEDRUN run = StackedPadRemoval(*m_table, settings, nullptr, true);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(run.found, 1);
    EXPECT_EQ(run.removed, 0);
    EXPECT_TRUE(run.listed);
    EXPECT_EQ(Live(0).size(), 2u);
    // A macro run opens no box; its result goes to the log and the list. That is also why the
    // later run outside the macro leaves exactly one box.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(Logged("1 stacked/buried pads found."));
    ASSERT_EQ(AnalysisResults().lists.back()->GetCount(), 1);
    EXPECT_EQ(static_cast<CStackedPadError*>(AnalysisResults().lists.back()->GetAt(0))->tolerance, 5080);
    settings.Tolerance = 2540;

    // Nothing found: a note outside a macro.
    L(0).Clear(false);
    L(0).Init(false);
    Flash(0, 0, 0, big);
    EXPECT_EQ(StackedPadRemoval(*m_table, settings, nullptr, true).found, 0);
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "No stacked/buried pads found.");
}

TEST_F(StackedPadsTest, RemovingAFoundListGoesByIdsAndSkipsPadsThatAreGone)
{
    Flash(0, 0, 0, big);
    Flash(0, 0, 0, big);
    Flash(0, 90000, 0, big);
    Flash(0, 90000, 0, big);
    StackedPadRemoval(*m_table, settings, nullptr, true);
    ASSERT_EQ(Found().size(), 2u);
    // A reference into the results, not a copy, so the edits made through it below are what
    // Found() and the removal read.
    CAnalysisErrorList& list = *AnalysisResults().lists.back();
    // The design changes after the search: a found pad goes, and the positions the records saw
    // name other items now (the ids still name the pads).
    CDbItem* firstFound = Found()[0].second;
    // Deletes the pad of the first finding, so that one record points at nothing when the list is
    // removed.
    ASSERT_TRUE(L(0).DeleteItem(firstFound, false, false, true));
    for (CAnalysisError* e : list.Errors()) {
        auto* pad = static_cast<CStackedPadError*>(e);
        // Both records now point at slot 0 of layer 2, where the next flash lands. A removal that
        // went by position would delete that pad.
        pad->item.layerIndex = 2;
        pad->item.itemIndex = 0;
    }
    Flash(2, 90000, 0, big);
    Flash(0, 300000, 0, small);
    // Earlier frames are dropped, so that the frame checked below can only come from the removal.
    undo.frames.clear();
    const auto now = Found();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].second, nullptr);
    ASSERT_NE(now[1].second, nullptr);
    // Counts deleted pads only: one record resolves and its pad goes, the other is skipped and
    // gets a log line.
    EXPECT_EQ(RemoveStackedPads(*m_table, list), 1);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Remove Stacked/Buried Pads");
    const auto live = Live(0);
    // Five pads were laid on layer 0; one was deleted by hand and one by the removal.
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0]->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(live[1]->GetLocation(), TPt<int>(90000, 0));
    EXPECT_EQ(live[2]->GetLocation(), TPt<int>(300000, 0));
    EXPECT_EQ(Live(2).size(), 1u);
    EXPECT_TRUE(Logged("1 stacked/buried pad(s) no longer in the design were skipped."));
}

// The first aperture is the one that may cover the second, so the order of the arguments matters.
TEST_F(StackedPadsTest, BuriedTestComparesShapesThenOutlines)
{
    CApertureList& list = Apertures();
    EXPECT_EQ(ClassifyBuried(*list.GetAperture(big), *list.GetAperture(small)), CStackedPadError::kDiminutive);
    EXPECT_EQ(ClassifyBuried(*list.GetAperture(big), *list.GetAperture(rect)), CStackedPadError::kDissimilar);
    // Both are 10,000 high: an equal side still counts as covered.
    EXPECT_EQ(ClassifyBuried(*list.GetAperture(wide), *list.GetAperture(rect)), CStackedPadError::kDiminutive);
    // The side of 45,000 is less than the round's 50,000, but half the diagonal is about 31,820
    // against a radius of 25,000. Comparing widths and heights alone would call it buried.
    const int corner = list.FindOrAddShape(ApShapeRectangle, 45000, 45000, 0, 0, true);
    // A square whose corners reach past the round.
    EXPECT_EQ(ClassifyBuried(*list.GetAperture(big), *list.GetAperture(corner)), CStackedPadError::kOverlapped);
}

}  // namespace

namespace {

TEST_F(StackedPadsTest, DialogShowsEveryLayerForAnEmptyListAndKeepsTheTolerance)
{
    // The last argument chooses between Find and Removal, as it does in StackedPadRemoval, and
    // here sets the caption.
    CStackedPadDialog dialog(settings, *m_table, true);
    dialog.Open();
    EXPECT_EQ(dialog.Caption(), "Find Stacked Pads");
    EXPECT_EQ(dialog.layers, "All");
    EXPECT_EQ(dialog.tolerance, FormatCoord(2540));
    EXPECT_FALSE(dialog.window);
    // Text that is no coordinate makes Accept refuse with a message, and the dialog can be
    // corrected and accepted again.
    dialog.tolerance = "wide";
    EXPECT_FALSE(dialog.Accept());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Tolerance not valid.");
    dialog.tolerance = FormatCoord(5080);
    dialog.layers = "1,3";
    dialog.window = true;
    ASSERT_TRUE(dialog.Accept());
    // Layers are typed from 1 and stored from 0, so "1,3" becomes 0 and 2.
    EXPECT_EQ(settings.Filter.Layers, (std::vector<int>{0, 2}));
    EXPECT_EQ(settings.Tolerance, 5080);
    EXPECT_EQ(settings.Window & 0x1, 1);
    EXPECT_EQ(StoredStackedPadTolerance(), 5080);
    tagPADREMV fresh;
    // Accept also stored the tolerance, and Reset starts from that stored value.
    fresh.Reset();
    EXPECT_EQ(fresh.Tolerance, 5080);
    EXPECT_EQ(CStackedPadDialog(settings, *m_table, false).Caption(), "Stacked Pad Removal");
}

}  // namespace

namespace {

// Up to 9,999 findings are listed. From 10,000 on no list is made and Find asks whether to remove
// the pads at once, so a Find run can delete here.
TEST_F(StackedPadsTest, TenThousandFindingsAreOfferedForRemovalInsteadOfTheNavigator)
{
    struct Case {
        int pairs;
        bool listed;
        int answer;
        int removed;
    } cases[] = {
        {9999, true, 0, 0},
        {10000, false, IdNo, 0},
        {10000, false, IdYes, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pairs) + (c.answer == IdYes ? " yes" : ""));
        L(0).Clear(false);
        L(0).Init(false);
        ClearResults(AnalysisResults());
        HeadlessUiPort().Clear();
        // Lays two pads at each place of a grid 100 wide with a step of 100,000, far beyond the
        // tolerance, so each pad pairs only with its twin. Pair 9,999 lies at 9,900,000 on both
        // axes.
        for (int i = 0; i < c.pairs; ++i)
            for (int twice = 0; twice < 2; ++twice)
                Flash(0, (i % 100) * 100000, (i / 100) * 100000, small);
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        const tagSTACKEDRUN run = StackedPadRemoval(*m_table, settings, nullptr, true);
        EXPECT_EQ(run.found, c.pairs);
        EXPECT_EQ(run.listed, c.listed);
        EXPECT_EQ(AnalysisResults().lists.size(), c.listed ? 1u : 0u);
        EXPECT_EQ(run.removed, c.removed);
        EXPECT_EQ(Live(0).size(), static_cast<size_t>(2 * c.pairs - c.removed));
        const auto boxes = HeadlessUiPort().Messages();
        // One box either way: the note for a listed run, or the question, with no second note
        // after the removal.
        ASSERT_EQ(boxes.size(), 1u);
        if (!c.listed) {
            EXPECT_EQ(boxes[0].request.text, std::to_string(c.pairs) +
                                                 " stacked/buried pads found.\n\nThis many errors will not fit in the "
                                                 "Navigator.\nWould you like to remove the stacked pads now?\n");
            EXPECT_TRUE(Logged("Too many errors to put in Navigator."));
            EXPECT_TRUE(Logged(c.answer == IdYes ? "Stacked pads removed." : "Stacked pads not removed."));
        }
    }
    // A macro only reports them.
    for (int i = 0; i < 10000; ++i)
        Flash(0, (i % 100) * 100000, (i / 100) * 100000, small);
    // The last case left one pad at each of the 10,000 places, so the single pad just added there
    // makes every place a pair again, 20,000 pads in all.
    GetDesignEnv().MacroRunning = 1;
    const tagSTACKEDRUN run = StackedPadRemoval(*m_table, settings, nullptr, true);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(run.found, 10000);
    EXPECT_EQ(run.removed, 0);
    EXPECT_EQ(Live(0).size(), 20000u);
}

}  // namespace
