// Options > Configure, the Units command and the Change Grid and Units hot keys: the page each
// opens at, what OK gives the design environment, and that Cancel gives nothing.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "shell/ConfigurationSheet.h"
#include "shell/Dispatcher.h"
#include "shell/HotKeyActions.h"
#include "shell/WindowDialogs.h"

namespace {

// Plays the user of the configuration sheet and the grid dialog. Each call is noted, the matching
// answer may edit the model in place, and ok is the button pressed for both dialogs. The edits
// happen under Cancel too, so tests can check that the caller throws them away.
struct ConfigurationDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowConfiguration(CConfigurationSheet& sheet) override
    {
        // Noted before answer runs, so pages holds the page the sheet opened at, even when the
        // answer then moves to another.
        pages.push_back(sheet.page);
        if (answer)
            answer(sheet);
        return ok;
    }
    bool ShowGrid(CGridModel& grid) override
    {
        ++grids;
        if (gridAnswer)
            gridAnswer(grid);
        return ok;
    }
    std::function<void(CConfigurationSheet&)> answer;
    std::function<void(CGridModel&)> gridAnswer;
    bool ok = true;
    std::vector<int> pages;
    int grids = 0;
};

class ConfigurationSheetTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        SetWindowDialogs(&dialogs);
    }
    // The program holds a pointer to a fixture member, which must be withdrawn before the fixture
    // goes.
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        shelltest::ShellTest::TearDown();
    }
    ConfigurationDialogs dialogs;
};

TEST_F(ConfigurationSheetTest, TheCommandsAreEnabled)
{
    EXPECT_TRUE(CanDispatchCommand(2070));
    EXPECT_TRUE(CanDispatchCommand(2090));
    EXPECT_TRUE(CanDispatchCommand(2430));
    EXPECT_TRUE(CanDispatchCommand(2360));
}

TEST_F(ConfigurationSheetTest, UnitsOkStoresTheDecimalsAndCancelNothing)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = 0;
    env.Precision = 6;
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.units.SelectUnit(1);
        // The argument is a position in the unit's list, not a number of decimals: position 3 for
        // unit 1 gives Precision 6, and position 1 for unit 3 below gives 2.
        ASSERT_TRUE(sheet.units.ChoosePosition(3));
        sheet.units.noTrailZeros = true;
    };
    // The same answer is given twice, first with Cancel and then with OK, so the button alone
    // makes the difference.
    dialogs.ok = false;
    DispatchCommand(2090);
    EXPECT_EQ(env.Units, 0);
    EXPECT_EQ(env.Precision, 6);
    EXPECT_FALSE(env.NoTrailZeros);

    dialogs.ok = true;
    DispatchCommand(2090);
    EXPECT_EQ(dialogs.pages, (std::vector<int>{7, 7}));
    EXPECT_EQ(env.Units, 1);
    EXPECT_EQ(env.Precision, 6);
    EXPECT_TRUE(env.NoTrailZeros);
    // ViewMetric follows the unit: 0 for unit 1, and 1 once the millimetres of unit 3 are chosen.
    EXPECT_EQ(env.ViewMetric, 0);

    // The Units hot key: millimetres at the hundredths.
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.units.SelectUnit(3);
        ASSERT_TRUE(sheet.units.ChoosePosition(1));
    };
    // The hot key opens the sheet at the same page 7 as the command and stores through it in the
    // same way.
    RunHotKeyAction(4);
    EXPECT_EQ(dialogs.pages.back(), 7);
    EXPECT_EQ(env.Units, 3);
    EXPECT_EQ(env.Precision, 2);
    EXPECT_EQ(env.ViewMetric, 1);
}

TEST_F(ConfigurationSheetTest, ConfigureOpensAtThePageOfItsLastOk)
{
    // The answer moves to the Units page, number 7. Under Cancel the remembered page stays 0, so
    // the next run opens at 0 again and only its OK stores 7.
    dialogs.answer = [](CConfigurationSheet& sheet) { sheet.page = CConfigurationSheet::kUnitsPage; };
    dialogs.ok = false;
    DispatchCommand(2070);
    EXPECT_EQ(LastConfigurationPage(), 0);
    dialogs.ok = true;
    // Emptied after the cancelled run, so that any view operation found below comes from the OK.
    views.clear();
    DispatchCommand(2070);
    EXPECT_EQ(LastConfigurationPage(), 7);
    EXPECT_FALSE(views.empty());  // redrawn
    // With no answer the sheet stays where it opened, which shows the remembered page: the
    // openings are 0, 0 and 7.
    dialogs.answer = nullptr;
    DispatchCommand(2070);
    EXPECT_EQ(dialogs.pages, (std::vector<int>{0, 0, 7}));
    // The Units command leaves the remembered page alone.
    dialogs.answer = [](CConfigurationSheet& sheet) { sheet.page = CConfigurationSheet::kGeneralPage; };
    DispatchCommand(2090);
    EXPECT_EQ(LastConfigurationPage(), 7);
}

