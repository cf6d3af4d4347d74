// Import Settings: which other versions are offered and in what order, the questions, and what is
// taken over (options, the layer limit of the next start, tool bars from version 16 on, this
// profile's "Menu bar" buttons kept).
#include <fstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "appsvc/ImportSettings.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/ToolbarLayout.h"
#include "platform/Settings.h"

namespace {

// Profiles are written as ini files into the test's folder, where the import looks for other
// versions. Answers to the dialogs must be pushed before the import runs, because it asks while it
// is running; Shown and Logged then check what it reported.
class ImportSettingsTest : public AppTest {
protected:
    void Profile(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the import reads it. Binary mode keeps the line ends as given.
        std::ofstream(Folder() + "/" + name + ".ini", std::ios::binary) << text;
    }
    static bool Shown(const std::string& text)
    {
        // The whole text must match, line breaks included; a part of a message is not found.
        for (const auto& m : HeadlessUiPort().Messages())
            if (m.request.text == text)
                return true;
        return false;
    }
    static bool Logged(const std::string& text)
    {
        // An entry may already be in the list or still be pending, so both places are searched.
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        for (const auto& e : PendingLogEntries())
            if (e.text == text)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(ImportSettingsTest, OtherVersionsAreOfferedInVersionOrder)
{
    // A profile counts as installed only if its Application path is not empty.
    const std::string app = "[Paths]\nApplication=/opt/x\n";
    Profile("Pradelix 16.9", app);  // this program's own name is never offered
    Profile("Pradelix 16.10", app);
    Profile("Pradelix 15.2", app);
    Profile("Brindlex 14.0", app);
    Profile("Pradelix 16.1", "[Paths]\nApplication=\n");  // nothing installed
    Profile("Other 16.0", app);
    // "Other 16.0" has the same content as the accepted profiles, so it is left out for its
    // product name alone. 16.10 comes after 15.2 because it is read as 16.1.
    EXPECT_EQ(ImportSettingsCandidates(),
              (std::vector<std::string>{"Brindlex 14.0", "Pradelix 15.2", "Pradelix 16.10"}));
    // Versions compare as decimal numbers; less than 0.01 apart they are equal.
    EXPECT_LT(CompareProfileNames("Pradelix 16.10", "Pradelix 16.9"), 0);
    // The difference is 0.005, below the limit of 0.01.
    EXPECT_EQ(CompareProfileNames("Pradelix 16.9", "Pradelix 16.905"), 0);
    // The product name is compared before the version, so Brindlex 17.0 comes ahead of Pradelix
    // 16.0.
    EXPECT_LT(CompareProfileNames("Brindlex 17.0", "Pradelix 16.0"), 0);
    EXPECT_DOUBLE_EQ(ProfileVersion("Pradelix 15.2"), 15.2);
    // A name without a number has version 0.
    EXPECT_DOUBLE_EQ(ProfileVersion("Pradelix"), 0.0);
}

TEST_F(ImportSettingsTest, WithoutOtherVersionsNothingIsAsked)
{
    EXPECT_FALSE(ImportOtherVersionSettings());
    EXPECT_TRUE(Shown("No other version installed from which to import settings!"));
    // The message replaces the list; an empty list is never shown.
    EXPECT_TRUE(HeadlessUiPort().ListDialogs().empty());
}

TEST_F(ImportSettingsTest, CancelOrNoChangesNothing)
{
    Profile("Pradelix 16.5", "[Paths]\nApplication=/opt/x\n[General]\nMax Layers=200\n");
    // No value stands for a cancelled list, so the import stops before the overwrite question and
    // no answer to it is queued.
    HeadlessUiPort().PushListAnswer(std::nullopt);
    EXPECT_FALSE(ImportOtherVersionSettings());
    // The answer holds positions in the offered list; 0 is the only profile here. This time the
    // question follows and is answered with No.
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(ImportOtherVersionSettings());
    EXPECT_TRUE(Shown("Are you sure you wish to overwrite your settings with those from 'Pradelix 16.5'?"));
    // The fallback of 60 comes back, so the profile's 200 was not written.
    EXPECT_EQ(AppSettings().GetInt("General", "Max Layers", 60), 60);
}

// The menu bar is bar 1 in this profile and bar 0 in the other one. Its buttons therefore have to
// be carried over by title; put back by number they would end up in "View Bar".
TEST_F(ImportSettingsTest, OptionsAndToolBarsAreTakenOverAndTheMenuBarKept)
{
    AppSettings().PutInt("Toolbar-Summary", "Bars", 2);
    AppSettings().PutString("Toolbar-Bar0", "Title", "Main Bar");
    AppSettings().PutString("Toolbar-Bar1", "Title", "Menu bar");
    AppSettings().PutString("Toolbar-Bar1", "Buttons", "mine");
    // The path is noted first because the import works with a second settings file and must leave
    // the program on its own one.
    const std::string own = SettingsPath();
    Profile("Pradelix 16.5", "[Paths]\nApplication=/opt/x\n[General]\nMax Layers=200\nFile MRU Size=7\n"
                             "[Toolbar-Summary]\nBars=3\n[Toolbar-Bar0]\nTitle=Menu bar\nButtons=theirs\n"
                             "[Toolbar-Bar1]\nTitle=View Bar\n[Toolbar-Bar2]\nTitle=Edit Bar\n");
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(ImportOtherVersionSettings());

    EXPECT_EQ(SettingsPath(), own);
    EXPECT_TRUE(Logged("Importing application settings from: Pradelix 16.5"));
    // The layer limit is reported for the next start, as the running program does not switch to
    // it.
    EXPECT_EQ(GetMaxLayersNextStart(), 200);
    EXPECT_EQ(AppSettings().GetInt("Toolbar-Summary", "Bars", 0), 3);
    EXPECT_EQ(AppSettings().GetString("Toolbar-Bar2", "Title"), "Edit Bar");
    std::string buttons;
    // The buttons are looked up through the bar's title, so the check does not depend on the
    // number the bar now has.
    ASSERT_TRUE(ReadMenuBarButtons(AppSettings(), "Toolbar", buttons));
    EXPECT_EQ(buttons, "mine");
    EXPECT_TRUE(Shown("Some settings may not be available until\nafter an application restart."));
}

// An old version limits only the tool bars: the import itself still succeeds and returns true,
// while the bar count stays 1 instead of becoming 5.
TEST_F(ImportSettingsTest, ToolBarsBeforeVersionSixteenStay)
{
    AppSettings().PutInt("Toolbar-Summary", "Bars", 1);
    AppSettings().PutString("Toolbar-Bar0", "Title", "Main Bar");
    Profile("Brindlex 15.2", "[Paths]\nApplication=/opt/x\n[Toolbar-Summary]\nBars=5\n");
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(ImportOtherVersionSettings());
    // The message box text has a line break after "compatible "; the log entry is the same
    // sentence on one line.
    const char* note = "Toolbar settings prior to version 16 are not compatible \nand will not be imported";
    EXPECT_TRUE(Shown(note));
    EXPECT_TRUE(Logged("Toolbar settings prior to version 16 are not compatible and will not be imported"));
    EXPECT_EQ(AppSettings().GetInt("Toolbar-Summary", "Bars", 0), 1);
}

namespace {

// The window's tool bars: each call with the settings file it was given.
struct FakeFrameToolbars final : IFrameToolbars {
    // The fake is the installed tool bar port for as long as it lives. Tests that do not create
    // one run the import without a window.
    FakeFrameToolbars() { SetFrameToolbars(this); }
    ~FakeFrameToolbars() override { SetFrameToolbars(nullptr); }
    std::vector<std::string> calls;
    std::string layout = "own-live";
    void SaveBarState(CSettingsFile& settings) override
    {
        calls.push_back("save " + settings.Path());
        // The live layout is written to the settings here, and LoadBarState does the reverse. With
        // this one value a test can follow whose layout is in the window and whose is in the file.
        settings.PutString("Toolbar-Summary", "Layout", layout);
    }
    void LoadBarState(const CSettingsFile& settings) override
    {
        calls.push_back("load " + settings.Path());
        layout = settings.GetString("Toolbar-Summary", "Layout");
    }
    bool PurgeStaleToolbarButtons() override
    {
        calls.push_back("purge");
        return true;
    }
    void ReloadMenu() override { calls.push_back("menu"); }
};

}  // namespace

TEST_F(ImportSettingsTest, TheWindowsBarsTakeTheOtherLayoutAtOnce)
{
    FakeFrameToolbars frame;
    const std::string own = SettingsPath();
    // The path is put together just as Profile does it, because the recorded calls are compared as
    // text.
    const std::string other = Folder() + "/Pradelix 16.5.ini";
    Profile("Pradelix 16.5", "[Paths]\nApplication=/opt/x\n[Toolbar-Summary]\nLayout=theirs\n");
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(ImportOtherVersionSettings());
    // The order carries the layout across. The first save puts "own-live" in the own file, loading
    // the other file makes "theirs" live, and the second save stores that as the program's own.
    // The last load then reads "theirs" back before stale buttons are purged and the menu is
    // reloaded.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"save " + own, "load " + other, "save " + own, "load " + own,
                                                     "purge", "menu"}));
    EXPECT_EQ(frame.layout, "theirs");
    EXPECT_EQ(AppSettings().GetString("Toolbar-Summary", "Layout"), "theirs");
    // The other version's file is read, never written.
    EXPECT_EQ(CSettingsFile(other).GetString("Toolbar-Summary", "Layout"), "theirs");
}

