// The dispatcher around every command: the interactive command it ends, the current and last
// command numbers, the NC-only refusal, the user menu, and operations that are not there yet.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"
#include "shell/FrameState.h"
#include "shell/ShellOperations.h"
#include "macro/MacroRecorder.h"
#include "model/Highlights.h"
#include "view/Highlights.h"
#include "view/ZoomPan.h"

#include <optional>

namespace {

using shelltest::ShellTest;

// What the end callbacks of the test's interactive commands saw, and how many boxes had been
// shown when they ran.
std::vector<std::intptr_t> g_ends;
std::vector<size_t> g_boxesAtEnd;
// Both lists grow by one with each call, so entries at the same index belong to the same end. It
// also clears the current number, as the tests expect CurrentCommand() to be -1 once a command has
// ended.
void RecordEnd(std::intptr_t argument)
{
    g_ends.push_back(argument);
    g_boxesAtEnd.push_back(HeadlessUiPort().Messages().size());
    SetCurrentCommand(-1);
}

// Fixture for dispatching commands by number. Register swaps a program operation for one that
// notes its call in "ran", and StartCommand puts a command in progress whose end shows up in
// g_ends. The tests then call DispatchCommand and compare both with the current and last command
// numbers.
class DispatcherTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // These lists are globals shared by all tests of the process, so entries of the test
        // before have to go.
        g_ends.clear();
        g_boxesAtEnd.clear();
    }
    void TearDown() override
    {
        // The program's own operations come back for the tests that run after these in one process.
        for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it)
            RegisterCommandOperation(it->first, it->second);
        ShellTest::TearDown();
    }
    // An operation that records its argument; interactive ones leave a command in the slot.
    void Register(int number, bool interactive = false)
    {
        // The present operation is saved before it is replaced; the other way round the test's own
        // would be saved and put back.
        m_replaced.emplace_back(number, CommandOperationOf(number));
        // The operation keeps a pointer to this fixture, one more reason why TearDown has to
        // replace it before the fixture is gone.
        RegisterCommandOperation(number, [this, number, interactive](int argument) {
            ran.push_back({number, argument});
            // The 0 after RecordEnd is the argument the callback gets, which is why g_ends shows a
            // 0 for each command ended.
            if (interactive)
                SetActiveCommand(RecordEnd, 0, nullptr, 0);
        });
    }
    // Puts a command in progress by hand, without going through DispatchCommand, so that a test's
    // own dispatch is the first one it makes.
    void StartCommand(int number)
    {
        SetCurrentCommand(number);
        SetActiveCommand(RecordEnd, 0, nullptr, 0);
    }

    // Numbers with the operation they had before. TearDown goes through them backwards: for a
    // number registered twice the second entry holds the test's first operation and the first
    // entry the program's, so the program's is put back last.
    std::vector<std::pair<int, CommandOperation>> m_replaced;
    std::vector<std::pair<int, int>> ran;
};

TEST_F(DispatcherTest, MinusOneCancelsTheCommandInProgress)
{
    StartCommand(1280);
    // The result is 0 although a command was ended; the cancelling itself runs no operation.
    EXPECT_EQ(DispatchCommand(-1), 0);
    EXPECT_EQ(g_ends, (std::vector<std::intptr_t>{0}));
    EXPECT_EQ(IsCommandActive(), 0);
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(LastCommandIssued(), -1);
}

TEST_F(DispatcherTest, ViewCommandLeavesTheCommandRunning)
{
    StartCommand(1280);
    // Command 505 switches the highlights, and the changed value proves that it ran while the draw
    // command stayed in its slot.
    const int highlights = GetDesignEnv().Highlights;
    EXPECT_EQ(DispatchCommand(505), 1);
    EXPECT_TRUE(g_ends.empty());
    EXPECT_EQ(IsCommandActive(), 1);
    EXPECT_EQ(CurrentCommand(), 1280);
    EXPECT_NE(GetDesignEnv().Highlights, highlights);
    EXPECT_EQ(views, (std::vector<ViewOp>{ViewOp::Redraw}));
}

// The data pointer is the address of a counter, so each entry of the table counts its own calls.
// The other arguments are ignored.
void CountCalls(void* data, int, int, int) { ++*static_cast<int*>(data); }

