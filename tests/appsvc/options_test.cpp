/*
 * Checks the option store against a temporary settings file: single profile entries, the full
 * load, and the two saves. A test writes entries first, calls LoadOptions, then reads the result
 * from Options, from the environment record or from the pending log lines. SaveConfiguration and
 * SaveEndOfRunOptions write different sets, and both take current values back from the environment
 * record. LoadRecorder stands in for the owners of colours, commands and macros, and shows in what
 * order the store calls them.
 */
#include "FakePorts.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"

#include "core/Session.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Gives a test a settings path in its own folder, with no file there at first, so whatever a test
// does not write itself loads as its default.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsPath(dir + "/cfg/Pradelix 16.9.ini");
        ResetSession();
    }
    void TearDown() override
    {
        // The session is reset while the path still points into the temporary folder; the path is
        // let go only afterwards.
        ResetSession();
        SetSettingsPath({});
    }
    // Reads the lines that wait for a log view. LoadOptions reports through these, since no view
    // is attached here.
    std::vector<std::string> PendingTexts() const
    {
        std::vector<std::string> out;
        for (const auto& e : PendingLogEntries())
            out.push_back(e.text);
        return out;
    }
    pxtest::TempFolder folder{"options"};
    // Initialised from the member above it, so the two must stay in this order.
    std::string dir = folder.Path();
    // Removes the variable for the test's duration, so that a site folder set on the machine does
    // not reach the load.
    pxtest::ScopedEnv site{"VARNO_SITE", nullptr};
    pxtest::ScopedEnv bxPath{"BXPATH", std::getenv("BXPATH")};  // put back after the load sets it
};

TEST_F(OptionsTest, ProfileFunctions)
{
    EXPECT_EQ(ProfileGetInt("General", "Max Layers", 60), 60);
    ProfilePutInt("General", "Max Layers", 120);
    EXPECT_EQ(ProfileGetInt("General", "Max Layers", 60), 120);
    ProfilePutString("General", "Text Editor", "gedit");
    // Room for three characters and the terminator: "gedit" is cut to "ged" and still ends
    // properly.
    char small[4];
    EXPECT_STREQ(ProfileGetText("General", "Text Editor", "x", small, sizeof small), "ged");
    ProfilePutString("General", "Empty", "");
    // An entry that is present but empty counts as missing, so the fallback is returned.
    EXPECT_EQ(ProfileGetString("General", "Empty", "fallback"), "fallback");
    // A null text deletes the entry. The cast selects the overload, as a bare nullptr could be
    // ambiguous.
    ProfilePutString("General", "Text Editor", static_cast<const char*>(nullptr));
    EXPECT_FALSE(AppSettings().HasEntry("General", "Text Editor"));
    ProfilePutReal("Text", "Line Space", 1.25);
    EXPECT_EQ(ProfileGetString("Text", "Line Space"), "1.250000");
    EXPECT_DOUBLE_EQ(ProfileGetReal("Text", "Line Space", 0), 1.25);
    ProfilePutString("Text", "Char Space", "1,5");
    EXPECT_DOUBLE_EQ(ProfileGetReal("Text", "Char Space", 2.0), 1.0);  // read up to the comma, as the C conversion does
    EXPECT_TRUE(IsYes("yes"));
    EXPECT_TRUE(IsYes("Y"));
    EXPECT_FALSE(IsYes("No"));
    EXPECT_FALSE(IsYes(""));
    EXPECT_STREQ(YesNoText(true), "Yes");
}

// The loaded value stays within 32 and 999: 10 is raised, 5000 lowered and 100 kept.
TEST_F(OptionsTest, MaxLayersIsClamped)
{
    struct Case {
        int stored;
        int loaded;
    };
    for (Case c : {Case{10, 32}, Case{5000, 999}, Case{100, 100}}) {
        ProfilePutInt("General", "Max Layers", c.stored);
        EXPECT_EQ(LoadMaxLayers(), c.loaded);
    }
}