TEST_F(ImportSettingsTest, BarsOfAnOlderVersionAreNotTouchedInTheWindow)
{
    FakeFrameToolbars frame;
    Profile("Brindlex 15.2", "[Paths]\nApplication=/opt/x\n");
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(ImportOtherVersionSettings());
    // Not even the first save may happen: the version has to be checked before the window is asked
    // for anything.
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(ImportSettingsTest, TheContextMenuAndHotKeySchemeComeAcross)
{
    Profile("Pradelix 16.5", "[Paths]\nApplication=/opt/x\n[General]\nHotKey Emulation=CAM350\n"
                             "[Context Menu]\nDisable=1\nItem 1=46 1\n");
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(ImportOtherVersionSettings());
    EXPECT_EQ(AppSettings().GetString("General", "HotKey Emulation"), "CAM350");
    EXPECT_EQ(AppSettings().GetInt("Context Menu", "Disable", 0), 1);
    EXPECT_EQ(AppSettings().GetString("Context Menu", "Item 1"), "46 1");
    // The profile has only Item 1, so a plain copy would leave Item 2 empty. It is filled because
    // the imported menu is applied to the hot key table and the full list is saved again.
    EXPECT_FALSE(AppSettings().GetString("Context Menu", "Item 2").empty());
}

TEST_F(ImportSettingsTest, AnAnswerOutsideTheListImportsNothing)
{
    Profile("Pradelix 16.5", "[Paths]\nApplication=/opt/x\n");
    // Only position 0 exists. Position 3 must be refused before the overwrite question, and
    // without a message of its own.
    HeadlessUiPort().PushListAnswer(std::vector<int>{3});
    EXPECT_FALSE(ImportOtherVersionSettings());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}
