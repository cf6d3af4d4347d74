// GENERATEPARTSTEPS, GETFOOTPRINTCOUNT, DELETEALLPARTS and ADDLAYERTOSTACKUP: their argument
// checks with their texts, and what they leave.
#include "MacroFixture.h"

#include <memory>

#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/Layer.h"
#include "layers/Stackup.h"
#include "model/PartBlock.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Works on a design without parts, whose footprint library the tests fill as they go. Runs within
// one test share that design, so what an earlier step adds is there for the next.
class PartStackupBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    // Presets $st and $n to -1, which none of the commands here report, so that an untouched
    // variable can be told from a result of 0. The lines must end with a newline, since the
    // closing SET follows directly.
    static std::string Body(const std::string& lines)
    {
        return Wrap("SETGLOBAL $st = -1\nSETGLOBAL $n = -1\n" + lines + "SET $st = $$STATUS\n");
    }
    // Looked up on each call rather than kept, so it follows whatever design is in use.
    static CFootPrintLibrary& Library() { return GetFootPrintLibrary(*GetLayerTable()); }
    // Runs a single line and expects a syntax stop whose message contains the text; the message
    // may say more, such as the line number. The design is not reset, so what a test has set up
    // stays in place.
    void ExpectStop(const std::string& line, const std::string& text)
    {
        SCOPED_TRACE(line);
        Run(Body(line + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(text), std::string::npos) << LastMacroErrorMessage();
    }
};

TEST_F(PartStackupBodiesTest, GeneratePartStepsChecksItsListAndTheShapeSet)
{
    ExpectStop("GENERATEPARTSTEPS \"Set1\", 1, 1, 1",
               "GENERATEPARTSTEPS - Invalid parameter list, 1 to 3 parameters required, 4 parameters provided");
    ExpectStop("GENERATEPARTSTEPS \"Set1\"",
               "GENERATEPARTSTEPS: Stencil Shape Sets must be defined before part steps can be generated.");
    // Until now the library had no shape set at all, which is refused before the name is looked
    // at. With one set present the check gets as far as the name, and "Other" fails there.
    Library().shapeSets.push_back(std::make_unique<CStencilShapeSet>("Set1"));
    ExpectStop("GENERATEPARTSTEPS \"Other\", 1", "GENERATEPARTSTEPS: Stencil Shape Set 'Other' is not defined.");
    // A set that exists, three values: it runs; without parts none gets steps.
    Run(Body("GENERATEPARTSTEPS \"Set1\", $$YES, $$NO\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(PartStackupBodiesTest, FootPrintCountNeedsAVariable)
{
    ExpectStop("GETFOOTPRINTCOUNT n", "argument is not a variable");
    Run(Body("GETFOOTPRINTCOUNT $n\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("n"), 0);
    // The status tells whether there was anything to count: 0 with an empty library, 1 with two
    // footprints.
    EXPECT_EQ(Number("st"), 0);
    Library().NewFootPrint()->name = "A";
    Library().NewFootPrint()->name = "B";
    Run(Body("GETFOOTPRINTCOUNT $n\n"));
    EXPECT_EQ(Number("n"), 2);
    EXPECT_EQ(Number("st"), 1);
    // A variable the line makes: a Double.
    Run(Wrap("SETGLOBAL $kept = -1\nGETFOOTPRINTCOUNT $made\nSET $kept = $made\n"));
    // $made exists only inside the macro, so its value is copied to the global $kept to be read
    // after the run.
    EXPECT_EQ(Number("kept"), 2);
}

TEST_F(PartStackupBodiesTest, DeleteAllPartsLeavesNone)
{
    for (int i = 0; i < 3; ++i) {
        auto* part = new CPartBlock(GetLayerTable());
        part->Id = TakeNextPartId();
        part->RefDes = "R" + std::to_string(i);
        // RegisterBlock takes the raw pointer, and nothing in the test deletes it; the count of 3
        // below makes sure there is something to remove.
        GetLayerTable()->RegisterBlock(part);
    }
    ASSERT_EQ(GetLayerTable()->CountPartBlocks(), 3);
    Run(Body("DELETEALLPARTS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetLayerTable()->CountPartBlocks(), 0);
}

TEST_F(PartStackupBodiesTest, AddLayerToStackupRefusesLayersNoneHas)
{
    // Macro layers count from 1, so 0 and -3 lie below the range and 1000 above it.
    for (const char* layer : {"0", "1000", "1.5", "-3"}) {
        // The message shows the number as the command took it: 1.5 is rounded to 2, and even then
        // the fraction is refused rather than read as layer 2.
        const std::string shown = std::string(layer) == "1.5" ? "2" : layer;
        ExpectStop(std::string("ADDLAYERTOSTACKUP ") + layer + ", 0.001, \"FR4\", \"Green\", \"Signal\"",
                   "AddLayerToStackup - invalid layer \"" + shown + "\" specified");
    }
    // A layer without a stack-up to join: nothing done, 0.
    Run(Body("ADDLAYERTOSTACKUP 1, 0.001, \"FR4\", \"Green\", \"Signal\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    ExpectStop("ADDLAYERTOSTACKUP 1, 0.001, \"FR4\"", "parameters required");

    // With a stack-up group: added (2) with the thickness in database units, then already there (1).
    GetLayerTable()->GetLayer(0)->SetLyrName("L1");
    auto* stackup = new pxdb::CStackup("Board", 157480, 0, 0, pxdb::kMeasuredLaminate, nullptr);
    SetDesignStackup(stackup);
    auto* group = new pxdb::CStackupGroup("Main", 0, 0, 0, nullptr);
    stackup->groups.AddTail(group);
    // Both calls stand in one run; $n catches the first status before the second call overwrites
    // it, and Body puts the second into $st.
    Run(Body("ADDLAYERTOSTACKUP 1, 0.012, \"FR4\", \"Green\", \"DIELCORE\"\nSET $n = $$STATUS\n"
             "ADDLAYERTOSTACKUP 1, 0.012, \"FR4\", \"Green\", \"DIELCORE\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("n"), 2);
    EXPECT_EQ(Number("st"), 1);
    // Still one layer after two calls, so the repeat added no duplicate. It is an ASSERT because
    // GetHead below needs an entry.
    ASSERT_EQ(group->layers.GetCount(), 1);
    // 0.012 inch times 2540000 units per inch.
    EXPECT_EQ(group->layers.GetHead()->value->thickness, 30480);
    ResetDesignStackup();
}

}  // namespace
