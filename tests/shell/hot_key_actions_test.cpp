// Hot-key actions: what each of the program's own actions changes or runs, the actions carried
// out by other subsystems, and the questions that are asked a bounded number of times.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/HotKeys.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/HotKeyActions.h"
#include "shell/ViewSwitches.h"

namespace {

using shelltest::ShellTest;

// Runs hot-key actions by number, and keys through OnViewKey, then checks the design environment,
// the recorded view operations and macros, the message boxes and the log. Operations that would
// reach into other subsystems are swapped by RegisterAction for recorders that append to the
// actions list. The registry outlives the fixture, so each replaced operation is kept in
// m_replaced and put back in TearDown.
class HotKeyActionTest : public ShellTest {
protected:
    // The program's own operations (registered once per process) come back after each test.
    void TearDown() override
    {
        // Goes backwards so that an action registered twice ends with its first operation: the
        // second entry holds the first recorder, the first entry holds the program's own. Forward
        // order would leave a recorder installed that points at a destroyed fixture.
        for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it)
            RegisterHotKeyOperation(it->first, std::move(it->second));
        ShellTest::TearDown();
    }
    // Registering returns the operation that was there before, which is stored with its action
    // number. The recorder captures this, so it must not stay registered after the test.
    void RegisterAction(int action, int result = 1)
    {
        m_replaced.emplace_back(action, RegisterHotKeyOperation(action, [this, action, result] {
                                    actions.push_back(action);
                                    return result;
                                }));
    }
    std::vector<std::pair<int, HotKeyOperation>> m_replaced;
    std::vector<int> actions;
};

TEST_F(HotKeyActionTest, CancelEndsTheInteractiveCommand)
{
    // Static, so the lambda can set it without a capture; -1 cannot be confused with the 0 that
    // cancelling passes on.
    static int ended = -1;
    SetActiveCommand([](std::intptr_t r) { ended = static_cast<int>(r); }, 0, nullptr, 0);
    EXPECT_EQ(RunHotKeyAction(1), 0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(IsCommandActive(), 0);
}

TEST_F(HotKeyActionTest, FlipsOfTheRecord)
{
    struct Case {
        int action;
        // Read through a function, so that each call fetches the present value and settings of
        // different structures fit one table.
        std::function<int()> field;
    };
    tagDESIGNENV& env = GetDesignEnv();
    const Case cases[] = {
        {24, [&] { return env.Grid.GridSnap; }},     {36, [&] { return env.Ortho.OrthoSnap; }},
        {48, [&] { return env.AutoPan; }},           {50, [&] { return env.ViewComposites; }},
        {52, [&] { return env.Grid.GridVisible; }},  {53, [&] { return env.Highlights; }},
        {77, [&] { return env.OverlayMode; }},       {85, [&] { return env.MinimizeRedraws; }},
        {87, [&] { return env.ViewVirtualPanels; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The starting value is not assumed: one press has to change it and a second has to bring
        // it back.
        int before = c.field();
        RunHotKeyAction(c.action);
        EXPECT_NE(c.field(), before);
        RunHotKeyAction(c.action);
        EXPECT_EQ(c.field(), before);
    }
}

TEST_F(HotKeyActionTest, FillModeTakesThreePressesToComeBack)
{
    // Mode and stick together form a cycle of three from (0, 0): the first press sets the mode,
    // the second sets the stick and keeps the mode, the third clears both.
    GetDesignEnv().SketchMode = 0;
    GetDesignEnv().SketchStick = 0;
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 3; ++i) {
        RunHotKeyAction(51);
        seen.push_back({GetDesignEnv().SketchMode, GetDesignEnv().SketchStick});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {0, 0}}));
}

