// The layer compare core and its two runs on small layers: the difference regions, the tolerance,
// the error limit, the list, the ignored errors, the log lines; one real board against a shifted
// copy of itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "analysis/LayerCompare.h"
#include "analysis/drc/LayerCompareCore.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Draws small boxes on the layers of its own table, compares two layers and checks the errors, the
// result lists and the log. SetUp makes that table the current one; the tests then go through
// CompareLayerPair, the single-pair run fed from the design environment, the multi-pair run fed
// from entries, or the compare object itself. Results gather in the shared AnalysisResults, where
// a run that finds differences appends a list, so a test reads the newest list right after its
// run. Layer numbers in calls count from 0, those in list names and log lines from 1.
class LayerCompareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetLayerCompare(&ProgramLayerCompare());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApRound(1000));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        HeadlessUiPort().Clear();
        // With this set the multi-pair run keeps its summary to the log; the test of the summary
        // message sets it back to 0.
        GetDesignEnv().MacroRunning = 1;
    }
    void TearDown() override
    {
        ResetSession();
        // The global pointer is dropped before the table it points to is destroyed, so it never
        // dangles.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetLayerCompare(nullptr);
        SetDesignLayers(nullptr);
    }
    CLayer* Layer(int n) { return m_table->GetLayer(n); }
    // Each call takes a fresh aperture number from 20 up, clear of the round aperture 10 of SetUp.
    // The corners 20000,0 and 20200,5000 give a 200 by 5000 rectangle flashed at 20100,2500; an
    // odd size would lose half a unit in the division. The assertion ends only this helper, so the
    // calling test runs on after a failed flash.
    void Box(int layer, int x1, int y1, int x2, int y2)
    {
        // A rectangle flash of its own aperture (sizes even, so that the centre is whole).
        const int dcode = m_nextDcode++;
        m_apertures->SetAperture(dcode, new CApRectangle(x2 - x1, y2 - y1));
        ASSERT_TRUE(Layer(layer)->AddFlash(TPt<int>((x1 + x2) / 2, (y1 + y2) / 2), dcode, 0, 0, 0, false));
    }
    // A row of n boxes of 1000 units, 3000 apart.
    void Boxes(int layer, int n)
    {
        for (int i = 0; i < n; ++i)
            Box(layer, i * 3000, 0, i * 3000 + 1000, 1000);
    }
    int Compare(int a, int b, int tolerance, int maximum, int* ignoredOut = nullptr)
    {
        // The start value -1 is no possible count, so a compare that leaves the argument unwritten
        // shows up.
        int ignored = -1;
        const int found = CompareLayerPair(a, b, tolerance, ignored, maximum, false, false, nullptr);
        if (ignoredOut)
            *ignoredOut = ignored;
        return found;
    }
    // Gives null while no run has left a list, so callers check it before use.
    CAnalysisErrorList* LastList()
    {
        CAnalysisResults& r = AnalysisResults();
        return r.lists.empty() ? nullptr : r.lists.back();
    }
    // Takes the LogEntryCount read before a run and returns the texts added since, which keeps
    // lines of earlier runs in the same test out of the checks.
    std::vector<std::string> LogSince(size_t before)
    {
        std::vector<std::string> out;
        const std::vector<tagBXLOG> all = LogEntries();
        for (size_t i = before; i < all.size(); ++i)
            out.push_back(all[i].text);
        return out;
    }

    pxtest::TempFolder m_folder{"lyrcompare"};
    // The table is built on this aperture list, so the list is declared first and therefore
    // destroyed after the table.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    int m_nextDcode = 20;
};

