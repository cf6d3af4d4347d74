/*
 * Checks the program log from adding a line to showing and saving it. Lines enter through
 * AddLogLine and its timed and pending variants, stay in one log shared by the process, and come
 * out through LogEntries, the attached control and the text that FormatLogFile builds. The log,
 * session, clock and settings path are global, so the fixture resets them before and after a test.
 * FakeControl records what the log sends to its control, while the headless UI port takes scripted
 * dialog answers and keeps the requests it was shown.
 */
#include "FakePorts.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"

#include "core/Log.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Keeps the rows as a real list would show them, so a test can compare the visible rows with the
// stored entries. Deleting the rows leaves the two other records alone, so they cover the
// control's whole life.
struct FakeControl : ILogListControl {
    struct Row {
        std::string type;
        int image;
        std::string text;
    };
    std::vector<Row> rows;
    int sized = 0;
    std::vector<bool> redraw;
    void DeleteAllRows() override { rows.clear(); }
    void AppendRow(std::string_view t, int i, std::string_view x) override
    {
        rows.push_back({std::string(t), i, std::string(x)});
    }
    void SizeColumns() override { ++sized; }
    void SetRedraw(bool on) override { redraw.push_back(on); }
};

class LogListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no file at this path the stored options take their defaults, among them that
        // information lines are shown.
        SetSettingsPath("/nonexistent/px-log-test/Pradelix 16.9.ini");  // nothing of the user's is read
        ResetSession();
        DetachLogView();
        ResetLogList();
        // This moment is a Tuesday, and the expected texts spell it out: "Tuesday, March 05, 2024
        // - 14:07" and "(14:07:09)".
        clock.Set(CFixedClock::MakeTime(2024, 3, 5, 14, 7, 9), 0);
        SetClock(&clock);
    }
    void TearDown() override
    {
        // A test's FakeControl is a local of the test body and is already destroyed here, so the
        // log must let go of it before the reset can try to clear its rows.
        DetachLogView();
        ResetLogList();
        // The clock is a member of the fixture and was installed by address, so it has to be taken
        // out before the fixture is destroyed.
        SetClock(nullptr);
        // Takes out the sink that a test calling InitLogList leaves behind, which would otherwise
        // carry core reports into the list during later tests.
        SetLogSink({});
        ResetSession();
        SetSettingsPath({});
    }
    CFixedClock clock;
};

// One character goes, the first CR or LF at index 1 or later. In "first\r\nsecond" the CR at index
// 5 goes and the LF stays; in "\nleading" the break at index 0 is not looked at.
TEST_F(LogListTest, TheFirstLineBreakIsRemoved)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"first\nsecond", "firstsecond"},
        {"first\r\nsecond", "first\nsecond"},  // one character only
        {"\nleading", "\nleading"},  // the search starts at index 1
        {"a\n\nb", "a\nb"},
        {"x\ry\nz", "xy\nz"},  // whichever comes first
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        AddLogLine(c.in, LOG_WARNING);
    auto entries = LogEntries();
    // The empty text counts as an entry too. The loop below indexes both sequences, so a wrong
    // count must stop the test here.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].text, cases[i].out) << i;
        EXPECT_EQ(entries[i].type, LOG_WARNING);
    }
}

// A type outside 0 to 3 has an empty name rather than a null one, and a line added with such a
// type is stored as an error.
TEST_F(LogListTest, TypeNamesAndInvalidTypes)
{
    EXPECT_STREQ(LogTypeName(0), "Information");
    EXPECT_STREQ(LogTypeName(1), "Warning");
    EXPECT_STREQ(LogTypeName(2), "Question");
    EXPECT_STREQ(LogTypeName(3), "Error");
    EXPECT_STREQ(LogTypeName(4), "");
    AddLogLine("odd", 9);
    EXPECT_EQ(LogEntries().back().type, LOG_ERROR);
}