TEST_F(HotKeyActionTest, ViewActionsRunTheirViewOperation)
{
    struct Case {
        int action;
        std::vector<ViewOp> ops;
    };
    // The order within a row counts: action 92 goes to the film box and then redraws. Action 93 is
    // expected to run no view operation at all.
    const Case cases[] = {
        {46, {ViewOp::All}},
        {82, {ViewOp::Pan}},
        {83, {ViewOp::Previous}},
        {84, {ViewOp::Redraw}},
        {88, {ViewOp::ZoomIn}},
        {90, {ViewOp::ZoomOut}},
        {92, {ViewOp::FilmBox, ViewOp::Redraw}},
        {3000, {ViewOp::Window}},  // a command number goes to the dispatcher
        {93, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The record grows over the whole test, so it is emptied before each row to hold only that
        // row's operations.
        views.clear();
        RunHotKeyAction(c.action);
        EXPECT_EQ(views, c.ops);
    }
}

// Program Exit closes the ordinary way: the design's changes stay for the save question.
TEST_F(HotKeyActionTest, ProgramExitKeepsTheChangesToAskAbout)
{
    // A recorder takes the place of the real exit, so the action can run to its end inside the
    // test process.
    RegisterAction(29);
    GetDesignEnv().Modified = 1;
    RunHotKeyAction(29);
    EXPECT_EQ(actions, (std::vector<int>{29}));
    EXPECT_TRUE(IsDesignChanged());
}

TEST_F(HotKeyActionTest, ActionsOfOtherSubsystems)
{
    // Clearing the log first ties the message to the call below. An action that has no operation
    // behind it returns 0 and names itself in the log.
    ResetLogList();
    EXPECT_EQ(RunHotKeyAction(28), 0);
    EXPECT_TRUE(LogHas("Hot-key action 28 \"Screen Print\" is not available."));

    RegisterAction(44);
    RegisterAction(45);
    RegisterAction(3);
    RunHotKeyAction(44);
    EXPECT_EQ(views, (std::vector<ViewOp>{ViewOp::Redraw}));
    // Undo All asks first; No undoes nothing.
    HeadlessUiPort().PushAnswer(IdNo);
    // Action 45 runs twice but is recorded once: the No stops it and the Yes lets it through,
    // which gives 44, 45, 3. Both runs show the question, hence two boxes; actions 44 and 3 ask
    // nothing.
    RunHotKeyAction(45);
    HeadlessUiPort().PushAnswer(IdYes);
    RunHotKeyAction(45);
    RunHotKeyAction(3);
    EXPECT_EQ(actions, (std::vector<int>{44, 45, 3}));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].request.text, "Undo All Edits?");
    EXPECT_EQ(Boxes()[0].request.caption, "Confirm");

    // While a macro runs, Undo does nothing.
    actions.clear();
    GetDesignEnv().MacroRunning = 1;
    RunHotKeyAction(44);
    EXPECT_TRUE(actions.empty());
}

TEST_F(HotKeyActionTest, FunctionKeysRunMacroOrNamedCommand)
{
    // The macro runner is told of one macro, named like F2's command. That key therefore runs the
    // macro and leaves the view alone, while F1 and F4 fall through to their commands.
    macros.names = {"ViewFilmbox"};
    struct Case {
        int action;
        int macroRunning;
        std::vector<std::string> macrosRun;
        std::vector<ViewOp> ops;
    };
    const Case cases[] = {
        {13, 0, {"ViewFilmbox"}, {}},  // F2: a macro of that name comes first
        {12, 0, {}, {ViewOp::Redraw}},  // F1 ViewRedraw
        {15, 0, {}, {ViewOp::All}},  // F4 ViewAll
        {12, 1, {}, {}},  // nothing while a macro runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        macros.ran.clear();
        views.clear();
        // Set for every row, since the same action 12 redraws with 0 and must do nothing with 1.
        GetDesignEnv().MacroRunning = c.macroRunning;
        RunHotKeyAction(c.action);
        EXPECT_EQ(macros.ran, c.macrosRun);
        EXPECT_EQ(views, c.ops);
    }
}

TEST_F(HotKeyActionTest, EditSystemFlagsReadsLikePercentI)
{
    struct Case {
        std::optional<std::string> answer;
        std::uint32_t flags;
    };
    // The rows depend on their order. "010" is read as octal and gives 8; "zz" and a cancelled
    // dialog change nothing, so both still show the 12 set by the row before them; "-1" wraps to
    // all 32 bits set.
    const Case cases[] = {
        {"0x10", 0x10}, {"010", 8}, {"12", 12}, {"zz", 12}, {std::nullopt, 12}, {"-1", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().PushStringAnswer(c.answer);
        RunHotKeyAction(2);
        EXPECT_EQ(GetEnvironment().Flags, c.flags);
    }
    // Ten characters are just enough for the widest hexadecimal value, 0xFFFFFFFF.
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[0].maxLength, 10u);
}

