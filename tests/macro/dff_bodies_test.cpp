// DFFACIDTRAP and DFFCOPPERSLIVER on small layers: the pass of each call, the run it leaves, the
// ignored-error lists and the result variable, and the argument checks.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"

namespace {

// The fixture gives the analysis setup one pass, DEFAULT, and an error limit of 100, so that a
// test can see whether a DFF command puts the setup back. The first two layers are top layers, and
// a test adds a Notch or a Strip to get exactly one error. RunNames and ListNames show the results
// in the order they were added.
class DffBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        GetLayerTable()->GetLayer(0)->Type = LT_TOP;
        GetLayerTable()->GetLayer(1)->Type = LT_TOP;
        AnalysisSetup().AddPass("DEFAULT");
        AnalysisSetup().currentPass = 0;
        AnalysisSetup().maxErrors = 100;
    }
    // A copper block with a notch 4000 wide and 30000 deep: one acid trap at 8 thou.
    static void Notch(int layer)
    {
        CDbPoly poly;
        // The notch opens from x 48000 to 52000 at the top edge and ends in a tip at (50000,
        // 20000). Its angle is about 7.6 degrees, under the 45 the tests ask for, and its 4000
        // width is under 8 thou, 20320 units. The last corner repeats the first to close the
        // outline.
        for (const TPt<int>& p : std::vector<TPt<int>>{{0, 0}, {100000, 0}, {100000, 50000}, {52000, 50000},
                                                      {50000, 20000}, {48000, 50000}, {0, 50000}, {0, 0}})
            poly.AppendCorner(CPolyCrn(p.x, p.y, false, false));
        ASSERT_TRUE(GetLayerTable()->GetLayer(layer)->AddItem(&poly, 0, false, false));
    }
    // A strip 2000 wide: one copper sliver at 8 thou.
    static void Strip(int layer)
    {
        // 2000 units are less than 0.001 inch, far below the 20320 of the check.
        CDbPoly poly(0, 0, 2000, 50000);
        ASSERT_TRUE(GetLayerTable()->GetLayer(layer)->AddItem(&poly, 0, false, false));
    }
    static std::vector<std::string> RunNames()
    {
        std::vector<std::string> names;
        for (CAnalysisErrorRun* r : AnalysisResults().runs)
            names.push_back(r->GetName());
        return names;
    }
    static std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (CAnalysisErrorList* l : AnalysisResults().lists)
            names.push_back(l->GetName());
        return names;
    }
};

}  // namespace

