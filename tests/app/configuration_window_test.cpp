// The Configuration sheet's Units and Precision page and the Grid dialog on the offscreen
// platform: the rows each unit offers, a click choosing a row, the sheet's page at OK, the presets
// and the sizes' fallbacks; the Macro Files page following its folder; the User Menu page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "QtWidgetsApp.h"
#include "app/ConfigurationWindow.h"
#include "app/NcSettingsPageView.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "shell/ConfigurationSheet.h"
#include "view/ui/DisplayPageView.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the settings on their way from the pages to the live program, which takes two steps. OK
// in the window copies the fields into the sheet, and only the sheet's Apply() writes them to the
// environment or the options; Cancel leaves the live values alone. The Grid window follows the
// same pattern with its own model. Live values must be set before the sheet or model is built,
// because that is when they are read. The headless port collects the messages, so tests clear or
// count them around each refusal.
class ConfigurationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }

    // Joins each row's text with a mark for its check, so one comparison covers the texts, their
    // order and which rows are checked. A row "a" that is checked becomes "a [x]".
    static QStringList Rows(QListWidget& list)
    {
        QStringList rows;
        for (int i = 0; i < list.count(); ++i)
            rows << list.item(i)->text() +
                    (list.item(i)->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString());
        return rows;
    }
    // Clicks the real button instead of calling accept() or reject(), so the window's own checks
    // run. The dialog must have a button box holding that button, as neither pointer is tested.
    static void Press(QDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.findChild<QDialogButtonBox*>()->button(which)->click();
    }

    pxtest::TempFolder m_folder{"configuration-window"};
};

TEST_F(ConfigurationWindowTest, UnitsPageOffersTheUnitsRowsAndAClickChoosesOne)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = 0;
    // Precision counts decimal places: 9 matches the row for 1/1,000,000,000, the last of the
    // seven offered for inches.
    env.Precision = 9;
    CConfigurationSheet sheet(CConfigurationSheet::kUnitsPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUnitsPage& page = window.UnitsPage();
    EXPECT_EQ(window.Tabs().tabText(window.Tabs().currentIndex()), QStringLiteral("Units and Precision"));
    EXPECT_TRUE(page.Units().button(0)->isChecked());
    ASSERT_EQ(page.Precisions().count(), 7);
    EXPECT_EQ(page.Precisions().item(6)->text(), QStringLiteral("1/1,000,000,000 Billionths *"));
    EXPECT_EQ(page.Precisions().item(6)->checkState(), Qt::Checked);

    page.Units().button(4)->click();
    EXPECT_EQ(Rows(page.Precisions()), (QStringList{"1/10  Tenths [x]", "1/100  Hundredths *"}));

    page.Units().button(1)->click();
    ASSERT_EQ(page.Precisions().count(), 4);
    // A mouse click in the middle of the row is used, not setCheckState, because the point is that
    // clicking anywhere on a row chooses it. The comparison below also shows that no other row
    // stays checked.
    const QRect row = page.Precisions().visualItemRect(page.Precisions().item(3));
    QTest::mouseClick(page.Precisions().viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(
        Rows(page.Precisions()),
        (QStringList{"1/10  Tenths", "1/100  Hundredths", "1/1,000  Thousandths", "1/1,000,000  Millionths * [x]"}));
    page.NoTrailZeros().setChecked(true);
    sheet.page = 0;
    Press(window, QDialogButtonBox::Ok);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.page, CConfigurationSheet::kUnitsPage);
    // The window leaves the environment to the sheet's OK.
    EXPECT_EQ(env.Units, 0);
    // Until this call the environment still holds the old unit. Apply() turns the chosen row,
    // 1/1,000,000, into precision 6.
    sheet.Apply();
    EXPECT_EQ(env.Units, 1);
    EXPECT_EQ(env.Precision, 6);
    EXPECT_TRUE(env.NoTrailZeros);
}

