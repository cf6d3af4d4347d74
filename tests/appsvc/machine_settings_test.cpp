// The installation's settings reach a user once: on the first start of this version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "appsvc/MachineSettings.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

// Places the machine-wide and the user's profile in one temporary folder, so that no real settings
// are read or changed.
class MachineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied before setenv runs, since that call may invalidate the pointer
        // getenv returned. The flag beside it tells an unset variable from an empty one, so
        // TearDown can restore either state.
        const char* old = std::getenv("XDG_CONFIG_DIRS");
        m_oldDirs = old ? old : "";
        m_hadDirs = old != nullptr;
        ::setenv("XDG_CONFIG_DIRS", (m_folder.Path() + "/machine:/elsewhere").c_str(), 1);
        SetSettingsPath(m_folder.Path() + "/user/Pradelix 16.9.ini");
        ResetSession();
    }
    void TearDown() override
    {
        ResetSession();
        SetSettingsPath({});
        if (m_hadDirs)
            ::setenv("XDG_CONFIG_DIRS", m_oldDirs.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_DIRS");
    }
    void WriteMachine(const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(MachineSettingsPath()).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(MachineSettingsPath()) << text;
    }

    pxtest::TempFolder m_folder{"machine-settings"};
    std::string m_oldDirs;
    bool m_hadDirs = false;
};

}  // namespace

// The copy needs a machine profile and a user who has no settings yet: it is refused first for
// want of the former, then succeeds, then is refused because the user's profile exists.
TEST_F(MachineSettingsTest, TheFirstStartTakesTheInstallationsSettingsAndLaterStartsKeepTheUsers)
{
    EXPECT_EQ(MachineSettingsPath(), m_folder.Path() + "/machine/Quessel Software/Pradelix 16.9.ini");
    EXPECT_FALSE(CopyMachineSettings()) << "no machine-wide profile";

    WriteMachine("[General]\nMax Layers=80\n[Paths]\nSamples=/opt/pradelix/samples\n");
    ASSERT_TRUE(CopyMachineSettings());
    EXPECT_EQ(AppSettings().GetInt("General", "Max Layers", 0), 80);
    EXPECT_EQ(AppSettings().GetString("Paths", "Samples"), "/opt/pradelix/samples");

    // The user's own change survives the next start.
    AppSettings().PutInt("General", "Max Layers", 120);
    EXPECT_FALSE(CopyMachineSettings());
    EXPECT_EQ(AppSettings().GetInt("General", "Max Layers", 0), 120);
}

// A relative first entry leads to the default /etc/xdg and not to the second entry, "/x".
TEST_F(MachineSettingsTest, OnlyAnAbsoluteFirstFolderCounts)
{
    ::setenv("XDG_CONFIG_DIRS", "relative/dir:/x", 1);
    EXPECT_EQ(MachineSettingsPath(), "/etc/xdg/Quessel Software/Pradelix 16.9.ini");
    ::unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(MachineSettingsPath(), "/etc/xdg/Quessel Software/Pradelix 16.9.ini");
}
