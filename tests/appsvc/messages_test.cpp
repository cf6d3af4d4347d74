/*
 * Checks the shared message, file-dialog, temporary-file, naming and text helpers. Boxes and
 * dialogs go to the headless UI port, which uses up pushed answers in order, falls back to a
 * default when none is left, and keeps the requests for the test to read. Other outside effects,
 * such as starting a viewer or leaving the program, are replaced by handlers and fakes that record
 * their calls. Handlers a test installs survive a session reset, so the fixture removes them
 * itself before the common teardown runs.
 */
#include <cstdio>
#include <fstream>
#include <iterator>

#include "AppFixture.h"
#include "FakePorts.h"
#include "appsvc/Messages.h"
#include "platform/Paths.h"

namespace {

class MessagesTest : public AppTest {
protected:
    // The fatal-exit handler and the viewer starter are wiring: a session reset keeps them.
    void TearDown() override
    {
        SetFatalExitHandler(nullptr);
        SetViewerStarter(nullptr);
        AppTest::TearDown();
    }
    // Writes in binary, so the line ends in the content reach the disk unchanged, and the
    // temporary stream is closed before the path is returned.
    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = Folder() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The number picks the severity: -3 a warning, -2 an error, 5 a severe error. -1 also shows its
// box and then calls the fatal-exit handler, with a fixed text and not with the message.
TEST_F(MessagesTest, ReportErrorSeverities)
{
    ReportError("careful", -3);
    ReportError("failed", -2);
    ReportError("broken", 5);
    const char* fatal = nullptr;
    // The handler returns here instead of ending the program, so the test can go on. It refers to
    // a local variable, which is why TearDown has to remove it.
    SetFatalExitHandler([&](const char* t) { fatal = t; });
    ReportError("dying", -1);
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].request.caption, "Warning");
    EXPECT_EQ(boxes[0].request.icon, MsgIcon::Warning);
    EXPECT_EQ(boxes[1].request.caption, "Error");
    EXPECT_EQ(boxes[1].request.icon, MsgIcon::Error);
    EXPECT_EQ(boxes[2].request.caption, "Severe Error");
    EXPECT_EQ(boxes[3].request.text, "dying");
    ASSERT_NE(fatal, nullptr);
    EXPECT_STREQ(fatal, "Severe error...");
}

// A pushed answer serves one box. The second call finds none and gets the default.
TEST_F(MessagesTest, ShowMessageReturnsTheAnswer)
{
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(ShowMessage(36, "Confirm", "Go?"), IdYes);
    EXPECT_EQ(ShowMessage(36, "Confirm", "Go?"), IdNo);  // headless default of Yes/No
}

TEST_F(MessagesTest, BoxClearsTheViewFirst)
{
    apptest::FakeWindowSide window;
    window.drawingWindow = true;
    ShowMessage(64, "Note", "done");
    // The order matters: the splash screen and the drawing aids go before the box appears, and
    // "restore" comes last. Without a drawing window the crosshair and rubber-band steps drop out.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"splash", "crosshair", "rubber", "stop", "restore"}));
    window.drawingWindow = false;
    window.calls.clear();
    ShowMessage(64, "Note", "done");
    EXPECT_EQ(window.calls, (std::vector<std::string>{"splash", "stop", "restore"}));
    ResetSession();  // the window side is wiring: it stays installed
    window.calls.clear();
    ShowMessage(64, "Note", "done");
    EXPECT_EQ(window.calls.size(), 3u);

    // A box with its own buttons and a check box takes the same way and hands both back.
    MessageRequest r;
    r.caption = "Confirm";
    r.text = "Which?";
    r.buttons = MsgButtons::Custom;
    r.customButtons = {"First", "Second", "Cancel"};
    r.showCheckBox = true;
    // The pair is the pressed button and the ticked check box; both must come back in the reply.
    HeadlessUiPort().PushAnswer(7, true);
    window.calls.clear();
    MessageReply reply = ShowMessage(r);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"splash", "stop", "restore"}));
    EXPECT_EQ(reply.answer, 7);
    EXPECT_TRUE(reply.checkState);
}

