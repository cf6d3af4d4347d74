/*
 * Drives the UI port, the clock and the process helpers through their public functions and checks
 * the replies and what was recorded. The UI tests ask through UiPort(), as a caller would, and
 * script or inspect the outcome through HeadlessUiPort(), which answers as long as no other port
 * is installed. That port is shared by the tests, so a fixture empties it around each one. The
 * clock test likewise swaps in a clock and must put the default back, while the process tests run
 * real child programs and read their exit codes.
 */
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/UiPort.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

// Answers and logged messages outlive a test because the port is global; without clearing on both
// sides, a leftover answer would be taken by the next test's first question.
class HeadlessPortTest : public ::testing::Test {
protected:
    void SetUp() override { HeadlessUiPort().Clear(); }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        // Null brings the headless port back as the current one.
        SetUiPort(nullptr);
    }
};

TEST_F(HeadlessPortTest, DefaultAnswersAreWhatEscapeGives)
{
    struct Case {
        unsigned style;
        int answer;
    };
    const Case cases[] = {
        {MsgOk | MsgIconInformation, IdOk},
        {MsgOkCancel, IdCancel},
        {MsgYesNo | MsgIconQuestion, IdNo},
        {MsgYesNoCancel, IdCancel},
        {MsgRetryCancel, IdCancel},
        {MsgAbortRetryIgnore, IdAbort},
        {64, IdOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiPort().ShowMessage(c.style, "Confirm", "Go on?"), c.answer) << c.style;
    EXPECT_EQ(UiPort().AskYesToAll("Replace existing \"a.gbr\"?"), YesToAllNo);
    auto log = HeadlessUiPort().Messages();
    // Seven boxes from the table plus the yes-to-all question make eight; the assertion stops the
    // test before log[7] could be read out of range.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0].request.icon, MsgIcon::Information);
    EXPECT_EQ(log[2].request.icon, MsgIcon::Question);
    EXPECT_EQ(log[7].request.text, "Replace existing \"a.gbr\"?");
    EXPECT_FALSE(log[7].scripted);
}

TEST_F(HeadlessPortTest, ScriptedAnswersAreTakenInOrder)
{
    CHeadlessUiPort& port = HeadlessUiPort();
    port.PushAnswer(IdYes);
    port.PushAnswer(IdOk);  // not an answer of a Yes/No box: used up, default taken
    port.PushAnswer(YesToAllAll);
    EXPECT_EQ(UiPort().ShowMessage(MsgYesNo, "Confirm", "Abort?"), IdYes);
    EXPECT_EQ(UiPort().ShowMessage(MsgYesNo, "Confirm", "Abort?"), IdNo);
    EXPECT_EQ(UiPort().AskYesToAll("Replace?"), YesToAllAll);
    // Zero pending shows that the refused IdOk left the queue too; otherwise it would have been
    // offered to the yes-to-all question.
    EXPECT_EQ(port.PendingAnswers(), 0u);
    auto log = port.Messages();
    EXPECT_TRUE(log[0].scripted);
    EXPECT_FALSE(log[1].scripted);
    EXPECT_TRUE(log[2].scripted);
}

TEST_F(HeadlessPortTest, DocumentedDefaultAndCheckBox)
{
    MessageRequest r;
    r.caption = "Note";
    r.text = "Update?";
    r.buttons = MsgButtons::Custom;
    r.customButtons = {"&Download", "&Later"};
    r.showCheckBox = true;
    r.checkState = true;
    EXPECT_EQ(UiPort().MessageBox(r).answer, 2);  // Escape: the third slot
    // 7 matches neither custom button, yet it comes back as given: a default set in the request
    // takes the place of the Escape answer.
    r.defaultAnswer = 7;
    MessageReply reply = UiPort().MessageBox(r);
    EXPECT_EQ(reply.answer, 7);
    EXPECT_TRUE(reply.checkState);
    // The second argument scripts the check box. The request still has it ticked, so a false reply
    // can only come from the script.
    HeadlessUiPort().PushAnswer(6, false);
    reply = UiPort().MessageBox(r);
    EXPECT_EQ(reply.answer, 6);
    EXPECT_FALSE(reply.checkState);
}

TEST_F(HeadlessPortTest, PromptProgressBusyAndFiles)
{
    IUiPort& port = UiPort();
    port.SetPromptTitle("Building parts");
    port.SetPromptText("Ordering footprint pins");
    port.ProgressBegin("Compare");
    port.ProgressSet(150);
    port.SetBusy(true, true);
    CHeadlessUiPort& h = HeadlessUiPort();
    EXPECT_EQ(h.PromptTitle(), "Building parts");
    EXPECT_EQ(h.PromptText(), "Ordering footprint pins");
    EXPECT_TRUE(h.ProgressActive());
    // 150 was set, so the percentage is capped at 100.
    EXPECT_EQ(h.ProgressPercent(), 100);
    EXPECT_TRUE(h.Busy());
    port.ProgressEnd();
    EXPECT_FALSE(h.ProgressActive());

    FileDialogRequest f;
    f.title = "Save Log File";
    EXPECT_EQ(port.FileDialog(f), std::nullopt);
    h.PushFileAnswer(std::string("/tmp/x.rpt"));
    EXPECT_EQ(port.FileDialog(f), "/tmp/x.rpt");
    // The cancelled request is logged as well as the answered one.
    EXPECT_EQ(h.FileDialogs().size(), 2u);
}

// Counts the boxes that reach an installed port, then lets the base class answer, which logs them
// in this object and not in the global port.
struct CountingPort : CHeadlessUiPort {
    int boxes = 0;
    MessageReply MessageBox(const MessageRequest& r) override
    {
        ++boxes;
        return CHeadlessUiPort::MessageBox(r);
    }
};

// A job without a window says on stderr what each list question was answered, as it does for
// message boxes: a cancelled step choice is otherwise a bare "Import Failed.".
TEST_F(HeadlessPortTest, EchoedListQuestionsSayTheirAnswer)
{
    ListDialogRequest r;
    r.caption = "Choose Step";
    r.entries = {"pcb", "panel [panel]", "coupon"};
    struct Case {
        // The outer optional says whether an answer is pushed at all; the inner one is the answer
        // itself, where empty means a scripted cancel and a vector holds the chosen indices.
        std::optional<std::optional<std::vector<int>>> scripted;  // none: no answer pushed
        const char* line;
    };
    const Case cases[] = {
        {std::nullopt, "Choose Step: 3 entries -> Cancel\n"},
        {std::optional<std::vector<int>>(), "Choose Step: 3 entries -> Cancel (scripted)\n"},
        {std::vector<int>{1}, "Choose Step: 3 entries -> panel [panel] (scripted)\n"},
        {std::vector<int>{0, 7}, "Choose Step: 3 entries -> pcb (scripted)\n"},
    };
    // In the last case index 7 lies beyond the three entries, so it is dropped and only entry 0,
    // "pcb", is named.
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        HeadlessUiPort().SetEcho(true);
        if (c.scripted)
            HeadlessUiPort().PushListAnswer(*c.scripted);
        ::testing::internal::CaptureStderr();
        const auto answer = HeadlessUiPort().ListDialog(r);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(answer.has_value(), c.scripted && c.scripted->has_value()) << c.line;
    }
    HeadlessUiPort().SetEcho(false);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(HeadlessUiPort().ListDialog(r));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(HeadlessPortTest, ACurrentPortCanBeInstalled)
{
    CountingPort mine;
    SetUiPort(&mine);
    UiPort().ShowMessage(MsgOk, "Note", "x");
    EXPECT_EQ(mine.boxes, 1);
    // The port is a local object, so it must be uninstalled here: TearDown runs only after it has
    // been destroyed.
    SetUiPort(nullptr);
    UiPort().ShowMessage(MsgOk, "Note", "x");
    EXPECT_EQ(mine.boxes, 1);
    // Only the second message is in the global log; the first stayed with the installed port.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
}

TEST(ClockTest, FixedClockDrivesTimes)
{
    CFixedClock fixed(CFixedClock::MakeTime(2024, 3, 5, 14, 7, 9), 1000);
    SetClock(&fixed);
    EXPECT_EQ(TickCount(), 1000u);
    EXPECT_EQ(FormatCurrentTime("%A, %B %d, %Y - %H:%M"), "Tuesday, March 05, 2024 - 14:07");
    fixed.AdvanceMs(1500);
    EXPECT_EQ(TickCount(), 2500u);
    // 14:07:09 plus 1.5 seconds shows as :10, the half second being cut off but kept, so that 500
    // ms more gives :11.
    EXPECT_EQ(FormatCurrentTime("%H:%M:%S"), "14:07:10");
    fixed.AdvanceMs(500);
    EXPECT_EQ(FormatCurrentTime("%H:%M:%S"), "14:07:11");
    // No fixture resets the clock, and the fixed one dies with this scope.
    SetClock(nullptr);
    EXPECT_NE(CurrentTime(), fixed.Now());
}

// Thread pools size themselves by the processors the process may use: under taskset or a
// container limit that is fewer than the machine has.
TEST(ProcessTest, UsableProcessorsFollowTheAffinity)
{
    cpu_set_t kept;
    ASSERT_EQ(sched_getaffinity(0, sizeof kept, &kept), 0);
    EXPECT_EQ(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&kept)));
    // Limited to one processor on a thread of its own, so that the test's other threads keep theirs.
    unsigned limited = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        // Picks the first processor the process is already allowed, since processor 0 may be
        // outside its set.
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &kept)) {
                CPU_SET(c, &one);
                break;
            }
        // If the limit can't be set, the count stays 0 and the check after the join fails.
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            limited = UsableProcessors();
    }).join();
    EXPECT_EQ(limited, 1u);
}

TEST(ProcessTest, ArgumentVectorNotAShell)
{
    // The argument reaches the program as one text; no shell sees it.
    ProcessResult r = RunProcess({"/bin/sh", "-c", "exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 3);
    ProcessOptions quiet;
    quiet.quiet = true;
    // Both operands must arrive whole to compare equal; a shell would split them at the semicolon
    // and run the exit.
    r = RunProcess({"test", "a; exit 9", "=", "a; exit 9"}, quiet);
    EXPECT_EQ(r.exitCode, 0);
    ProcessOptions env;
    env.environment = {"PX_PROBE=42"};
    r = RunProcess({"sh", "-c", "test \"$PX_PROBE\" = 42"}, env);
    EXPECT_EQ(r.exitCode, 0);
    ProcessOptions where;
    where.workingFolder = "/";
    r = RunProcess({"sh", "-c", "test \"$(pwd)\" = /"}, where);
    EXPECT_EQ(r.exitCode, 0);
    r = RunProcess({"/no/such/program"});
    // Accepts either a failed start or a non-zero exit code, as long as it isn't reported as
    // success.
    EXPECT_FALSE(r.exited && r.exitCode == 0);
    r = RunProcess({});
    EXPECT_FALSE(r.started);
}

}  // namespace