// A text that begins with its own type's name loses it (the log shows the type before it); any
// other text, another type's name among them, stays.
TEST_F(LogListTest, ATextLosesOnlyItsOwnTypeName)
{
    // The name counts with its colon, one space and some text behind it: "Warning:x" lacks the
    // space and "Warning: " has nothing left to show, so both stay whole. The comparison respects
    // case.
    struct Case {
        const char* text;
        int type;
        const char* kept;
    } cases[] = {
        {"Warning: Missing pin feature for U7.", 1, "Missing pin feature for U7."},
        {"Error: Bad symbol.", 3, "Bad symbol."},
        {"Information: read.", 0, "read."},
        {"Warning: Missing pin feature for U7.", 3, "Warning: Missing pin feature for U7."},
        {"Error: Bad symbol.", 1, "Error: Bad symbol."},
        {"Warning:x", 1, "Warning:x"},
        {"Warning: ", 1, "Warning: "},
        {"Warning: x", 1, "x"},
        {"warning: lower case", 1, "warning: lower case"},
        {"No Errors found.", 1, "No Errors found."},
        {"Warning: odd type", 9, "Warning: odd type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutOwnTypeName(c.text, c.type), c.kept) << c.text << " / " << c.type;
}

TEST_F(LogListTest, SavedFileFormat)
{
    AddLogLine("Loaded top.gbr", LOG_INFORMATION);
    AddLogLine("Aperture D10 undefined", LOG_WARNING);
    AddLogLine("Which one?", LOG_QUESTION);
    // Two steps change this text. Adding it drops the first break, giving "Can't readthe\nfile",
    // and formatting turns the remaining break into a space, giving "Can't readthe file", so an
    // entry takes one line in the file.
    AddLogLine("Can't read\nthe\nfile", LOG_ERROR);
    EXPECT_EQ(FormatLogFile(),
              "Information:\t\tLoaded top.gbr\r\n"
              "Warning:\t\t\tAperture D10 undefined\r\n"
              "Question:\t\t\tWhich one?\r\n"
              "Error:\t\t\tCan't readthe file\r\n");

    pxtest::TempFolder folder("log");
    const std::string& dir = folder.Path();
    std::string path = dir + "/LogList.rpt";
    ASSERT_TRUE(SaveLogFile(path.c_str()));
    // Binary mode keeps the CR LF pairs as they are on disk, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), FormatLogFile());

    HeadlessUiPort().Clear();
    // The folder "missing" is never created, so opening the file fails. The caller gets false and
    // the user gets a single box naming the full path.
    std::string bad = dir + "/missing/LogList.rpt";
    EXPECT_FALSE(SaveLogFile(bad.c_str()));
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Warning");
    EXPECT_EQ(boxes[0].request.text, "Can't open \"" + bad + "\".");
    EXPECT_EQ(boxes[0].request.icon, MsgIcon::Warning);
}

TEST_F(LogListTest, SaveWithoutAPathAsksAndCancelWritesNothing)
{
    HeadlessUiPort().Clear();
    Options().extensions.SetText("Report", "rpt;txt");  // the first is the default, each one is in the filter
    // No file answer has been pushed, which the headless port treats as a cancelled dialog.
    EXPECT_FALSE(SaveLogFile(nullptr));
    auto asked = HeadlessUiPort().FileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Save Log File");
    EXPECT_EQ(asked[0].fileName, "LogList");
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].defaultExtension, "rpt");
    EXPECT_EQ(asked[0].filter, "Report Files (*.rpt;*.txt)|*.rpt;*.txt|All Files (*.*)|*.*||");

    pxtest::TempFolder folder("log");
    AddLogLine("saved through the dialog", LOG_WARNING);
    // The pushed answer is used up by the next file dialog, so this time the save goes through to
    // the chosen path.
    HeadlessUiPort().PushFileAnswer(folder / "chosen.rpt");
    EXPECT_TRUE(SaveLogFile(nullptr));
    EXPECT_TRUE(fs::exists(folder / "chosen.rpt"));
}