TEST_F(HotKeyActionTest, SetDcodeAsksUntilDefinedOrCancelled)
{
    struct Case {
        std::vector<std::optional<std::string>> answers;
        bool set;
        int dcode;
        size_t asked;
    };
    // In the first row 5, 12 and abc are refused and 20 is taken at the fourth question. Blanks
    // around a number do not matter. In the last row the cancel ends the questions, so the 11
    // behind it is not read and D-code 10 stays current.
    const Case cases[] = {
        {{"5", "12", "abc", "20"}, true, 20, 4},
        {{" 11 "}, true, 11, 1},
        {{"5", std::nullopt, "11"}, false, 10, 2},
    };
    for (const Case& c : cases) {
        // Drops answers a row did not use, such as the 11 after the cancel, and restarts the count
        // of dialogs.
        HeadlessUiPort().Clear();
        GetDesignEnv().CurrentDcode = 10;
        for (const auto& a : c.answers)
            HeadlessUiPort().PushStringAnswer(a);
        EXPECT_EQ(PromptActiveDCode(), c.set);
        EXPECT_EQ(GetDesignEnv().CurrentDcode, c.dcode);
        EXPECT_EQ(HeadlessUiPort().StringDialogs().size(), c.asked);
    }
    // Refused answers without end: the question stops after its bound.
    HeadlessUiPort().Clear();
    // Four answers more than the bound, so the questions end because of the bound and not because
    // the answers ran out.
    for (int i = 0; i < kMaxDcodeAsks + 4; ++i)
        HeadlessUiPort().PushStringAnswer(std::string("3"));
    EXPECT_FALSE(PromptActiveDCode());
    EXPECT_EQ(HeadlessUiPort().StringDialogs().size(), static_cast<size_t>(kMaxDcodeAsks));
}

TEST(LayerListTest, ParsesNumbersRangesAndDeselection)
{
    struct Case {
        const char* text;
        std::vector<int> selected;
    };
    // Entries apply from left to right over six layers counted from 1. "1:6,-2:5" selects all six
    // and then takes 2 to 5 away, leaving 1 and 6. A range may run backwards, numbers outside 1 to
    // 6 are dropped, even one too large for an int, and an unreadable entry does not stop the ones
    // after it.
    const Case cases[] = {
        {"A", {1, 2, 3, 4, 5, 6}},
        {"ALL", {1, 2, 3, 4, 5, 6}},
        {"2:4 -3", {2, 4}},
        {"1,6", {1, 6}},
        {"4:2", {2, 3, 4}},
        {"0 7 99999999999", {}},
        {"x,3", {3}},
        {"1:6,-2:5", {1, 6}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<bool> flags = ParseLayerList(c.text, 6);
        std::vector<int> got;
        // The flags are indexed by the layer number as typed, so index 0 stands for no layer.
        for (int n = 1; n < static_cast<int>(flags.size()); ++n)
            if (flags[static_cast<size_t>(n)])
                got.push_back(n);
        EXPECT_EQ(got, c.selected);
    }
}

TEST_F(HotKeyActionTest, LayersOffByList)
{
    // Everything starts visible, so a layer found hidden later was hidden by the action.
    for (int i = 0; i < m_table->GetCount(); ++i)
        m_table->GetLayer(i)->Visibility = 1;
    HeadlessUiPort().PushStringAnswer(std::string("2:4,-3"));
    RunHotKeyAction(34);
    std::vector<int> hidden;
    // The table counts from 0 and the typed list from 1, hence i + 1: indexes 1 and 3 are reported
    // as 2 and 4.
    for (int i = 0; i < m_table->GetCount(); ++i)
        if (!m_table->GetLayer(i)->Visibility)
            hidden.push_back(i + 1);
    EXPECT_EQ(hidden, (std::vector<int>{2, 4}));

    // The word for all layers works in either case. The last layer is the one checked, because a
    // range ending too early would miss it.
    HeadlessUiPort().PushStringAnswer(std::string("a"));
    RunHotKeyAction(34);
    EXPECT_EQ(m_table->GetLayer(m_table->GetCount() - 1)->Visibility, 0);
    HeadlessUiPort().PushStringAnswer(std::string("A"));
    RunHotKeyAction(35);
    EXPECT_EQ(m_table->GetLayer(m_table->GetCount() - 1)->Visibility, 1);
}

TEST_F(HotKeyActionTest, NextDcodeRecordsAndSteps)
{
    // Actions 9 and 10 step the D-code forward and back, 10 to 11 and again to 10; action 25 moves
    // the active layer from 4 to 5.
    GetDesignEnv().ActiveLayer = 0;
    GetDesignEnv().CurrentDcode = 10;
    RunHotKeyAction(9);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 11);
    RunHotKeyAction(10);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 10);
    GetDesignEnv().ActiveLayer = 4;
    RunHotKeyAction(25);
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 5);
}

}  // namespace

