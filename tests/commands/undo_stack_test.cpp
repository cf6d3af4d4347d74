// The undo stack itself: frames and their nesting, redo frames, storage blocks, the frame
// limit, running out of storage, the undo commands' messages, ownership of record data, local
// stacks and the scoped frame. A test record kind traces what replay does.
#include <stdexcept>
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "appsvc/Options.h"

namespace {

// The record kind these tests register for themselves in SetUp and file through AddTrace.
constexpr int kTrace = 40;

// The replay callbacks get nothing but the record's data, so they report through this shared list,
// in the order they run.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}
// Counts runs of TraceFree. It is a running total, so a test that resets the history midway has to
// compare differences.
int& Freed()
{
    static int freed = 0;
    return freed;
}

// The data is a heap-held text the record owns.
void TraceUndo(UndoData& d) { Trace().push_back("undo " + *static_cast<std::string*>(d.ptr)); }
// Reads the text without taking it over, so one record can be undone and redone repeatedly before
// it is freed.
void TraceRedo(UndoData& d) { Trace().push_back("redo " + *static_cast<std::string*>(d.ptr)); }
// The one place that deletes a trace text, so Freed() equals the number of texts the stack has let
// go.
void TraceFree(UndoData& d)
{
    delete static_cast<std::string*>(d.ptr);
    ++Freed();
}

// The new string belongs to the stack from here on, whether the record is kept or not; callers
// never delete it.
bool AddTrace(const std::string& text) { return AddUndoRecord(kTrace, new std::string(text)); }

// Makes one whole step, with its records in the given order. An empty list opens and closes a
// frame that records nothing.
void Step(const std::string& caption, const std::vector<std::string>& records)
{
    BeginUndoFrame();
    for (const std::string& r : records)
        AddTrace(r);
    EndUndoFrame(caption);
}

class UndoStackTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        // Has to come before the first AddTrace: the stack refuses a kind it does not know and
        // leaves the data with the caller, and AddTrace would not free it.
        ASSERT_TRUE(RegisterUndoKind(kTrace, tagUNDOKIND{"trace", TraceUndo, TraceRedo, TraceFree}));
        // Both statics outlive a test, so what the previous one left is wiped here.
        Trace().clear();
        Freed() = 0;
    }
};

TEST_F(UndoStackTest, NestedFramesMakeOneStepNamedByTheOutermost)
{
    BeginUndoFrame();
    BeginUndoFrame();
    EXPECT_TRUE(AddTrace("a"));
    EXPECT_TRUE(AddTrace("b"));
    // Only lowers the depth from 2 to 1; the inner caption is dropped and both records stay in the
    // one open frame.
    EndUndoFrame("inner");
    EXPECT_EQ(CurrentUndoStack().GetDepth(), 1);
    EXPECT_EQ(CurrentUndoStack().GetCount(), 0);  // still open
    EndUndoFrame("Outer");
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Outer");
    EXPECT_EQ(CurrentUndoStack().GetFrameRecordCount(0), 2);

    UndoLast(false);
    // Undo replays a frame backwards, so a later record is reverted before the one it may build
    // on.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"undo b", "undo a"}));
    EXPECT_EQ(LogTexts().back(), "Undoing Outer");
    RedoNext(false);
    EXPECT_EQ(LogTexts().back(), "Redoing Outer");
    // Redo replays in recording order. The trace was not cleared, so the two undo entries still
    // lead it.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetRedoCount(), 0);
}

TEST_F(UndoStackTest, AStepThatChangesNothingLeavesNoFrame)
{
    Step("First", {"x"});
    // Had the empty step left a frame, the undo below would be spent on it and never reach "x".
    Step("Empty", {});
    EXPECT_EQ(GetUndoCount(), 1);
    EndUndoFrame("unmatched");  // at depth 0 nothing happens
    EXPECT_EQ(GetUndoCount(), 1);
    UndoLast(false);
    EXPECT_EQ(LogTexts().back(), "Undoing First");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"undo x"}));
}