TEST_F(ConfigurationSheetTest, ChangeGridTakesTheFallbacksAndRedraws)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Grid.GridX = env.Grid.GridY = 25400;
    dialogs.gridAnswer = [](CGridModel& grid) {
        // Holds in both runs that use this answer, because the cancelled first one must leave the
        // grid at 25400.
        EXPECT_EQ(grid.x, 25400);
        grid.x = 0;
        grid.y = 0;
        grid.display = true;
    };
    dialogs.ok = false;
    RunHotKeyAction(3);
    EXPECT_EQ(env.Grid.GridX, 25400);
    EXPECT_EQ(env.Grid.GridVisible, 0);

    dialogs.ok = true;
    views.clear();
    RunHotKeyAction(3);
    EXPECT_EQ(dialogs.grids, 2);
    // Zero is not a usable spacing. With both fields zero the grid falls back to 2540 each way,
    // not to the former 25400.
    EXPECT_EQ(env.Grid.GridX, 2540);
    EXPECT_EQ(env.Grid.GridY, 2540);
    EXPECT_EQ(env.Grid.GridVisible, 1);
    EXPECT_EQ(views, (std::vector<ViewOp>{ViewOp::Redraw}));

    dialogs.gridAnswer = [](CGridModel& grid) {
        grid.x = 5080;
        grid.y = 0;
    };
    RunHotKeyAction(3);
    // Only Y is zero here, so it takes the X just given, 5080, and not the fallback of 2540.
    EXPECT_EQ(env.Grid.GridY, 5080);
}

TEST_F(ConfigurationSheetTest, GeneralFieldsAreRefusedOutsideTheirRanges)
{
    CGeneralPageModel general;
    // The values a new page starts with must pass, or OK would be refused before anything is
    // typed.
    EXPECT_FALSE(general.Refusal().has_value());
    struct Case {
        // A pointer to the field under test, so one table serves several text fields.
        std::string CGeneralPageModel::*field;
        const char* text;
        const char* refusal;  // null: taken
    };
    const Case cases[] = {
        {&CGeneralPageModel::maxLayers, "31", "Please enter an integer between 32 and 999."},
        {&CGeneralPageModel::maxLayers, "999", nullptr},
        {&CGeneralPageModel::chordAngle, "91", "Please enter an integer between 1 and 90."},
        {&CGeneralPageModel::lineSnapAngle, "9", "Please enter an integer between 10 and 90."},
        {&CGeneralPageModel::fileMruSize, "17", "Please enter an integer between 4 and 16."},
        {&CGeneralPageModel::fileMruSize, "4x", "Please enter an integer between 4 and 16."},
        {&CGeneralPageModel::flags, "0x1f", nullptr},
        {&CGeneralPageModel::flags, "010", nullptr},
        {&CGeneralPageModel::flags, "ten", "Please enter a number (decimal, 0x hexadecimal or 0 octal) for Flags."},
    };
    for (const Case& c : cases) {
        // A fresh model for each case, so a refusal can only come from the one field changed. In
        // the table, 31 fails just below the limit of 32 and 999 passes as the upper limit itself;
        // "4x" is refused although 4 is in range, so the whole text must be a number.
        CGeneralPageModel model;
        model.*c.field = c.text;
        const auto refusal = model.Refusal();
        // Both sides turn "no refusal" into the word "taken", which avoids building a string from
        // a null pointer.
        EXPECT_EQ(refusal.value_or("taken"), c.refusal ? c.refusal : "taken") << c.text;
    }
}

