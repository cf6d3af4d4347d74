// The layer-to-layer registration check: a layer's flashes against the pass's drill hits, its
// error record and its fix, which moves the layer with Align Layer in the error's own undo frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "analysis/dff/DffFixes.h"
#include "apertures/ApShapes.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "commands/UndoFixture.h"
#include "commands/add/AlignLayer.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/tools/NCToolTable.h"

namespace {

// This is 0.001 inch, at 2540000 units to the inch.
constexpr int kRegTolerance = 2540;

class CTestLayerAlign final : public ILayerAlign {
public:
    // The two items' own locations serve as the points to bring together. Any result other than
    // Moved counts as failure, including one where nothing had to move.
    bool AlignLayer(const CDbItem& base, CLayer& layer, const CDbItem& item) override
    {
        return AlignLayerToBase(base, base.GetLocation(), layer, item, item.GetLocation()) == AlignResult::Moved;
    }
};

class DffRegistrationTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetNcTools(&m_tools);
        SetNcItems(&ProgramNcItemKinds());
        SetAnalysisFixUndo(&AnalysisFixUndo());
        SetDffFix(&ProgramDffFix());
        // The fix reaches Align Layer through this port, so without it the error could not move
        // the layer.
        SetLayerAlign(&m_align);
        Apertures().SetAperture(10, new CApRound(5000));
        Layer(0)->Type = LT_NC;
        // Drills() places its hits with tool number 1, which therefore has to exist in the layer's
        // table.
        Layer(0)->GetNCToolTable()->AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
        Layer(1)->Type = LT_TOP;
        Layer(2)->Type = LT_BOTTOM;
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
        m_setup.GetPass(0)->drillLayer = 0;
    }
    void TearDown() override
    {
        // The ports point at members of this fixture, so they are unset, in reverse order, before
        // those members go.
        SetLayerAlign(nullptr);
        SetDffFix(nullptr);
        SetAnalysisFixUndo(nullptr);
        SetNcItems(nullptr);
        SetNcTools(nullptr);
        UndoTest::TearDown();
    }
    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }
    // A pattern of drills, and of flashes shifted by (dx, dy) on the layer.
    std::vector<TPt<int>> Pattern(int n) const
    {
        // Point 1, for example, is (201000, 247000). The remainder of x by 50000 is i * 1000, so
        // up to 50 points all differ in x, and the layout is the same on every run.
        std::vector<TPt<int>> out;
        for (int i = 0; i < n; ++i)
            out.push_back(TPt<int>((i * 37 % 11) * 50000 + i * 1000, (i * 53 % 7) * 60000 + (i % 3) * 7000));
        return out;
    }
    void Drills(const std::vector<TPt<int>>& at)
    {
        for (const TPt<int>& p : at)
            ASSERT_TRUE(Layer(0)->AddDrill(p, 1, 1, 0, 0, 0, false));
    }
    void Flashes(int layer, const std::vector<TPt<int>>& at, int dx, int dy)
    {
        for (const TPt<int>& p : at)
            ASSERT_TRUE(Layer(layer)->AddFlash(TPt<int>(p.x + dx, p.y + dy), 10, 0, 0, 0, false));
    }
    bool Run(int layer, int tolerance = kRegTolerance)
    {
        bool aborted = false;
        // The abort flag is dropped here. The test that needs it calls the check itself.
        return CheckLayerRegistration(m_setup, layer, tolerance, aborted);
    }
    CDFFLyr2LyrRegError* Error() { return dynamic_cast<CDFFLyr2LyrRegError*>(Pass().Errors().GetAt(0)); }

    CNcToolLibrary m_tools;
    CTestLayerAlign m_align;
    CAnalysisSetup m_setup;
};

TEST_F(DffRegistrationTest, AShiftWithinTheToleranceIsRegistered)
{
    Drills(Pattern(20));
    // The shift is exactly the tolerance, which pins the limit: equal still counts as registered.
    Flashes(1, Pattern(20), kRegTolerance, 0);
    ASSERT_TRUE(Run(1));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
    EXPECT_EQ(GetPromptCommand(), "Layer Registration:");
    // The prompt counts layers from 1, so layer 1 against drill layer 0 reads as 2 to 1.
    EXPECT_EQ(GetPrompt(), "2 to 1:");
}

