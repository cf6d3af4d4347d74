// The drilled-text dialog: the pickers' titles, folders and filters, loading a text file (size
// limit, line ends, the last line without a line feed) and saving one through the atomic writer,
// with the refusals that keep the text as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/add/DrilledTextDialog.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the dialog without a window: a test pushes the answers the pickers and boxes will get,
// calls a handler, then reads the recorded requests and messages. Answers have to be pushed before
// the call that asks.
class DrilledTextDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        m_values.caption = "Add Drilled Text";
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ResetSession();
    }
    // Writes in binary, so the line ends reach the disk exactly as given. The temporary stream
    // closes at the end of its statement, so the file is complete when the path is returned.
    std::string File(const std::string& name, const std::string& content)
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Also binary, so a carriage return left in a saved file would show in the comparison.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Returns the texts in order. Tests compare the whole vector, which also proves that no second
    // warning came up.
    static std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            if (m.request.caption == "Warning")
                out.push_back(m.request.text);
        return out;
    }

    pxtest::TempFolder m_folder{"drilled-text-dialog"};
    tagDRILLEDTEXTDLG m_values;
};

}  // namespace

TEST_F(DrilledTextDialogTest, FilterFollowsAWildcardInTheFileName)
{
    struct Case {
        const char* path;
        const char* filter;
    };
    for (const Case& c : {Case{"", "Text Files(*.txt)\n*.txt\nAll Files(*.*)\n*.*\n\n"},
                          Case{"/a/b/plate.txt", "Text Files(*.txt)\n*.txt\nAll Files(*.*)\n*.*\n\n"},
                          Case{"/a/b/*.drl", "Text Files(*.drl)\n*.drl\nAll Files(*.*)\n*.*\n\n"},
                          Case{"lot??.t", "Text Files(lot??.t)\nlot??.t\nAll Files(*.*)\n*.*\n\n"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CNCDrilledTextDlg::TextFileFilter(c.path), c.filter);
    }
}

TEST_F(DrilledTextDialogTest, LoadJoinsTheLinesWithCrLfAndTakesThePath)
{
    // Mixes a bare line feed, a CR LF pair and a last line with no end. The existing pair must not
    // be doubled, and no line end may be added after LAST.
    const std::string path = File("text.txt", "LINE 1\nLINE 2\r\nLAST");
    // old.txt is never created. Only its folder matters here: the picker is expected to start
    // there.
    m_values.file = m_folder / "old.txt";
    CNCDrilledTextDlg dialog(m_values);
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(dialog.OnLoad());
    EXPECT_EQ(dialog.Shown().text, "LINE 1\r\nLINE 2\r\nLAST");
    EXPECT_EQ(dialog.Shown().file, path);
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    const FileDialogRequest request = HeadlessUiPort().FileDialogs()[0];
    EXPECT_EQ(request.title, "Select a Text File");
    EXPECT_EQ(request.folder, std::string(m_folder.Path()));
    EXPECT_EQ(request.filter, "Text Files(*.txt)\n*.txt\nAll Files(*.*)\n*.*\n\n");
    EXPECT_EQ(request.defaultExtension, "txt");
    EXPECT_FALSE(request.save);
    // Nothing reaches the caller's values before OK.
    EXPECT_EQ(m_values.text, "");
    dialog.OnOK();
    EXPECT_EQ(m_values.text, "LINE 1\r\nLINE 2\r\nLAST");
}

TEST_F(DrilledTextDialogTest, AFileOf64KibIsTooBigAndOneByteLessLoads)
{
    m_values.text = "KEEP";
    CNCDrilledTextDlg dialog(m_values);
    // 65536 bytes is the first refused size, and 65535 the largest one that loads.
    HeadlessUiPort().PushFileAnswer(File("big.txt", std::string(65536, 'A')));
    EXPECT_FALSE(dialog.OnLoad());
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"File too big!"}));
    EXPECT_EQ(dialog.Shown().text, "KEEP");

    HeadlessUiPort().PushFileAnswer(File("fits.txt", std::string(65535, 'A')));
    ASSERT_TRUE(dialog.OnLoad());
    EXPECT_EQ(dialog.Shown().text.size(), 65535u);
}

TEST_F(DrilledTextDialogTest, AFileThatCannotBeReadIsRefused)
{
    m_values.text = "KEEP";
    CNCDrilledTextDlg dialog(m_values);
    // A folder opens as a stream but reads as nothing.
    std::filesystem::create_directory(m_folder / "folder.txt");
    for (const std::string& path : {std::string(m_folder / "missing.txt"), std::string(m_folder / "folder.txt")}) {
        SCOPED_TRACE(path);
        // Cleared on each pass, so that the single warning expected below belongs to this path and
        // not to the one before.
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushFileDialogReply(FileDialogReply{true, {path}, {}});
        EXPECT_FALSE(dialog.OnLoad());
        EXPECT_EQ(Warnings(), (std::vector<std::string>{"Can't open input file..."}));
        EXPECT_EQ(dialog.Shown().text, "KEEP");
    }
    // Cancel does nothing.
    HeadlessUiPort().Clear();
    // An empty answer stands for Cancel: OnLoad returns false as it does for a failure, but
    // without a warning.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(dialog.OnLoad());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(DrilledTextDialogTest, SaveWritesLineFeedsAndAFailureKeepsTheOldFile)
{
    m_values.text = "AB\r\nCD\r\n";
    CNCDrilledTextDlg dialog(m_values);
    // The file gets a folder of its own, so the entry count below sees just what the save leaves
    // there.
    std::filesystem::create_directory(m_folder / "out");
    const std::string path = File("out/out.txt", "OLD");
    // The picker asks before the old file is replaced.
    HeadlessUiPort().PushFileAnswer(path);
    // The target exists, so the save asks before replacing it. Without this Yes the old content
    // would not be given up.
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(dialog.OnSave());
    // The dialog holds CR LF and the file gets bare line feeds. The final line end is written
    // once, with no empty line after it.
    EXPECT_EQ(Read(path), "AB\nCD\n");
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Save Text File As");
    EXPECT_TRUE(HeadlessUiPort().FileDialogs()[0].save);
    // Nothing but the file in the folder: the temporary file went with the rename.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_folder / "out"))
        ++entries;
    EXPECT_EQ(entries, 1);

    // A folder that does not exist: refused, and nothing written.
    HeadlessUiPort().Clear();
    // The folder "no" does not exist. The save must neither create it nor leave a partial file,
    // and it reports the failure with one warning.
    const std::string nowhere = m_folder / "no/such.txt";
    HeadlessUiPort().PushFileDialogReply(FileDialogReply{true, {nowhere}, {}});
    EXPECT_FALSE(dialog.OnSave());
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Can't open output file..."}));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(DrilledTextDialogTest, WindowLinesAndKeptTextConvert)
{
    // A bare line feed gains a carriage return while an existing pair stays one pair, so text with
    // either line end can be passed in.
    EXPECT_EQ(DrilledTextFromLines("A\nB\r\nC"), "A\r\nB\r\nC");
    EXPECT_EQ(DrilledTextToLines("A\r\nB\r\nC"), "A\nB\nC");
    EXPECT_EQ(DrilledTextFromLines(DrilledTextToLines("X\r\nY")), "X\r\nY");
}