TEST_F(ConfigurationSheetTest, GeneralOkWritesTheSettingsAndNotesWhatWaitsForARestart)
{
    HeadlessUiPort().Clear();
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.general.chordAngle = "15";
        sheet.general.lineSnapAngle = "30";
        sheet.general.flags = "0x12";
        // One more than the present setting, and the lock setting below is reversed. Both are thus
        // sure to differ from what is stored, which is what brings the two notes.
        sheet.general.maxLayers = std::to_string(GetMaxLayersNextStart() + 1);
        sheet.general.borderText = "$DESIGN";
        sheet.general.fileLocking = !GetEnvironment().UsingLockFilesSetting;
    };
    dialogs.ok = false;
    DispatchCommand(2070);
    // Cancel writes no setting and shows no note, though the answer has filled in the fields.
    EXPECT_NE(GetChordAngle(), 15);
    EXPECT_TRUE(Boxes().empty());

    // Read before the OK run changes the setting. The expected note depends on the old value: if
    // locking was on, it speaks of "disabled".
    const bool locking = GetEnvironment().UsingLockFilesSetting;
    dialogs.ok = true;
    DispatchCommand(2070);
    EXPECT_EQ(GetChordAngle(), 15);
    EXPECT_EQ(GetDesignEnv().SegmentArcs.ChordAngle, 15);
    // The page takes degrees and the environment keeps radians: 30 becomes about 0.5236.
    EXPECT_NEAR(GetDesignEnv().Ortho.SnapAngle, 30 * 3.14159265358979 / 180, 1e-12);
    EXPECT_EQ(GetEnvironment().Flags, 0x12u);
    EXPECT_EQ(Options().general.Text("Border Text"), "$DESIGN");
    EXPECT_NE(GetEnvironment().UsingLockFilesSetting, locking);
    std::vector<std::string> notes;
    for (const auto& box : Boxes())
        notes.push_back(box.request.text);
    // The order is part of the check: the layer note comes first, then the locking note.
    EXPECT_EQ(notes,
              (std::vector<std::string>{"Max layers will not be changed until you restart Pradelix.",
                                        std::string("File locking will not be ") + (locking ? "disabled" : "enabled") +
                                            " until you restart Pradelix."}));
}

TEST_F(ConfigurationSheetTest, CancelAfterChoosingAnotherHotKeySchemeKeepsTheOwn)
{
    ASSERT_EQ(ProgramHotKeys().Scheme(), kSchemeOwn);
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.page = CConfigurationSheet::kHotKeysPage;
        sheet.hotKeys.ChooseScheme(kSchemeCam350);
        // A scheme takes effect as soon as it is chosen, while the sheet is still open. Cancel
        // therefore has to put the former scheme back; it isn't enough to skip the writing.
        EXPECT_EQ(ProgramHotKeys().Scheme(), kSchemeCam350);
    };
    dialogs.ok = false;
    DispatchCommand(2070);
    EXPECT_EQ(ProgramHotKeys().Scheme(), kSchemeOwn);

    dialogs.ok = true;
    DispatchCommand(2070);
    EXPECT_EQ(ProgramHotKeys().Scheme(), kSchemeCam350);
    // On OK the scheme is also stored in the options, by name.
    EXPECT_EQ(Options().general.Text("HotKey Emulation"), "CAM350");
}

TEST_F(ConfigurationSheetTest, OnlyThePagesShownWriteBack)
{
    // The Units command shows only its page: a typed chord angle on the unseen General page
    // stays unwritten, and its Max Layers note does not come.
    HeadlessUiPort().Clear();
    const int chord = GetChordAngle();
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.general.chordAngle = "33";
        sheet.general.maxLayers = "500";
    };
    // This run ends with OK, so the values are left out because the page was not shown, not
    // because of Cancel.
    DispatchCommand(2090);
    EXPECT_EQ(GetChordAngle(), chord);
    EXPECT_TRUE(Boxes().empty());
    dialogs.answer = [](CConfigurationSheet& sheet) {
        // Visit marks the page as shown, as if the user had clicked its tab. From then on OK
        // writes its fields, and the chord angle of 33 arrives.
        sheet.Visit(CConfigurationSheet::kGeneralPage);
        sheet.general.chordAngle = "33";
    };
    DispatchCommand(2090);
    EXPECT_EQ(GetChordAngle(), 33);
}

TEST_F(ConfigurationSheetTest, TheDisplayPageWritesBackOnlyWhenShownAndNotOnCancel)
{
    tagDESIGNENV& env = GetDesignEnv();
    // The starting grid is a tenth of an inch; the typed 0.05 is half of that, kDbUnitsPerInch /
    // 20, so a write can't be mistaken for the old value.
    env.Grid.GridX = env.Grid.GridY = kDbUnitsPerInch / 10;
    env.CrossHair.xSize = 0;
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.display.gridX = "0.05";
        sheet.display.gridY = "";
        sheet.display.crossHairX = 20;
    };
    DispatchCommand(2090);  // the Units page only
    EXPECT_EQ(env.Grid.GridX, kDbUnitsPerInch / 10);
    EXPECT_EQ(env.CrossHair.xSize, 0);

    dialogs.answer = [](CConfigurationSheet& sheet) {
        // The only difference from the first answer. Without it the Display page's fields would be
        // left out again.
        sheet.Visit(CConfigurationSheet::kDisplayPage);
        sheet.display.gridX = "0.05";
        sheet.display.gridY = "";
        sheet.display.crossHairX = 20;
    };
    dialogs.ok = false;
    DispatchCommand(2070);
    EXPECT_EQ(env.Grid.GridX, kDbUnitsPerInch / 10);
    dialogs.ok = true;
    DispatchCommand(2070);
    // An empty Y takes X.
    EXPECT_EQ(env.Grid.GridX, kDbUnitsPerInch / 20);
    EXPECT_EQ(env.Grid.GridY, kDbUnitsPerInch / 20);
    EXPECT_EQ(env.CrossHair.xSize, 20);
}

