/*
 * Checks access to settings profiles through backslash paths, where the first part picks an .ini
 * file in the settings folder and the rest a section in it. SetUp writes an older profile to read
 * from and makes another one the running profile, which takes the writes. The walker holds such a
 * path as its current place, goes in and out one name at a time and reads values there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CoreTestSupport.h"
#include "core/StdReg.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class StdRegTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it. Backslashes in the section names make the nested
        // keys.
        std::ofstream(dir + "/Pradelix 15.1.ini") << "[Paths]\r\nApplication=/opt/old\r\n[Settings]\r\nA=1\r\n"
                                                  << "[Settings\\Sub]\r\nB=2\r\n[Settings\\Sub\\Deep]\r\nC=3\r\n";
        SetSettingsPath(dir + "/Pradelix 16.9.ini");
    }
    void TearDown() override
    {
        SetSettingsPath("");
        CoreTest::TearDown();
    }
    // dir is initialised from folder, so folder has to be declared first.
    pxtest::TempFolder folder{"stdreg"};
    std::string dir = folder.Path();
};

TEST_F(StdRegTest, ReadsAnotherProfile)
{
    CStdReg maker("", true);
    EXPECT_TRUE(maker.Exists());
    // The running profile has no file yet, so only the older one is listed.
    EXPECT_EQ(maker.GetKeyList(), (std::vector<std::string>{"Pradelix 15.1"}));
    EXPECT_EQ(CStdReg("Pradelix 15.1\\Paths", true).GetString("Application"), "/opt/old");
    // The longer path with its leading parts reaches the same section as the short one.
    EXPECT_EQ(CStdReg("Software\\Quessel Software\\Pradelix 15.1\\Paths").GetString("Application"), "/opt/old");
    EXPECT_EQ(CStdReg("Pradelix 15.1\\Paths").GetString("Missing"), "");
    EXPECT_EQ(CStdReg("Pradelix 15.0\\Paths").GetString("Application"), "");
    EXPECT_FALSE(CStdReg("Pradelix 15.0").Exists());

    TList<std::string> keys;
    // Only direct children count: Paths and Settings make 2, and Sub appears only when Settings
    // itself is asked.
    EXPECT_EQ(CStdReg("Pradelix 15.1").GetKeyList(keys), 2);
    EXPECT_EQ(keys.GetHead()->value, "Paths");
    EXPECT_EQ(CStdReg("Pradelix 15.1\\Settings").GetKeyList(), (std::vector<std::string>{"Sub"}));
    EXPECT_EQ(CStdReg("Pradelix 15.1\\Settings\\Sub").GetInt("B", 0), 2);
    EXPECT_EQ(CStdReg("Pradelix 15.1\\settings\\sub\\deep").GetInt("C", 0), 3);  // names without case
}

TEST_F(StdRegTest, WritesGoToTheRunningProfile)
{
    CStdReg general("Pradelix 16.9\\General");
    EXPECT_TRUE(general.PutInt("Zoom Limit", 16));
    // The write is visible through AppSettings at once, because the path names the running
    // profile.
    EXPECT_EQ(AppSettings().GetInt("General", "Zoom Limit", 0), 16);
    EXPECT_TRUE(general.PutString("Name", "x"));
    EXPECT_EQ(general.GetString("Name"), "x");
    // A write needs both a profile and a section, so an empty path and a bare profile are refused.
    EXPECT_FALSE(CStdReg("").PutString("Name", "x"));
    EXPECT_FALSE(CStdReg("Pradelix 16.9").PutString("Name", "x"));
    EXPECT_FALSE(CStdReg("..\\Paths").PutString("Name", "x"));  // not a bare profile name
    EXPECT_TRUE(general.DeleteValue("Name"));
    EXPECT_FALSE(general.HasValue("Name"));
}

TEST_F(StdRegTest, WalkerKeepsThePath)
{
    CRegWalker w;
    EXPECT_EQ(w.GetPath(), "");
    EXPECT_TRUE(w.Enter("Pradelix 15.1"));
    EXPECT_TRUE(w.Enter("Paths"));
    EXPECT_EQ(w.GetPath(), "Pradelix 15.1\\Paths");
    EXPECT_EQ(w.GetString("Application"), "/opt/old");
    // Enter takes a single name. A refused name leaves the path as it was, so the next Leave drops
    // "Paths".
    EXPECT_FALSE(w.Enter("a\\b"));
    EXPECT_TRUE(w.Leave());
    EXPECT_EQ(w.GetPath(), "Pradelix 15.1");
    EXPECT_TRUE(w.Leave());
    EXPECT_FALSE(w.Leave());
    // SetPath takes forward slashes and drops empty parts, so GetPath gives one uniform form.
    w.SetPath("/Pradelix 15.1//Settings/");
    EXPECT_EQ(w.GetPath(), "Pradelix 15.1\\Settings");
    EXPECT_STREQ(w.GetClassName(), "CRegWalker");
}

}  // namespace
