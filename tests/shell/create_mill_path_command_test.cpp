// Create Mill Path From through the dispatcher: the outline picked as a chain (Automatic) or item
// by item (Interactive, [End] to go on), the side and start points, the path on the NC layer, and
// the cancels between.
#include "ShellFixture.h"

#include "appsvc/PromptLine.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/CreateMillingDialog.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "shell/CreateMillPathCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// Drives the command with points and keys against a stub settings dialog, and checks the prompt,
// the step number, the count of picked items and the path left on the target layer. The tests
// share two draws that meet at a right angle and a set of known milling settings, which a test
// alters before it starts the command. Input moves the command from picking to the side to the
// start point, and a finished path takes it back to picking. The last two tests also check the
// recorder's text, the first of them by replaying it as a macro.
struct MillFromDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // Leaves the dialog untouched, so a run takes the settings the test has put in the design's
    // Milling.
    bool ShowCreateMilling(CCreateMillingDialog&) override { return ok; }
    bool ok = true;
};

class CreateMillPathCommandTest : public shelltest::CommandTest<MillFromDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        CLayer* top = m_table->GetLayer(0);
        // The two draws share the end point (100000, 0), which is what lets one pick in Automatic
        // mode collect both.
        ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(top->AddDraw(TPt<int>(100000, 0), TPt<int>(100000, 100000), 10, 0, 0, 0, false));
        CreateMillingTag& m = GetDesignEnv().Milling;
        // Layers count from 0 here and from 1 in macro text: index 1 is the second layer, recorded
        // as DestLayer 2. The outline stays on index 0, so outline and path never share a layer.
        m.Layer = 1;
        m.Tool = -1;
        m.Mode = 0;
        // With compensation on the command asks for a side; with 0 it goes straight from the picks
        // to the start point.
        m.Compensate = 1;
        m.ConvArcs = 0;
        m.SkipSlots = 0;
        m.DblPath = 0;
        // The largest gap allowed in the outline, in database units; the macro line MAXOUTLINEGAP
        // sets this same field.
        m.Length = 100;
    }
    int MillPaths() const { return m_table->GetLayer(1)->CountItems(false, ITEM_MILL_PATH); }
    // The cast is unchecked, so the last item on the layer must be a mill path. The tests assert
    // that MillPaths() is 1 before they call this.
    const CDbMillPath* LastPath() const { return static_cast<const CDbMillPath*>(m_table->GetLayer(1)->GetLastItem()); }
    void Key(int message, int key) { CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1}); }
};

}  // namespace

TEST_F(CreateMillPathCommandTest, AutomaticPicksTheChainThenTheSideAndTheStart)
{
    ASSERT_TRUE(RunCommandOperation(kCmdCreateMillPathFrom, 0));
    EXPECT_EQ(GetPromptCommand(), "Create Mill From");
    EXPECT_EQ(GetPrompt(), "select item...");
    Type(50000, 0);
    EXPECT_EQ(CreateMillPickedCount(), 2);
    EXPECT_EQ(GetPrompt(), "select side to offset...");
    // The side point lies inside the corner: above the horizontal draw and to the left of the
    // vertical one.
    Type(50000, 50000);
    EXPECT_EQ(GetPrompt(), "select start of path...");
    Type(0, 0);
    ASSERT_EQ(MillPaths(), 1);
    const CMillPath* path = MillPathOf(LastPath());
    ASSERT_NE(path, nullptr);
    // Inside the corner lies left of travel from (0, 0): right compensation reversed the path.
    EXPECT_EQ(path->GetStartPoint(), TPt<int>(100000, 100000));
    // The picked start (0, 0) has become the end. Travelling down from (100000, 100000) and then
    // left to (0, 0) keeps the inside of the corner on the right, which is compensation 2.
    EXPECT_EQ(path->GetEndPoint(), TPt<int>(0, 0));
    EXPECT_EQ(LastPath()->GetCompensation(), 2);
    // Finishing a path does not end the command: it drops the picks and waits for the next
    // outline.
    EXPECT_EQ(CreateMillPickStep(), 0);
    EXPECT_EQ(GetPrompt(), "select item...");
    EXPECT_EQ(CreateMillPickedCount(), 0);
    // With nothing picked, Esc ends the command; with picks held it only drops them, as the next
    // test shows.
    Key(kMsgKeyDown, 27);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "");
}