TEST(ConfigurationSheetPages, HelpContextsFollowThePages)
{
    EXPECT_EQ(ConfigurationHelpContext(0), 3699);
    EXPECT_EQ(ConfigurationHelpContext(7), 373);
    EXPECT_EQ(ConfigurationHelpContext(8), 822);
    // A page with no help context of its own gives 0.
    EXPECT_EQ(ConfigurationHelpContext(10), 0);
}

}  // namespace

TEST_F(ConfigurationSheetTest, NcDisplayCommandsOpenTheNcPage)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.DisplayNC.Dialect = kNcExcellon2;
    env.DisplayNC.CrossHairVisible = 1;
    env.DisplayNC.CrossHairX = 20;
    env.DisplayNC.CrossHairY = 20;
    // The command and the user's input come first, then the values expected afterwards. The cases
    // share one environment and depend on their order: "12:0" stores 12 and 0, and "junk", which
    // is no pair of numbers, must leave exactly those in place.
    struct Case {
        int command;
        int row;
        const char* pixels;
        bool ok;
        int dialect;
        // The visibility expected after OK: sizes of 20 and 20 keep the cross hair shown, while a
        // zero size, as in "12:0", switches it off.
        int crossHair;
        int x, y;
    } const cases[] = {
        {2430, 3, "20:20", false, kNcExcellon2, 1, 20, 20},
        {2430, 3, "20:20", true, kNcSiebMeyer3000, 1, 20, 20},
        {2360, 0, "12:0", true, kNcExcellon, 0, 12, 0},
        {2360, 7, "junk", true, kNcExcellon, 0, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        // Set again on each pass because the "12:0" case switches it off. The loop expects 1 after
        // a Cancel, whatever the row says.
        env.DisplayNC.CrossHairVisible = 1;
        dialogs.ok = c.ok;
        // Holds a reference to the loop's case, which is valid because the dispatch that calls it
        // is in the same pass.
        dialogs.answer = [&c](CConfigurationSheet& sheet) {
            EXPECT_EQ(sheet.page, CConfigurationSheet::kNcSettingsPage);
            EXPECT_TRUE(sheet.nc.PixelSizeEnabled());
            sheet.nc.dialectRow = c.row;
            sheet.nc.pixelSize = c.pixels;
        };
        DispatchCommand(c.command);
        EXPECT_EQ(env.DisplayNC.Dialect, c.dialect);
        EXPECT_EQ(env.DisplayNC.CrossHairVisible, c.ok ? c.crossHair : 1);
        EXPECT_EQ(env.DisplayNC.CrossHairX, c.x);
        EXPECT_EQ(env.DisplayNC.CrossHairY, c.y);
    }
}

TEST_F(ConfigurationSheetTest, NcPageShowsAndStoresTheMillSettings)
{
    tagDESIGNENV& env = GetDesignEnv();
    // The options and the plunge colour have to be set before the page is built, as its
    // constructor takes its starting values from them.
    Options().display.SetInt("Mill View Plunge Retract", 1);
    Options().display.SetInt("Mill Plunge Retract Size 1X", 1);
    env.DisplayNC.PlungeColor = 5;
    CNcSettingsPageModel page(env);
    EXPECT_EQ(std::string(CNcSettingsPageModel::Dialects()[3]), "Sieb & Meyer 3000/5000");
    EXPECT_TRUE(page.SizeChoiceEnabled());
    EXPECT_EQ(page.colors[0], 5);
    page.plungeRetract = false;
    // The size choice only applies while plunge and retract are shown, so it is disabled as soon
    // as that is switched off.
    EXPECT_FALSE(page.SizeChoiceEnabled());
    page.size1X = false;
    // The first colour is for the plunge and the second for the retract.
    page.colors = {7, 9};
    page.tabDetails = true;
    // Writes to two places: the two mill view switches go to the display options, the colours and
    // the tab details to the environment passed in.
    page.Apply(env);
    EXPECT_EQ(Options().display.Int("Mill View Plunge Retract"), 0);
    EXPECT_EQ(Options().display.Int("Mill Plunge Retract Size 1X"), 0);
    EXPECT_EQ(env.DisplayNC.PlungeColor, 7);
    EXPECT_EQ(env.DisplayNC.RetractColor, 9);
    EXPECT_EQ(env.DisplayNC.Tabs, 1);
}
