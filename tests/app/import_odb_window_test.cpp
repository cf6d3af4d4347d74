// The "Import ODB++" window on the offscreen platform: the stored option and check boxes, the
// option rules on each radio click, and OK handing the choices to the model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ImportOdbWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/import/cad/ImportOptions.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ImportOdbWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"import-odb-window"};
};

struct OdbWindowState {
    bool assign, generate, compare;
    bool assignEnabled, generateEnabled, compareEnabled;
};

void ExpectState(CImportOdbWindow& w, const OdbWindowState& s)
{
    EXPECT_EQ(w.Assign().isChecked(), s.assign);
    EXPECT_EQ(w.Generate().isChecked(), s.generate);
    EXPECT_EQ(w.Compare().isChecked(), s.compare);
    EXPECT_EQ(w.Assign().isEnabled(), s.assignEnabled);
    EXPECT_EQ(w.Generate().isEnabled(), s.generateEnabled);
    EXPECT_EQ(w.Compare().isEnabled(), s.compareEnabled);
}

}  // namespace

TEST_F(ImportOdbWindowTest, TheWindowShowsTheStoredOptionAndItsRules)
{
    ProfilePutInt("ODB++", CImportODBDialogModel::kGroupText, CImportODBDialogModel::EdaData);
    ProfilePutInt("ODB++", "Assign Nets External", 1);
    ProfilePutInt("ODB++", "Regen Netlist", 1);
    ProfilePutInt("ODB++", "Run NLC", 0);
    CImportODBDialogModel model;
    CImportOdbWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import ODB++");
    ASSERT_TRUE(window.findChild<QGroupBox*>());
    EXPECT_EQ(window.findChild<QGroupBox*>()->title().toStdString(), "Netlist Import Options");
    EXPECT_EQ(window.Cadnet().text().toStdString(), "CADnet Netlist");
    EXPECT_EQ(window.EdaData().text().toStdString(), "EDA Data");
    EXPECT_EQ(window.GraphicsOnly().text().toStdString(), "Graphics Only");
    EXPECT_EQ(window.Assign().text().toStdString(), "Assign Net Data to External Net Layer");
    EXPECT_TRUE(window.EdaData().isChecked());
    {
        SCOPED_TRACE("EDA data as stored");
        ExpectState(window, {true, true, false, true, true, true});
    }

    // Unchecking assign clears generate; compare keeps its value, greyed.
    window.Assign().click();
    {
        SCOPED_TRACE("assign off");
        ExpectState(window, {false, false, false, true, false, false});
    }
    // CADnet forces assign on and offers it to no change.
    window.Cadnet().click();
    EXPECT_EQ(model.GetOption(), CImportODBDialogModel::Cadnet);
    {
        SCOPED_TRACE("CADnet");
        ExpectState(window, {true, false, false, false, true, true});
    }
    window.Generate().click();
    // Graphics only turns the three off.
    window.GraphicsOnly().click();
    EXPECT_EQ(model.GetOption(), CImportODBDialogModel::GraphicsOnly);
    {
        SCOPED_TRACE("graphics only");
        ExpectState(window, {false, false, false, false, false, false});
    }
    // Back to CADnet and generate; OK hands the choices to the model, whose OK stores them.
    window.Cadnet().click();
    window.Generate().click();
    window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    model.Ok();
    EXPECT_EQ(ProfileGetInt("ODB++", CImportODBDialogModel::kGroupText, 99), 0);
    EXPECT_EQ(ProfileGetInt("ODB++", "Assign Nets External", 7), 1);
    EXPECT_EQ(ProfileGetInt("ODB++", "Regen Netlist", 7), 1);
    EXPECT_EQ(ProfileGetInt("ODB++", "Run NLC", 7), 0);
}

TEST_F(ImportOdbWindowTest, CancelLeavesTheSettings)
{
    ProfilePutInt("ODB++", "Import Graphics Only", 1);
    CImportODBDialogModel model;
    CImportOdbWindow window(model, nullptr);
    // No stored option: the older entry gives graphics only.
    EXPECT_TRUE(window.GraphicsOnly().isChecked());
    window.EdaData().click();
    window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(ProfileGetInt("ODB++", CImportODBDialogModel::kGroupText, 99), 99);
}
