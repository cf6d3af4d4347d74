// The "Import PADS ASCII" and "Import ODB++(X)" windows on the offscreen platform: the stored
// values, the rules over the check boxes, the browse button, OK handing the choices to the model,
// and the commands reaching them through the program's dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ExportNcWindow.h"
#include "app/ImportEdaWindow.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/import/cad/ImportOptions.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks how the two EDA import windows show stored profile values, apply the rules between their
// check boxes and give the result back. Values go from the profile into the model, from there into
// the window, back to the model on the OK button, and reach the profile when the test calls the
// model's Ok. The headless port answers file dialogs from a queue and records them, so answers are
// pushed before the click or command that uses them. The last test runs the whole command with the
// Qt dialogs installed.
class ImportEdaWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        // Drops answers and records left by earlier tests; the browse test counts file dialogs
        // from zero.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // The last test installs a pointer to a local dialogs object that is gone by now, so the
        // ports are emptied before the rest of the teardown.
        InstallWindowPorts({});
        HeadlessUiPort().Clear();
        ResetSession();
    }

    pxtest::TempFolder m_folder{"import-eda-window"};
};

// Expected state of the three boxes: the first three values are the ticks, the last three whether
// the box can be used. In {false, false, true, true, false, false} compare is ticked but greyed,
// and only assign can be clicked.
struct BoxState {
    bool assign, generate, compare;
    bool assignEnabled, generateEnabled, compareEnabled;
};

// A template because both window classes are checked through the same three accessor names.
template <class W>
void ExpectBoxes(W& w, const BoxState& s)
{
    EXPECT_EQ(w.Assign().isChecked(), s.assign);
    EXPECT_EQ(w.Generate().isChecked(), s.generate);
    EXPECT_EQ(w.Compare().isChecked(), s.compare);
    EXPECT_EQ(w.Assign().isEnabled(), s.assignEnabled);
    EXPECT_EQ(w.Generate().isEnabled(), s.generateEnabled);
    EXPECT_EQ(w.Compare().isEnabled(), s.compareEnabled);
}

void PressButton(QDialog& w, QDialogButtonBox::StandardButton which)
{
    w.findChild<QDialogButtonBox*>()->button(which)->click();
}

}  // namespace

TEST_F(ImportEdaWindowTest, PadsOptionsShowTheStoredValuesAndTheirRules)
{
    // Stored before the model is made, so that it starts from these values.
    ProfilePutInt("PADS ASCII", "Assign Nets External", 1);
    ProfilePutInt("PADS ASCII", "Regen Netlist", 1);
    ProfilePutInt("PADS ASCII", "Run NLC", 1);
    CImportEdaDialogModel model;
    CImportEdaWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import PADS ASCII");
    EXPECT_EQ(window.Assign().text().toStdString(), "Assign Net Data to External Net Layer");
    EXPECT_EQ(window.Generate().text().toStdString(), "Generate new Netlist from Artwork");
    EXPECT_EQ(window.Compare().text().toStdString(), "Run Netlist Compare");
    EXPECT_EQ(window.ShiftOnly().text().toStdString(), "Display this dialog only if shift key is pressed.");
    EXPECT_FALSE(window.ShiftOnly().isChecked());
    {
        SCOPED_TRACE("as stored");
        ExpectBoxes(window, {true, true, true, true, true, true});
    }
    // Clearing assign clears generate; compare keeps its value, greyed.
    window.Assign().click();
    {
        SCOPED_TRACE("assign off");
        ExpectBoxes(window, {false, false, true, true, false, false});
    }
    // Ticking assign again enables generate but does not bring back its tick; compare never lost
    // its own.
    window.Assign().click();
    {
        SCOPED_TRACE("assign on again");
        ExpectBoxes(window, {true, false, true, true, true, true});
    }
    // Restores the tick that clearing assign removed, which is why Regen Netlist ends as 1.
    window.Generate().click();
    window.ShiftOnly().click();
    PressButton(window, QDialogButtonBox::Ok);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(model.Assign());
    EXPECT_TRUE(model.Generate());
    EXPECT_TRUE(model.ShiftOnly());
    // The OK button only moved the choices into the model; this call writes them to the profile.
    model.Ok();
    // The default 7 is neither 0 nor 1, so a missing entry cannot pass for a stored one.
    EXPECT_EQ(ProfileGetInt("PADS ASCII", "ImportOptionsShiftKeyOnly", 7), 1);
    EXPECT_EQ(ProfileGetInt("PADS ASCII", "Regen Netlist", 7), 1);
}