// The name is made unique by six characters put between the stem and the extension, so
// "_bxrep_.tmp" becomes a name of 18 characters in the form "_bxrep_.XXXXXX.tmp". The file exists
// when the call returns, which reserves the name for the caller.
TEST_F(MessagesTest, TemporaryFilesLiveInTheSessionFolder)
{
    auto path = FindTempFilePath("_bxrep_.tmp");
    ASSERT_TRUE(path.has_value());
    const std::string name = NameOf(*path);
    EXPECT_EQ(name.substr(0, 8), "_bxrep_.");
    EXPECT_EQ(name.size(), std::string("_bxrep_.XXXXXX.tmp").size());
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    EXPECT_EQ(FolderOf(*path), SessionFolder());
    EXPECT_TRUE(FileExists(*path));
    struct stat st {};
    ASSERT_EQ(::stat(path->c_str(), &st), 0);
    // The mask drops the file-type bits. What remains is read and write for the owner and nothing
    // for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Every caller gets a file of its own, never one that was there (another run's, a link).
    auto second = FindTempFilePath("_bxrep_.tmp");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *path);
    const std::string planted = SessionFolder() + "/$AcrTmp$.log";
    // The link sits at exactly the plain name and points nowhere. Using that name as it stands
    // would create or write the link's target.
    ASSERT_EQ(::symlink("/nonexistent-target", planted.c_str()), 0);
    auto log = FindTempFilePath("$AcrTmp$.log");
    ASSERT_TRUE(log.has_value());
    EXPECT_NE(*log, planted);
    ::unlink(planted.c_str());
    for (const auto& p : {*path, *second, *log})
        ::unlink(p.c_str());
    // A name has to be a plain, non-empty file name. FindTempFilePath refuses silently while
    // GetTempFilePath also shows a box, so these three refusals leave one message.
    EXPECT_FALSE(FindTempFilePath("../escape.tmp").has_value());
    EXPECT_FALSE(FindTempFilePath("").has_value());
    EXPECT_FALSE(GetTempFilePath("a/b").has_value());
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Can't open temporary file...");
    GetDesignEnv().MacroRunning = 1;
    EXPECT_FALSE(GetTempFilePath("a/b").has_value());
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);  // no warning while a macro runs
}

// A filter is made of label and pattern pairs, each part ended by a line feed, with one more line
// feed closing the list. The label repeats its patterns in brackets.
TEST_F(MessagesTest, FileFilters)
{
    EXPECT_EQ(BuildFileFilter("Gerber Files", "gbr;pho"),
              "Gerber Files(*.gbr;*.pho)\n*.gbr;*.pho\nAll Files(*.*)\n*.*\n\n");
    // The drill and rout lists joined share "drl" by default: it is offered once.
    EXPECT_EQ(BuildFileFilter("NC Files", "drl;drl;rou"),
              "NC Files(*.drl;*.rou)\n*.drl;*.rou\nAll Files(*.*)\n*.*\n\n");
    const tagFILEFILTERS& f = BuildFileFilters();
    EXPECT_EQ(f.Drill, "Drill Files(*.drl)\n*.drl\nAll Files(*.*)\n*.*\n\n");
    EXPECT_EQ(f.Design,
              "Pradelix database(*.prdx)\n*.prdx\nCAM350 database(*.pcb;*.cam)\n*.pcb;*.cam\nAll Files(*.*)\n*.*\n\n");
    // Comma, semicolon, blank and dot all separate extensions, and the empty pieces between
    // neighbouring separators are dropped.
    EXPECT_EQ(SplitExtensionList("gbr, pho;art..x"), (std::vector<std::string>{"gbr", "pho", "art", "x"}));
}

// The edit text goes in and out: it supplies the starting folder and receives the chosen path.
// "Export Gerber" gets a save dialog and "Open Drill" an open one.
TEST_F(MessagesTest, BrowseBuildsAWildcardFilterAndPicksSaveOrOpen)
{
    std::string edit = Folder() + "/*.gbr";
    HeadlessUiPort().PushFileAnswer(Folder() + "/top.gbr");
    // The filter is empty, so one is built from the title and the extension. The second call
    // passes its own filter, which reaches the dialog unchanged.
    EXPECT_EQ(BrowseForFile(edit, "Export Gerber", "", "gbr"), 1);
    EXPECT_EQ(edit, Folder() + "/top.gbr");
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(BrowseForFile(edit, "Open Drill", "Drill Files(*.drl)", "drl"), 0);
    // A cancelled dialog returns 0 and leaves the earlier choice in place.
    EXPECT_EQ(edit, Folder() + "/top.gbr");
    auto dialogs = HeadlessUiPort().FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].folder, Folder());
    EXPECT_EQ(dialogs[0].filter, "Export Gerber Files(*.gbr)\n*.gbr\nAll Files(*.*)\n*.*\n\n");
    EXPECT_FALSE(dialogs[1].save);
    EXPECT_EQ(dialogs[1].filter, "Drill Files(*.drl)");
}