TEST_F(UndoStackTest, ANewStepDropsTheRedoFrames)
{
    // Each case: what follows two undos of three steps.
    struct Case {
        const char* name;
        std::vector<std::string> records;
        int undoCount;
    };
    // Two undos leave A to undo, and B and C to redo. A recorded D makes two steps; an empty D
    // leaves just A, yet still costs the redo frames.
    const Case cases[] = {{"recording step", {"z"}, 2}, {"empty step", {}, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ResetUndo());
        HeadlessUiPort().Clear();
        Step("A", {"a"});
        Step("B", {"b"});
        Step("C", {"c"});
        UndoLast(false);
        UndoLast(false);
        EXPECT_EQ(GetRedoCount(), 2) << c.name;
        // Taken after the undos, so the difference counts only what D releases: the one text each
        // of B and C.
        const int freedBefore = Freed();
        Step("D", c.records);
        EXPECT_EQ(Freed() - freedBefore, 2) << c.name;  // the redo frames' data went
        EXPECT_EQ(GetRedoCount(), 0) << c.name;
        EXPECT_EQ(GetUndoCount(), c.undoCount) << c.name;
        RedoNext(false);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning: Nothing to redo..."})) << c.name;
    }
}

TEST_F(UndoStackTest, AFrameOfMoreThanABlockSpansBlocksAndGivesThemBack)
{
    // The main stack itself, so the reference stays good through the ResetUndo below.
    const CUndoStack& s = CurrentUndoStack();
    ASSERT_EQ(s.GetBlockCount(), 1);
    BeginUndoFrame();
    for (int i = 0; i < 1100; ++i)
        AddUndoSlotRecord(UNDO_SELECT_SET, 0, i);  // no such layer: replay skips them
    EndUndoFrame("Many");
    EXPECT_EQ(s.GetFrameRecordCount(0), 1100);
    EXPECT_EQ(s.GetFrameBlockCount(0), 2);
    EXPECT_EQ(s.GetBlockCount(), 2);

    UndoLast(false);
    // The undone frame is a redo frame now, and a new step discards it together with its second
    // block.
    Step("Small", {"s"});  // drops the big frame
    EXPECT_EQ(s.GetBlockCount(), 1);
    EXPECT_EQ(s.GetFrameBlockCount(0), 1);

    // A block that is exactly full: the next frame starts in a new block.
    ASSERT_TRUE(ResetUndo());
    BeginUndoFrame();
    // 1,023 records fill a block to the last place, so the single record of "Next" already needs a
    // second one.
    for (int i = 0; i < 1023; ++i)
        AddUndoSlotRecord(UNDO_SELECT_SET, 0, i);
    EndUndoFrame("Fills one block");
    EXPECT_EQ(s.GetBlockCount(), 1);
    Step("Next", {"n"});
    EXPECT_EQ(s.GetBlockCount(), 2);
    EXPECT_EQ(s.GetFrameRecordCount(1), 1);
    UndoLast(false);
    Step("Again", {"g"});
    // "Again" takes the place of the undone "Next", and the block count stays at 2 instead of
    // growing.
    EXPECT_EQ(s.GetBlockCount(), 2);
}

TEST_F(UndoStackTest, AFullFrameArrayDropsTheOldestStep)
{
    // A small local stack and the main stack's 2,048 frames.
    {
        CUndoStack local(3);
        SetUndoStack(&local);
        // Four steps into three frames: "a" is dropped and its text freed, and index 0, the oldest
        // step, becomes "b".
        for (const char* c : {"a", "b", "c", "d"})
            Step(c, {c});
        EXPECT_EQ(GetUndoCount(), 3);
        EXPECT_EQ(GetUndoCaption(0), "b");
        EXPECT_EQ(GetUndoCaption(2), "d");
        EXPECT_EQ(Freed(), 1);
        UndoAll();
        EXPECT_EQ(Trace(), (std::vector<std::string>{"undo d", "undo c", "undo b"}));
        // The local stack dies at the closing brace, so the main one has to be current again
        // before that.
        SetUndoStack(nullptr);
    }
    Trace().clear();
    // The <= gives one step more than fits: 0 to 2048 is 2,049 steps, so step 0 falls out and step
    // 1 is the oldest.
    for (int i = 0; i <= CUndoStack::kMainCapacity; ++i)
        Step("step " + std::to_string(i), {std::to_string(i)});
    EXPECT_EQ(GetUndoCount(), CUndoStack::kMainCapacity);
    EXPECT_EQ(GetUndoCaption(0), "step 1");
    UndoLast(false);
    EXPECT_EQ(Trace().back(), "undo 2048");
}

