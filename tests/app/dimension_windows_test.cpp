// The windows of the dimension and redline balloon dialogs on the offscreen platform: Add
// Dimension's radios, ordinate check and special-character button, its modify form's OK storing
// the fields into the template, and the balloon's caption and single font.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/DimensionWindows.h"
#include "appsvc/Env.h"
#include "commands/edit/DimensionDialogs.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class DimensionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        m_settings.TempFilePath = m_folder / "dimension.txt";
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"dimension-windows"};
    tagTEXT m_settings;
};

}  // namespace

TEST_F(DimensionWindowsTest, TheModelessFormShowsTheTemplateAndItsOrdinateCheck)
{
    CDimension t;
    t.Type = 1;
    t.TextLocation = 2;
    CDimensionTextDlg model(m_settings, t, false);
    model.Open();
    model.OpenDimension(false);
    CDimensionTextWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Add Dimension");
    EXPECT_FALSE(window.ApplyButton().isHidden());
    EXPECT_TRUE(window.OkButton().isHidden());
    EXPECT_EQ(window.TypeGroup().checkedId(), 1340);
    EXPECT_EQ(window.LocationGroup().checkedId(), 1336);
    EXPECT_EQ(window.FontList().currentText().toStdString(), "Stroke-Dimension");
    EXPECT_FALSE(window.FontList().isEnabled());
    // Ordinate on a layer without a base: the check is set and cannot be cleared.
    EXPECT_TRUE(window.OrdinateBaseCheck().isChecked());
    EXPECT_FALSE(window.OrdinateBaseCheck().isEnabled());
    window.TypeGroup().button(1339)->click();
    EXPECT_EQ(model.Type, 0);
    EXPECT_FALSE(window.OrdinateBaseCheck().isChecked());
    EXPECT_EQ(window.OrdinateBaseCheck().text().toStdString(), "Set Ordinate base point:");
    window.SpecialButton().click();
    EXPECT_EQ(window.TextEdit().toPlainText().toStdString(), "\\x80");
}

TEST_F(DimensionWindowsTest, TheModifyFormStoresTheFieldsIntoTheTemplateOnOk)
{
    CDimension t;
    CDimensionTextDlg model(m_settings, t, true);
    model.Open();
    model.OpenDimension(false);
    CDimensionTextWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Modify Dimension");
    EXPECT_FALSE(window.OkButton().isHidden());
    window.TypeGroup().button(1342)->setChecked(true);
    window.OrientationGroup().button(1331)->setChecked(true);
    window.LocationGroup().button(1334)->setChecked(true);
    window.BaselineSpacing().setText(QStringLiteral("0.5"));
    window.TextEdit().setPlainText(QStringLiteral("L=<>"));
    window.OkButton().click();
    EXPECT_EQ(t.Type, 3u);
    EXPECT_EQ(t.Orientation, 1u);
    EXPECT_EQ(t.TextLocation, 0u);
    EXPECT_EQ(t.BaselineOffset, 1270000);
    EXPECT_EQ(t.SetOrdinateBase, 0);  // the modify form asks for no base
}

TEST_F(DimensionWindowsTest, TheBalloonDialogHasItsCaptionAndOneFont)
{
    CRedlineBalloonTextDlg model(m_settings);
    model.Open();
    model.OpenBalloon();
    CRedlineBalloonWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Add Redlining Balloon");
    EXPECT_EQ(window.FontList().count(), 1);
    EXPECT_EQ(window.FontList().currentText().toStdString(), "Stroke-Standard");
    EXPECT_FALSE(window.FontList().isEnabled());
    window.Field(230).setText(QStringLiteral("0"));
    window.Field(240).setText(QStringLiteral("0"));
    window.TextEdit().setPlainText(QStringLiteral("Look"));
    window.Store();
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(m_settings.Height, 254000);
    EXPECT_EQ(m_settings.Width, 254000);
    EXPECT_EQ(m_settings.Mirror, 0);
}
