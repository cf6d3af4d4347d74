// The solder-mask checks at their thresholds (equal is no error), the errors they record, and the
// fixes: what each changes, when it declines, and that a fix taken back from its error restores
// the mask layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MaskFixture.h"
#include "analysis/ErrorClasses.h"
#include "analysis/MaskFix.h"
#include "fab/PadRows.h"
#include "fab/mask/MaskFixes.h"
#include "fab/mask/SolderMaskChecks.h"

namespace {

// The checks with the solder association: rows to the opening over them, exact, then nearest.
class TestSolderMask : public CSolderMaskChecks {
public:
    explicit TestSolderMask(const CSolderMask& s) : CSolderMaskChecks(s) {}
    // Any electrical type other than LT_TOP maps to the bottom mask, and the result is true either
    // way, so this override never refuses a layer.
    bool GetMaskLayerType(const CLayer& electrical, int& type) const override
    {
        type = electrical.Type == LT_TOP ? LT_MASK_TOP : LT_MASK_BOT;
        return true;
    }
    // Rows go first, because one opening may cover a whole row of pads, while the exact and
    // nearest passes are left to pair what the row pass did not. An index in one list's match
    // array points into the other list.
    void AssociateOpenings() override
    {
        // Without an index on both sides there is nothing to pair, and the existing matches stay
        // untouched.
        if (!electricalPads.index || !maskPads.index)
            return;
        // The row loop skips pads that already have a match, so matches left from an earlier run
        // would keep their rows from being looked up again.
        ClearMatches(electricalPads);
        ClearMatches(maskPads);
        // With detectFinePitch off the condition fails at once and no row is looked up.
        for (int j = 0; detectFinePitch && j < electricalPads.Count(); ++j) {
            CFPRow* row = electricalPads.RowAt(j);
            if (!row || electricalPads.match[static_cast<size_t>(j)] != MASK_UNMATCHED)
                continue;
            // A negative result means that no opening lies over the row. Its pads stay unmatched
            // and are left to the passes below.
            const int k = MatchRowOpening(*row);
            if (k < 0)
                continue;
            // The opening points back to one pad only, the first of its row, while every pad of
            // the row points to the opening. With a row at pads 4, 5 and 6 under opening 2,
            // maskPads.match[2] is 4 and electricalPads.match[4] to [6] are 2. Setting the pads'
            // matches also makes the outer loop pass over 5 and 6.
            maskPads.match[static_cast<size_t>(k)] = j;
            maskPads.rows[static_cast<size_t>(k)] = row;
            for (int i = j; i < electricalPads.Count(); ++i)
                if (electricalPads.RowAt(i) == row)
                    electricalPads.match[static_cast<size_t>(i)] = k;
        }
        if (!MatchExact())
            MatchNearest();
    }
};

// Row detection, the small-pad filter and automatic fixing are off, so that a test sees only what
// it switches on itself. The limits keep their defaults.
CSolderMask Settings()
{
    CSolderMask s;
    s.DetectFinePitch = false;
    s.IgnoreSmallPads = false;
    s.FixErrors = false;
    return s;
}

// Layer 0 carries the copper and layer 3 the top mask in all these tests. Copper is placed with a
// net number wherever the check has to tell one net from another.
class SolderMaskChecksTest : public MaskTest {
protected:
    void SetUp() override
    {
        MaskTest::SetUp();
        Layer(3)->Type = LT_MASK_TOP;
        SetMaskFix(&ProgramMaskFixes());
    }
    void TearDown() override
    {
        // The registration is not part of the fixture object, so it has to be withdrawn here or it
        // would still be in place for the next test.
        SetMaskFix(nullptr);
        MaskTest::TearDown();
    }
    // Call this after the last flash or draw, since the pads are collected from the layers as they
    // are now. The order matters: the layers are set before collecting, and both lists are
    // collected before they are associated, because AssociateOpenings does nothing while either
    // index is null.
    void Prepare(TestSolderMask& mask)
    {
        mask.electricalLayer = Layer(0);
        mask.maskLayer = Layer(3);
        mask.CollectElectricalPads();
        mask.CollectMaskPads();
        mask.AssociateOpenings();
    }
    // The errors of the run (the list stays with the mask).
    std::vector<CAnalysisError*> Errors(TestSolderMask& mask)
    {
        // A null errorList counts as no errors, so callers can compare sizes without a check of
        // their own.
        return mask.errorList ? mask.errorList->Errors() : std::vector<CAnalysisError*>{};
    }
    // The cast is unchecked, here and in WidthOf: pass only Gerber items, such as the flashes
    // these tests place.
    int Dcode(CDbItem* item) { return static_cast<CDbGerber*>(item)->GetDCode(); }
    int WidthOf(CDbItem* item) { return static_cast<CDbGerber*>(item)->GetItemAperture()->GetWidth(); }
};

TEST_F(SolderMaskChecksTest, EachCheckAtItsThreshold)
{
    CSolderMask s = Settings();
    const int pad = 40000;
    struct Case {
        const char* name;
        int excess;  // 0: exactly at the limit, 1: one unit past it
        int type;
    };
    const Case cases[] = {
        {"alignment", 0, 0},
        {"alignment", 1, 123},
        {"minimum oversize", 0, 0},
        {"minimum oversize", 1, 125},
        {"opening spacing", 0, 0},
        {"opening spacing", 1, 126},
        {"trace spacing", 0, 0},
        {"trace spacing", 1, 127},
    };
    for (const Case& c : cases) {
        NewDesign();
        // NewDesign starts each case afresh, so the type that SetUp gave layer 3 has to be set
        // again.
        Layer(3)->Type = LT_MASK_TOP;
        const std::string name = c.name;
        TestSolderMask mask(s);
        int errors = 0;
        if (name == "alignment") {
            // The opening's centre the tolerance off its pad's, or one more.
            NetFlash(0, 0, 0, Square(pad), 1);
            Flash(3, s.AlignmentTolerance + c.excess, 0, Square(pad + s.DesiredOversize));
            Prepare(mask);
            mask.CheckAlignment(errors);
        } else if (name == "minimum oversize") {
            // Squares: the oversize is exact.
            NetFlash(0, 0, 0, Square(pad), 1);
            // The oversize is the opening's width less the pad's, so one unit off each side costs
            // two. With the default minimum of 10,160 the limit case is 50,160 wide and the
            // failing one 50,158, which is why the error below reports the minimum less 2.
            Flash(3, 0, 0, Square(pad + s.MinimumOversize - 2 * c.excess));
            Prepare(mask);
            mask.CheckMinimumSize(errors);
        } else if (name == "opening spacing") {
            const int opening = pad + s.DesiredOversize;
            // The gap between the openings is the pitch less one opening width, which leaves
            // OpeningSpacing, or one unit less in the failing case.
            const int pitch = opening + s.OpeningSpacing - c.excess;
            for (int i = 0; i < 2; ++i) {
                NetFlash(0, i * pitch, 0, Square(pad), 1 + i);
                Flash(3, i * pitch, 0, Square(opening));
            }
            Prepare(mask);
            mask.CheckOpeningSpacing(errors);
        } else {
            // A trace of another net beside the opening's edge.
            const int opening = pad + s.DesiredOversize;
            NetFlash(0, 0, 0, Square(pad), 1);
            Flash(3, 0, 0, Square(opening));
            const int width = 10000;
            // y is the trace's centre line, so half its width is added to put the trace's near
            // edge, not its centre, at TraceSpacing from the opening. The trace runs far past the
            // opening on both sides, which keeps its round ends out of the measurement.
            const int y = opening / 2 + s.TraceSpacing + width / 2 - c.excess;
            Draw(0, TPt<int>(-200000, y), TPt<int>(200000, y), Round(width), 2);
            Prepare(mask);
            mask.CheckOpeningToTrace(errors);
        }
        const auto found = Errors(mask);
        // This has to be an ASSERT, since the lines below read found[0] and cast it to the class
        // that belongs to the expected type.
        ASSERT_EQ(found.size(), c.type ? 1u : 0u) << c.name << " +" << c.excess;
        if (c.type)
            EXPECT_EQ(found[0]->GetType(), c.type) << c.name;
        if (c.type == 123)
            EXPECT_EQ(static_cast<CSMMisalignmentError*>(found[0])->distance, s.AlignmentTolerance + 1);
        if (c.type == 125)
            EXPECT_EQ(static_cast<CSMMinSizeError*>(found[0])->actual, s.MinimumOversize - 2);
        if (c.type == 126)
            EXPECT_EQ(static_cast<CSMSpacingError*>(found[0])->actual, s.OpeningSpacing - 1);
        if (c.type == 127)
            EXPECT_EQ(static_cast<CSMTraceError*>(found[0])->actual, s.TraceSpacing - 1);
    }
}

TEST_F(SolderMaskChecksTest, TracesOfThePadsOwnNetNeverCountAndOneErrorPerOpening)
{
    CSolderMask s = Settings();
    const int opening = 40000 + s.DesiredOversize;
    NetFlash(0, 0, 0, Square(40000), 7);
    Flash(3, 0, 0, Square(opening));
    // The pad's own trace runs into it.
    Draw(0, TPt<int>(0, 0), TPt<int>(300000, 0), Round(10000), 7);
    TestSolderMask own(s);
    Prepare(own);
    int errors = 0;
    own.CheckOpeningToTrace(errors);
    EXPECT_EQ(errors, 0);

    // Two foreign traces touching the opening: one error.
    Draw(0, TPt<int>(-100000, 20000), TPt<int>(100000, 20000), Round(10000), 8);
    Draw(0, TPt<int>(-100000, -20000), TPt<int>(100000, -20000), Round(10000), 9);
    // A second checker collects the layers again, now with the foreign traces on them. The counter
    // still stands at 0 from the first run, so the 1 below comes from this run alone.
    TestSolderMask foreign(s);
    Prepare(foreign);
    foreign.CheckOpeningToTrace(errors);
    EXPECT_EQ(errors, 1);
    ASSERT_EQ(Errors(foreign).size(), 1u);
    auto* e = static_cast<CSMTraceError*>(Errors(foreign)[0]);
    EXPECT_NE(ResolveItemReference(e->pad), nullptr);
    // FixErrors is off here, so the state stays at 1. The missing-opening test below runs with
    // fixing on and finds 2.
    EXPECT_EQ(e->GetFixState(), 1);
}

TEST_F(SolderMaskChecksTest, AnOpeningInTwoSpacingErrorsGivesTwo)
{
    CSolderMask s = Settings();
    const int opening = 40000 + s.DesiredOversize;
    // Three openings in a line with gaps of 5,000, under the spacing limit. The middle one belongs
    // to both failing pairs, while the outer two are a whole opening and two gaps apart and do not
    // count. The nets are 1, 2 and 3.
    for (int i = -1; i <= 1; ++i) {
        NetFlash(0, i * (opening + 5000), 0, Square(40000), 2 + i);
        Flash(3, i * (opening + 5000), 0, Square(opening));
    }
    TestSolderMask mask(s);
    Prepare(mask);
    int errors = 0;
    mask.CheckOpeningSpacing(errors);
    EXPECT_EQ(errors, 2);
}

TEST_F(SolderMaskChecksTest, MissingOpeningsOnePerRowAndTheirFixes)
{
    CSolderMask s = Settings();
    s.DetectFinePitch = true;
    // The limit equals the pitch of the pads below, measured centre to centre, so a spacing
    // exactly at the limit still makes a row.
    s.FinePitchSpacing = 30000;
    // With this on, the check itself places the openings; no Fix call follows.
    s.FixErrors = true;
    const int padAp = Rect(15000, 60000);
    for (int i = 0; i < 5; ++i)
        Flash(0, i * 30000, 0, padAp);
    Flash(0, kMaskInch, 0, Round(60000));
    TestSolderMask mask(s);
    Prepare(mask);
    int errors = 0;
    mask.CheckMissingOpenings(errors);
    const auto found = Errors(mask);
    ASSERT_EQ(found.size(), 2u);
    auto* row = static_cast<CSMMissingMaskPadError*>(found[0]);
    EXPECT_TRUE(row->isRow);
    EXPECT_EQ(row->oversize, s.DesiredOversize);
    EXPECT_EQ(row->GetFixState(), 2);
    // One common opening for the row and one for the round pad.
    const auto openings = Items(3);
    ASSERT_EQ(openings.size(), 2u);
    // The row's outline (135,000 by 60,000 about its centre) grown by the oversize.
    EXPECT_EQ(openings[0]->GetLocation(), TPt<int>(60000, 0));
    const CAperture* common = static_cast<CDbGerber*>(openings[0])->GetItemAperture();
    EXPECT_NEAR(common->GetWidth(), 135000 + s.DesiredOversize, 2);
    EXPECT_NEAR(common->GetHeight(), 60000 + s.DesiredOversize, 2);
    EXPECT_EQ(openings[1]->GetLocation(), TPt<int>(kMaskInch, 0));
    EXPECT_EQ(WidthOf(openings[1]), 60000 + s.DesiredOversize);
}

TEST_F(SolderMaskChecksTest, WithMaximumErrorsZeroTheFirstErrorEndsTheCheck)
{
    CSolderMask s = Settings();
    s.MaximumErrors = 0;
    for (int i = 0; i < 3; ++i)
        Flash(0, i * kMaskInch, 0, Round(50000));
    TestSolderMask mask(s);
    Prepare(mask);
    int errors = 0;
    // Three pads without openings would give three errors. The first is still recorded before the
    // limit is applied, and a count of 1 then exceeds 0.
    mask.CheckMissingOpenings(errors);
    EXPECT_EQ(Errors(mask).size(), 1u);
    EXPECT_TRUE(mask.MaxErrorsExceeded(errors, "Solder Mask Optimization"));
    EXPECT_EQ(Boxes().back(), "Solder Mask Optimization: The maximum error count of 0 has been exceeded!");
}

TEST_F(SolderMaskChecksTest, AResizeSpacingFixLeavesAnOpeningThatHasLessThanItsShare)
{
    CSolderMask s = Settings();
    // The fix ends with oversizes of 2,000 and 7,680, both under the default minimum of 10,160.
    // The lower minimum keeps that rule out of this test.
    s.MinimumOversize = 1000;
    // Pads 15,000 apart; opening A 2,000 over its pad, B 10,000: 9,000 between them.
    const int pad = Square(40000);
    NetFlash(0, 0, 0, pad, 1);
    NetFlash(0, 55000, 0, pad, 2);
    CDbItem* a = Flash(3, 0, 0, Square(42000));
    CDbItem* b = Flash(3, 55000, 0, Square(50000));
    TestSolderMask mask(s);
    Prepare(mask);
    int errors = 0;
    mask.CheckOpeningSpacing(errors);
    ASSERT_EQ(Errors(mask).size(), 1u);
    auto* e = static_cast<CSMSpacingError*>(Errors(mask)[0]);
    const int dcodeA = Dcode(a);
    EXPECT_EQ(ResizeSpacingFix(*e, nullptr, nullptr, false), 2);
    // The room: 15,000 - 10,160 = 4,840 a side; A keeps its 2,000, B takes 2 x 4,840 - 2,000.
    EXPECT_EQ(Dcode(a), dcodeA);
    ASSERT_EQ(Items(3).size(), 2u);
    // The new gap is 55,000 - 21,000 - 23,840 = 10,160, exactly the required spacing. The opening
    // is read from the layer again, as the fix may have replaced the item that b points to.
    EXPECT_EQ(WidthOf(Items(3)[1]), 40000 + 7680);
    (void)b;

    // Taken back from the error: the old opening, and the error is open again.
    EXPECT_EQ(e->Unfix(), 1);
    EXPECT_EQ(WidthOf(Items(3)[1]), 50000);
}

TEST_F(SolderMaskChecksTest, TouchingPadsCannotBeFixedAndSaySo)
{
    CSolderMask s = Settings();
    const int pad = Square(40000);
    NetFlash(0, 0, 0, pad, 1);
    // The pads are 40,000 wide at a pitch of 40,000, so no room is left between them whatever size
    // the openings take.
    NetFlash(0, 40000, 0, pad, 2);
    Flash(3, 0, 0, Square(60000));
    Flash(3, 40000, 0, Square(60000));
    TestSolderMask mask(s);
    Prepare(mask);
    int errors = 0;
    mask.CheckOpeningSpacing(errors);
    ASSERT_EQ(Errors(mask).size(), 1u);
    // From the navigator: the way is asked (Resize), then the warning.
    HeadlessUiPort().PushAnswer(6);
    EXPECT_EQ(Errors(mask)[0]->Fix(), 0);
    EXPECT_EQ(Boxes().back(), "Warning: Can't fix because electrical pads touch!");
}

TEST_F(SolderMaskChecksTest, FixesFromTheNavigatorAndTheirUndo)
{
    CSolderMask s = Settings();
    NetFlash(0, 0, 0, Square(40000), 1);
    // Each pad carries one defect: this opening is 5,000 off centre against a tolerance of 2,540,
    // the next has an oversize of 2,000 against a minimum of 10,160, and the third pad has no
    // opening at all.
    CDbItem* off = Flash(3, 5000, 0, Square(60000));
    NetFlash(0, kMaskInch, 0, Square(40000), 2);
    CDbItem* small = Flash(3, kMaskInch, 0, Square(42000));
    NetFlash(0, 2 * kMaskInch, 0, Square(40000), 3);
    TestSolderMask mask(s);
    Prepare(mask);
    int errors = 0;
    mask.CheckAlignment(errors);
    mask.CheckMinimumSize(errors);
    mask.CheckMissingOpenings(errors);
    ASSERT_EQ(Errors(mask).size(), 3u);
    // Position and D-code are copied before the fixes run, because they are compared with the
    // layer after the fixes are undone.
    const TPt<int> before = off->GetLocation();
    const int smallDcode = Dcode(small);
    for (CAnalysisError* e : Errors(mask))
        EXPECT_EQ(e->Fix(), 2) << e->GetType();
    const auto fixed = Items(3);
    ASSERT_EQ(fixed.size(), 3u);
    EXPECT_EQ(fixed[0]->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(WidthOf(fixed[1]), 40000 + s.DesiredOversize);
    EXPECT_EQ(fixed[2]->GetLocation(), TPt<int>(2 * kMaskInch, 0));
    // Each taken back from its error, in any order: the layer as it was.
    for (CAnalysisError* e : Errors(mask))
        EXPECT_EQ(e->Unfix(), 1) << e->GetType();
    const auto restored = Items(3);
    // Undoing the missing-opening fix has to remove the opening it added, which brings the count
    // from three back to two.
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0]->GetLocation(), before);
    EXPECT_EQ(Dcode(restored[1]), smallDcode);
}