TEST_F(UndoStackTest, RunningOutOfStorageKeepsNoHalfStep)
{
    Step("Before", {"b"});
    // "Before" and the start of "Big" have to share this one block, which 1,100 records overrun.
    SetUndoBlockLimit(1);
    BeginUndoFrame();
    // The loop goes on after the storage is full, so refused records have to free their texts too,
    // and the user still gets one warning.
    for (int i = 0; i < 1100; ++i)
        AddTrace("r");
    EXPECT_EQ(GetDesignEnv().Undo, 0);  // switched off until the step ends
    EndUndoFrame("Big");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning: out of UNDO storage..."}));
    EXPECT_EQ(GetDesignEnv().Undo, 1);
    // "Before" goes as well: the whole history is cleared, not just the step that did not fit.
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_EQ(GetRedoCount(), 0);
    EXPECT_EQ(Freed(), 1101);  // every record's data, made or refused
    EXPECT_EQ(LogTexts().back(), "The undo history was cleared: UNDO storage ran out during \"Big\".");
    // Undo still works afterwards.
    Step("After", {"a"});
    EXPECT_EQ(GetUndoCount(), 1);
}

TEST_F(UndoStackTest, CommandsReportWhenThereIsNothingToDo)
{
    struct Case {
        const char* name;
        int undo;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        void (*command)();
        const char* box;
    };
    const char* disabled = "Warning: UNDO is currently disabled.\nUse the Options/Configure command to enable.";
    const Case cases[] = {
        {"undo, switched off", 0, [] { UndoLast(true); }, disabled},
        {"redo, switched off", 0, [] { RedoNext(true); }, disabled},
        {"undo all, switched off", 0, [] { UndoAll(); }, disabled},
        {"undo, empty", 1, [] { UndoLast(true); }, "Warning: Nothing to undo..."},
        {"redo, empty", 1, [] { RedoNext(true); }, "Warning: Nothing to redo..."},
        {"undo all, empty", 1, [] { UndoAll(); }, "Warning: Nothing to undo..."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ResetUndo());
        HeadlessUiPort().Clear();
        GetDesignEnv().Undo = c.undo;
        c.command();
        EXPECT_EQ(Boxes(), (std::vector<std::string>{c.box})) << c.name;
    }
    // Everything undone: Undo All says nothing.
    GetDesignEnv().Undo = 1;
    Step("A", {"a"});
    UndoLast(false);
    HeadlessUiPort().Clear();
    // There is a step to redo but none to undo. Unlike on an empty history, this passes without a
    // box.
    UndoAll();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(UndoStackTest, RecordDataAlwaysPassesToTheStack)
{
    // Not recording: true, and the data is freed at once.
    EXPECT_TRUE(AddTrace("outside a frame"));
    EXPECT_EQ(Freed(), 1);
    BeginUndoFrame();
    // The return value is the previous state, so a caller can put it back.
    const bool was = SetUndoRecording(false);
    EXPECT_TRUE(was);
    EXPECT_FALSE(IsUndoRecording());
    EXPECT_TRUE(AddTrace("recording off"));
    SetUndoRecording(true);
    EXPECT_TRUE(IsUndoRecording());
    EXPECT_TRUE(AddTrace("kept"));
    EndUndoFrame("Kept");
    // Two texts are gone, the one outside a frame and the one with recording off; "kept" is still
    // held by its frame.
    EXPECT_EQ(Freed(), 2);
    // An unknown kind is refused and its data stays the caller's.
    std::string mine = "mine";
    BeginUndoFrame();
    // The data is a local string here, so a stack that took and freed it would delete an object
    // not made with new.
    EXPECT_FALSE(AddUndoRecord(kUndoKindCount - 1, &mine));
    EndUndoFrame("Unknown");
    ClearUndo();
    // Clearing releases "kept" as the third text; the refused one never reached TraceFree.
    EXPECT_EQ(Freed(), 3);
    EXPECT_EQ(GetUndoCount(), 0);
}

TEST_F(UndoStackTest, NoFrameWithoutARecordingDesign)
{
    struct Case {
        const char* name;
        void (*change)();
    };
    const Case cases[] = {
        {"no design", [] { GetDesignEnv().DesignLoaded = 0; }},
        {"macro running", [] { GetDesignEnv().MacroRunning = 1; }},
        {"redline overlay", [] { GetEnvironment().RedlineMode = true; }},
        {"recording off", [] { SetUndoRecording(false); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ResetUndo());
        c.change();
        Step("Nothing", {"n"});
        EXPECT_EQ(GetUndoCount(), 0) << c.name;
        // All four states are put back whichever was changed, so each case differs from the
        // recording state in one thing.
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        GetEnvironment().RedlineMode = false;
        SetUndoRecording(true);
    }
}

TEST_F(UndoStackTest, LocalStacksRecordAndReplayWithoutLogging)
{
    Step("Main", {"m"});
    const size_t logged = LogTexts().size();
    {
        CUndoStack local(1);
        // The returned pointer is the stack now in use; a null argument brings back the main one.
        EXPECT_EQ(SetUndoStack(&local), &local);
        Step("Fix", {"f"});
        EXPECT_EQ(GetUndoCount(), 1);
        UndoLast(true);
        // Clears the current stack only, so "Main" is still there once the local stack is gone.
        ClearUndo();
        EXPECT_EQ(SetUndoStack(nullptr), &MainUndoStack());
    }
    EXPECT_EQ(Trace(), (std::vector<std::string>{"undo f"}));
    EXPECT_EQ(LogTexts().size(), logged);
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Main");
}

TEST_F(UndoStackTest, TheScopedFrameEndsOnEveryWayOut)
{
    try {
        CUndoFrameScope frame("Thrown");
        AddTrace("t");
        // Unwinding destroys the scope object, which closes the frame. The record made before the
        // throw stays as a normal step.
        throw std::runtime_error("fails");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(CurrentUndoStack().GetDepth(), 0);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Thrown");
    {
        CUndoFrameScope frame("Early");
        // The frame gets its name when it closes, so a caption set late replaces the
        // constructor's.
        frame.SetCaption("Renamed");
        AddTrace("r");
    }
    EXPECT_EQ(GetUndoCaption(1), "Renamed");
}

TEST_F(UndoStackTest, SwitchingUndoOffAsksBeforeDroppingTheHistory)
{
    Step("A", {"a"});
    HeadlessUiPort().PushAnswer(IdNo);
    // The result is the state after the call: a No leaves undo on and the history whole, a Yes
    // below gives false.
    EXPECT_TRUE(SetUndoEnabled(false));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning: Destroy current UNDO information?"}));
    EXPECT_EQ(GetUndoCount(), 1);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_FALSE(SetUndoEnabled(false));
    EXPECT_EQ(GetDesignEnv().Undo, 0);
    EXPECT_EQ(Options().general.Int("Undo"), 0);
    EXPECT_EQ(GetUndoCount(), 0);
    // Nothing to lose: no question.
    HeadlessUiPort().Clear();
    EXPECT_TRUE(SetUndoEnabled(true));
    EXPECT_EQ(Options().general.Int("Undo"), 1);
    EXPECT_FALSE(SetUndoEnabled(false));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