TEST_F(CreateMillPathCommandTest, WithoutASideTheStartComesNextAndEscForgetsThePicks)
{
    GetDesignEnv().Milling.Compensate = 0;
    ASSERT_TRUE(RunCommandOperation(kCmdCreateMillPathFrom, 0));
    Type(50000, 0);
    EXPECT_EQ(GetPrompt(), "select start of path...");
    // Step 2 is the start point, reached here without the side prompt.
    EXPECT_EQ(CreateMillPickStep(), 2);
    Key(kMsgKeyDown, 27);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(CreateMillPickStep(), 0);
    EXPECT_EQ(CreateMillPickedCount(), 0);
    EXPECT_EQ(GetPrompt(), "select item...");
    EXPECT_EQ(MillPaths(), 0);
    Type(50000, 0);
    // The far end of the chain is as good a start as the near one. Without compensation nothing
    // reverses the path, so it begins where the point was given.
    Type(100000, 100000);
    ASSERT_EQ(MillPaths(), 1);
    EXPECT_EQ(LastPath()->GetCompensation(), 0);
    EXPECT_EQ(MillPathOf(LastPath())->GetStartPoint(), TPt<int>(100000, 100000));
}

TEST_F(CreateMillPathCommandTest, InteractivePicksItemByItemAndEndGoesOnOnlyAfterAPick)
{
    GetDesignEnv().Milling.Mode = 1;
    GetDesignEnv().Milling.Compensate = 0;
    ASSERT_TRUE(RunCommandOperation(kCmdCreateMillPathFrom, 0));
    // [End] with no item picked is ignored and the step stays 0; otherwise the command would go on
    // with an empty outline.
    Key(kMsgKeyUp, kKeyEnd);
    EXPECT_EQ(CreateMillPickStep(), 0);
    Type(50000, 0);
    // One item, although the second draw touches it: this mode does not follow the chain.
    EXPECT_EQ(CreateMillPickedCount(), 1);
    EXPECT_EQ(GetPrompt(), "select next item, [End] to continue.");
    Type(100000, 50000);
    EXPECT_EQ(CreateMillPickedCount(), 2);
    Key(kMsgKeyUp, kKeyEnd);
    EXPECT_EQ(CreateMillPickStep(), 2);
    Type(0, 0);
    EXPECT_EQ(MillPaths(), 1);
}

TEST_F(CreateMillPathCommandTest, CancelledDialogStartsNothing)
{
    dialogs.ok = false;
    // True means only that the command was handled, not that it is now active.
    ASSERT_TRUE(RunCommandOperation(kCmdCreateMillPathFrom, 0));
    EXPECT_FALSE(IsCommandActive());
}

