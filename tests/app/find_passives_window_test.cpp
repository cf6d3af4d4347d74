// The "Find Embedded Passives" window over its model: the fields as the passive layer gives them,
// the check-box rules as the user clicks, a number field left with a refused value, and OK
// storing the run's settings or keeping the window open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "DesignWindowFixture.h"
#include "analysis/passives/PassiveFindDialog.h"
#include "app/FindPassivesWindow.h"
#include "app/MainMenu.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"

namespace {

// Drives the dialog over a table whose layer 3 is passive, with layer 0 as its conductive layer
// and a constant of 250. The window tests open the model first and build the window over it, then
// act on the controls and check either the fields or the model's settings. Messages collect in the
// headless UI port, which is emptied at the end of SetUp so that what a test finds there comes
// from its own steps. The last test asks the menu alone and needs no window.
class FindPassivesWindowTest : public DesignWindowTest {
protected:
    FindPassivesWindowTest() : DesignWindowTest("find-passives-window") {}
    void SetUp() override
    {
        // The base class sets up m_table, so its SetUp has to run before the layers are changed.
        DesignWindowTest::SetUp();
        m_table->GetLayer(0)->Type = LT_TOP;
        CLayer* passive = m_table->GetLayer(3);
        passive->SetType(LT_PASSIVE_SUB, false);
        passive->SetPassiveCondLayerFrom(*m_table->GetLayer(0));
        passive->SetPassiveMatConst(250.0);
        HeadlessUiPort().Clear();
    }
};

}  // namespace

TEST_F(FindPassivesWindowTest, TheFieldsShowThePassiveLayer)
{
    CEPFindDlgModel model(*m_table);
    model.Open();
    CFindPassivesWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Find Embedded Passives");
    // Fields number layers from 1 while the table counts from 0: index 3 reads 4 and index 0 reads
    // 1.
    EXPECT_EQ(window.PassiveLayerField().text().toStdString(), "4");
    EXPECT_EQ(window.ConductiveLayerField().text().toStdString(), "1");
    EXPECT_EQ(window.MaterialConstantField().text().toStdString(), "250.000");
    EXPECT_EQ(window.ConversionToleranceField().text().toStdString(), FormatCoord(0));
    EXPECT_TRUE(window.LayerButton().isChecked());
    // Convert and Build checked: Identify is checked and cannot be changed.
    EXPECT_TRUE(window.IdentifyBox().isChecked());
    EXPECT_FALSE(window.IdentifyBox().isEnabled());
    // Unticking Build alone is enough to free Identify, although Convert is still ticked. The
    // build tolerance goes out of use with it.
    window.BuildBox().click();
    EXPECT_TRUE(window.IdentifyBox().isEnabled());
    EXPECT_FALSE(window.BuildToleranceField().isEnabled());
    // Clear depends on Identify: turning Identify off both unticks and disables it.
    window.IdentifyBox().click();
    EXPECT_FALSE(window.IdentifyBox().isChecked());
    EXPECT_FALSE(window.ClearBox().isChecked());
    EXPECT_FALSE(window.ClearBox().isEnabled());
}

TEST_F(FindPassivesWindowTest, ANegativeConstantGivesTheOldTextBack)
{
    CEPFindDlgModel model(*m_table);
    model.Open();
    CFindPassivesWindow window(model, nullptr);
    window.MaterialConstantField().setText(QStringLiteral("-5"));
    // setText does not emit editingFinished, so the test emits it to stand for the user leaving
    // the field.
    emit window.MaterialConstantField().editingFinished();
    EXPECT_EQ(window.MaterialConstantField().text().toStdString(), "250.000");
    // A value that is taken comes back in the field's own form, 12.5 as 12.500. This also shows
    // that the earlier refusal did not leave the field stuck on the old text.
    window.MaterialConstantField().setText(QStringLiteral("12.5"));
    emit window.MaterialConstantField().editingFinished();
    EXPECT_EQ(window.MaterialConstantField().text().toStdString(), "12.500");
}

TEST_F(FindPassivesWindowTest, OkStoresTheSettingsOrStaysOpen)
{
    CEPFindDlgModel model(*m_table);
    model.Open();
    CFindPassivesWindow window(model, nullptr);
    // Number 4 is index 3, the passive layer itself, so it cannot serve as the conductive layer
    // and accept keeps the window open.
    window.ConductiveLayerField().setText(QStringLiteral("4"));
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    // back on an empty list is undefined, so the test stops here if no message came.
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Conductive layer not valid.");
    window.ConductiveLayerField().setText(QStringLiteral("1"));
    window.WindowButton().setChecked(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(model.Settings().byWindow);
    // The stored number counts from 0 again, so the 4 shown in the field is kept as 3.
    EXPECT_EQ(model.Settings().passiveLayer, 3);
    EXPECT_DOUBLE_EQ(model.Settings().materialConstant, 250.0);
}

TEST_F(FindPassivesWindowTest, TheEmbeddedPassivesMenuItemsAreOn)
{
    // Availability is asked with the program's ports in place; the streamed id tells which command
    // was off.
    InstallProgramPorts();
    for (int id : {33194, 33195, 33196, 33198})
        EXPECT_TRUE(MenuCommandAvailable(id)) << id;
}