TEST_F(DispatcherTest, HighlightCommandsToggleAndClearTheTable)
{
    int colour = 1, first = 0, group = 0, last = 0;
    IHighlights& table = Highlights();
    table.AddHighlightProc(CountCalls, &first, &colour);
    // The slot number is kept to mark this entry as the select group's, the one that must survive
    // the clearing below.
    const int groupSlot = table.AddHighlightProc(CountCalls, &group, &colour);
    table.AddHighlightProc(CountCalls, &last, &colour);
    table.SetSelectGroupSlot(groupSlot);
    GetDesignEnv().Highlights = 1;
    // View > Highlights hides them all: the redraw calls none.
    EXPECT_EQ(DispatchCommand(505), 1);
    EXPECT_EQ(GetDesignEnv().Highlights, 0);
    for (const tagHIGHLIGHTPROC& e : HighlightTable())
        EXPECT_EQ(e.enabled, 0);
    // Calls the table the way a redraw would. Entries that are not enabled are passed over, so the
    // three counters stay at 0.
    table.CallAllHighlightProcs(-2, 1, 13);
    EXPECT_EQ(first + group + last, 0);
    EXPECT_EQ(DispatchCommand(505), 1);
    EXPECT_EQ(GetDesignEnv().Highlights, 1);
    // View > Clear Highlights keeps the select group's and redraws.
    views.clear();
    EXPECT_EQ(DispatchCommand(2690), 1);
    // Of the three entries the first and the last are gone. The next check makes sure that the one
    // left is still at the slot of the group.
    EXPECT_EQ(CountHighlightProcs(), 1);
    EXPECT_TRUE(table.IsHighlightProcData(groupSlot, &group));
    EXPECT_EQ(views, (std::vector<ViewOp>{ViewOp::Redraw}));
    // Ctrl+H, the hot-key action, does the same.
    table.AddHighlightProc(CountCalls, &first, &colour);
    EXPECT_EQ(RunHotKeyOperation(54), 1);
    EXPECT_EQ(CountHighlightProcs(), 1);
    // A new design empties the table: its items are gone.
    NewDesignDataReset();
    // The entries point at counters local to this test, so the table must not keep any of them
    // after it returns.
    EXPECT_TRUE(HighlightTable().empty());
}

TEST_F(DispatcherTest, NcOnlyCommandRefusedOnAnotherLayerAfterEndingTheCommand)
{
    // Interactive, so that the accepted run further down leaves its number current.
    Register(1290, true);
    GetDesignEnv().ActiveLayer = 0;
    StartCommand(1280);
    // The refusal still returns 1: the command was known and handled, even though its operation
    // did not run.
    EXPECT_EQ(DispatchCommand(1290), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "Warning");
    EXPECT_EQ(Boxes()[0].request.text, "Active layer must have a layer type of \"NC\".");
    EXPECT_EQ(Boxes()[0].request.icon, MsgIcon::Warning);
    // The running command ended before the box.
    EXPECT_EQ(g_boxesAtEnd, (std::vector<size_t>{0}));
    // The draw command is already ended by now and the refused one never began, so no number is
    // current.
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(CurrentCommand(), -1);

    // Layer 1 is of type NC, so the same number now reaches its operation and stays current as the
    // command waits.
    GetDesignEnv().ActiveLayer = 1;
    EXPECT_EQ(DispatchCommand(1290), 1);
    EXPECT_EQ(ran, (std::vector<std::pair<int, int>>{{1290, 0}}));
    EXPECT_EQ(CurrentCommand(), 1290);
    EXPECT_EQ(LastCommandIssued(), 1290);
}

TEST_F(DispatcherTest, TextOnAnNcLayerIsDrilledText)
{
    Register(1292);
    Register(1360);
    // The number dispatched is 1360 both times. On layer 1 the operation of 1292 runs in its
    // place, on layer 0 its own.
    for (auto [layer, expected] : {std::pair{1, 1292}, {0, 1360}}) {
        ran.clear();
        GetDesignEnv().ActiveLayer = layer;
        EXPECT_EQ(DispatchCommand(1360), 1);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran[0].first, expected);
    }
}