// Goes through three states: variable unset, folder without the program's subfolder, and subfolder
// present. The first is silent, the second leaves one pending message and an empty site folder,
// and the third loads site.ini and the macros.
TEST_F(OptionsTest, SiteFolder)
{
    LoadOptions(true);
    EXPECT_TRUE(Options().folders.site.empty());
    EXPECT_TRUE(PendingTexts().empty());

    fs::create_directories(dir + "/site");
    setenv("VARNO_SITE", (dir + "/site").c_str(), 1);
    LoadOptions(true);
    EXPECT_TRUE(Options().folders.site.empty());
    EXPECT_EQ(PendingTexts(), std::vector<std::string>{"VARNO_SITE: \"" + dir + "/site/Pradelix\" is not accessible."});

    fs::create_directories(dir + "/site/Pradelix/macros");
    std::ofstream(dir + "/site/Pradelix/macros/a.mac") << "x";
    // Not a .mac file, so it must not appear among the loaded macros.
    std::ofstream(dir + "/site/Pradelix/macros/readme.txt") << "x";
    std::ofstream(dir + "/site/Pradelix/site.ini") << "[Analysis]\r\nPad Checks Exclude Vias=true\r\n";
    apptest::FakeMacroLibrary macros;
    // Drops the message of the previous load, so the comparison below sees the lines of this load
    // alone.
    ResetLogList();
    LoadOptions(true);
    EXPECT_EQ(Options().folders.site, dir + "/site/Pradelix");
    EXPECT_TRUE(Options().padChecksExcludeVias);
    EXPECT_EQ(macros.loaded, std::vector<std::string>{dir + "/site/Pradelix/macros/a.mac"});
    EXPECT_EQ(PendingTexts(),
              std::vector<std::string>{"Auto loaded macro file \"" + dir + "/site/Pradelix/macros/a.mac\"."});
    // The load also publishes the application folder in the process environment.
    EXPECT_STREQ(std::getenv("BXPATH"), Options().folders.application.c_str());
}

// Separators at the end are cut and backslashes become slashes. The program and system folders are
// derived from the application folder, the samples and converters from the data folder, and an
// entry of its own, such as the one for macros, wins over the derived path.
TEST_F(OptionsTest, FoldersFromThePaths)
{
    ProfilePutString("Paths", "Application", "/opt/pradelix\\");
    ProfilePutString("Paths", "AppDataFolder", "C:\\Data\\Pradelix\\");
    ProfilePutString("Paths", "Macros", "/my/macros");
    ProfilePutString("Paths", "Import ODB", "/jobs/odb");
    LoadOptions(true);
    const ProgramOptions& o = Options();
    EXPECT_EQ(o.folders.application, "/opt/pradelix");
    EXPECT_EQ(o.folders.appData, "C:/Data/Pradelix");
    EXPECT_EQ(o.folders.program, "/opt/pradelix/Program");
    EXPECT_EQ(o.folders.system, "/opt/pradelix/System");
    EXPECT_EQ(o.paths.Text("Samples"), "C:/Data/Pradelix/Samples");
    EXPECT_EQ(o.paths.Text("Aperture Converters"), "C:/Data/Pradelix/ApConv");
    EXPECT_EQ(o.paths.Text("Macros"), "/my/macros");
    EXPECT_EQ(o.paths.Text("Import ODBX"), "/jobs/odb");  // defaults to the ODB++ folder
}

