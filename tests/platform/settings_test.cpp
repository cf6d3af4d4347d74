#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void TearDown() override { SetSettingsPath({}); }
    std::string Read() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& text) const
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    pxtest::TempFolder folder{"settings"};
    std::string dir = folder.Path();
    std::string path = folder / "Quessel Software/Pradelix 16.9.ini";
};

TEST_F(SettingsTest, WrittenAndReadBackKeepSectionsAndEntries)
{
    {
        CSettingsFile f(path);
        EXPECT_TRUE(f.PutInt("General", "Max Layers", 120));
        EXPECT_TRUE(f.PutString("Paths", "Startup", "C:\\Designs\\Job 12"));
        EXPECT_TRUE(f.PutInt("General", "Flags", -5));
        EXPECT_TRUE(f.PutString("Display", "Bg Color", "black"));
    }
    CSettingsFile g(path);
    EXPECT_EQ(g.GetInt("General", "Max Layers", 60), 120);
    EXPECT_EQ(g.GetInt("General", "Flags", 0), -5);
    EXPECT_EQ(g.GetString("Paths", "Startup"), "C:\\Designs\\Job 12");
    EXPECT_EQ(g.SectionNames(), (std::vector<std::string>{"General", "Paths", "Display"}));
    EXPECT_EQ(g.EntryNames("general"), (std::vector<std::string>{"Max Layers", "Flags"}));
    // Names compare without case, as the registry's do.
    EXPECT_EQ(g.GetInt("GENERAL", "max layers", 60), 120);
    EXPECT_EQ(Read(),
              "[General]\r\nMax Layers=120\r\nFlags=-5\r\n\r\n[Paths]\r\nStartup=C:\\Designs\\Job 12\r\n"
              "\r\n[Display]\r\nBg Color=black\r\n");
}

TEST_F(SettingsTest, MissingAndNonIntegerEntriesGiveTheDefault)
{
    Write("[General]\nUndo=yes\nZoom Limit=0x10\nBig=4294967295\nEmpty=\n");
    CSettingsFile f(path);
    EXPECT_EQ(f.GetInt("General", "Undo", 7), 7);
    EXPECT_EQ(f.GetInt("General", "Zoom Limit", 0), 16);
    EXPECT_EQ(f.GetInt("General", "Big", 0), -1);  // a double word keeps its 32 bits
    EXPECT_EQ(f.GetInt("General", "Empty", 3), 3);
    EXPECT_EQ(f.GetInt("General", "Missing", 9), 9);
    EXPECT_EQ(f.GetString("Nowhere", "x", "def"), "def");
    EXPECT_EQ(f.GetString("General", "Empty", "def"), "");
    EXPECT_FALSE(f.Find("General", "Missing").has_value());
}

TEST_F(SettingsTest, TextsThatNeedQuotingRoundTrip)
{
    const std::vector<std::string> values = {"  leading",   "trailing ", "\"quoted\"", "two\r\nlines", "tab\there",
                                             "back\\slash", "",          "=equals=",   "ctl\x01"};
    {
        CSettingsFile f(path);
        CSettingsBatch batch(f);
        for (size_t i = 0; i < values.size(); ++i)
            f.PutString("Values", "v" + std::to_string(i), values[i]);
        f.PutString("Values", "key=with equals", "x");
        f.PutString("Values", "[odd", "y");
    }
    CSettingsFile g(path);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(g.GetString("Values", "v" + std::to_string(i)), values[i]) << i;
    EXPECT_EQ(g.GetString("Values", "key=with equals"), "x");
    EXPECT_EQ(g.GetString("Values", "[odd"), "y");
    EXPECT_EQ(Read().find("two\r\n"), std::string::npos);
}