TEST_F(ConfigurationWindowTest, ARefusedGeneralFieldKeepsTheSheetOpenOnItsPage)
{
    CConfigurationSheet sheet(CConfigurationSheet::kUnitsPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    HeadlessUiPort().Clear();
    // Unseen, the General page is not checked.
    window.GeneralPage().ChordAngle().setText(QStringLiteral("91"));
    // Typing into a page that was not shown does not count as a visit, and only visited pages are
    // checked at OK.
    EXPECT_FALSE(sheet.Visited(CConfigurationSheet::kGeneralPage));
    // Going to the page and away again marks it as visited. Leaving is allowed even with 91 in the
    // field; the refusal comes at OK, which brings the page back to the front.
    window.Tabs().setCurrentWidget(&window.GeneralPage());
    window.Tabs().setCurrentWidget(&window.UnitsPage());
    Press(window, QDialogButtonBox::Ok);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Tabs().currentWidget(), &window.GeneralPage());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Please enter an integer between 1 and 90.");

    window.GeneralPage().ChordAngle().setText(QStringLiteral("20"));
    // The field accepts hexadecimal, and the sheet keeps it as the text typed, "0x10", not as 16.
    window.GeneralPage().Flags().setText(QStringLiteral("0x10"));
    Press(window, QDialogButtonBox::Ok);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The sheet remembers the tab that was in front at OK. That is the General page now, because
    // the refusal switched to it.
    EXPECT_EQ(sheet.page, CConfigurationSheet::kGeneralPage);
    EXPECT_TRUE(sheet.Visited(CConfigurationSheet::kUnitsPage));
    EXPECT_EQ(sheet.general.chordAngle, "20");
    EXPECT_EQ(sheet.general.flags, "0x10");
}

TEST_F(ConfigurationWindowTest, TheDisplayPageIsTheSecondTabAndItsChecksKeepItOpen)
{
    CConfigurationSheet sheet(CConfigurationSheet::kDisplayPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.Tabs().tabText(1), QStringLiteral("Display"));
    EXPECT_EQ(window.Tabs().currentWidget(), &window.DisplayPage());
    HeadlessUiPort().Clear();
    // A film box of no width: leaving the page is refused and the page stays.
    window.DisplayPage().FilmBoxEdit(0)->setText(QStringLiteral("0"));
    window.DisplayPage().FilmBoxEdit(1)->setText(QStringLiteral("10"));
    // Unlike the General page, this one is checked when it is left: the switch is undone and the
    // Display tab is current again.
    window.Tabs().setCurrentWidget(&window.UnitsPage());
    EXPECT_EQ(window.Tabs().currentWidget(), &window.DisplayPage());
    // Exactly one message: putting the tab back must not run the check a second time.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Filmbox is too small!");
    Press(window, QDialogButtonBox::Ok);
    EXPECT_TRUE(window.isVisible());
    // OK checks the page again and adds its own message, so the count goes from one to two while
    // the window stays open.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 2u);

    // Only the width was wrong; the height of 10 typed earlier stays, and 12 by 10 passes.
    window.DisplayPage().FilmBoxEdit(0)->setText(QStringLiteral("12"));
    window.DisplayPage().GridEdit(0)->setText(QStringLiteral("0.05"));
    window.Tabs().setCurrentWidget(&window.UnitsPage());
    EXPECT_EQ(window.Tabs().currentWidget(), &window.UnitsPage());
    Press(window, QDialogButtonBox::Ok);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.display.filmBoxX, "12");
    EXPECT_EQ(sheet.display.gridX, "0.05");
    // The window hands the copies over; the sheet's OK makes them live.
    sheet.Apply();
    EXPECT_EQ(GetDesignEnv().FilmBox.Width, 12 * kDbUnitsPerInch);
    // 0.05 inch is one twentieth of an inch, so the expected value is written as a fraction of the
    // database units instead of a bare number.
    EXPECT_EQ(GetDesignEnv().Grid.GridX, kDbUnitsPerInch / 20);
}