TEST_F(LayerCompareTest, IdenticalLayersGiveNoList)
{
    Boxes(0, 4);
    // The second row gets apertures 24 to 27 where the first has 20 to 23, so the layers match in
    // shape and place but not in aperture numbers.
    Boxes(1, 4);
    EXPECT_EQ(Compare(0, 1, 0, 100), 0);
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(LayerCompareTest, AgainstAnEmptyLayerEachIslandWiderThanTheToleranceIsOneError)
{
    Boxes(0, 3);
    Box(0, 20000, 0, 20200, 5000);  // 200 wide: hidden by a tolerance of 200
    struct Case {
        // An island counts while its width exceeds the tolerance: at 100 the three boxes and the
        // strip remain, at 200 the strip drops out, and at 1000 the boxes, exactly 1000 wide, go
        // as well.
        int tolerance, errors;
    } cases[] = {{0, 4}, {100, 4}, {200, 3}, {1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        const size_t listsBefore = AnalysisResults().lists.size();
        EXPECT_EQ(Compare(0, 1, c.tolerance, 100), c.errors);
        // The difference has no direction: copper present only on the second layer counts just
        // like copper present only on the first.
        EXPECT_EQ(Compare(1, 0, c.tolerance, 100), c.errors);
        // Two runs per case leave two lists when they find something, and none at tolerance 1000.
        EXPECT_EQ(AnalysisResults().lists.size(), listsBefore + (c.errors ? 2 : 0));
    }
}

TEST_F(LayerCompareTest, AZeroToleranceHidesAThirtyUnitSliverNotAHundredUnitOne)
{
    Box(0, 0, 0, 10000, 10000);
    // The boxes share their left edge, so the whole difference is a strip at the right: 30 units
    // wide here, 100 on layer 2. Even at tolerance 0 the narrower one is not reported.
    Box(1, 0, 0, 10030, 10000);
    Box(2, 0, 0, 10100, 10000);
    EXPECT_EQ(Compare(0, 1, 0, 100), 0);
    EXPECT_EQ(Compare(0, 2, 0, 100), 1);
    CAnalysisErrorList* list = LastList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    const TRct<int> r = list->GetAt(0)->GetExtents();
    // The error covers just the strip from 10000 to 10100, not the whole box; two units are
    // allowed for rounding in the polygon work.
    EXPECT_NEAR(r.x1, 10000, 2);
    EXPECT_NEAR(r.x2, 10100, 2);
}

TEST_F(LayerCompareTest, TheErrorsNameTheLayersAndTheListIsNamedForThem)
{
    Boxes(2, 2);
    EXPECT_EQ(Compare(2, 4, 50, 100), 2);
    CAnalysisErrorList* list = LastList();
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetName(), "Layer Compare: 3 vs. 5");
    EXPECT_NE(list->startTime, 0);
    EXPECT_GE(list->stopTime, list->startTime);
    auto* e = dynamic_cast<CMiscLyrCompare*>(list->GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetLayerIndex(0), 2);
    EXPECT_EQ(e->GetLayerIndex(1), 4);
    // The error carries the layer's ID beside its index, and both must point to the layer
    // compared.
    EXPECT_EQ(static_cast<uint32_t>(e->layer1.id), Layer(2)->ID);
    EXPECT_EQ(static_cast<uint32_t>(e->layer2.id), Layer(4)->ID);
    EXPECT_FALSE(e->designCompare);
    EXPECT_EQ(e->tolerance, 50);
    EXPECT_GT(e->GetId(), 0);
}

TEST_F(LayerCompareTest, PassingTheMaximumGivesOneMoreAndTheSinglePairRunSaysSo)
{
    Boxes(0, 30);
    tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    s.Layer1 = 0;
    s.Layer2 = 1;
    // Value is the maximum number of errors for the single-pair run.
    s.Value = 10;
    s.Tolerance = 0;
    const size_t before = LogEntryCount();
    RunCompareLayers();
    ASSERT_NE(LastList(), nullptr);
    // Of the 30 differences the run keeps 11, one beyond the maximum of 10, and then stops.
    EXPECT_EQ(LastList()->GetCount(), 11);
    const std::vector<std::string> lines = LogSince(before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Begin Compare Layers: 1 .vs 2.");
    EXPECT_EQ(lines[1], "Specifed maximum errors of 10 reached.");
}

TEST_F(LayerCompareTest, TheSinglePairRunLogsWhatItFound)
{
    tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    s.Layer1 = 0;
    s.Layer2 = 1;
    s.Value = 100;
    s.Tolerance = 0;
    size_t before = LogEntryCount();
    RunCompareLayers();
    // Both layers are still empty here. Only the last line is read, since the run logs its begin
    // line first.
    EXPECT_EQ(LogSince(before).back(), "No Compare Layers errors found.");
    Boxes(0, 3);
    before = LogEntryCount();
    RunCompareLayers();
    EXPECT_EQ(LogSince(before).back(), "Compare Layers errors: 3.");
    // Every error of that run ignored: the next one finds them all ignored.
    CAnalysisErrorList* list = LastList();
    ASSERT_NE(list, nullptr);
    while (!list->IsEmpty()) {
        CAnalysisError* e = list->GetAt(0);
        // The error has to survive its removal from the list, because the next line hands it to
        // IgnoreError. Taking index 0 each time works as the list shrinks by one per turn.
        list->RemoveError(e, false);
        ASSERT_TRUE(IgnoreError(AnalysisResults(), e));
    }
    // Counted only after the errors have been ignored, so that the next check sees just what the
    // new run adds.
    const size_t lists = AnalysisResults().lists.size();
    before = LogEntryCount();
    RunCompareLayers();
    EXPECT_EQ(LogSince(before).back(), "Compare Layers errors ignored: 3.");
    // A run whose errors are all ignored still leaves a list, empty but with the ignored count,
    // unlike a run that finds no difference at all.
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    EXPECT_TRUE(LastList()->IsEmpty());
    EXPECT_EQ(LastList()->ignoredErrorCount, 3);
    // A box away from the ignored ones is a new error, while the three at 0, 3000 and 6000 stay
    // matched to their ignored entries: 1 found, 3 ignored.
    Box(0, 50000, 0, 51000, 1000);
    before = LogEntryCount();
    RunCompareLayers();
    EXPECT_EQ(LogSince(before).back(), "Compare Layers errors: 1, ignored: 3.");
    ASSERT_NE(LastList(), nullptr);
    EXPECT_EQ(LastList()->ignoredErrorCount, 3);
}

TEST_F(LayerCompareTest, AnInvalidLayerComparesNothing)
{
    // Layer 0 has copper, so a result of 0 cannot come from comparing two empty layers.
    Boxes(0, 2);
    int ignored = -1;
    EXPECT_EQ(CompareLayerPair(0, 5000, 0, ignored, 10, false, false, nullptr), 0);
    EXPECT_EQ(CompareLayerPair(-1, 0, 0, ignored, 10, false, false, nullptr), 0);
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(LayerCompareTest, TheWindowLimitsTheCompare)
{
    Boxes(0, 4);  // boxes at 0, 3000, 6000, 9000
    // Reaches x 4500, so it holds the boxes at 0 and 3000 whole and leaves out those at 6000 and
    // 9000.
    const TRct<int> window(-500, -500, 4500, 1500);
    int ignored = 0;
    EXPECT_EQ(CompareLayerPair(0, 1, 0, ignored, 100, true, false, &window), 2);
    // The box cut by the window counts only inside it.
    const TRct<int> cut(-500, -500, 500, 1500);
    EXPECT_EQ(CompareLayerPair(0, 1, 0, ignored, 100, true, false, &cut), 1);
    const TRct<int> r = LastList()->GetAt(0)->GetExtents();
    // The first box runs to 1000, but its error ends at the window's edge at 500.
    EXPECT_NEAR(r.x2, 500, 2);
}

TEST_F(LayerCompareTest, TheMultiPairRunLogsEachPairAndTheTotals)
{
    Boxes(0, 3);
    Boxes(2, 2);
    Boxes(3, 2);
    const size_t before = LogEntryCount();
    // An entry holds the two layers, the tolerance and the maximum. The pair 2 and 3 is identical
    // and gets no log line of its own; the last pair finds 2 with a maximum of 2, and meeting the
    // maximum exactly is enough for the closing notice.
    RunLayerCompareEntries({{0, 1, 0, 100}, {2, 3, 0, 100}, {2, 4, 0, 2}}, false, false, nullptr);
    const std::vector<std::string> lines = LogSince(before);
    ASSERT_EQ(lines.size(), 6u);
    // Only the start of the line is compared, as the text in the parentheses is not fixed by the
    // test.
    EXPECT_EQ(lines[0].rfind("Begin Layer Compare - (", 0), 0u);
    EXPECT_EQ(lines[1], "Layer 1 vs. 2 - 3 differences found.");
    EXPECT_EQ(lines[2], "Layer 3 vs. 5 - 2 differences found.");
    EXPECT_EQ(lines[3], "5 total errors found. Use Navigator to View errors.");
    EXPECT_EQ(lines[4], "Specifed maximum errors reached for at least one layer pair.");
    EXPECT_EQ(lines[5].rfind("End Layer Compare - (", 0), 0u);
    EXPECT_EQ(AnalysisResults().lists.size(), 2u);
}

TEST_F(LayerCompareTest, TheMultiPairRunShowsItsSummaryOutsideAMacro)
{
    GetDesignEnv().MacroRunning = 0;
    struct Case {
        // The boxes add up on layer 6 from case to case, so the case without boxes has to come
        // first.
        int boxes;
        std::string text;
    } cases[] = {{0, "No errors found."}, {2, "2 total errors found.\n\nUse Navigator to View errors."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        Boxes(6, c.boxes);
        HeadlessUiPort().Clear();
        RunLayerCompareEntries({{6, 7, 0, 100}}, false, false, nullptr);
        ASSERT_FALSE(HeadlessUiPort().Messages().empty());
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Layer Compare");
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, c.text);
    }
}

TEST_F(LayerCompareTest, AShiftedCopyOfARealBoardDiffersAtEveryIsland)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path copper = fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" /
                            "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    if (!fs::is_regular_file(copper))
        GTEST_SKIP() << "no " << copper;
    auto apertures = std::make_unique<CApertureList>(true);
    auto table = std::make_unique<CLayerTable>(apertures.get());
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table.get());
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(copper, table->GetLayer(0)));
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(copper, table->GetLayer(1)));
    table->GetLayer(1)->OffsetItems(TPt<int>(10000, 0));  // 0.1 mm
    int ignored = 0;
    // The very high maximum keeps the run from stopping early, which would leave islands without
    // an error.
    const int found = CompareLayerPair(0, 1, 0, ignored, 1000000, false, false, nullptr);
    ASSERT_GT(found, 0);
    CAnalysisErrorList* list = LastList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), found);
    std::unique_ptr<CZandroPolyList> islands = MakePolyList(*table->GetLayer(0), PolyListMode{}, true, 0);
    ASSERT_TRUE(islands && !islands->IsEmpty());
    int untouched = 0;
    for (auto* n = islands->GetFirst(); n; n = islands->GetNext(n)) {
        const CZandroRect b = n->Obj()->BBox();
        bool touched = false;
        for (CAnalysisError* e : list->Errors()) {
            const TRct<int> r = e->GetExtents();
            // Box overlap with touching edges included: an island counts as touched when the
            // extents of some error meet its bounding box, a looser test than comparing the
            // shapes.
            if (r.x1 <= b.MaxX() && b.MinX() <= r.x2 && r.y1 <= b.MaxY() && b.MinY() <= r.y2) {
                touched = true;
                break;
            }
        }
        untouched += touched ? 0 : 1;
    }
    EXPECT_EQ(untouched, 0) << "of " << islands->NumPolys() << " islands";
    // The local table dies when this test returns, before TearDown runs, so the fixture's table
    // has to be current again by then.
    SetCurrentLayerTable(m_table.get());
}

}  // namespace

