/*
 * Checks the settings file class and the process-wide settings built on it, mostly by writing
 * through one object and reading back through a second one, so that what is compared has been
 * through the disk. Where the layout matters, the raw bytes of the file are compared as well. The
 * fixture gives each test its own folder and path, and tests that need odd input write the text
 * there before an object loads it. Edits reach the file at once unless a batch is open, in which
 * case they are written when the batch ends.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Holds the paths and the raw file access that the tests share. Read and Write go round the
// settings class, so its output and its parsing can be checked separately.
class SettingsTest : public ::testing::Test {
protected:
    // The path given to SetSettingsPath belongs to the process and not to the fixture, so it is
    // replaced after each test; otherwise a later test could meet a path in a folder that is gone.
    void TearDown() override { SetSettingsPath({}); }
    std::string Read() const
    {
        // Binary mode keeps the line ends as they are, since the tests compare \r\n byte for byte.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& text) const
    {
        // A stream does not create folders, and the one that holds the settings file is not there
        // at the start of a test.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Declared before dir and path because both are initialised from it, and members are
    // initialised in order of declaration.
    pxtest::TempFolder folder{"settings"};
    std::string dir = folder.Path();
    std::string path = folder / "Quessel Software/Pradelix 16.9.ini";
};

TEST_F(SettingsTest, WrittenAndReadBackKeepSectionsAndEntries)
{
    {
        // Flags is put after the Paths section was begun, yet must end up under General. Sections
        // and entries keep the order in which they were first put.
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
    // Fixes the layout on disk: \r\n line ends, one blank line between sections, and backslashes
    // in a plain value left single.
    EXPECT_EQ(Read(),
              "[General]\r\nMax Layers=120\r\nFlags=-5\r\n\r\n[Paths]\r\nStartup=C:\\Designs\\Job 12\r\n"
              "\r\n[Display]\r\nBg Color=black\r\n");
}

TEST_F(SettingsTest, MissingAndNonIntegerEntriesGiveTheDefault)
{
    // These lines end in \n alone and must load as well as \r\n ones. 0x10 is read as hexadecimal,
    // giving 16, and 4294967295 has all 32 bits set, which as a signed int is -1.
    Write("[General]\nUndo=yes\nZoom Limit=0x10\nBig=4294967295\nEmpty=\n");
    CSettingsFile f(path);
    EXPECT_EQ(f.GetInt("General", "Undo", 7), 7);
    EXPECT_EQ(f.GetInt("General", "Zoom Limit", 0), 16);
    EXPECT_EQ(f.GetInt("General", "Big", 0), -1);  // a double word keeps its 32 bits
    EXPECT_EQ(f.GetInt("General", "Empty", 3), 3);
    EXPECT_EQ(f.GetInt("General", "Missing", 9), 9);
    EXPECT_EQ(f.GetString("Nowhere", "x", "def"), "def");
    // An entry with no text still exists, so as a string it gives the empty text and not the
    // default. Only the integer read above falls back, as there is no number to parse.
    EXPECT_EQ(f.GetString("General", "Empty", "def"), "");
    EXPECT_FALSE(f.Find("General", "Missing").has_value());
}

TEST_F(SettingsTest, TextsThatNeedQuotingRoundTrip)
{
    const std::vector<std::string> values = {"  leading",   "trailing ", "\"quoted\"", "two\r\nlines", "tab\there",
                                             "back\\slash", "",          "=equals=",   "ctl\x01"};
    {
        CSettingsFile f(path);
        // Declared after f, so it is destroyed first and makes its write while f still exists.
        CSettingsBatch batch(f);
        for (size_t i = 0; i < values.size(); ++i)
            f.PutString("Values", "v" + std::to_string(i), values[i]);
        // Names need quoting too: a bare = would end the key too early, and a line starting with [
        // would look like a section header.
        f.PutString("Values", "key=with equals", "x");
        f.PutString("Values", "[odd", "y");
    }
    CSettingsFile g(path);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(g.GetString("Values", "v" + std::to_string(i)), values[i]) << i;
    EXPECT_EQ(g.GetString("Values", "key=with equals"), "x");
    EXPECT_EQ(g.GetString("Values", "[odd"), "y");
    // A raw line break would split the value over two lines, so it must be stored in escaped form.
    EXPECT_EQ(Read().find("two\r\n"), std::string::npos);
}

TEST_F(SettingsTest, UnreadableLinesAreSkipped)
{
    // Six lines count as skipped: the stray entry, the unclosed header, the entry after it, the
    // one with no equals sign, the one with no key and the one with an open quote. The two
    // comments do not count. A lone \r ends a line here, just as \n and \r\n do.
    Write("stray=before section\r\n[General\r\nlost=1\r\n[General]\rUndo=1\r"
          "no equals sign\n=novalue\n\"unterminated=3\n; comment\n# comment\nPrecision = 4 \n");
    CSettingsFile f(path);
    EXPECT_EQ(f.GetInt("General", "Undo", 0), 1);
    EXPECT_EQ(f.GetInt("General", "Precision", 0), 4);
    EXPECT_FALSE(f.HasEntry("General", "lost"));
    EXPECT_EQ(f.SkippedLines(), 6);
}

TEST_F(SettingsTest, CommentLinesStayInPlaceThroughRewrites)
{
    // A user's notes in the file: before the first section, before a header, between entries and
    // at the end. Every rewrite keeps them where they stood.
    Write("; my settings\r\n# edited by hand\r\n[General]\r\nUndo=1\r\n  ; keep precision at 4\r\nPrecision=4\r\n"
          "\r\n; display follows\r\n[Display]\r\nBg Color=black\r\n; last line\r\n");
    CSettingsFile f(path);
    f.PutInt("General", "Undo", 2);
    f.PutInt("General", "Metric", 1);
    // The new Metric entry goes after the last entry of General, ahead of the blank line and the
    // comment that lead to Display.
    EXPECT_EQ(Read(), "; my settings\r\n# edited by hand\r\n[General]\r\nUndo=2\r\n  ; keep precision at 4\r\n"
                      "Precision=4\r\nMetric=1\r\n\r\n; display follows\r\n[Display]\r\nBg Color=black\r\n"
                      "; last line\r\n");
    // A removed entry leaves its comment before the one after it; a removed section leaves its
    // comments before the next header (here, the end).
    EXPECT_TRUE(f.DeleteEntry("General", "Precision"));
    EXPECT_TRUE(f.DeleteSection("Display"));
    EXPECT_EQ(Read(), "; my settings\r\n# edited by hand\r\n[General]\r\nUndo=2\r\n  ; keep precision at 4\r\n"
                      "Metric=1\r\n; display follows\r\n; last line\r\n");
    // A new object has to pick the comments up from the file, which shows they are not kept merely
    // in the memory of the first one.
    CSettingsFile g(path);
    g.PutInt("General", "Undo", 3);
    EXPECT_EQ(Read(), "; my settings\r\n# edited by hand\r\n[General]\r\nUndo=3\r\n  ; keep precision at 4\r\n"
                      "Metric=1\r\n; display follows\r\n; last line\r\n");
}

TEST_F(SettingsTest, DeleteEntryAndSection)
{
    CSettingsFile f(path);
    f.PutString("Macro Files", "File 0", "a.mac");
    f.PutString("Macro Files", "File 1", "b.mac");
    f.PutInt("Other", "x", 1);
    // The name differs in case from the stored one and must still match; deleting an entry that is
    // not there returns false.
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
        // Checked while the batch is open: the put has changed only the object, and no file exists
        // yet.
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
    // Takes write permission from the folder but not from the file. Writing over the file in place
    // would still work, so the expected failure depends on the write having to create or rename
    // something in the folder.
    chmod(fs::path(path).parent_path().c_str(), 0500);
    bool written = f.PutInt("General", "Undo", 0);
    // Restored before any check, so the folder can be written and removed again whatever the
    // result.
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
    // The profile is the file name without .ini; the dot inside 16.9 must not cut it short.
    EXPECT_EQ(SettingsProfile(), "Pradelix 16.9");
    AppSettings().PutInt("General", "Max Layers", 99);
    EXPECT_EQ(SettingsFolder(), dir + "/Quessel Software");

    ASSERT_TRUE(SetSettingsProfile("Pradelix 16.8"));
    AppSettings().PutInt("General", "Max Layers", 40);
    // Listed in name order, not in order of creation: 16.9 was written first but comes second.
    EXPECT_EQ(ListSettingsProfiles(), (std::vector<std::string>{"Pradelix 16.8", "Pradelix 16.9"}));
    // A profile name becomes a file name, so one that would lead out of the settings folder is
    // refused.
    EXPECT_FALSE(SetSettingsProfile("../escape"));
    ASSERT_TRUE(SetSettingsProfile("Pradelix 16.9"));
    // Reading 99 and not 40 shows that the two profiles keep separate files.
    EXPECT_EQ(AppSettings().GetInt("General", "Max Layers", 0), 99);
}

TEST_F(SettingsTest, BrokenHeadersKeepTheirLinesAndEntriesStayOut)
{
    struct Case {
        const char* what;
        std::string header;
    };
    // The third header fits on a line as it stands, but each control character takes four bytes
    // when escaped, so a third of the limit grows to about four thirds of it and could not be
    // written back.
    const std::vector<Case> cases = {
        {"unterminated", "[Broken"},
        {"longer than a line", "[" + std::string(kSettingsMaxLine + 10, 'x') + "]"},
        {"too long once written", "[" + std::string(kSettingsMaxLine / 3, '\x01') + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("stray=1\r\n[General]\r\nUndo=1\r\nbad line\r\n" + c.header + "\r\nlost=2\r\n[Other]\r\nx=3\r\n");
        std::string before;
        {
            CSettingsFile f(path);
            // The four are the stray entry, the bad line, the header itself and lost=2. The entry
            // after a broken header must not fall into General, the section before it.
            EXPECT_EQ(f.SkippedLines(), 4);
            EXPECT_FALSE(f.HasEntry("General", "lost"));
            EXPECT_EQ(f.GetInt("Other", "x", 0), 3);
            // Any edit rewrites the whole file, which is where lines that were not understood
            // could get lost.
            ASSERT_TRUE(f.PutInt("General", "New", 5));
            before = Read();
        }
        for (const char* line : {"stray=1\r\n", "bad line\r\n", "lost=2\r\n"})
            EXPECT_NE(before.find(line), std::string::npos) << line;
        EXPECT_NE(before.find(c.header + "\r\n"), std::string::npos);
        CSettingsFile g(path);
        EXPECT_EQ(g.SkippedLines(), 4);
        EXPECT_EQ(g.GetInt("General", "Undo", 0), 1);
        EXPECT_EQ(g.GetInt("General", "New", 0), 5);
        EXPECT_FALSE(g.HasEntry("General", "lost"));
        EXPECT_EQ(g.GetInt("Other", "x", 0), 3);
        ASSERT_TRUE(g.Flush());
        EXPECT_EQ(Read(), before);  // a second write changes nothing
        // The lines kept after a deleted section stay too.
        ASSERT_TRUE(g.DeleteSection("General"));
        EXPECT_NE(Read().find("lost=2\r\n"), std::string::npos);
        EXPECT_EQ(CSettingsFile(path).SkippedLines(), 4);
    }
}

TEST_F(SettingsTest, AKeptFirstLineStartingWithTheUtf8MarkKeepsIt)
{
    // The file's own mark is dropped on read; a second one starts a kept line.
    Write("\xEF\xBB\xBF\xEF\xBB\xBFjunk\r\n\xFF\xFF\r\n[A]\r\nx=1\r\n");
    {
        CSettingsFile f(path);
        // The two lines are the marked junk and the pair of 0xFF bytes; neither has an equals
        // sign.
        EXPECT_EQ(f.SkippedLines(), 2);
        ASSERT_TRUE(f.Flush());
    }
    CSettingsFile g(path);
    EXPECT_EQ(g.SkippedLines(), 2);
    EXPECT_EQ(g.GetInt("A", "x", 0), 1);
    const std::string once = Read();
    ASSERT_TRUE(g.Flush());
    EXPECT_EQ(Read(), once);
    // The written file must begin with two marks. With only the kept line's own, the next load
    // would take it for the file's mark and drop it, and the line would lose three bytes with a
    // rewrite.
    EXPECT_EQ(once.rfind("\xEF\xBB\xBF\xEF\xBB\xBFjunk\r\n", 0), 0u);
}

TEST_F(SettingsTest, WhatIsWrittenAlwaysReadsBack)
{
    // Escaping makes a control character four bytes: a value that fits before escaping may not after.
    const std::string fits(kSettingsMaxLine / 4 - 16, '\x01');
    // The fitting value grows to at most the limit less 64 bytes, which leaves room for its key
    // and quotes. This one grows to about four thirds of the limit.
    const std::string tooLong(kSettingsMaxLine / 3, '\x01');
    {
        CSettingsFile f(path);
        EXPECT_TRUE(f.PutString("Values", "fits", fits));
        EXPECT_FALSE(f.PutString("Values", "long", tooLong));
        EXPECT_NE(f.LastError().find("not stored"), std::string::npos);
        // A refused value must not stay in memory either, or the object would report something the
        // file does not hold.
        EXPECT_FALSE(f.HasEntry("Values", "long"));
        // The limit covers section names too, even when key and value are short.
        EXPECT_FALSE(f.PutString(std::string(kSettingsMaxLine / 3, '\x02'), "x", "y"));
    }
    CSettingsFile g(path);
    EXPECT_EQ(g.GetString("Values", "fits"), fits);
    EXPECT_EQ(g.SkippedLines(), 0);

    // The same text read unescaped from a file is kept as a line, not lost on the next write.
    const std::string raw = "raw=" + tooLong;
    // Unescaped, the line is about a third of the limit and can be read, but as an entry it could
    // not be written back. It is therefore kept as raw text and counted as skipped.
    Write("[Values]\r\n" + raw + "\r\n");
    CSettingsFile h(path);
    EXPECT_FALSE(h.HasEntry("Values", "raw"));
    EXPECT_EQ(h.SkippedLines(), 1);
    ASSERT_TRUE(h.PutInt("Values", "n", 1));
    EXPECT_NE(Read().find(raw + "\r\n"), std::string::npos);
}

TEST_F(SettingsTest, SectionWithABlankNameRoundTrips)
{
    // "[ ]" names the empty section; an older file may hold it as "[]".
    Write("[ ]\r\nkey=1\r\n[]\r\nold=2\r\n");
    {
        CSettingsFile f(path);
        EXPECT_EQ(f.GetInt("", "key", 0), 1);
        EXPECT_EQ(f.GetInt("", "old", 0), 2);
        // Forces a rewrite, so the second object sees how the blank name is written.
        ASSERT_TRUE(f.PutInt("General", "x", 3));
    }
    CSettingsFile g(path);
    // Both spellings of the header have merged into one section, which holds the entries of each.
    EXPECT_EQ(g.SectionNames(), (std::vector<std::string>{"", "General"}));
    EXPECT_EQ(g.GetInt("", "key", 0), 1);
    EXPECT_EQ(g.GetInt("", "old", 0), 2);
    EXPECT_EQ(g.SkippedLines(), 0);
}

TEST_F(SettingsTest, ManySectionsAndEntriesLoad)
{
    // Large enough to expose a linear search: comparing each new name with all earlier ones would
    // take about five billion comparisons for the sections alone.
    constexpr int kCount = 100000;
    std::string text;
    for (int i = 0; i < kCount; ++i)
        text += "[Section " + std::to_string(i) + "]\r\nv=" + std::to_string(i) + "\r\n";
    text += "[Wide]\r\n";
    for (int i = 0; i < kCount; ++i)
        text += "Entry " + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    Write(text);
    CSettingsFile f(path);
    EXPECT_EQ(f.SectionNames().size(), size_t(kCount + 1));
    EXPECT_EQ(f.GetInt("SECTION 99999", "V", 0), 99999);
    EXPECT_EQ(f.GetInt("wide", "entry 54321", 0), 54321);
    {
        // The batch turns four edits into one write; without it the whole large file would be
        // written for each.
        CSettingsBatch batch(f);
        EXPECT_TRUE(f.DeleteSection("Section 5"));
        EXPECT_TRUE(f.DeleteEntry("Wide", "Entry 7"));
        EXPECT_TRUE(f.PutInt("Wide", "entry 8", -8));
        EXPECT_TRUE(f.PutInt("Section 6", "w", 6));
    }
    CSettingsFile g(path);
    EXPECT_FALSE(g.HasSection("Section 5"));
    EXPECT_EQ(g.GetInt("Section 4", "v", 0), 4);
    EXPECT_EQ(g.GetInt("Section 6", "w", 0), 6);
    EXPECT_FALSE(g.HasEntry("Wide", "Entry 7"));
    EXPECT_EQ(g.GetInt("Wide", "Entry 8", 0), -8);
    EXPECT_EQ(g.GetInt("Wide", "Entry 99999", 0), 99999);
    // One entry was deleted and none added: putting "entry 8" must change the existing "Entry 8",
    // not make a second one.
    EXPECT_EQ(g.EntryNames("Wide").size(), size_t(kCount - 1));
}

TEST_F(SettingsTest, WritingThroughALinkKeepsTheLink)
{
    struct Case {
        const char* what;
        std::string linkText;  // as stored in the link
        std::string target;
        bool exists;
    };
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory, so ../real leads to the real folder beside it. The dangling row expects the write
    // to create the target.
    const std::vector<Case> cases = {
        {"absolute", dir + "/real/a.ini", dir + "/real/a.ini", true},
        {"relative", "../real/b.ini", dir + "/real/b.ini", true},
        {"dangling", "../real/new.ini", dir + "/real/new.ini", false},
    };
    fs::create_directories(dir + "/real");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& target = c.target;
        if (c.exists)
            std::ofstream(target, std::ios::binary) << "[General]\r\nUndo=1\r\n";
        fs::create_directories(fs::path(path).parent_path());
        // Removes the link left by the previous row, not its target; create_symlink fails if the
        // name is taken.
        fs::remove(path);
        fs::create_symlink(c.linkText, path);
        CSettingsFile f(path);
        ASSERT_TRUE(f.PutInt("General", "Zoom", 2)) << f.LastError();
        // Renaming a new file over the path would replace the link with a regular file and leave
        // the target unchanged.
        EXPECT_TRUE(fs::is_symlink(path));
        CSettingsFile t(target);
        EXPECT_EQ(t.GetInt("General", "Zoom", 0), 2);
        if (c.exists) {
            // The old entry survives only if the load also followed the link before the write.
            EXPECT_EQ(t.GetInt("General", "Undo", 0), 1);
        }
    }
}

TEST_F(SettingsTest, APathThatIsNotARegularFileIsRefusedWithoutBlocking)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    CSettingsFile f(path);
    // Runs on another thread, so a load that blocks shows up as a timeout instead of hanging the
    // test here.
    auto load = std::async(std::launch::async, [&] { return f.GetInt("General", "Undo", 7); });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a FIFO blocked";
        // Opening a FIFO for both reading and writing does not wait for a partner on Linux. It
        // gives the blocked reader a writer, and closing it then ends the input, so load.get() can
        // return.
        close(open(path.c_str(), O_RDWR));  // let the blocked reader go
    }
    EXPECT_EQ(load.get(), 7);
    EXPECT_NE(f.LastError().find("not a settings file"), std::string::npos);
    EXPECT_FALSE(f.PutInt("General", "Undo", 1));
    struct stat st {};
    // Checks the kind of file after the refused put: a write that renamed a new file over the path
    // would have left a regular one.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it was

    CSettingsFile d(dir);  // a folder
    EXPECT_FALSE(d.PutInt("General", "Undo", 1));
}

TEST_F(SettingsTest, EnvironmentNamesTheFile)
{
    {
        pxtest::ScopedEnv named(kSettingsPathVariable, path);
        EXPECT_EQ(DefaultSettingsPath(), path);
    }
    pxtest::ScopedEnv unnamed(kSettingsPathVariable, nullptr);
    // With no file named directly, the default is built under this folder, and must come to the
    // same folder and file name as the fixture's path.
    pxtest::ScopedEnv config("XDG_CONFIG_HOME", dir);
    EXPECT_EQ(DefaultSettingsPath(), path);
}

TEST(SettingsQuote, InverseOfQuote)
{
    // The last text already looks like a quoted empty string; its quotes are part of the value and
    // must survive the trip.
    for (std::string s : {"", "plain", "a\"b", "\\", "\x7f\x02", "\"\""})
        EXPECT_EQ(UnquoteSettingsText(QuoteSettingsText(s)), s);
    EXPECT_EQ(UnquoteSettingsText("C:\\x\\y"), "C:\\x\\y");  // plain text stays as it is
}

}  // namespace