TEST_F(ConfigurationWindowTest, ACancelledSheetLeavesTheDisplaySettingsAlone)
{
    // The width is set to a known 9 inches before the sheet reads it, so a 12 that leaked through
    // Cancel would be noticed.
    GetDesignEnv().FilmBox.Width = 9 * kDbUnitsPerInch;
    CConfigurationSheet sheet(CConfigurationSheet::kDisplayPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.DisplayPage().FilmBoxEdit(0)->setText(QStringLiteral("12"));
    Press(window, QDialogButtonBox::Cancel);
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(GetDesignEnv().FilmBox.Width, 9 * kDbUnitsPerInch);
}

TEST_F(ConfigurationWindowTest, HotKeysButtonPressedTwiceUnchecksEveryRow)
{
    CConfigurationSheet sheet(CConfigurationSheet::kHotKeysPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CHotKeysPage& page = window.HotKeysPage();
    EXPECT_EQ(window.Tabs().currentWidget(), &page);
    EXPECT_EQ(window.Tabs().tabText(window.Tabs().currentIndex()), QStringLiteral("Hot Keys"));
    // The toggling and the move below need several rows; stopping here gives a clear failure
    // instead of a null item later on.
    ASSERT_GT(page.List().topLevelItemCount(), 2);
    EXPECT_EQ(page.ToggleAll().text(), QStringLiteral("Enable All"));
    page.ToggleAll().click();
    EXPECT_EQ(page.ToggleAll().text(), QStringLiteral("Disable All"));
    // The button's text tells what the next press will do. The first press checks all rows and
    // offers "Disable All"; this one undoes it, and the loop confirms that no row was missed.
    page.ToggleAll().click();
    EXPECT_EQ(page.ToggleAll().text(), QStringLiteral("Enable All"));
    for (int i = 0; i < page.List().topLevelItemCount(); ++i)
        EXPECT_EQ(page.List().topLevelItem(i)->checkState(0), Qt::Unchecked) << i;

    // A row moves down with its text and stays selected.
    const QString first = page.List().topLevelItem(0)->text(0);
    page.List().setCurrentItem(page.List().topLevelItem(0));
    page.MoveDown().click();
    EXPECT_EQ(page.List().topLevelItem(1)->text(0), first);
    // The selection must follow the row to its new place, so that pressing the button again moves
    // the same row further.
    EXPECT_EQ(page.List().currentItem(), page.List().topLevelItem(1));

    // The menu switched off disables the buttons.
    page.PopupMenu().setChecked(!page.PopupMenu().isChecked());
    // The buttons are compared with the box's state and not with a fixed value, so the check holds
    // whichever way the box stood at the start.
    EXPECT_EQ(page.ToggleAll().isEnabled(), page.PopupMenu().isChecked());
    EXPECT_EQ(page.MoveUp().isEnabled(), page.PopupMenu().isChecked());
    Press(window, QDialogButtonBox::Cancel);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(ConfigurationWindowTest, GridPresetsAndTypedSizes)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = 0;
    env.Precision = 3;
    env.ViewMetric = 0;
    // 2540 units are a thousandth of an inch, so this is 0.025 inch. That equals the third preset,
    // which is why the window opens with button 3 checked and not with the user's own size.
    env.Grid.GridX = env.Grid.GridY = 2540 * 25;
    CGridModel model(env);
    CGridWindow window(model, false, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.Presets().checkedId(), 3);
    EXPECT_EQ(window.Presets().button(3)->text(), QStringLiteral("0.025"));
    EXPECT_EQ(window.SizeX().text(), QString::fromStdString(FormatCoord(2540 * 25)));

    window.Presets().button(5)->click();
    // A preset fills both fields, with five decimals, although the precision is set to 3.
    EXPECT_EQ(window.SizeX().text(), QStringLiteral("0.10000"));
    EXPECT_EQ(window.SizeY().text(), QStringLiteral("0.10000"));

    // A typed 0 becomes a thousandth of an inch and makes the size the user's own.
    window.SizeX().setFocus();
    // The old text is selected so that the typed 0 replaces it; without that the digit would be
    // added to 0.10000. Return then ends the editing, which is when the field corrects itself.
    window.SizeX().selectAll();
    QTest::keyClicks(&window.SizeX(), "0");
    QTest::keyClick(&window.SizeX(), Qt::Key_Return);
    EXPECT_EQ(window.SizeX().text(), QString::fromStdString(FormatCoord(2540)));
    // Id 0 is the button for the user's own size; a typed value moves the choice there from preset
    // 5.
    EXPECT_EQ(window.Presets().checkedId(), 0);

    // On OK a Y of 0 takes X, not the field's thousandth.
    window.SizeX().setText(QStringLiteral("0.05"));
    // setText does not end an edit as Return does, so the 0 stays in the field until OK. There Y
    // takes over X: 0.05 inch times 2,540,000 gives 127000 for both.
    window.SizeY().setText(QStringLiteral("0"));
    window.Display().setChecked(true);
    Press(window, QDialogButtonBox::Ok);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // OK fills only the model. The environment gets the sizes and the visible flag from this call.
    model.Apply(env);
    EXPECT_EQ(env.Grid.GridX, 127000);
    EXPECT_EQ(env.Grid.GridY, 127000);
    EXPECT_EQ(env.Grid.GridVisible, 1);
}

TEST_F(ConfigurationWindowTest, MetricGridOffersMillimetres)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = 3;
    env.ViewMetric = 1;
    CGridModel model(env);
    CGridWindow window(model, true, nullptr);
    // The presets are the inch sizes converted, not round metric ones: 0.01 inch is shown as 0.254
    // and the fourth, 0.05 inch, gives 1.27.
    EXPECT_EQ(window.Presets().button(1)->text(), QStringLiteral("0.254"));
    window.Presets().button(4)->click();
    EXPECT_EQ(window.SizeX().text(), QStringLiteral("1.27000"));
    Press(window, QDialogButtonBox::Cancel);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

}  // namespace

TEST_F(ConfigurationWindowTest, NcPageFollowsItsCheckBoxesAndStoresOnOk)
{
    tagDESIGNENV& env = GetDesignEnv();
    // The dialect and the crosshair are set before the sheet is built, so the page opens with the
    // first dialect and with the pixel size enabled.
    env.DisplayNC.Dialect = kNcExcellon;
    env.DisplayNC.CrossHairVisible = 1;
    CConfigurationSheet sheet(CConfigurationSheet::kNcSettingsPage);
    CConfigurationWindow window(sheet, nullptr);
    EXPECT_EQ(window.Tabs().tabText(window.Tabs().currentIndex()), "NC (Drill/Mill)");
    CNcSettingsPageView& page = window.NcPage();
    ASSERT_EQ(page.Dialect().count(), 5);
    EXPECT_EQ(page.Dialect().itemText(3), "Sieb & Meyer 3000/5000");
    EXPECT_EQ(page.Dialect().currentIndex(), 0);
    EXPECT_EQ(page.Colors().item(1, 0)->text(), "Retract");
    page.PlungeRetract().setChecked(true);
    EXPECT_TRUE(page.Size1X().isEnabled());
    // The size fields follow this box alone. The pixel size stays enabled here because it belongs
    // to the crosshair box, which is switched next.
    page.PlungeRetract().setChecked(false);
    EXPECT_FALSE(page.Size1X().isEnabled());
    EXPECT_FALSE(page.Size15X().isEnabled());
    EXPECT_TRUE(page.PixelSize().isEnabled());
    page.CrossHair().setChecked(false);
    EXPECT_FALSE(page.PixelSize().isEnabled());
    page.CrossHair().setChecked(true);
    page.Dialect().setCurrentIndex(3);
    // The text carries two numbers: 15 before the colon becomes CrossHairX, and the crosshair ends
    // as not visible with 0 after it, even though its box is checked again.
    page.PixelSize().setText("15:0");
    // The window was not shown in this test; click() works on a hidden button as long as it is
    // enabled.
    Press(window, QDialogButtonBox::Ok);
    sheet.Apply();
    EXPECT_EQ(env.DisplayNC.Dialect, kNcSiebMeyer3000);
    EXPECT_EQ(env.DisplayNC.CrossHairX, 15);
    EXPECT_EQ(env.DisplayNC.CrossHairVisible, 0);
}

namespace {

TEST_F(ConfigurationWindowTest, MacroFilesPageFollowsTheFolderAndOkKeepsTheCheckedRows)
{
    const std::string macros = m_folder / "macros";
    std::filesystem::create_directories(macros);
    std::ofstream(macros + "/a.mac") << "MACRO A\nENDMACRO\n";
    std::ofstream(macros + "/b.mac") << "MACRO B\nENDMACRO\n";
    Options().paths.SetText("Macros", macros);
    // The start-up list names a file that was not written to the folder. It causes the warning,
    // and it must not appear among the rows.
    Options().macroFiles = {macros + "/gone.mac"};
    CConfigurationSheet sheet(CConfigurationSheet::kMacroFilesPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.Tabs().tabText(window.Tabs().currentIndex()), QStringLiteral("Macro Files"));
    // The missing start-up file is reported once the page is up.
    QTRY_COMPARE(static_cast<int>(HeadlessUiPort().Messages().size()), 1);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "One or more Macro files not found.");
    CMacroFilesPage& page = window.MacroFilesPage();
    // Neither file is in the start-up list, so both rows come up without a check mark.
    EXPECT_EQ(Rows(page.List()), (QStringList{"a.mac", "b.mac"}));
    // A folder that does not exist empties the list; typing the old one back refills it.
    page.Folder().setText(QString::fromStdString(m_folder / "nowhere"));
    // The list follows the folder text at once, with no button or Return needed, so it is empty
    // while the path leads nowhere.
    EXPECT_EQ(page.List().count(), 0);
    page.Folder().setText(QString::fromStdString(macros));
    ASSERT_EQ(page.List().count(), 2);
    // The row is checked only after the refill, since the refill makes the rows anew from the
    // folder.
    page.List().item(1)->setCheckState(Qt::Checked);
    Press(window, QDialogButtonBox::Ok);
    sheet.Apply();
    // The checked row is stored as the folder plus its name. The missing file is gone from the
    // list, because OK replaces the list with the checked rows.
    EXPECT_EQ(Options().macroFiles, (std::vector<std::string>{macros + "/b.mac"}));
    // The options outlive this window, so the path into the temporary folder is taken out again.
    Options().macroFiles.clear();
}

}  // namespace