TEST_F(DffBodiesTest, EachCallRunsInAPassOfItsOwnAndLeavesARunWithItsErrors)
{
    Notch(0);
    Strip(1);
    // The status is copied after each command, as the next one overwrites it. The same layer is
    // checked twice to show that a second call finds the trap again and does not add to the first
    // call's run.
    Run(Wrap("DFFACIDTRAP 1, 0.008, 45\nSETGLOBAL $first = $$STATUS\nDFFACIDTRAP 1, 0.008, 45\n"
             "SETGLOBAL $second = $$STATUS\nDFFCOPPERSLIVER 2, 0.008\nSETGLOBAL $sliver = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("first"), 1);
    EXPECT_EQ(Number("second"), 1);
    EXPECT_EQ(Number("sliver"), 1);
    // Each command numbers its own calls, so the sliver run starts at 1 after two acid trap runs.
    EXPECT_EQ(RunNames(), (std::vector<std::string>{"DFFAcidTrap_1", "DFFAcidTrap_2", "DFFCopperSliver_1"}));
    ASSERT_EQ(AnalysisResults().runs[0]->Passes().size(), 1u);
    const CAnalysisPass& pass = *AnalysisResults().runs[0]->Passes()[0];
    EXPECT_STREQ(pass.GetName(), "DFFAcidTrap_1");
    ASSERT_EQ(pass.GetErrorCount(), 1);
    // The cast gives null for an error of another class, which the ASSERT below catches before the
    // fields are read.
    auto* trap = dynamic_cast<CDFFAcidTrapError*>(pass.Errors().GetAt(0));
    ASSERT_NE(trap, nullptr);
    // The error carries the limits of the call: 0.008 inch is 20320 units, and 45 degrees are kept
    // as 45000 thousandths.
    EXPECT_EQ(trap->size, 20320);
    EXPECT_EQ(trap->angle, 45000);
    EXPECT_EQ(AnalysisResults().runs[2]->Passes()[0]->Errors().GetAt(0)->GetType(), 80);
    // The setup is as it was: its one pass current, its error limit back.
    EXPECT_EQ(AnalysisSetup().GetPassCount(), 1);
    EXPECT_EQ(AnalysisSetup().currentPass, 0);
    EXPECT_EQ(AnalysisSetup().maxErrors, 100);
    EXPECT_TRUE(AnalysisSetup().GetPass(0)->Errors().IsEmpty());
    // The counters start again with a new session.
    Restart();
    // The session starts without a design, so the layer type and the notch are set up again before
    // the command can find anything.
    UseDesign();
    GetLayerTable()->GetLayer(0)->Type = LT_TOP;
    Notch(0);
    Run(Wrap("DFFACIDTRAP 1, 0.008, 45\n"));
    EXPECT_EQ(RunNames(), (std::vector<std::string>{"DFFAcidTrap_1"}));
}

TEST_F(DffBodiesTest, ACleanLayerLeavesNoRun)
{
    // Layer 1 holds no items here. $found starts at -5, so the 0 read later shows that the command
    // wrote its result variable even with nothing to report.
    Run(Wrap("SETGLOBAL $found = -5\nDFFACIDTRAP 1, 0.008, 45, $found\nSETGLOBAL $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 0);
    EXPECT_EQ(Number("found"), 0);
    EXPECT_TRUE(AnalysisResults().runs.empty());
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(DffBodiesTest, IgnoredEntriesTakeTheirErrorsAndThoseMatchingNothingAreListed)
{
    Notch(0);
    // Run once to learn the trap, then ignore it: the next run finds it ignored.
    Run(Wrap("DFFACIDTRAP 1, 0.008, 45\n"));
    ASSERT_EQ(AnalysisResults().runs.size(), 1u);
    CAnalysisError* trap = AnalysisResults().runs[0]->Passes()[0]->Errors().GetAt(0);
    // The error is taken out of its run and the same object goes into the ignored list on the next
    // line, so it has to survive the removal.
    ASSERT_TRUE(AnalysisResults().runs[0]->RemoveError(trap, false));
    ASSERT_TRUE(IgnoreError(AnalysisResults(), trap));
    Run(Wrap("SETGLOBAL $found = -5\nDFFACIDTRAP 1, 0.008, 45, $found\nSETGLOBAL $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 0);
    // The result variable counts the ignored entry that was matched, while the status counts the
    // errors that remain, here none.
    EXPECT_EQ(Number("found"), 1);
    // This is still the run of the first call; the second call left none.
    EXPECT_EQ(AnalysisResults().runs.size(), 1u);
    EXPECT_TRUE(AnalysisResults().lists.empty());

    // An entry of the type far from anything: its list, and -1.
    CAnalysisError* far = CreateAnalysisError(79);
    // The copper block ends at 100000, so an entry at 900000 matches nothing on the layer.
    far->SetExtents(TRct<int>(900000, 900000, 901000, 901000));
    ASSERT_TRUE(IgnoreError(AnalysisResults(), far));
    Run(Wrap("SETGLOBAL $found = -5\nDFFACIDTRAP 1, 0.008, 45, $found\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // One entry without a match is enough for -1, although the other entry still matches the
    // notch.
    EXPECT_EQ(Number("found"), -1);
    // The number is 3 because the second call was counted too, although it left neither a run nor
    // a list.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"DFFAcidTrap_3_IgnoredErrorsNotFound"}));
    ASSERT_EQ(AnalysisResults().lists[0]->GetCount(), 1);
    EXPECT_EQ(AnalysisResults().lists[0]->GetAt(0)->GetType(), 79);
}

TEST_F(DffBodiesTest, BadArgumentsStopTheMacroAndLeaveTheSetupAlone)
{
    struct Case {
        const char* line;
        const char* text;
    };
    // The rows cover too few and too many parameters, a result that is an expression and so has
    // nowhere to be stored, layers below and above the valid range, a negative size and an angle
    // far too large.
    for (const Case& c : {Case{"DFFACIDTRAP 1, 0.008", "DFFACIDTRAP: 3 or 4 parameters required"},
                          Case{"DFFACIDTRAP 1, 0.008, 45, $v, 2", "DFFACIDTRAP: 3 or 4 parameters required"},
                          Case{"DFFCOPPERSLIVER 1", "DFFCOPPERSLIVER: 2 or 3 parameters required"},
                          Case{"DFFCOPPERSLIVER 1, 0.008, 1 + 2", "DFFCOPPERSLIVER: the result must be a variable"},
                          Case{"DFFACIDTRAP 0, 0.008, 45", "DFFACIDTRAP: Invalid layer number"},
                          Case{"DFFCOPPERSLIVER 999, 0.008", "DFFCOPPERSLIVER: Invalid layer number"},
                          Case{"DFFCOPPERSLIVER 1, -0.008", "DFFCOPPERSLIVER: Invalid size"},
                          Case{"DFFACIDTRAP 1, 0.008, 1e12", "DFFACIDTRAP: Invalid angle"}}) {
        SCOPED_TRACE(c.line);
        Run(Wrap("SET $v = 0\n" + std::string(c.line) + "\nSETGLOBAL $after = 1\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(Logged(std::string("Syntax error at line: 3 - ") + c.text)) << ::testing::PrintToString(LogTexts());
        // -1 means that the variable does not exist: the SETGLOBAL after the bad line never ran.
        EXPECT_EQ(FindMacroVariable("after"), -1);
        // Neither a pass of the command's own nor a changed error limit may stay behind after a
        // refused call.
        EXPECT_EQ(AnalysisSetup().GetPassCount(), 1);
        EXPECT_EQ(AnalysisSetup().maxErrors, 100);
    }
}