// The lists treat trouble differently. The user menu ends at the first missing number, so "Item 2"
// is lost without an "Item 1", while the converter list skips an entry it cannot read and goes on
// to the next.
TEST_F(OptionsTest, ListsMenuAndKeys)
{
    ProfilePutString("User Menu", "Item 0", "Panel,RunPanel extra");
    ProfilePutString("User Menu", "Item 2", "Lost,Never");
    ProfilePutString("Function Keys", "F3", "MacroEdit");
    ProfilePutString("Ap Converter", "File 0", "Mentor,mentor.acr,3");
    ProfilePutString("Ap Converter", "File 1", "broken entry");
    ProfilePutString("Ap Converter", "File 2", "Allegro,allegro.acr,7");
    ProfilePutString("Macro Files", "File 0", "/m/a.mac");
    ProfilePutString("Macro Files", "File 1", "/m/b.mac");
    ProfilePutInt("General", "UsingLockFiles", 0);
    ProfilePutInt("General", "Line Snap Angle", 90);
    LoadOptions(true);
    const ProgramOptions& o = Options();
    ASSERT_EQ(o.userMenu.size(), 1u);
    EXPECT_EQ(o.userMenu[0].name, "Panel");
    // The command ends at the blank, so "extra" is not part of it.
    EXPECT_EQ(o.userMenu[0].command, "RunPanel");
    // F3 has index 2. The stored name "MacroEdit" is an older one that the load replaces, whereas
    // keys without an entry get their default command.
    EXPECT_EQ(o.functionKeys[2], "MacroDeveloper");
    EXPECT_EQ(o.functionKeys[0], "ViewRedraw");
    EXPECT_EQ(o.mouseButtons[1], "ViewZoomIn");
    ASSERT_EQ(o.apConverters.size(), 2u);
    EXPECT_EQ(o.apConverters[1].file, "allegro.acr");
    EXPECT_EQ(o.apConverters[1].number, 7);
    EXPECT_EQ(o.macroFiles.size(), 2u);
    // The file holds degrees and the option radians: 90 * pi / 180 is about 1.5707963.
    EXPECT_NEAR(o.lineSnapRadians, 1.5707963, 1e-6);
    auto pending = PendingTexts();
    EXPECT_NE(std::find(pending.begin(), pending.end(), "Not using lock files."), pending.end());

    // The key comes back renamed after the next start.
    SaveConfiguration();
    EXPECT_EQ(ProfileGetString("Function Keys", "F3"), "MacroDeveloper");
}

// Entries numbered past the end of the new list have to go, or the next load would read "File 3"
// and "File 4" back in behind the three new ones.
TEST_F(OptionsTest, SavingAShorterListDeletesTheRest)
{
    for (int i = 0; i < 5; ++i)
        ProfilePutString("Macro Files", "File " + std::to_string(i), "/m/" + std::to_string(i) + ".mac");
    LoadOptions(true);
    Options().macroFiles = {"/n/a.mac", "/n/b.mac", "/n/c.mac"};
    SaveConfiguration();
    EXPECT_EQ(ProfileGetString("Macro Files", "File 2"), "/n/c.mac");
    EXPECT_FALSE(AppSettings().HasEntry("Macro Files", "File 3"));
    EXPECT_FALSE(AppSettings().HasEntry("Macro Files", "File 4"));
}

TEST_F(OptionsTest, ConfigurationAndEndOfRunSets)
{
    LoadOptions(true);
    // While the program runs the environment record holds these values: the saves take them back.
    tagDESIGNENV& d = GetDesignEnv();
    // The values are changed in the record and not in Options, which shows that the record is what
    // gets saved.
    d.Precision = 5;
    d.Grid.GridSnap = 1;
    d.SketchMode = 1;
    GetEnvironment().Flags = 0x40000;
    // The limit applies when saving as well, so 20 is stored as 32.
    Options().maxLayersNextStart = 20;
    SaveConfiguration();
    EXPECT_EQ(ProfileGetInt("General", "Precision", 0), 5);
    EXPECT_EQ(ProfileGetInt("General", "Max Layers", 0), 32);
    EXPECT_EQ(ProfileGetInt("General", "Flags", 0), 0x40000);
    EXPECT_FALSE(AppSettings().HasEntry("General", "Grid Snap"));  // end of run only
    EXPECT_FALSE(AppSettings().HasEntry("General", "AbortCheckRate"));  // never written
    EXPECT_EQ(ProfileGetString("Display", "Bg Color"), "black");
    SaveEndOfRunOptions();
    EXPECT_EQ(ProfileGetInt("General", "Grid Snap", 0), 1);
    EXPECT_EQ(ProfileGetInt("View", "Sketch", 0), 1);
    EXPECT_FALSE(ProfileGetString("Paths", "Last").empty());
    // An untouched value is written as its default text, not in the six-decimal form that
    // ProfilePutReal produces.
    EXPECT_EQ(ProfileGetString("Text", "Line Space"), "1.0");
}

