// The text dialog's window over its model: the modify form's buttons and caption, a spacing
// rewritten on leaving its field, Width only for a stroke font, and OK storing the fields.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/TextWindow.h"
#include "appsvc/Env.h"
#include "appsvc/StrokeFont.h"
#include "commands/edit/TextDialogs.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        ASSERT_TRUE(LoadStrokeFont(std::string(PRADELIX_TEST_DATA) + "/../../resources/Stroke-Standard.fnt"));
        m_settings.TempFilePath = m_folder / "window.txt";
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"text-window"};
    tagTEXT m_settings;
};

}  // namespace

TEST_F(TextWindowTest, TheModifyFormTakesItsFieldsOnOk)
{
    CTextDlg model(m_settings, true, false);
    model.Open();
    CTextWindow window(model, nullptr);
    EXPECT_EQ("Modify Text", window.windowTitle().toStdString());
    EXPECT_FALSE(window.OkButton().isHidden());
    EXPECT_TRUE(window.ApplyButton().isHidden());
    EXPECT_TRUE(window.CloseButton().isHidden());
    EXPECT_EQ("Stroke-Standard", window.FontList().currentText().toStdString());
    EXPECT_TRUE(window.Field(240).isEnabled());

    // A spacing is rewritten with two decimals when its field is left.
    window.Field(260).setText(QStringLiteral("1.237"));
    emit window.Field(260).editingFinished();
    EXPECT_EQ("1.24", window.Field(260).text().toStdString());

    window.TextEdit().setPlainText(QStringLiteral("A\nB"));
    window.MirrorCheck().setChecked(true);
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ("A\r\nB", model.Text);
    EXPECT_EQ("1.24", model.LineSpacing);
    EXPECT_TRUE(model.Mirror);
}

TEST_F(TextWindowTest, AnOutlineFontDisablesTheWidth)
{
    CTextDlg model(m_settings, false, false);
    model.Open();
    CTextWindow window(model, nullptr);
    EXPECT_EQ("Add Text", window.windowTitle().toStdString());
    EXPECT_FALSE(window.ApplyButton().isHidden());
    EXPECT_TRUE(window.OkButton().isHidden());
    int outline = -1;
    for (int k = 0; k < window.FontList().count() && outline < 0; ++k)
        if (window.FontList().itemText(k) != QStringLiteral("Stroke-Standard"))
            outline = k;
    // The set-up installs an outline font (DejaVu).
    ASSERT_GE(outline, 0);
    window.FontList().setCurrentIndex(outline);
    EXPECT_FALSE(window.Field(240).isEnabled());
    window.FontList().setCurrentText(QStringLiteral("Stroke-Standard"));
    EXPECT_TRUE(window.Field(240).isEnabled());
}