TEST_F(SettingsTest, UnreadableLinesAreSkipped)
{
    Write("stray=before section\r\n[General\r\nlost=1\r\n[General]\rUndo=1\r"
          "no equals sign\n=novalue\n\"unterminated=3\n; comment\n# comment\nPrecision = 4 \n");
    CSettingsFile f(path);
    EXPECT_EQ(f.GetInt("General", "Undo", 0), 1);
    EXPECT_EQ(f.GetInt("General", "Precision", 0), 4);
    EXPECT_FALSE(f.HasEntry("General", "lost"));
    EXPECT_EQ(f.SkippedLines(), 6);
}

TEST_F(SettingsTest, DeleteEntryAndSection)
{
    CSettingsFile f(path);
    f.PutString("Macro Files", "File 0", "a.mac");
    f.PutString("Macro Files", "File 1", "b.mac");
    f.PutInt("Other", "x", 1);
    EXPECT_TRUE(f.DeleteEntry("Macro Files", "file 0"));
    EXPECT_FALSE(f.DeleteEntry("Macro Files", "File 7"));
    EXPECT_TRUE(f.DeleteSection("other"));
    CSettingsFile g(path);
    EXPECT_EQ(g.EntryNames("Macro Files"), std::vector<std::string>{"File 1"});
    EXPECT_FALSE(g.HasSection("Other"));
}

TEST_F(SettingsTest, BatchWritesOnceAtItsEnd)
{
    CSettingsFile f(path);
    {
        CSettingsBatch batch(f);
        f.PutInt("General", "Undo", 1);
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(CSettingsFile(path).GetInt("General", "Undo", 0), 1);
}

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFile)
{
    Write("[General]\r\nUndo=1\r\n");
    CSettingsFile f(path);
    EXPECT_EQ(f.GetInt("General", "Undo", 0), 1);
    chmod(fs::path(path).parent_path().c_str(), 0500);
    bool written = f.PutInt("General", "Undo", 0);
    chmod(fs::path(path).parent_path().c_str(), 0700);
    if (geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(written);
        EXPECT_FALSE(f.LastError().empty());
        EXPECT_EQ(Read(), "[General]\r\nUndo=1\r\n");
    }
}

TEST_F(SettingsTest, ProcessSettingsFollowThePathAndProfile)
{
    SetSettingsPath(path);
    EXPECT_EQ(SettingsPath(), path);
    EXPECT_EQ(SettingsProfile(), "Pradelix 16.9");
    AppSettings().PutInt("General", "Max Layers", 99);
    EXPECT_EQ(SettingsFolder(), dir + "/Quessel Software");

    ASSERT_TRUE(SetSettingsProfile("Pradelix 16.8"));
    AppSettings().PutInt("General", "Max Layers", 40);
    EXPECT_EQ(ListSettingsProfiles(), (std::vector<std::string>{"Pradelix 16.8", "Pradelix 16.9"}));
    EXPECT_FALSE(SetSettingsProfile("../escape"));
    ASSERT_TRUE(SetSettingsProfile("Pradelix 16.9"));
    EXPECT_EQ(AppSettings().GetInt("General", "Max Layers", 0), 99);
}

TEST_F(SettingsTest, EnvironmentNamesTheFile)
{
    {
        pxtest::ScopedEnv named(kSettingsPathVariable, path);
        EXPECT_EQ(DefaultSettingsPath(), path);
    }
    pxtest::ScopedEnv unnamed(kSettingsPathVariable, nullptr);
    pxtest::ScopedEnv config("XDG_CONFIG_HOME", dir);
    EXPECT_EQ(DefaultSettingsPath(), path);
}

TEST(SettingsQuote, InverseOfQuote)
{
    for (std::string s : {"", "plain", "a\"b", "\\", "\x7f\x02", "\"\""})
        EXPECT_EQ(UnquoteSettingsText(QuoteSettingsText(s)), s);
    EXPECT_EQ(UnquoteSettingsText("C:\\x\\y"), "C:\\x\\y");  // plain text stays as it is
}

}  // namespace