TEST_F(SolderMaskChecksTest, AMinimumViolationIsAskedOnceAndRememberedForTheSession)
{
    // "Don't Fix" with the box ticked: not asked again, not fixed.
    HeadlessUiPort().PushAnswer(7, true);
    // True means that the violation stands and the fix is to be dropped; false lets the fix go on.
    EXPECT_TRUE(ConfirmMinimumViolation(999, 1000));
    const size_t asked = HeadlessUiPort().Messages().size();
    EXPECT_TRUE(ConfirmMinimumViolation(0, 1000));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), asked);
    // At the minimum nobody is asked.
    EXPECT_FALSE(ConfirmMinimumViolation(1000, 1000));
    // A new session asks again.
    ResetSession();
    // Counted after the reset, so that the difference below is the one new question.
    const size_t fresh = HeadlessUiPort().Messages().size();
    HeadlessUiPort().PushAnswer(6);
    EXPECT_FALSE(ConfirmMinimumViolation(999, 1000));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), fresh + 1);
}

TEST_F(SolderMaskChecksTest, AResizeTraceFixThatFindsNoRoomEndsWithItsMessage)
{
    CSolderMask s = Settings();
    NetFlash(0, 0, 0, Square(40000), 1);
    Flash(3, 0, 0, Square(60000));
    // A foreign trace over the pad's edge: no oversize keeps the spacing.
    Draw(0, TPt<int>(-100000, 20000), TPt<int>(100000, 20000), Round(10000), 2);
    TestSolderMask mask(s);
    Prepare(mask);
    int errors = 0;
    mask.CheckOpeningToTrace(errors);
    ASSERT_EQ(Errors(mask).size(), 1u);
    auto* e = static_cast<CSMTraceError*>(Errors(mask)[0]);
    EXPECT_EQ(ResizeTraceFix(*e, nullptr), 1);
    EXPECT_EQ(Boxes().back(),
              "Solder Mask Spacing Error: Unable to create oversized pad that does not violate minimum trace spacing!");

    // With room: the largest oversize within 10 units that keeps the spacing.
    NewDesign();
    Layer(3)->Type = LT_MASK_TOP;
    NetFlash(0, 0, 0, Square(40000), 1);
    Flash(3, 0, 0, Square(60000));
    // The trace's near edge lies at 28,000 and the opening's at 30,000, so they overlap by 2,000
    // and the check reports an error.
    const int y = 20000 + 8000 + 5000;  // the trace's edge 8,000 from the pad
    Draw(0, TPt<int>(-100000, y), TPt<int>(100000, y), Round(10000), 2);
    TestSolderMask roomy(s);
    Prepare(roomy);
    errors = 0;
    roomy.CheckOpeningToTrace(errors);
    ASSERT_EQ(Errors(roomy).size(), 1u);
    auto* t = static_cast<CSMTraceError*>(Errors(roomy)[0]);
    s.MinimumOversize = 0;
    // The best oversize here, 5,840, is below the default minimum of 10,160, so the minimum
    // recorded in the error is cleared before the fix is asked for.
    t->minimum = 0;
    EXPECT_EQ(ResizeTraceFix(*t, nullptr), 2);
    const int width = WidthOf(Items(3)[0]);
    // 2 x (8,000 - 5,080) = 5,840 at most.
    EXPECT_LE(width, 40000 + 5840);
    // At the full 45,840 the opening's edge is at 22,920, which is 5,080 from the trace. The
    // margin of 40 leaves room for the step of the search.
    EXPECT_GE(width, 40000 + 5840 - 40);
}

}  // namespace