TEST_F(ImportEdaWindowTest, AnIpc2581CaptionForcesAssign)
{
    // Stored as off, yet the box must come up ticked and greyed: with this caption the user cannot
    // turn assign off.
    ProfilePutInt("IPC-2581", "Assign Nets External", 0);
    CImportEdaDialogModel model("Import IPC-2581");
    CImportEdaWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import IPC-2581");
    EXPECT_EQ(window.Assign().text().toStdString(), "Assign PhyNet Data to External Net Layer");
    // Netlist compare is not built: unchecked unless stored checked.
    ExpectBoxes(window, {true, true, false, false, true, true});
    window.Generate().click();
    PressButton(window, QDialogButtonBox::Ok);
    EXPECT_TRUE(model.Assign());
    EXPECT_FALSE(model.Generate());
    EXPECT_EQ(model.Section(), "IPC-2581");
}

TEST_F(ImportEdaWindowTest, OdbxGraphicsOnlyGreysTheThreeBoxes)
{
    OdbxImportPath() = "/jobs/board.xml";
    ProfilePutInt("ODB++", "Assign Nets External", 1);
    CImportODBXDialogModel model;
    CImportOdbxWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import ODB++(X)");
    EXPECT_EQ(window.InputFile().text().toStdString(), "/jobs/board.xml");
    EXPECT_EQ(window.Browse().text().toStdString(), "...");
    ASSERT_NE(window.findChild<QLabel*>(), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>()->text().toStdString(), "Input File:");
    ASSERT_NE(window.findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(window.findChild<QGroupBox*>()->title().toStdString(), "Import EDA Data");
    EXPECT_EQ(window.Yes().text().toStdString(), "Yes");
    EXPECT_EQ(window.GraphicsOnly().text().toStdString(), "No  (Graphics Only)");
    EXPECT_TRUE(window.Yes().isChecked());
    {
        SCOPED_TRACE("EDA data");
        // Only assign was stored; generate comes up ticked and compare unticked without an entry
        // of their own.
        ExpectBoxes(window, {true, true, false, true, true, true});
    }
    window.GraphicsOnly().click();
    EXPECT_TRUE(model.GraphicsOnly());
    {
        SCOPED_TRACE("graphics only");
        ExpectBoxes(window, {false, false, false, false, false, false});
    }
    // Going to graphics only cleared the ticks as well as greying the boxes, so coming back offers
    // assign alone, and generate and compare wait for it.
    window.Yes().click();
    {
        SCOPED_TRACE("EDA data again: assign offered, off");
        ExpectBoxes(window, {false, false, false, true, false, false});
    }
    window.GraphicsOnly().click();
    window.InputFile().setText("/jobs/other.xml");
    PressButton(window, QDialogButtonBox::Ok);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    model.Ok();
    EXPECT_EQ(ProfileGetInt("ODB++", "Import Graphics Only", 7), 1);
    // The edited path replaces the one the window was opened with.
    EXPECT_EQ(OdbxImportPath(), "/jobs/other.xml");
}

TEST_F(ImportEdaWindowTest, OdbxBrowseStartsInTheInputFilesFolder)
{
    OdbxImportPath() = m_folder / "board.xml";
    CImportODBXDialogModel model;
    CImportOdbxWindow window(model, nullptr);
    const std::string chosen = m_folder / "chosen.xml";
    HeadlessUiPort().PushFileAnswer(chosen);
    window.Browse().click();
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Import ODB++(X)");
    // The dialog starts in the folder part of the path in the box, not in a configured folder.
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].folder, m_folder.Path());
    EXPECT_EQ(window.InputFile().text().toStdString(), chosen);
    // Cancel keeps the box; a bare name starts in the "Import ODBX" folder.
    window.InputFile().setText("bare.xml");
    Options().paths.SetText("Import ODBX", m_folder.Path() + "/odbx");
    // An empty optional plays the part of the user cancelling the file dialog.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    window.Browse().click();
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[1].folder, m_folder.Path() + "/odbx");
    EXPECT_EQ(window.InputFile().text().toStdString(), "bare.xml");
}

TEST_F(ImportEdaWindowTest, CancellingThePadsOptionsImportsNothing)
{
    // Declared outside the ports because they hold only its address; it must live until the
    // command has returned.
    CQtWindowDialogs dialogs(nullptr);
    CWindowPorts ports;
    ports.commandDialogs = &dialogs;
    InstallWindowPorts(ports);
    HeadlessUiPort().PushFileAnswer(m_folder / "board.asc");
    // Counts the openings, since a command that never showed the window would also leave the log
    // and profile unchanged.
    int shown = 0;
    pxtest::WhenModal([&shown](QWidget* w) {
        auto* window = dynamic_cast<CImportEdaWindow*>(w);
        ASSERT_NE(window, nullptr);
        ++shown;
        PressButton(*window, QDialogButtonBox::Cancel);
    });
    // Taken just before the command, so entries logged during setup do not count.
    const std::size_t before = LogEntryCount();
    DispatchCommand(1850);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LogEntryCount(), before);
    // Getting the default 7 back shows that Cancel stored no entry at all, not even an unticked
    // box.
    EXPECT_EQ(ProfileGetInt("PADS ASCII", "Assign Nets External", 7), 7);
}