TEST_F(DispatcherTest, OperationsGetTheirArgument)
{
    struct Case {
        int number;
        int argument;
    };
    // The first four operations are handed their own command number, which lets one function serve
    // several commands; the last two get 0.
    const Case cases[] = {{1260, 1260}, {2665, 2665}, {2140, 2140}, {2580, 2580}, {1400, 0}, {2200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Register(c.number);
        ran.clear();
        EXPECT_EQ(DispatchCommand(c.number), 1);
        EXPECT_EQ(ran, (std::vector<std::pair<int, int>>{{c.number, c.argument}}));
    }
}

TEST_F(DispatcherTest, CurrentNumberStaysWhileTheCommandWaits)
{
    Register(1280, true);
    Register(1400, false);
    EXPECT_EQ(DispatchCommand(1280), 1);
    EXPECT_EQ(CurrentCommand(), 1280);
    EXPECT_EQ(DispatchCommand(1400), 1);
    // The draw command was ended by the next command, which left nothing behind.
    EXPECT_EQ(g_ends, (std::vector<std::intptr_t>{0}));
    // Command 1400 finishes at once and leaves nothing in the slot, so no number is current, while
    // the last command issued still names it.
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(LastCommandIssued(), 1400);
}

TEST_F(DispatcherTest, NumbersWithoutOperationEndTheCommandAndSaySo)
{
    struct Case {
        int number;
        const char* logged;  // null: nothing logged
    };
    // The text is searched for in the log, so part of a line is enough. The two numbers without a
    // text must leave the log empty.
    const Case cases[] = {
        {1950, "Command 1950 \"FileSend\" (application shell) is not available."},
        {2670, "Command 2670 \"ToolsVent\""},
        {1661, nullptr},  // FileExit has a name but no operation
        {4000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        StartCommand(1280);
        g_ends.clear();
        ResetLogList();
        EXPECT_EQ(DispatchCommand(c.number), 0);
        EXPECT_EQ(g_ends, (std::vector<std::intptr_t>{0}));
        EXPECT_EQ(CurrentCommand(), -1);
        // The number counts as issued although nothing ran for it, and the command in progress was
        // ended for it too.
        EXPECT_EQ(LastCommandIssued(), c.number);
        if (c.logged)
            EXPECT_TRUE(LogHas(c.logged));
        else
            EXPECT_EQ(LogEntryCount(), 0u);
    }
}

TEST_F(DispatcherTest, DocumentModifiedFollowsTheDesign)
{
    Register(1400);
    // The document's flag is brought up to date by a dispatch, so each change here is followed by
    // a command before the flag is read.
    m_table->GetLayer(3)->modified = 1;
    DispatchCommand(1400);
    EXPECT_TRUE(IsDocumentModified());
    ClearDesignChanged();
    DispatchCommand(1400);
    EXPECT_FALSE(IsDocumentModified());
    GetDesignEnv().Modified = 1;
    // Once the program is closing, the design's own flag no longer reaches the document: Modified
    // is 1 and the document still counts as unmodified.
    SetAppClosing();
    DispatchCommand(1400);
    EXPECT_FALSE(IsDocumentModified());
}

TEST_F(DispatcherTest, UserMenuRunsAMacroOrANamedCommand)
{
    macros.names = {"PanelIt"};
    // The items answer to the numbers from 55000 on in this order, so 55001 is "Zoom". A leading
    // dot names a command instead of a macro, and its case does not matter: ".viewzoomin" finds
    // ViewZoomIn, number 3010.
    Options().userMenu = {{"Panel", "PanelIt"}, {"Zoom", ".viewzoomin"}, {"Nothing", "NoSuchThing"}};
    struct Case {
        int number;
        int result;
        int last;  // a named command dispatches its own number
        std::vector<std::string> macrosRun;
        std::vector<ViewOp> viewsRun;
        const char* warning;
    };
    const Case cases[] = {
        {55000, 1, 55000, {"PanelIt"}, {}, nullptr},
        {55001, 1, 3010, {}, {}, nullptr},  // Zoom In waits for its click
        {55002, 0, 55002, {}, {}, "Command \"NoSuchThing\" not found."},
        {55003, 0, 55003, {}, {}, nullptr},  // no such item
        {55064, 0, 55064, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        macros.ran.clear();
        views.clear();
        HeadlessUiPort().Clear();
        StartCommand(1280);
        g_ends.clear();
        EXPECT_EQ(DispatchCommand(c.number), c.result);
        // The command in progress is ended in every case, also when the item does not exist or
        // names nothing.
        EXPECT_EQ(g_ends, (std::vector<std::intptr_t>{0}));
        EXPECT_EQ(LastCommandIssued(), c.last);
        EXPECT_EQ(macros.ran, c.macrosRun);
        EXPECT_EQ(views, c.viewsRun);
        // Zoom In is still waiting for its click and has to be ended here, or the next case would
        // start with it in the slot.
        if (c.last == 3010) {
            EXPECT_EQ(RunningClickViewCommand(), 1);
            EndActiveCommand();
            EXPECT_EQ(RunningClickViewCommand(), 0);
        }
        if (c.warning) {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].request.caption, "Warning");
            EXPECT_EQ(Boxes()[0].request.text, c.warning);
        } else {
            EXPECT_TRUE(Boxes().empty());
        }
    }
}

TEST_F(DispatcherTest, ViewSwitchCommandsFlipTheirField)
{
    struct Case {
        int number;
        // A pointer to a member, so that one loop can read whichever int field of the design
        // environment a command switches.
        int tagDESIGNENV::*field;
    };
    const Case cases[] = {
        {2060, &tagDESIGNENV::InterpolatedArcs}, {2700, &tagDESIGNENV::ViewComposites},
        {2750, &tagDESIGNENV::OverlayMode},      {2970, &tagDESIGNENV::Selections},
        {2980, &tagDESIGNENV::SketchMode},       {2990, &tagDESIGNENV::ViewVirtualPanels},
        {2745, &tagDESIGNENV::ViewTopParts},     {2746, &tagDESIGNENV::ViewBottomParts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        int before = GetDesignEnv().*c.field;
        EXPECT_EQ(DispatchCommand(c.number), 1);
        EXPECT_NE(GetDesignEnv().*c.field, before);
        // The second dispatch both shows that the command is a true switch and restores the field
        // for the tests that follow.
        DispatchCommand(c.number);
        EXPECT_EQ(GetDesignEnv().*c.field, before);
    }
    // GridVisible lies inside the nested Grid, which a pointer to a member of tagDESIGNENV cannot
    // reach, so it is checked apart from the table.
    int before = GetDesignEnv().Grid.GridVisible;
    DispatchCommand(2730);
    EXPECT_NE(GetDesignEnv().Grid.GridVisible, before);
}

TEST_F(DispatcherTest, BacksideAndNegativeView)
{
    CEnvironment& environment = GetEnvironment();
    // With the squeegee view on, the command leaves the backside view off. With it off, the same
    // command switches the backside view on and then off again.
    environment.SqueegeeView = true;
    DispatchCommand(2695);
    EXPECT_FALSE(environment.BacksideView);
    environment.SqueegeeView = false;
    DispatchCommand(2695);
    EXPECT_TRUE(environment.BacksideView);
    DispatchCommand(2695);
    EXPECT_FALSE(environment.BacksideView);

    // The negative view belongs to the layer and not to the whole view: the command changes the
    // active layer's field.
    GetDesignEnv().ActiveLayer = 0;
    DispatchCommand(2696);
    EXPECT_EQ(m_table->GetLayer(0)->viewNegative, 1);
    DispatchCommand(2696);
    EXPECT_EQ(m_table->GetLayer(0)->viewNegative, 0);
}

TEST_F(DispatcherTest, RedrawSendsToTheCrossProbeLinkWhenEnabled)
{
    for (bool enabled : {false, true}) {
        views.clear();
        GetDesignEnv().CrossProbe.Enabled = enabled;
        DispatchCommand(2870);
        // The order counts as well: the redraw comes first and the send to the link follows it.
        std::vector<ViewOp> expected{ViewOp::Redraw};
        if (enabled)
            expected.push_back(ViewOp::CrossProbeSend);
        EXPECT_EQ(views, expected);
    }
}

// The selection filter dialog and the select group, as the edit commands would answer.
struct FakeSelection final : ISelectionCommands {
    // The program's own commands come back afterwards: its wiring is installed once per process.
    FakeSelection() : m_previous(&SelectionCommands()) { SetSelectionCommands(this); }
    // Puts back what the constructor found, also when an ASSERT leaves the test early.
    ~FakeSelection() override { SetSelectionCommands(m_previous); }
    // The answer given to the filter; false stands for Cancel.
    bool confirm = true;
    std::vector<tagSELECTREQUEST> requests;
    std::vector<std::string> calls;
    bool ShowSelectFilter(const tagSELECTREQUEST& r) override
    {
        requests.push_back(r);
        return confirm;
    }
    void ClearSelectGroup() override { calls.push_back("clear"); }
    void AddSelectionToGroup() override { calls.push_back("add"); }
    void RemoveSelectionFromGroup() override { calls.push_back("remove"); }
    // Set in the initializer list, before the constructor's body installs this object. Read any
    // later it would point at the fake itself.
    ISelectionCommands* m_previous;
};

TEST_F(DispatcherTest, SelectThenAct)
{
    FakeSelection selection;
    for (int n : {1390, 1440, 1470, 2280})
        Register(n);
    struct Case {
        int number;
        bool redline;
        bool recordingOnly;
        const char* title;
        int mode;
        size_t kinds;
        unsigned mask;
        bool acts;
        unsigned cleared;
    };
    // The same command asks for fewer kinds in redline mode: Clip goes from 11 to 4 and its mode
    // from 14 to 6. The one row that is being recorded and not run shows the filter but must not
    // act.
    const Case cases[] = {
        {1390, false, false, "Clip", 14, 11, 0x2FFFFC8, true, 0},
        {1390, true, false, "Clip", 6, 4, 0x2FFFFC8, true, 0},
        {1470, false, false, "Delete Item", 15, 12, 0x2FFFFC8, true, 0x18},
        {1470, true, true, "Delete Item", 7, 4, 0x2FFFFC8, false, 0x18},
        {1440, false, false, "Transcode", 31, 5, 0x2FFFFC8, true, 0x18},
        {2280, false, false, "Convert To Custom", 6, 11, 0x2FFFFD9, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        selection.requests.clear();
        ran.clear();
        GetEnvironment().RedlineMode = c.redline;
        SetRecordingOnly(c.recordingOnly);
        EXPECT_EQ(DispatchCommand(c.number), 1);
        ASSERT_EQ(selection.requests.size(), 1u);
        const tagSELECTREQUEST& r = selection.requests[0];
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.kinds.size(), c.kinds);
        EXPECT_EQ(r.layerMask, c.mask);
        EXPECT_EQ(r.recordingOnly, c.recordingOnly);
        EXPECT_FALSE(r.groupFilter);
        EXPECT_EQ(r.clearModeBits, c.cleared);
        EXPECT_EQ(ran.size(), c.acts ? 1u : 0u);
    }
    // A cancelled filter acts on nothing.
    SetRecordingOnly(false);
    // The filter is still shown but answered with Cancel, so the operation of 1390 must not run.
    selection.confirm = false;
    ran.clear();
    DispatchCommand(1390);
    EXPECT_TRUE(ran.empty());
}

TEST_F(DispatcherTest, SelectGroupCommands)
{
    FakeSelection selection;
    struct Case {
        int number;
        unsigned groupCount;
        // Without a value no question is expected, and the number of boxes is checked against
        // that.
        std::optional<int> answer;  // the "Clear current select group?" question
        std::vector<std::string> calls;
        const char* title;  // null: no filter shown
    };
    // Number 1610 starts a new group: an empty group is cleared without asking, a filled one after
    // a Yes, and a No ends it before the filter is shown. Number 1590 adds to the group and never
    // asks.
    const Case cases[] = {
        {1610, 0, std::nullopt, {"clear", "add"}, "Group Add"},
        {1610, 3, IdYes, {"clear", "add"}, "Group Add"},
        {1610, 3, IdNo, {}, nullptr},
        {1620, 3, IdYes, {"clear"}, nullptr},
        {1590, 3, std::nullopt, {"add"}, "Group Add"},
        {1630, 3, std::nullopt, {"remove"}, "Group Remove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        selection.requests.clear();
        selection.calls.clear();
        HeadlessUiPort().Clear();
        GetEnvironment().SelectGroupCount = c.groupCount;
        if (c.answer)
            HeadlessUiPort().PushAnswer(*c.answer);
        // A No to the question also returns 1, like a completed command.
        EXPECT_EQ(DispatchCommand(c.number), 1);
        EXPECT_EQ(selection.calls, c.calls);
        EXPECT_EQ(Boxes().size(), c.answer ? 1u : 0u);
        if (c.title) {
            ASSERT_EQ(selection.requests.size(), 1u);
            EXPECT_EQ(selection.requests[0].title, c.title);
            EXPECT_EQ(selection.requests[0].mode, 103);
            EXPECT_TRUE(selection.requests[0].groupFilter);
        } else {
            EXPECT_TRUE(selection.requests.empty());
        }
        EXPECT_EQ(CurrentCommand(), -1);
    }
    // Only recording: no question, nothing cleared, the filter at once.
    selection.requests.clear();
    selection.calls.clear();
    // The group count is still 3 from the last case, so a normal run would have asked before
    // clearing.
    SetRecordingOnly(true);
    DispatchCommand(1610);
    EXPECT_TRUE(selection.calls.empty());
    ASSERT_EQ(selection.requests.size(), 1u);
    EXPECT_EQ(selection.requests[0].title, "Group Remove");
}

// The environment asks the installed shell for command names and the interactive command.
TEST_F(DispatcherTest, ProgramWiringAnswersForCommands)
{
    CEnvironment& environment = GetEnvironment();
    EXPECT_EQ(environment.GetCommandName(3010), "ViewZoomIn");
    // A number without a command gets this fixed text and not an empty one.
    EXPECT_EQ(environment.GetCommandName(2780), "<NotAssigned>");
    EXPECT_FALSE(environment.IsInteractiveCommandRunning());
    StartCommand(1280);
    EXPECT_TRUE(environment.IsInteractiveCommandRunning());
    auto names = GetMacroAndCommandNames(true, nullptr);
    EXPECT_NE(std::find(names.begin(), names.end(), "AddArc3Pt"), names.end());
}

TEST_F(DispatcherTest, OnlyKnownNumbersTakeAnOperation)
{
    // Number 4000 is unknown, and 1661 has a name but takes no operation. Both are refused, and
    // the result is the one sign of it.
    EXPECT_FALSE(RegisterCommandOperation(4000, [](int) {}));
    EXPECT_FALSE(RegisterCommandOperation(1661, [](int) {}));
    EXPECT_TRUE(RegisterCommandOperation(1680, [](int) {}));
    EXPECT_TRUE(HasCommandOperation(1680));
    // Registering null takes the operation away again, so the number is known but has nothing to
    // run.
    RegisterCommandOperation(1680, nullptr);
    EXPECT_FALSE(HasCommandOperation(1680));
    // The program registers what exists today.
    EXPECT_TRUE(HasCommandOperation(1670));
    EXPECT_TRUE(HasCommandOperation(2030));
}

TEST_F(DispatcherTest, FlattenPanelShowsItsPromptAndEndsNotBusy)
{
    ASSERT_TRUE(HasCommandOperation(2591));
    GetDesignEnv().DesignLoaded = 1;
    DispatchCommand(2591);
    // The working prompt is gone by the time the dispatch returns, so it can be found in the
    // history but not in the present prompt line.
    const auto prompts = HeadlessUiPort().PromptHistory();
    EXPECT_NE(std::find(prompts.begin(), prompts.end(), "Flatten Panel: working..."), prompts.end());
    EXPECT_EQ(GetPromptLine(), kIdlePromptText);
    EXPECT_FALSE(HeadlessUiPort().Busy());
}

}  // namespace

namespace {

// The shell's commands write into the macro language's recorder: what the user runs while
// recording is on is in the recorded text, and nothing while it is off.
TEST_F(DispatcherTest, CommandsRunWhileRecordingAreInTheRecordedText)
{
    EXPECT_FALSE(CurrentFrameState().recording);
    // First with recording off: the redraw runs but must leave the text empty.
    DispatchCommand(2870);
    EXPECT_EQ("", MacroRecorderState().text);

    SetMacroRecording(true);
    EXPECT_TRUE(CurrentFrameState().recording);
    DispatchCommand(2870);
    // A line without arguments stays open for points until the next line closes it.
    EXPECT_EQ("REDRAW", MacroRecorderState().text);
    // This closes the open REDRAW line. A number is written after two tabs, a text argument after
    // one, as the expected text below shows.
    RecordMacroLine("ACTIVELAYER", 3);
    RecordMacroLine("VIEWPAN", "1, 2");
    // Switching off closes the last line as well, hence the newline at the end, and the text stays
    // readable afterwards.
    SetMacroRecording(false);
    EXPECT_EQ("REDRAW\nACTIVELAYER\t\t3\nVIEWPAN\t1, 2\n", MacroRecorderState().text);
    EXPECT_FALSE(CurrentFrameState().recording);

    // Switched off, nothing more is written.
    DispatchCommand(2870);
    EXPECT_EQ("REDRAW\nACTIVELAYER\t\t3\nVIEWPAN\t1, 2\n", MacroRecorderState().text);
}

// The saved-view commands record the slot they use, 0 to 7, the numbering VIEWSAVE and VIEWRECALL
// take back: View Save 3 saves slot 2 and is recorded as VIEWSAVE 2.
TEST_F(DispatcherTest, SavedViewsAreRecordedWithTheSlotTheyUse)
{
    // Both operations are replaced by the test's, which write nothing to the recorder, so the
    // lines found below come from the dispatch itself.
    Register(2900);
    Register(2800);
    SetMacroRecording(true);
    DispatchCommand(2900);
    DispatchCommand(2800);
    SetMacroRecording(false);
    EXPECT_EQ("VIEWSAVE\t\t2\nVIEWRECALL\t\t2\n", MacroRecorderState().text);
}

}  // namespace