// The older "Parts" entry is a default for both sides, and a side's own entry wins: top takes 1
// from the older key, bottom its own 0.
TEST_F(OptionsTest, OlderPartsKeyGivesBothDefaults)
{
    ProfilePutInt("View", "Parts", 1);
    ProfilePutInt("View", "Parts Bot", 0);
    LoadOptions(true);
    EXPECT_EQ(Options().view.Int("Parts Top"), 1);
    EXPECT_EQ(Options().view.Int("Parts Bot"), 0);
}

// The history holds eight folders, newest first, numbered from 1. Adding "/F3" finds "/f3"
// regardless of case, so it moves to the front in the new spelling and nothing is lost. "/new" is
// unknown, pushes the rest down one place and drops "/f8".
TEST_F(OptionsTest, GerberImportHistory)
{
    for (int i = 1; i <= 8; ++i)
        ProfilePutString("Import Gerber MRU", "Folder " + std::to_string(i), "/f" + std::to_string(i));
    AddGerberImportFolder("/F3");
    std::vector<std::string> got;
    for (int i = 1; i <= 8; ++i)
        got.push_back(GetGerberImportFolder(i));
    EXPECT_EQ(got, (std::vector<std::string>{"/F3", "/f1", "/f2", "/f4", "/f5", "/f6", "/f7", "/f8"}));
    AddGerberImportFolder("/new");
    got.clear();
    for (int i = 1; i <= 8; ++i)
        got.push_back(GetGerberImportFolder(i));
    EXPECT_EQ(got, (std::vector<std::string>{"/new", "/F3", "/f1", "/f2", "/f4", "/f5", "/f6", "/f7"}));
    // Numbers outside 1 to 8 give an empty text.
    EXPECT_EQ(GetGerberImportFolder(0), "");
    EXPECT_EQ(GetGerberImportFolder(9), "");
}

// The choices join the configured files with the .mac files in the macro folder. Configured ones
// start ticked, "gone.mac" is left out because it does not exist, and "notes.txt" because it is no
// macro. Status 1 goes with an existing folder, 2 with a missing one.
TEST_F(OptionsTest, MacroFileChoices)
{
    fs::create_directories(dir + "/macros");
    std::ofstream(dir + "/macros/b.mac") << "x";
    std::ofstream(dir + "/macros/A.MAC") << "x";
    std::ofstream(dir + "/macros/notes.txt") << "x";
    std::ofstream(dir + "/kept.mac") << "x";
    ProfilePutString("Paths", "Macros", dir + "/macros");
    ProfilePutString("Macro Files", "File 0", dir + "/macros/B.mac");  // same file, other case: kept once
    ProfilePutString("Macro Files", "File 1", dir + "/gone.mac");
    ProfilePutString("Macro Files", "File 2", dir + "/kept.mac");
    LoadOptions(true);
    std::vector<MacroFileChoice> choices;
    int status = -1;
    EXPECT_EQ(BuildMacroFileChoices(choices, status), dir + "/macros");
    EXPECT_EQ(status, 1);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].path, dir + "/kept.mac");
    EXPECT_TRUE(choices[0].ticked);
    EXPECT_EQ(choices[1].path, dir + "/macros/A.MAC");
    EXPECT_FALSE(choices[1].ticked);
    choices[1].ticked = true;
    SetMacroFileList(choices);
    EXPECT_EQ(Options().macroFiles.size(), 3u);

    // Changes the loaded option directly; the choices are built from it without another load.
    Options().paths.SetText("Macros", dir + "/none");
    BuildMacroFileChoices(choices, status);
    EXPECT_EQ(status, 2);
}