// Pending lines wait outside the log until a restart finds a control attached. The restart then
// empties the log, writes a fresh "Begin Log" line and moves the pending lines in behind it.
TEST_F(LogListTest, AttachRestartAndPendingLines)
{
    AddPendingLogLine("Not using lock files.", LOG_INFORMATION);
    RestartLog();  // no control: nothing changes
    EXPECT_EQ(PendingLogEntries().size(), 1u);

    FakeControl control;
    EXPECT_TRUE(AttachLogView(&control));
    EXPECT_EQ(control.sized, 1);
    // Attaching writes the "Begin Log" line by itself; the pending line is not moved yet.
    ASSERT_EQ(control.rows.size(), 1u);
    EXPECT_EQ(control.rows[0].text, "Begin Log: Tuesday, March 05, 2024 - 14:07");
    AddLogLine("old work", LOG_ERROR);

    RestartLog();
    auto entries = LogEntries();
    // "old work" is gone, and the two entries are the new heading and the former pending line.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Begin Log: Tuesday, March 05, 2024 - 14:07");
    EXPECT_EQ(entries[1].text, "Not using lock files.");
    EXPECT_TRUE(PendingLogEntries().empty());
    ASSERT_EQ(control.rows.size(), 2u);
    EXPECT_EQ(control.rows[1].type, "Information");
    EXPECT_FALSE(AttachLogView(nullptr));
}

// Hiding information affects the control and not the stored entries. The "Begin Log" line is
// information as well, so one row is visible while three entries are kept.
TEST_F(LogListTest, HiddenInformationKeepsItsPlace)
{
    FakeControl control;
    AttachLogView(&control);
    SetShowInformation(false);
    AddLogLine("info", LOG_INFORMATION);
    AddLogLine("warn", LOG_WARNING);
    ASSERT_EQ(control.rows.size(), 1u);
    EXPECT_EQ(control.rows[0].text, "warn");
    EXPECT_EQ(control.rows[0].image, 1);
    EXPECT_EQ(LogEntryCount(), 3u);
    // Showing information again rebuilds the rows from the entries, so "info" returns to its place
    // before "warn" and is not appended at the end.
    SetShowInformation(true);
    ASSERT_EQ(control.rows.size(), 3u);
    EXPECT_EQ(control.rows[1].text, "info");
    EXPECT_EQ(control.rows[2].text, "warn");
    SetLogRedraw(false);
    SetLogRedraw(true);
    EXPECT_EQ(control.redraw, (std::vector<bool>{false, true}));
}

// The control gets at most 1023 characters of a line, so 3000 are cut there, while the stored
// entry keeps them all for the saved file.
TEST_F(LogListTest, LongTextIsCutInTheControlOnly)
{
    FakeControl control;
    AttachLogView(&control);
    std::string text(3000, 'x');
    AddLogLine(text, LOG_WARNING);
    EXPECT_EQ(control.rows.back().text.size(), 1023u);
    EXPECT_EQ(LogEntries().back().text.size(), 3000u);
}

TEST_F(LogListTest, TimedLinesAndAlerts)
{
    apptest::FakeWindowSide window;
    AddTimedLogLine("Compare done", LOG_INFORMATION);
    EXPECT_EQ(LogEntries().back().text, "Compare done - (14:07:09)");
    AddLogLine("q", LOG_QUESTION);
    // Each added line alerts the window side once with its type, whether it came with a time or
    // without.
    EXPECT_EQ(window.alerts, (std::vector<LOGENTRYTYPE>{LOG_INFORMATION, LOG_QUESTION}));
}

TEST_F(LogListTest, CoreReportsLandInTheList)
{
    // From here on the reports of the core go into the list: a failed assumption as an error that
    // names its source file, a message with the type it was given.
    InitLogList();
    LogAssume("model/DbItem.cpp", 42);
    LogMessage(LOG_WARNING, "from a library");
    auto entries = LogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LOG_ERROR);
    EXPECT_NE(entries[0].text.find("DbItem.cpp"), std::string::npos);
    EXPECT_EQ(entries[1].text, "from a library");
}

// The session reset covers the entries, the lines still pending and the choice to hide
// information, which goes back to showing it.
TEST_F(LogListTest, SessionResetEmptiesTheLog)
{
    AddLogLine("x", LOG_WARNING);
    AddPendingLogLine("y", LOG_WARNING);
    SetShowInformation(false);
    ResetSession();
    EXPECT_EQ(LogEntryCount(), 0u);
    EXPECT_TRUE(PendingLogEntries().empty());
    EXPECT_TRUE(GetShowInformation());
}

}  // namespace