namespace {

TEST_F(ConfigurationWindowTest, UserMenuPageAddsAndMovesRowsAndOkKeepsThem)
{
    // One entry is stored before the sheet is built. The page opens with it selected, which is why
    // its label and command already stand in the fields below.
    Options().userMenu = {{"First", "MacroRun"}};
    CConfigurationSheet sheet(CConfigurationSheet::kUserMenuPage);
    CConfigurationWindow window(sheet, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUserMenuPage& page = window.UserMenuPage();
    EXPECT_EQ(window.Tabs().tabText(window.Tabs().currentIndex()), QStringLiteral("User Menu"));
    ASSERT_EQ(page.List().topLevelItemCount(), 1);
    EXPECT_EQ(page.Label().text(), QStringLiteral("First"));
    EXPECT_EQ(page.Commands().currentText(), QStringLiteral("MacroRun"));
    // The field itself holds the limit, so longer text is cut at 31 characters whether typed or
    // set from code.
    EXPECT_EQ(page.Label().maxLength(), 31);
    // No command chosen: refused with a message.
    page.Commands().setCurrentIndex(-1);
    page.Label().setText(QStringLiteral("Second"));
    page.Button("add").click();
    // The refusal gives one message and adds no row; the label typed stays in its field, so
    // choosing a command is enough for the second try.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning:");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Please select a command.");
    EXPECT_EQ(page.List().topLevelItemCount(), 1);
    page.Commands().setCurrentIndex(page.Commands().findText(QStringLiteral("MacroRun")));
    page.Button("add").click();
    ASSERT_EQ(page.List().topLevelItemCount(), 2);
    // The first row selected cannot move up; it moves down.
    page.Button("up").click();
    // Up on the first row changes nothing and raises no error. It also shows that adding a row
    // left the selection on "First".
    EXPECT_EQ(page.List().topLevelItem(0)->text(0), QStringLiteral("First"));
    page.Button("down").click();
    // Moving "First" down brings "Second" to the top. Nothing has reached the options yet; that
    // takes OK and then Apply().
    EXPECT_EQ(page.List().topLevelItem(0)->text(0), QStringLiteral("Second"));
    Press(window, QDialogButtonBox::Ok);
    sheet.Apply();
    ASSERT_EQ(Options().userMenu.size(), 2u);
    // The order of the rows is the order of the menu, so the moved entry must be stored second.
    EXPECT_EQ(Options().userMenu[0].name, "Second");
    EXPECT_EQ(Options().userMenu[1].name, "First");
    // Emptied for the same reason as the macro list: the entries would otherwise remain in the
    // shared options after the test.
    Options().userMenu.clear();
}

}  // namespace