// A new name passes without a question. For an existing file, Yes keeps the name and No leads to a
// Save As dialog, whose answer is the result; cancelling it gives no name at all, which callers
// must take as "do not write".
TEST_F(MessagesTest, ConfirmReplaceAsksOnlyForExistingFiles)
{
    std::string fresh = Folder() + "/new.txt";
    EXPECT_EQ(ConfirmReplaceFile(fresh, "", "txt"), fresh);
    std::string existing = Write("old.txt", "x");
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(ConfirmReplaceFile(existing, "", "txt"), existing);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Replace existing " + existing + "?");
    HeadlessUiPort().PushAnswer(IdNo);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(ConfirmReplaceFile(existing, "", "txt").has_value());
    HeadlessUiPort().PushAnswer(IdNo);
    HeadlessUiPort().PushFileAnswer(Folder() + "/other.txt");
    EXPECT_EQ(ConfirmReplaceFile(existing, "", "txt"), Folder() + "/other.txt");
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Save As");
}

// The starter gets a list of arguments and not a command line, so blanks and semicolons in a path
// cannot split it. A path without an extension gets a final dot: "/tmp/report" becomes
// "/tmp/report.".
TEST_F(MessagesTest, ViewerGetsThePathAsOneArgument)
{
    std::vector<std::string> args;
    SetViewerStarter([&](const std::vector<std::string>& a) {
        args = a;
        return 0;
    });
    AppSettings().PutString("General", "Text Editor", "myviewer");
    ViewTextFile(nullptr, "/tmp/report", false);
    EXPECT_EQ(args, (std::vector<std::string>{"myviewer", "/tmp/report."}));
    ViewTextFile(nullptr, "/tmp/a b; rm -rf x.txt", false);
    EXPECT_EQ(args[1], "/tmp/a b; rm -rf x.txt");
    // Emptied so that a list still empty afterwards proves the starter was not called.
    args.clear();
    ViewTextFile("Report", "/tmp/r.txt", true);  // headless answer No: not started
    EXPECT_TRUE(args.empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "View r.txt?");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Report");
}

// A non-zero result of the starter is shown as an error. Code 2 has an explanation; a code without
// one, such as 99, is shown by number alone.
TEST_F(MessagesTest, ViewerStartFailuresAreExplained)
{
    SetViewerStarter([](const std::vector<std::string>&) { return 2; });
    ViewTextFile(nullptr, "x.txt", false);
    SetViewerStarter([](const std::vector<std::string>&) { return 99; });
    ViewTextFile(nullptr, "x.txt", false);
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.caption, "File View Error");
    EXPECT_EQ(boxes[0].request.text, "Error # 2, File not found.");
    EXPECT_EQ(boxes[1].request.text, "Error # 99.");
}