TEST_F(DffRegistrationTest, AShiftBeyondTheToleranceIsOneFixableErrorAndItsFixPutsTheLayerOnTheDrills)
{
    // This is 0.005 inch. The description gives the move that cures the error, not the shift
    // found, hence its -0.00500.
    const int d = 12700;
    Drills(Pattern(20));
    Flashes(2, Pattern(20), d, 0);
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(GetPrompt(), "3 to 1:");
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    CDFFLyr2LyrRegError* e = Error();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->congruence, 100);
    EXPECT_EQ(e->GetFixState(), 1);
    EXPECT_EQ(e->GetDescription(1), std::string("To Align ") + Layer(2)->GetName() + " to " + Layer(0)->GetName() +
                                         ":  Offset by -0.00500, 0.00000 for 100% congruance");
    // The record goes round.
    const std::string file = e->FormatData(true);
    // Writing, reading and writing again must give the same text, so nothing the record holds is
    // lost on the way.
    CDFFLyr2LyrRegError read;
    read.ReadData(file.c_str());
    EXPECT_EQ(read.FormatData(true), file);
    EXPECT_TRUE(read.Matches(*e));

    ASSERT_EQ(e->Fix(), 2);
    // Item i is compared with point i, so the move must also leave the flashes in their slots.
    const std::vector<TPt<int>> pattern = Pattern(20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Layer(2)->GetItem(i)->GetLocation(), pattern[static_cast<size_t>(i)]) << i;
    // The old error is removed first, so that the count after the second run speaks for that run
    // alone.
    Pass().Errors().DeleteErrors();
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffRegistrationTest, UndoFixPutsTheLayerBack)
{
    Drills(Pattern(12));
    Flashes(1, Pattern(12), 0, 10000);
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    ASSERT_EQ(Error()->Fix(), 2);
    // Unfix returns the layer to its shifted place, 10000 off in y, and not to the drills. The
    // error is fixable again.
    EXPECT_EQ(Error()->Unfix(), 1);
    const std::vector<TPt<int>> pattern = Pattern(12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Layer(1)->GetItem(i)->GetLocation(), TPt<int>(pattern[size_t(i)].x, pattern[size_t(i)].y + 10000));
}

TEST_F(DffRegistrationTest, TheToleranceIsAManhattanLength)
{
    // The sum of both shifts is 3580, over 2540, while the straight distance is about 2531 and
    // under it. An error therefore proves that the sum is what counts.
    const int d = 1790;  // 2d beyond the tolerance, d times root 2 within it
    ASSERT_GT(2 * d, kRegTolerance);
    ASSERT_LE(d * std::sqrt(2.0), kRegTolerance);
    Drills(Pattern(20));
    Flashes(1, Pattern(20), d, d);
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    EXPECT_EQ(Error()->GetFixState(), 1);
}

TEST_F(DffRegistrationTest, NinetyFourPercentIsAnUnfixableErrorEvenInPlace)
{
    std::vector<TPt<int>> pattern = Pattern(50);
    // The drills are placed before the pattern is altered, so the flashes alone get the stray
    // points.
    Drills(pattern);
    for (int i = 0; i < 3; ++i)
        pattern[static_cast<size_t>(i)] = TPt<int>(-900000 - i * 123457, -700000 - i * 98765);
    Flashes(1, pattern, 0, 0);
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    // 47 of 50 points match, which is 94 percent. That is one below the share that passes, so
    // there is an error even without a shift, and no move could cure it.
    EXPECT_EQ(Error()->congruence, 94);
    EXPECT_EQ(Error()->GetFixState(), 0);
}