namespace {

TEST_F(LayerCompareTest, ADesignCompareNamesTheOtherDesignAndHandsItsListBack)
{
    Boxes(0, 2);
    // The other design: its own table, one box where this design has two.
    CApertureList otherApertures(false);
    otherApertures.SetAperture(20, new CApRectangle(1000, 1000));
    CLayerTable other(&otherApertures);
    other.Reset(0);
    other.InitAllLayers(false);
    // The flash at 500,500 covers 0 to 1000 like the first box of layer 0, which leaves the box at
    // 3000 as the one difference.
    ASSERT_TRUE(other.GetLayer(2)->AddFlash(TPt<int>(500, 500), 20, 0, 0, 0, false));
    std::vector<CAnalysisErrorList*> lists;
    int ignored = -1;
    const int found = ProgramLayerCompare().CompareLayers(*Layer(0), *other.GetLayer(2), 0, ignored, 100, false,
                                                          false, nullptr, true, &lists, "rev-b.pdx");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(ignored, 0);
    ASSERT_EQ(lists.size(), 1u);
    // The list handed back is the very one kept in the results, not a copy.
    EXPECT_EQ(lists[0], LastList());
    EXPECT_STREQ(lists[0]->GetName(), "Design Compare - rev-b.pdx: Layer 1 vs. 3");
    auto* e = dynamic_cast<CMiscLyrCompare*>(lists[0]->GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->designCompare);
    EXPECT_EQ(e->GetLayerIndex(1), 2);
    EXPECT_EQ(static_cast<uint32_t>(e->layer2.id), other.GetLayer(2)->ID);
    // The second layer belongs to the other design's table, so the error yields its index and ID
    // but no layer pointer.
    EXPECT_EQ(e->GetLayer(1), nullptr);
    // Nothing differs: no list, nothing handed back.
    lists.clear();
    // Layer 5 is empty in both designs; the vector was cleared first, so an entry in it could only
    // come from this call.
    EXPECT_EQ(ProgramLayerCompare().CompareLayers(*Layer(5), *other.GetLayer(5), 0, ignored, 100, false, false,
                                                  nullptr, true, &lists, "rev-b.pdx"),
              0);
    EXPECT_TRUE(lists.empty());
}

}  // namespace
