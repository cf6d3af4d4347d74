// The text file between the text dialogs and the text commands: written by pieces at carriage
// returns, read back by whole lines (the last one without a line end keeps every character),
// long lines split, too long or unreadable files refused; the stroke text box; the mark a TrueType
// text item leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "appsvc/Env.h"
#include "commands/edit/AddText.h"
#include "commands/edit/TextFile.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "model/Text.h"
#include "model/TextItem.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Each test starts on a clean session with its own temporary folder and an empty message list, so
// the marks and warnings it checks are its own. File puts exact bytes on disk for
// ReadTextFileLines, and Read fetches exact bytes back after WriteTextFile, so line ends are
// compared as stored. A refused read or write gives a false result and its reason as a message in
// the headless UI port, which LastWarning picks up. The last two tests need no file: they check
// the measured text box and the session's TrueType mark.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    std::string File(const std::string& name, const std::string& content)
    {
        const std::string path = m_folder / name;
        // Binary mode keeps "\r\n" and "\n" as given on every platform. The stream is a temporary,
        // so the file is flushed and closed before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string LastWarning()
    {
        const auto& m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
    pxtest::TempFolder m_folder{"text-file"};
};

}  // namespace

TEST_F(TextFileTest, LinesComeBackWholeWhateverTheirEnds)
{
    const struct {
        const char* content;
        std::vector<std::string> lines;
    } cases[] = {
        {"AB\r\nCD\r\nEF", {"AB", "CD", "EF"}},
        {"AB\nCD\n", {"AB", "CD"}},
        {"AB\rCD\r\n\r\nE", {"AB", "CD", "", "E"}},
        {"", {}},
    };
    // An empty file is a success with no lines, not a refusal. In the third case the lone "\r"
    // ends AB, "\r\n" counts as one end, and the second "\r\n" gives the empty line before E.
    for (const auto& c : cases) {
        const auto lines = ReadTextFileLines(File("t.txt", c.content));
        ASSERT_TRUE(lines) << c.content;
        EXPECT_EQ(c.lines, *lines) << c.content;
    }
    // A line of 2,100 characters comes back as 1,023 + 1,023 + 54.
    const auto lines = ReadTextFileLines(File("long.txt", std::string(2100, 'x')));
    ASSERT_TRUE(lines);
    ASSERT_EQ(3u, lines->size());
    EXPECT_EQ(1023u, (*lines)[0].size());
    EXPECT_EQ(54u, (*lines)[2].size());
}

TEST_F(TextFileTest, TooBigAndUnreadableFilesAreRefused)
{
    // 65,535 bytes is the largest size accepted; one more is refused.
    EXPECT_TRUE(ReadTextFileLines(File("ok.txt", std::string(65535, 'a'))));
    EXPECT_FALSE(ReadTextFileLines(File("big.txt", std::string(65536, 'a'))));
    EXPECT_EQ("File too big!", LastWarning());
    EXPECT_FALSE(ReadTextFileLines(std::string(m_folder / "missing.txt")));
    EXPECT_EQ("Can't open input file...", LastWarning());
}

TEST_F(TextFileTest, TheEditTextIsWrittenByPiecesAndReadsBackTheSame)
{
    const std::string path = TextTempFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ("_bxtext_.tmp", std::filesystem::path(path).filename().string());
    ASSERT_TRUE(WriteTextFile(path, "ONE\r\nTWO\rTHREE"));
    // Both "\r\n" and the lone "\r" become a single "\n", and THREE gets one although the text had
    // none.
    EXPECT_EQ("ONE\nTWO\nTHREE\n", Read(path));
    const auto lines = ReadTextFileLines(path);
    ASSERT_TRUE(lines);
    EXPECT_EQ((std::vector<std::string>{"ONE", "TWO", "THREE"}), *lines);
    // Empty text leaves an empty file, without even a line end.
    ASSERT_TRUE(WriteTextFile(path, ""));
    EXPECT_EQ("", Read(path));
    EXPECT_FALSE(WriteTextFile("", "x"));
    EXPECT_EQ("Can't open text output file...", LastWarning());
}

TEST_F(TextFileTest, AStrokeTextBoxWithItsMargin)
{
    // Four characters of 100 make 400 and one line makes 200; the margin adds 100 to the width and
    // 200 to the height.
    const tagTEXTBOX box = MeasureStrokeText({"ABCD"}, 100, 200, 1.0, 1.0, true);
    EXPECT_EQ(500, box.width);
    EXPECT_EQ(400, box.height);
    // Without the margin the longest line sets the width, 3 x 100 x 1.5 = 450, and the two lines
    // give 2 x 200 x 1.0 = 400.
    const tagTEXTBOX bare = MeasureStrokeText({"AB", "ABC"}, 100, 200, 1.5, 1.0, false);
    EXPECT_EQ(450, bare.width);
    EXPECT_EQ(400, bare.height);
}

TEST_F(TextFileTest, ATrueTypeTextItemMarksTheRun)
{
    tagTEXT settings;
    settings.FontType = TEXT_FONT_STROKE;
    CDbText stroke(10);
    // The stroke item must come first: the mark belongs to the session, so it could no longer be
    // seen unset after the TrueType item.
    MakeTextItem(stroke, TPt<int>(0, 0), {"A"}, settings, 10);
    EXPECT_FALSE(TrueTypeTextPresent());
    settings.FontType = TEXT_FONT_TRUETYPE;
    settings.FontName = StringId("DejaVu Sans");
    CDbText trueType(10);
    MakeTextItem(trueType, TPt<int>(0, 0), {"A"}, settings, 10);
    EXPECT_TRUE(trueType.IsTrueType());
    EXPECT_TRUE(TrueTypeTextPresent());
}