TEST_F(DffRegistrationTest, NinetyFivePercentIsRegisteredInPlaceAndFixableWhenShifted)
{
    std::vector<TPt<int>> pattern = Pattern(20);
    Drills(pattern);
    // With one stray, 19 of 20 points match, which is exactly the 95 percent that passes.
    pattern[0] = TPt<int>(-900000, -700000);  // 19 of 20 on the drills
    struct Case {
        int shift;
        int errors;
    };
    for (const Case c : {Case{0, 0}, Case{12700, 1}}) {
        Layer(1)->Clear(false);
        Pass().Errors().DeleteErrors();
        Flashes(1, pattern, c.shift, 0);
        // At shift 0 the one stray is tolerated. At 12700 the other 19 points agree on one move,
        // so the error can be fixed.
        ASSERT_TRUE(Run(1));
        ASSERT_EQ(Pass().GetErrorCount(), c.errors) << c.shift;
        if (c.errors) {
            EXPECT_EQ(Error()->congruence, 95);
            EXPECT_EQ(Error()->GetFixState(), 1);
        }
    }
}

TEST_F(DffRegistrationTest, TenPointsTolerateTwoMisses)
{
    struct Case {
        int moved, congruence;
    };
    Layer(3)->Type = LT_NC;
    Layer(3)->GetNCToolTable()->AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
    for (const Case c : {Case{2, 80}, Case{3, 0}}) {
        // Each case has its own pair of layers, 0 with 1 and 3 with 4, so nothing has to be
        // cleared between them.
        const int drills = c.moved == 2 ? 0 : 3, flashes = c.moved == 2 ? 1 : 4;
        Pass().Errors().DeleteErrors();
        Pass().drillLayer = drills;
        std::vector<TPt<int>> pattern = Pattern(10);
        for (const TPt<int>& p : pattern)
            ASSERT_TRUE(Layer(drills)->AddDrill(p, 1, 1, 0, 0, 0, false));
        for (int i = 0; i < c.moved; ++i)
            pattern[static_cast<size_t>(i)] = TPt<int>(-900000 - i * 123457, -700000 - i * 98765);
        Flashes(flashes, pattern, 0, 0);
        ASSERT_TRUE(Run(flashes));
        ASSERT_EQ(Pass().GetErrorCount(), 1) << c.moved;
        // Two misses in ten still give a match, reported as 80 percent. With three the match is
        // given up, and the result is 0, not 70. Both cases are errors.
        EXPECT_EQ(Error()->congruence, c.congruence) << c.moved;
    }
}

TEST_F(DffRegistrationTest, CoincidentDrillsEndAndAreRegistered)
{
    std::vector<TPt<int>> same(20, TPt<int>(100000, 100000));
    Drills(same);
    Flashes(1, same, 0, 0);
    // All points share one spot and the tolerance is 0, so no distance between points can tell
    // them apart. The check must still come to an end.
    ASSERT_TRUE(Run(1, 0));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffRegistrationTest, AUserAbortEndsTheCheckWithoutAnError)
{
    Drills(Pattern(20));
    Flashes(1, Pattern(20), 12700, 0);
    BeginAbortCheck(true);
    // The abort is already set when the check starts. The shift of 12700 would otherwise give an
    // error, so an empty list shows that the check stopped.
    MarkAborted(true);
    bool aborted = false;
    EXPECT_FALSE(CheckLayerRegistration(m_setup, 1, kRegTolerance, aborted));
    // The abort state is global, so it is cleared here, or it would stop checks in later tests.
    EndAbortCheck(true);
    ClearAbort();
    EXPECT_TRUE(aborted);
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffRegistrationTest, WithoutDrillsOrFlashesOrDrillLayerNothingIsReported)
{
    // The flashes are shifted by more than the tolerance, so the empty result comes from the
    // missing drills and not from a match.
    Flashes(1, Pattern(5), 9999, 0);
    ASSERT_TRUE(Run(1));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
    Drills(Pattern(5));
    // Drills are there now, but -1 names no drill layer. The check succeeds with nothing to
    // compare.
    Pass().drillLayer = -1;
    ASSERT_TRUE(Run(1));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

}  // namespace