// The owners of the values the store loads and saves, all writing into one record of calls.
struct LoadRecorder final : IColorTable, IShellCommands, IMacroLibrary, ICommandSettings, IOptionStoreListener {
    // Registers itself by address with each of the five places, so it must be alive during the
    // loads and saves it observes.
    LoadRecorder()
    {
        SetColorTable(this);
        SetShellCommands(this);
        SetMacroLibrary(this);
        SetCommandSettings(this);
        AddOptionStoreListener(this);
    }
    // Undoes the five registrations, as the recorder is a local of the test and the store would
    // otherwise keep calling a destroyed object.
    ~LoadRecorder() override
    {
        SetColorTable(nullptr);
        SetShellCommands(nullptr);
        SetMacroLibrary(nullptr);
        SetCommandSettings(nullptr);
        RemoveOptionStoreListener(this);
    }
    std::vector<std::string> calls;

    void LoadPalette() override { calls.push_back("palette"); }
    // This and the other queries answer with nothing, because the test looks at which calls arrive
    // and not at their results.
    std::optional<int> IndexFromName(const std::string&) const override { return std::nullopt; }
    std::string NameFromIndex(int) const override { return {}; }
    std::string CommandName(int) const override { return {}; }
    std::vector<std::string> CommandNames() const override { return {}; }
    bool IsCommandActive() const override { return false; }
    void RefreshNestedCommands() override { calls.push_back("nested"); }
    void LoadMacroFile(const std::string& path) override { calls.push_back("macro " + path); }
    std::vector<std::string> MacroNames(const char*) const override { return {}; }
    void LoadSections() override { calls.push_back("load sections"); }
    void SaveSections() override { calls.push_back("save sections"); }
    // Leaves no trace in the record, so a call to it does not show in the expected lists.
    void ReloadCommandSettings(tagDESIGNENV&) override {}
    void FoldersLoaded() override { calls.push_back("folders"); }
    void SavingEndOfRun() override { calls.push_back("end of run"); }
};

TEST_F(OptionsTest, TheOwnersSeeTheLoadAndTheSaves)
{
    LoadRecorder owners;
    ProfilePutInt("General", "Precision", 3);
    ProfilePutString("Macro Files", "File 0", "/jobs/start.mac");
    ProfilePutString("General", "HotKey Emulation", "cam350");
    LoadOptions(false);
    // The folders are announced before the nested commands are refreshed and the sections loaded.
    // Loading with false leaves out the palette and the macro files, although one is configured.
    EXPECT_EQ(owners.calls, (std::vector<std::string>{"folders", "nested", "load sections"}));
    EXPECT_EQ(ProgramHotKeys().Scheme(), kSchemeCam350);  // the key table follows the setting
    EXPECT_EQ(GetDesignEnv().Precision, 3);  // the environment record took the loaded values
    owners.calls.clear();
    LoadOptions(true);
    EXPECT_EQ(owners.calls,
              (std::vector<std::string>{"palette", "folders", "nested", "macro /jobs/start.mac", "load sections"}));

    owners.calls.clear();
    GetDesignEnv().Precision = 4;
    SaveConfiguration();
    // Saving the configuration calls none of the recorded owners; the end-of-run save does, and
    // tells the listener before the sections are saved.
    EXPECT_TRUE(owners.calls.empty());
    // The scheme is accepted in any case on loading and written back in its standard spelling.
    EXPECT_EQ(ProfileGetString("General", "HotKey Emulation"), "CAM350");
    EXPECT_EQ(ProfileGetInt("General", "Precision", 0), 4);  // taken back from the record
    SaveEndOfRunOptions();
    EXPECT_EQ(owners.calls, (std::vector<std::string>{"end of run", "save sections"}));
}

}  // namespace
