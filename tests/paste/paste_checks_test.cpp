/*
 * Runs the paste-on-drill, paste-to-mask and paste-to-paste checks on the small layouts of a
 * fixture and compares the count, the message text and the recorded errors. Most tests walk a
 * table of cases over one design, so a case first clears the analysis results and the layers it
 * uses, then places flashes and drills, then runs the check. The errors are read back from a
 * result list found by name, and their item references are resolved to the very items that were
 * placed. The layouts sit on a limit or one unit past it, which makes the comparisons in the
 * checks visible. The last tests cover the macro record, the message box and the location text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "PasteCheckFixture.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "stencil/paste/PasteChecks.h"

namespace {

// The case tables add these limits to the distance at which two shapes touch, so one row lies
// exactly on the limit and the next one unit beyond it.
constexpr int kClearance = 2540;
constexpr int kSpacing = 10160;

// A null list and an error of another class both come back as null, so a single ASSERT_NE before
// the fields are read covers a missing list and a wrong error type.
CPasteAnalysisError* ErrorAt(CAnalysisErrorList* list, int i)
{
    return list ? dynamic_cast<CPasteAnalysisError*>(list->GetAt(i)) : nullptr;
}

// ---------------------------------------------------------------------------------------
// paste on drill

TEST_F(PasteCheckTest, PasteOnDrillCountsADrillAtTheClearance)
{
    // A round pad of 100,000 at the origin and a drill of 20,000: the gap is x - 60,000.
    struct Case {
        // The drill's centre. The pad's radius is 50,000 and the drill's is 10,000, so they touch
        // at x = 60,000, and x = 62,540 leaves a gap of exactly 2,540.
        int x;
        int errors;
        // Compared only where an error is expected; the rows without one leave the loop body
        // early.
        int actual;
    } cases[] = {
        {60000 + kClearance, 1, kClearance},  // exactly at the clearance: an error
        {60000 + kClearance + 1, 0, 0},
        {60000, 1, 0},  // touching
        {30000, 1, 0},  // the drill in the pad: measured as 0
    };
    for (const Case& c : cases) {
        // One design serves all the cases. A pad left over from the case before would add to the
        // count, and a list left over would break the check that a run without errors has none.
        ResetResults(AnalysisResults());
        Empty(kPasteTop);
        Empty(kDrills);
        CDbItem* pad = Flash(kPasteTop, 0, 0, Round(100000));
        CDbItem* drill = Drill(c.x, 0, 20000);
        // Both sides are asked for, but this test puts nothing on the bottom paste layer, so the
        // expected count is that of the top pad alone.
        const tagPASTERESULT r = PasteOnDrillRun(*m_table, kDrills, kClearance, true, true);
        EXPECT_EQ(r.count, c.errors) << c.x;
        CAnalysisErrorList* list = Results("Paste On Drill");
        if (c.errors == 0) {
            EXPECT_EQ(list, nullptr) << c.x;  // an empty run leaves no list behind
            EXPECT_EQ(r.text, "No paste on drill errors found.");
            continue;
        }
        EXPECT_EQ(r.text, "Found 1 paste on drill error");
        CPasteAnalysisError* e = ErrorAt(list, 0);
        ASSERT_NE(e, nullptr) << c.x;
        EXPECT_EQ(e->GetType(), 183);
        // The order of the references is part of the result: the paste flash comes first and the
        // drill second.
        EXPECT_EQ(ResolveItemReference(e->item1), pad);
        EXPECT_EQ(ResolveItemReference(e->item2), drill);
        EXPECT_EQ(e->required, kClearance);
        EXPECT_EQ(e->actual, c.actual) << c.x;
    }
}

TEST_F(PasteCheckTest, PasteOnDrillMessagesAndSides)
{
    // A layer that exists but holds paste and an index that names no layer at all end in the same
    // message. An empty drill layer is told apart from both by its own text.
    EXPECT_EQ(PasteOnDrillRun(*m_table, kPasteTop, kClearance, true, true).text, "No drill layer.");
    EXPECT_EQ(PasteOnDrillRun(*m_table, -1, kClearance, true, true).text, "No drill layer.");
    EXPECT_EQ(PasteOnDrillRun(*m_table, kDrills, kClearance, true, true).text,
              "No drills on drill layer, nothing to check.");
    // The call without a message reports the same empty layer simply as no errors.
    EXPECT_EQ(RunPasteOnDrill(*m_table, kDrills, kClearance, 2), 0u);

    const int pad = Round(100000);
    // The same pad lies on both sides over one drill, so that drill gives one error for each side
    // checked.
    Flash(kPasteTop, 0, 0, pad);
    Flash(kPasteBot, 0, 0, pad);
    Drill(0, 0, 20000);
    Drill(900000, 0, 20000);  // near no paste: adds nothing
    struct Case {
        // 0 and 1 choose a single side and 2 takes both, which is why only the last row expects
        // two errors.
        int side;
        unsigned errors;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const Case& c : cases) {
        ResetResults(AnalysisResults());
        EXPECT_EQ(RunPasteOnDrill(*m_table, kDrills, kClearance, c.side), c.errors) << c.side;
    }
    // The last case of the loop has already recorded two errors. They are cleared so that the list
    // counted below holds those of this run alone.
    ResetResults(AnalysisResults());
    EXPECT_EQ(PasteOnDrillRun(*m_table, kDrills, kClearance, true, true).text, "Found 2 paste on drill errors");
    EXPECT_EQ(Results("Paste On Drill")->GetCount(), 2);
}

TEST_F(PasteCheckTest, OnlyFlashesCountOnPasteLayers)
{
    // The stroke passes straight over the drill at the origin and would measure as 0 if it
    // counted. The expected 0 errors therefore come from its being a draw and not from its
    // distance.
    ASSERT_TRUE(Layer(kPasteTop)->AddDraw(TPt<int>(-50000, 0), TPt<int>(50000, 0), Round(100000), 0, 0, 0, false));
    Drill(0, 0, 20000);
    EXPECT_EQ(RunPasteOnDrill(*m_table, kDrills, kClearance, 2), 0u);
}

// ---------------------------------------------------------------------------------------
// paste to mask

TEST_F(PasteCheckTest, FindMatchingMaskPadPrefersContainmentThenTheLargerOverlap)
{
    const TRct<int> paste(0, 0, 100, 100);
    // Centred on (50, 50), the 400 square spans -150 to 250 and contains the paste, while the 40
    // square spans 30 to 70 and lies inside it.
    const int big = Rect(400, 400), small = Rect(40, 40), wide = Rect(100, 60);
    CDbItem* containing = Flash(kMaskTop, 50, 50, big);
    CDbItem* inside = Flash(kMaskTop, 50, 50, small);
    CDbItem* overlapHalf = Flash(kMaskTop, 50, 100, wide);  // 100 x 30 of the paste
    CDbItem* overlapMore = Flash(kMaskTop, 50, 0, Rect(100, 120));  // 100 x 60
    // Same aperture and same place as overlapHalf, so both cover 3,000 square units of the paste
    // and only their order in the list can decide between them.
    CDbItem* twin = Flash(kMaskTop, 50, 100, wide);
    CDbItem* touching = Flash(kMaskTop, 150, 50, Rect(100, 100));  // zero-width overlap
    CDbItem* apart = Flash(kMaskTop, 900, 900, wide);
    struct Case {
        const char* what;
        // The order matters. The first two rows put the 6,000 unit overlap in front and it still
        // loses, and of the containing and the inside pad the one listed earlier is returned.
        std::vector<CDbItem*> masks;
        CDbItem* expected;
    } cases[] = {
        {"a containing one wins at once", {overlapMore, containing, inside}, containing},
        {"one inside the paste wins at once", {overlapMore, inside, containing}, inside},
        {"the larger overlap", {overlapHalf, overlapMore}, overlapMore},
        {"the earlier on a tie", {overlapHalf, twin}, overlapHalf},
        {"the later on a tie", {twin, overlapHalf}, twin},
        {"a zero overlap never wins", {touching, apart}, nullptr},
        {"none", {}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindMatchingMaskPad(paste, c.masks), c.expected) << c.what;
}

TEST_F(PasteCheckTest, PasteToMaskFindsPasteOutsideItsOpening)
{
    // An opening of 100,000 square at the origin; paste pads of 50,000 square at x.
    struct Case {
        const char* what;
        // The pad reaches 25,000 to either side of x and the opening ends at 50,000. At x = 24,000
        // the pad ends at 49,000, a margin of 1,000 against the 2,540 required; at x = 40,000 it
        // ends at 65,000, which is 15,000 outside.
        int x;
        int opening;  // the mask flash's width; 0: no mask flash over the paste
        bool error;
        bool namesMask;
    } cases[] = {
        {"well inside", 0, 100000, false, false},
        {"margin below the clearance", 24000, 100000, true, true},
        {"poking out", 40000, 100000, true, true},
        {"no opening over it", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        ResetResults(AnalysisResults());
        Empty(kPasteTop);
        Empty(kMaskTop);
        CDbItem* pad = Flash(kPasteTop, c.x, 0, Rect(50000, 50000));
        // For the row without an opening the mask flash is moved far away and not left out. With
        // an empty mask layer the run would end with its no-data message and never judge the pad.
        CDbItem* mask = Flash(kMaskTop, c.opening ? 0 : 900000, 0, Rect(c.opening ? c.opening : 100000, 100000));
        if (!c.opening)
            Flash(kPasteTop, 900000, 0, Rect(50000, 50000));  // fits the far opening
        // Only the top side is checked, since the flashes are on the top paste and mask layers.
        const tagPASTERESULT r = PasteToMaskRun(*m_table, kClearance, true, false);
        EXPECT_EQ(r.count, c.error ? 1 : 0) << c.what;
        if (!c.error) {
            EXPECT_EQ(r.text, "No paste to mask errors found.") << c.what;
            EXPECT_EQ(Results("Paste To Mask"), nullptr);
            continue;
        }
        EXPECT_EQ(r.text, "Found 1 paste to mask error") << c.what;
        CPasteAnalysisError* e = ErrorAt(Results("Paste To Mask"), 0);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->GetType(), 182);
        EXPECT_EQ(e->required, kClearance);
        EXPECT_EQ(ResolveItemReference(e->item1), pad) << c.what;
        if (c.namesMask) {
            EXPECT_EQ(ResolveItemReference(e->item2), mask) << c.what;
        } else {
            EXPECT_TRUE(e->item2.IsEmpty()) << c.what;  // the paste pad alone
        }
    }
}

TEST_F(PasteCheckTest, PasteToMaskNeedsDataOnBothLayers)
{
    EXPECT_EQ(RunPasteToMask(*m_table, kClearance, 2), 0);
    // Both layers are empty at this point and the text names the paste layer, so missing paste is
    // reported ahead of missing mask. The mask layer is named only once a pad has been placed.
    EXPECT_EQ(PasteToMaskRun(*m_table, kClearance, true, false).text, "No paste data on layer 1");
    Flash(kPasteTop, 0, 0, Rect(50000, 50000));
    EXPECT_EQ(PasteToMaskRun(*m_table, kClearance, true, false).text, "No mask data on layer 2");
    EXPECT_EQ(Results("Paste To Mask"), nullptr);
    // Without its layers a side is skipped: the bottom has no paste layer here.
    Layer(kPasteBot)->Type = LT_DRAWING;
    // A skipped side gives the ordinary text for no errors and not one of the no-data messages.
    EXPECT_EQ(PasteToMaskRun(*m_table, kClearance, false, true).text, "No paste to mask errors found.");
}

TEST_F(PasteCheckTest, SizingByAPositiveAmountNarrowsARing)
{
    // The mask check relies on it: the ring sized by the clearance loses the clearance on both sides.
    CZandroPolyList outer(CZandroRect(0, 0, 100000, 100000));
    // The hole leaves a wall 20,000 wide all round. Taking 5,000 off both of its edges thins it to
    // 10,000, so the area of 6.4e9 drops to about half.
    CZandroPolyList inner(CZandroRect(20000, 20000, 80000, 80000));
    std::unique_ptr<CZandroPolyList> ring(outer.Subtract(&inner, 6));
    // A single polygon means that the hole belongs to the outer square, so sizing that polygon
    // moves both edges of the wall.
    ASSERT_TRUE(ring && ring->NumPolys() == 1);
    std::unique_ptr<CZandroPolyList> sized(ring->GetFirstPoly()->Size(5000));
    ASSERT_TRUE(sized && !sized->IsEmpty());
    const double before = ring->GetFirstPoly()->Area();
    const double after = sized->GetFirstPoly()->Area();
    EXPECT_LT(after, before);
}

// ---------------------------------------------------------------------------------------
// paste to paste

TEST_F(PasteCheckTest, PasteToPasteCountsAPairAtTheSpacing)
{
    // Pads of 50,000 x 30,000: the gap is x - 50,000.
    struct Case {
        // The centre of the second pad. Both pads reach 25,000 towards each other, so x = 60,160
        // leaves exactly 10,160, and at x = 40,000 they overlap by 10,000, which is reported as 0
        // and not as a negative distance.
        int x;
        int errors;
        int actual;
    } cases[] = {
        {50000 + kSpacing, 1, kSpacing},  // exactly at the spacing: an error
        {50000 + kSpacing + 1, 0, 0},
        {40000, 1, 0},  // overlapping: actual 0
    };
    for (const Case& c : cases) {
        ResetResults(AnalysisResults());
        Empty(kPasteTop);
        const int pad = Rect(50000, 30000);
        Flash(kPasteTop, 0, 0, pad);
        Flash(kPasteTop, c.x, 0, pad);
        tagPASTETOPASTE p = MacroPasteToPaste(kSpacing, kSpacing, 2);
        const tagPASTERESULT r = PasteToPasteRun(*m_table, p);
        EXPECT_EQ(r.count, c.errors) << c.x;
        // The record must not keep a list after the run; the errors are reached through the
        // results by name.
        EXPECT_EQ(p.list, nullptr);
        if (c.errors == 0) {
            EXPECT_EQ(r.text, "No paste to paste errors found.");
            EXPECT_EQ(Results("Paste To Paste"), nullptr);
            continue;
        }
        EXPECT_EQ(r.text, "Found 1 paste to paste error");
        CPasteAnalysisError* e = ErrorAt(Results("Paste To Paste"), 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetType(), 184);
        EXPECT_EQ(e->actual, c.actual) << c.x;
        EXPECT_EQ(e->required, kSpacing);
    }
}

TEST_F(PasteCheckTest, PasteToPasteTakesTheSpacingOfThePartsPair)
{
    // Two pads 20,000 apart: within spacing 30,000 finds them, between spacing 10,000 does not.
    struct Case {
        // Equal ids take the first spacing, and two pads with -1 count as equal. Different ids
        // take the second one, also when only one of them is -1.
        int partA, partB;
        int errors;
    } cases[] = {{-1, -1, 1}, {3, 3, 1}, {3, 4, 0}, {-1, 4, 0}};
    for (const Case& c : cases) {
        ResetResults(AnalysisResults());
        Empty(kPasteTop);
        const int pad = Rect(50000, 30000);
        Flash(kPasteTop, 0, 0, pad)->SetPartId(c.partA);
        Flash(kPasteTop, 70000, 0, pad)->SetPartId(c.partB);
        tagPASTETOPASTE p = MacroPasteToPaste(30000, 10000, 0);
        EXPECT_EQ(RunPasteToPaste(*m_table, p), c.errors) << c.partA << " " << c.partB;
        if (c.errors) {
            // The error carries the spacing that applied to its pair, here the one for equal ids.
            EXPECT_EQ(ErrorAt(Results("Paste To Paste"), 0)->required, 30000);
        }
    }
}

TEST_F(PasteCheckTest, PasteToPasteMeasuresEachPairOnceAndHonoursTheLimit)
{
    // A row of five pads each 5,000 from the next: four adjacent pairs.
    const int pad = Rect(50000, 30000);
    // Neighbours are 55,000 apart from centre to centre, so their gap is 5,000. Pads two places
    // apart have a gap of 60,000, far over the spacing of 10,160. Measuring every pair from both
    // ends would give 8 errors and not 4.
    for (int i = 0; i < 5; ++i)
        Flash(kPasteTop, i * 55000, 0, pad);
    struct Case {
        int maxErrors;
        int errors;
    } cases[] = {{INT_MAX, 4}, {2, 2}, {1, 1}, {0, 1}};  // a limit of 0 still reports one
    for (const Case& c : cases) {
        ResetResults(AnalysisResults());
        tagPASTETOPASTE p = MacroPasteToPaste(kSpacing, kSpacing, 2);
        // The macro record comes with no practical limit (INT_MAX), so the limit has to be set
        // after it is made.
        p.maxErrors = c.maxErrors;
        EXPECT_EQ(RunPasteToPaste(*m_table, p), c.errors) << c.maxErrors;
    }
    ResetResults(AnalysisResults());
    tagPASTETOPASTE p = MacroPasteToPaste(kSpacing, kSpacing, 2);
    EXPECT_EQ(PasteToPasteRun(*m_table, p).text, "Found 4 paste to paste errors");
    CAnalysisErrorList* list = Results("Paste To Paste");
    for (int i = 0; i < list->GetCount(); ++i) {
        CPasteAnalysisError* e = ErrorAt(list, i);
        EXPECT_FALSE(e->item1.SameItem(e->item2)) << i;  // never a flash against itself
        // Holds the error against all the earlier ones, so a pair listed twice is found wherever
        // its two entries stand.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(SameItemPair(e->item1, e->item2, ErrorAt(list, j)->item1, ErrorAt(list, j)->item2));
    }
}

TEST_F(PasteCheckTest, MacroRecordTakesTheSidesAndTheLargerSpacing)
{
    struct Case {
        int side;
        uint8_t top, bottom;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 1}};
    for (const Case& c : cases) {
        const tagPASTETOPASTE p = MacroPasteToPaste(1000, 3000, c.side);
        EXPECT_EQ(p.checkTop, c.top) << c.side;
        EXPECT_EQ(p.checkBottom, c.bottom) << c.side;
        // The search has to reach as far as the larger spacing. With 1,000, two pads of different
        // parts 2,000 apart would not be looked at, although their limit is 3,000.
        EXPECT_EQ(p.searchDistance, 3000);
        EXPECT_EQ(p.maxErrors, INT_MAX);
    }
    const int pad = Rect(50000, 30000);
    // The two pads touch, so the bottom run must find them; the top run must not, because they lie
    // on the other side.
    Flash(kPasteBot, 0, 0, pad);
    Flash(kPasteBot, 50000, 0, pad);
    tagPASTETOPASTE top = MacroPasteToPaste(kSpacing, kSpacing, 0);
    EXPECT_EQ(RunPasteToPaste(*m_table, top), 0);
    tagPASTETOPASTE bottom = MacroPasteToPaste(kSpacing, kSpacing, 1);
    EXPECT_EQ(RunPasteToPaste(*m_table, bottom), 1);
}

TEST_F(PasteCheckTest, FinishingLogsAndShowsTheTextOutsideMacros)
{
    const std::string text = "Found 1 paste on drill error";
    FinishPasteAnalysis("Paste On Drill", &text);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Paste On Drill: Found 1 paste on drill error"});
    // From here on the number of boxes has to stay at the one shown above.
    GetDesignEnv().MacroRunning = 1;
    FinishPasteAnalysis("Paste On Drill", &text);
    EXPECT_EQ(Boxes().size(), 1u);  // a macro sees no box
    // A missing text is accepted too, and with the macro flag still set it adds no box.
    FinishPasteAnalysis("Paste On Drill", nullptr);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(PasteCheckTest, ItemLocationIsInDisplayUnits)
{
    // The coordinates are those of the flash's location, one of them negative. The expected text
    // is built with FormatCoord as well, so the test holds whichever display unit is set.
    CDbItem* pad = Flash(kPasteTop, 254000, -508000, Round(1000));
    EXPECT_EQ(FormatItemLocation(*pad), "(" + FormatCoord(254000) + ", " + FormatCoord(-508000) + ")");
}

}  // namespace
