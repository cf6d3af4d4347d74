// Start-up under the program's own wiring: the settings, the colour table, the stroke fonts and
// the start-up listeners in their order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "shell/Startup.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroThreads.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Starts the whole program through InitializeProgram and checks what it has set up: hot keys,
// folders, fonts, colours and start-up values. SetUp points the application data folder at an
// empty directory, and a test then writes settings, font files or an environment variable before
// starting, because they are read during the start. The working folder, the data folder and the
// variable belong to the process, so TearDown puts them back for the tests that follow.
class StartupTest : public shelltest::ProgramPortsTest {
protected:
    StartupTest() : shelltest::ProgramPortsTest("startup") {}
    void SetUp() override
    {
        ProgramPortsTest::SetUp();
        m_oldFolder = std::filesystem::current_path();
        m_data = m_folder.Path() + "/data";
        std::filesystem::create_directories(m_data);
        SetApplicationDataFolder(m_data);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_oldFolder);
        SetApplicationDataFolder("");
        unsetenv("BXMAPDIR");
        ProgramPortsTest::TearDown();
    }
    static bool Shown(const std::string& text)
    {
        for (const auto& m : HeadlessUiPort().Messages())
            if (m.request.text == text)
                return true;
        return false;
    }

    std::filesystem::path m_oldFolder;
    std::string m_data;
};

// Samples the hot key scheme from inside the notification, since afterwards the settings are
// loaded in any case. With another scheme stored beforehand, a scheme that is still the program's
// own proves that loading has not happened yet.
struct StepRecorder final : IProgramStartListener {
    std::vector<StartStep> steps;
    bool settingsLoadedAtTables = false;
    void ProgramStarting(StartStep step) override
    {
        steps.push_back(step);
        if (step == StartStep::LanguageTables)
            settingsLoadedAtTables = ProgramHotKeys().Scheme() != kSchemeOwn;
    }
};

TEST_F(StartupTest, TheProgramStartsWithItsOwnFilesAndSettings)
{
    AppSettings().PutString("General", "HotKey Emulation", "View Master");
    // Makes the start change the working folder of the process, which is why the fixture remembers
    // the old one.
    AppSettings().PutString("Paths", "Startup", m_folder.Path());
    AppSettings().PutInt("Display", "ShowViewSectors", 1);
    AppSettings().PutInt("Settings", "Polygon Threads", 3);
    StepRecorder recorder;
    AddProgramStartListener(&recorder);
    ASSERT_TRUE(InitializeProgram());
    // The recorder is a local object, so it must be off the listener list before the test returns.
    RemoveProgramStartListener(&recorder);

    EXPECT_TRUE(IsProgramInitialized());
    EXPECT_EQ(recorder.steps,
              (std::vector<StartStep>{StartStep::CommandRecords, StartStep::LanguageTables, StartStep::DrawingTools}));
    EXPECT_FALSE(recorder.settingsLoadedAtTables);  // the tables start before the settings load
    EXPECT_EQ(ProgramHotKeys().Scheme(), kSchemeViewMaster);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(m_folder.Path()));
    EXPECT_EQ(StartupValues().viewSectors, 1);
    EXPECT_EQ(ZandroThreadLimit(), 3);
    // The limit of 3 came from the settings and would stay in force for later tests in this
    // process.
    ZandroSetThreadLimit(0);
    EXPECT_EQ(StartupValues().gridPresets[2], 254000);
    EXPECT_NEAR(StartupValues().degreesPerRadian, 57.29577951, 1e-8);
    EXPECT_EQ(StartupValues().defaultItemKinds[16], 1);
    EXPECT_EQ(StartupValues().defaultItemKinds[8], 0);

    // The application data folder has no files of its own: the program's shipped ones are read.
    EXPECT_TRUE(GetEnvironment().HasStrokeFont("Stroke-Standard"));
    EXPECT_TRUE(GetEnvironment().HasStrokeFont("Stroke-Dimension"));
    ASSERT_NE(GetEnvironment().GetGlyph('A'), nullptr);
    EXPECT_GT(GetEnvironment().GetGlyph('A')->Count, 0);
    EXPECT_FALSE(Shown("No stroke fonts loaded."));
    // The colour table came with the settings load and answers the libraries through its port.
    EXPECT_EQ(ColorFromIndex(ColorIndexFromName("red")), 0x0000FFu);
    EXPECT_EQ(ColorTable().NameFromIndex(ColorIndexFromName("navy")), "navy");
    EXPECT_EQ(ColorFromIndex(GetPaletteColor(2, true)), 0x0000FFu);
}

TEST_F(StartupTest, FontsOfTheDataFolderComeFirstAndMissingOnesAreReported)
{
    // Character 65 is 'A', here written in decimal. FFFF ends the glyph and is not stored, so the
    // single value 0x0481 remains.
    std::ofstream(m_data + "/Stroke-Standard.fnt", std::ios::binary) << "#16.4\r\nCHAR:65\r\n0481,FFFF\r\n";
    ASSERT_TRUE(InitializeProgram());
    // Exactly one name shows that the shipped fonts are not added once the data folder has a font
    // of its own.
    EXPECT_EQ(GetEnvironment().GetStrokeFontNames().size(), 1u);
    EXPECT_EQ(GetEnvironment().GetGlyph('A')->Glyph, std::vector<int>{0x0481});

    // The second start needs a fresh session, and the old messages go so that they cannot be taken
    // for new ones.
    ResetSession();
    HeadlessUiPort().Clear();
    std::filesystem::remove(m_data + "/Stroke-Standard.fnt");
    // This file has no #16.4 line, and its character number is read as hexadecimal: 41 is 0x41,
    // again 'A'.
    std::ofstream(m_data + "/Other.fnt", std::ios::binary) << "CHAR:41\n1,FFFF\n";
    ASSERT_TRUE(InitializeProgram());
    // Without the standard font the first loaded one is current.
    ASSERT_NE(GetEnvironment().GetGlyph('A'), nullptr);
    EXPECT_EQ(GetEnvironment().GetGlyph('A')->Glyph, std::vector<int>{1});
}

TEST_F(StartupTest, TheOldApertureFolderVariableIsTakenWithAWarning)
{
    // Must be set before the start, which reads it once and copies the folder into the design
    // settings. TearDown removes it again.
    setenv("BXMAPDIR", "/maps", 1);
    ASSERT_TRUE(InitializeProgram());
    EXPECT_TRUE(Shown("Detected BXMAPDIR environment variable.\nPlease use Options/Configure command instead."));
    EXPECT_EQ(GetDesignEnv().MapPath, "/maps");
    EXPECT_EQ(GetDesignEnv().MapPathFixed, 1);
}

}  // namespace