// A bare LF becomes CR LF, an existing CR LF is not doubled, and a 600-character line is not
// broken up. A last line without an end gets none, so the dashes follow "last" directly.
TEST_F(MessagesTest, AppendTextFileEndsLinesWithCrLf)
{
    std::string src = Write("src.txt", "one\ntwo\r\n" + std::string(600, 'x') + "\nlast");
    std::string dst = Folder() + "/dst.txt";
    std::FILE* out = std::fopen(dst.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(AppendTextFile(src, out));
    // A missing source counts as success and adds nothing; a missing output is the case that
    // fails.
    EXPECT_TRUE(AppendTextFile(Folder() + "/missing.txt", out));
    PrintDashLine(out);
    std::fclose(out);
    EXPECT_EQ(Read(dst), "one\r\ntwo\r\n" + std::string(600, 'x') + "\r\nlast" + std::string(79, '-') + "\r\n");
    EXPECT_FALSE(AppendTextFile(src, nullptr));
}

// The folder is dropped and the name is cut at its first dot, so "Board.V2.prdx" gives "Board".
// Backslashes separate folders too, and the environment flag turns "MAIN" into "main".
TEST_F(MessagesTest, OutputNamesFollowTheDesign)
{
    tagDESIGNENV& d = GetDesignEnv();
    DeriveOutputNames(d, "/work/Board.V2.prdx");
    EXPECT_EQ(d.NcInfo.OutFile, "Board.drl");
    EXPECT_EQ(d.NcInfo.ReportFile, "Board.txt");
    EXPECT_EQ(d.ToolFiles[0], "Board.tl");
    EXPECT_EQ(d.Netlists[0].OutFile, "Board.net");
    EXPECT_EQ(d.Snowman.ReportFile, "Board.sno");
    EXPECT_EQ(d.Text.FileName, "Board.txt");
    EXPECT_EQ(d.Plots[kPlotHpgl].OutFile, "Board.plt");
    GetEnvironment().Flags |= kFlagLowerCaseFileNames;
    DeriveOutputNames(d, "C:\\jobs\\MAIN.prdx");
    EXPECT_EQ(d.Plots[kPlotPostScript].OutFile, "main.ps");
}

// An output name follows the design only while its base still equals the old design's base,
// compared without regard to case. "mydrill" never matches and stays, while "Panel.txt" matches
// "PANEL" and becomes "final.txt".
TEST_F(MessagesTest, RenamingKeepsUserChosenNames)
{
    tagDESIGNENV& d = GetDesignEnv();
    DeriveOutputNames(d, "untitled.prdx");
    d.NcInfo.OutFile = "mydrill.drl";
    UpdateOutputNames(d, "/x/panel.a.prdx", "untitled.prdx");
    EXPECT_EQ(d.NcInfo.OutFile, "mydrill.drl");
    // The new base loses only its last extension, so "panel.a.prdx" gives "panel.a", whereas the
    // old name is compared by the part before its first dot.
    EXPECT_EQ(d.NcInfo.ReportFile, "panel.a.txt");
    UpdateOutputNames(d, "/x/final.prdx", "/x/PANEL.a.prdx");
    EXPECT_EQ(d.NcInfo.ReportFile, "panel.a.txt");  // base "panel.a" is not the old base "PANEL"
    d.ApReport.ReportFile = "Panel.txt";
    UpdateOutputNames(d, "/x/final.prdx", "/x/PANEL.a.prdx");
    EXPECT_EQ(d.ApReport.ReportFile, "final.txt");
}

TEST_F(MessagesTest, TitleText)
{
    GetEnvironment().ProgramVersion = {16, 9, 140, 0};
    // The fourth number of the version does not appear in the title.
    EXPECT_EQ(GetTitleText(), "Pradelix Service Release 5 (16.9.140)");
    EXPECT_FALSE(GetTimeText().empty());
}

// StripQuotes returns the first quoted part, or the whole text when there is none. A quote behind
// a backslash neither opens nor closes a part, and inside one the backslash is removed.
TEST_F(MessagesTest, QuotedTexts)
{
    EXPECT_EQ(StripQuotes("say \"hi\" there"), "hi");
    EXPECT_EQ(StripQuotes("plain words"), "plain words");
    EXPECT_EQ(StripQuotes("'it\\'s' x"), "it's");
    EXPECT_EQ(StripQuotes("a \\\"b \"c\\\\d\""), "c\\d");
    std::size_t end = 0;
    EXPECT_EQ(ExtractQuoted("\"open ended", &end), "open ended");
    // The end is the index just behind the part taken. Without a closing quote that is the text's
    // length, 11; in x"ab"yz the closing quote is at 4, so the end is 5.
    EXPECT_EQ(end, 11u);
    EXPECT_EQ(ExtractQuoted("x\"ab\"yz", &end), "ab");
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(QuoteString("a\"b"), "\"a\\\"b\"");
    EXPECT_EQ(QuoteString("c:\\x'y"), "\"c:\\\\x\\'y\"");
    // Quoting escapes backslashes and both kinds of quote, so taking the quotes off again gives
    // back the original text.
    EXPECT_EQ(StripQuotes(QuoteString("a\\\"b'c")), "a\\\"b'c");
}

TEST_F(MessagesTest, SmallTextServices)
{
    std::string t = " a b\tc\r\n";
    RemoveWhitespace(t);
    EXPECT_EQ(t, "abc");
    EXPECT_TRUE(IsEmptyString(""));
    // A null pointer is not an empty string here, so a caller has to tell the two apart.
    EXPECT_FALSE(IsEmptyString(nullptr));
    EXPECT_FALSE(IsEmptyString("x"));
    int list[] = {3, 5, 7};
    EXPECT_TRUE(IsInList(5, list, 3));
    // The count limits the search: 7 stands third and two items are looked at. A null list holds
    // nothing, whatever its count.
    EXPECT_FALSE(IsInList(7, list, 2));
    EXPECT_FALSE(IsInList(7, nullptr, 3));
    EXPECT_EQ(FirstListItem("gbr;pho"), "gbr");
    EXPECT_EQ(FirstListItem("drl"), "drl");
    // A leading blank already ends the first item, which leaves it empty.
    EXPECT_EQ(FirstListItem(" x"), "");
}

// Digit runs compare by value and other characters one by one, so "layer2" comes before "layer10".
// Leading zeros do not count, which makes "x01y" equal to "x1y" although the texts differ.
TEST_F(MessagesTest, NaturalOrder)
{
    EXPECT_LT(CompareNatural("layer2", "layer10"), 0);
    EXPECT_GT(CompareNatural("layer10", "layer2"), 0);
    EXPECT_LT(CompareNatural("a", "ab"), 0);
    EXPECT_EQ(CompareNatural("x01y", "x1y"), 0);
    EXPECT_EQ(CompareNatural("same", "same"), 0);
    EXPECT_LT(CompareNatural("a10b2", "a10b10"), 0);
    EXPECT_GT(CompareNatural("12a", "1b"), 0);  // inside a digit run the digit side is longer
    EXPECT_LT(CompareNatural("abc", "abd"), 0);
    // These runs are too long for a 64-bit integer, so the comparison must not convert them to
    // numbers.
    EXPECT_LT(CompareNatural("n99999999999999999999998", "n99999999999999999999999"), 0);
}

TEST_F(MessagesTest, HexTexts)
{
    EXPECT_EQ(HexEncode("abc", false), "616263");
    // Where char is signed this byte is negative, and widening it as it stands would print
    // FFFFFFE9.
    EXPECT_EQ(HexEncode("\xE9", false), "E9");
    EXPECT_EQ(HexEncode("  \tab\t ", true), "6162");  // spaces, tabs; then trailing spaces, tabs
    EXPECT_EQ(HexDecode("616263"), std::optional<std::string>("abc"));
    EXPECT_EQ(HexDecode("e9"), std::optional<std::string>("\xE9"));
    // An odd number of digits or a character that is no hex digit gives no result, rather than a
    // partly decoded text.
    EXPECT_FALSE(HexDecode("6").has_value());
    EXPECT_FALSE(HexDecode("zz").has_value());
}

// With true, macro names come first and command names follow. Names are compared without regard to
// case and the first spelling wins, so the command "setup" disappears behind the macro "Setup".
// With false and a file, only that file's macros are listed.
TEST_F(MessagesTest, MacroAndCommandNamesOnceEach)
{
    // Neither a macro library nor a command source is installed yet, and the list is simply empty.
    EXPECT_TRUE(GetMacroAndCommandNames(true, nullptr).empty());
    apptest::FakeMacroLibrary macros;
    macros.names = [](const char* file) {
        return file ? std::vector<std::string>{"Setup"} : std::vector<std::string>{"Setup", "Clean"};
    };
    apptest::FakeShellCommands shell;
    shell.commands = {{1, "FileOpen"}, {2, "setup"}, {3, "ViewAll"}};
    EXPECT_EQ(GetMacroAndCommandNames(true, nullptr),
              (std::vector<std::string>{"Setup", "Clean", "FileOpen", "ViewAll"}));
    EXPECT_EQ(GetMacroAndCommandNames(false, "a.mac"), (std::vector<std::string>{"Setup"}));
}

}  // namespace