// A recorded run replays to the same path; the block's lines set the settings the run takes.
TEST_F(CreateMillPathCommandTest, TheRecordedBlockReplaysToTheSamePath)
{
    SetMacroRecording(true);
    ASSERT_TRUE(RunCommandOperation(kCmdCreateMillPathFrom, 0));
    Type(50000, 0);
    Type(50000, 50000);
    Type(0, 0);
    // The command is still waiting for another outline at this point, so it has to be ended
    // explicitly.
    EndActiveCommand();
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_NE(recorded.find("CREATEMILLPATHFROM"), std::string::npos) << recorded;
    ASSERT_EQ(MillPaths(), 1);
    // Taken as text because the path itself is deleted on the next line.
    const std::string interactive = MillPathOf(LastPath())->WriteVertexLines(0, 0);
    // With the first path gone, the single path counted after the replay can only come from the
    // macro.
    m_table->GetLayer(1)->DeleteItem(m_table->GetLayer(1)->GetLastItem(), false, false, false);
    ASSERT_EQ(MillPaths(), 0);

    LoadMacroText("MACRO Main\n" + recorded + "ENDMACRO\n", "replay.mac");
    ASSERT_EQ(1, RunMacroByName("Main"));
    EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
    EXPECT_FALSE(IsCommandActive());
    ASSERT_EQ(MillPaths(), 1);
    EXPECT_EQ(MillPathOf(LastPath())->WriteVertexLines(0, 0), interactive);
    EXPECT_EQ(LastPath()->GetCompensation(), 2);

    // The order of the cases matters, since settings carry over from one to the next. The first
    // turns 45 into 45000 and 0.001 into 2540; the second sets 1.5 as 1500 and leaves side 1 and
    // gap 2540 alone. The last two are refused and must leave all of it unchanged.
    const struct {
        const char* lines;
        int compensate, side, angle, gap;
        int error;
    } cases[] = {
        {"COMPENSATION $$COMPENSATION_LEFT\nPLUNGEANGLE 45\nMAXOUTLINEGAP 0.001\n", 1, 1, 45000, 2540, 0},
        {"COMPENSATION $$COMPENSATION_NONE\nPLUNGEANGLE 1.5\n", 0, 1, 1500, 2540, 0},
        {"DESTLAYER 0\n", 0, 1, 1500, 2540, kMacroSyntax},
        {"MAXOUTLINEGAP -1\n", 0, 1, 1500, 2540, kMacroSyntax},
    };
    for (const auto& c : cases) {
        LoadMacroText(std::string("MACRO Main\nCREATEMILLPATHFROM\nDESTLAYER 2\n") + c.lines + "END\nENDMACRO\n",
                      "settings.mac");
        RunMacroByName("Main");
        EXPECT_EQ(LastMacroError(), c.error) << c.lines;
        const CreateMillingTag& m = GetDesignEnv().Milling;
        // DESTLAYER 2 gives index 1 in each case, and the refused DESTLAYER 0 that follows it in
        // the third must not overwrite that.
        EXPECT_EQ(m.Layer, 1) << c.lines;
        EXPECT_EQ(m.Compensate, c.compensate) << c.lines;
        EXPECT_EQ(m.CompSide, c.side) << c.lines;
        EXPECT_EQ(m.PlungeAngle, c.angle) << c.lines;
        EXPECT_EQ(m.Length, c.gap) << c.lines;
    }
}

// The recorded rows: the arc rows only while arcs are converted, SkipSlots only with a side, and
// the note on the points outside Automatic mode.
TEST_F(CreateMillPathCommandTest, TheRecordedRowsFollowTheSwitches)
{
    const struct {
        int convArcs, compensate, side, mode;
        std::vector<const char*> present, absent;
    } cases[] = {
        {0, 0, 0, 0, {"Compensation\t\t$$COMPENSATION_NONE", "DestLayer\t2"},
         {"MinimumArcSegments", "SkipSlots", "# Recording"}},
        {1, 1, 1, 0, {"\tMinimumArcSegments\t4", "Compensation\t\t$$COMPENSATION_LEFT", "SkipSlots\t$$NO"},
         {"# Recording"}},
        {0, 1, 0, 1, {"Compensation\t\t$$COMPENSATION_RIGHT", "GO <selection point>, <compensation point>, <start point>"},
         {"MaxSegmentLength"}},
    };
    for (const auto& c : cases) {
        CreateMillingTag& m = GetDesignEnv().Milling;
        m.ConvArcs = c.convArcs;
        m.Compensate = c.compensate;
        m.CompSide = c.side;
        m.Mode = c.mode;
        GetDesignEnv().UnsegmentArcs.MinimumSegments = 4;
        // Each case is judged on its own recording; a row left from an earlier case would break
        // the checks for absent rows.
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        // No point is given before the command ends, so the rows looked for depend on the settings
        // alone.
        ASSERT_TRUE(RunCommandOperation(kCmdCreateMillPathFrom, 0));
        EndActiveCommand();
        SetMacroRecording(false);
        const std::string text = MacroRecorderState().text;
        for (const char* p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        for (const char* a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
        EXPECT_EQ(text.find("Unhandled"), std::string::npos) << text;
    }
}