TEST_F(HotKeyActionTest, ViewKeysRunTheActionTheSchemeBinds)
{
    RegisterAction(3);
    RegisterAction(kActionImportScaleDialog);
    // The key is looked up from the action, so the test holds whichever key the loaded scheme
    // binds to it.
    const CHotKeyMap* grid = FindHotKeyByAction(ProgramHotKeys(), 3);
    ASSERT_NE(grid, nullptr);
    // A context-menu entry replays the key with its own modifier bits.
    EXPECT_EQ(OnViewKey(false, kMsgKeyDown, grid->key, grid->modifiers), 0);
    // The release is handled too but must not run the action a second time.
    EXPECT_EQ(OnViewKey(false, kMsgKeyUp, grid->key, grid->modifiers), 0);
    EXPECT_EQ(actions, (std::vector<int>{3}));

    // A long operation pumping messages ignores keys, unless it waits for view input.
    GetEnvironment().PumpingMessages = true;
    OnViewKey(false, kMsgKeyDown, grid->key, grid->modifiers);
    EXPECT_EQ(actions.size(), 1u);
    GetEnvironment().WaitingForInput = true;
    OnViewKey(false, kMsgKeyDown, grid->key, grid->modifiers);
    EXPECT_EQ(actions.size(), 2u);
    // Both flags belong to the shared environment and would block or admit keys in what follows.
    GetEnvironment().PumpingMessages = GetEnvironment().WaitingForInput = false;

    // Ctrl+Y typed without a design: the scale and offset of the next file read.
    actions.clear();
    GetDesignEnv().DesignLoaded = 1;
    // 25 is the control character for Ctrl+Y, Y being the 25th letter. With a design loaded it
    // runs nothing; only the second call, with DesignLoaded at 0, reaches the action.
    EXPECT_EQ(OnViewKey(true, kMsgChar, 25, 0), 0);
    GetDesignEnv().DesignLoaded = 0;
    EXPECT_EQ(OnViewKey(true, kMsgChar, 25, 0), 1);
    EXPECT_EQ(actions, (std::vector<int>{kActionImportScaleDialog}));
}

TEST_F(HotKeyActionTest, TheDrawingWindowsKeysCarryTheirModifiersToTheScheme)
{
    // The modifiers decide between bindings of one letter: R redraws, Ctrl+R shows all. The
    // mouse-button bit 0x10 in the B row must be left out of the comparison, or the binding would
    // not be found.
    struct Case {
        int key;
        unsigned modifiers;  // as the window sends them, a mouse button among them
        ViewOp view;
    } cases[] = {
        {'R', kHotKeyCtrl, ViewOp::All},
        {'R', 0, ViewOp::Redraw},
        {'B', kHotKeyCtrl | 0x10u, ViewOp::FilmBox},
        {'P', kHotKeyShift, ViewOp::Previous},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " " + std::to_string(c.modifiers));
        views.clear();
        EXPECT_EQ(OnViewKey(true, kMsgKeyDown, c.key, c.modifiers), 0);
        ASSERT_FALSE(views.empty());
        // Only the first operation is compared, since an action may add others, as the film box
        // does with its redraw.
        EXPECT_EQ(views.front(), c.view);
    }
}
