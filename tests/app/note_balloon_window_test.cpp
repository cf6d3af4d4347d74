// The note balloon dialog's window on the offscreen platform: the modeless form's caption, Apply
// and Close with the shape radios and the single disabled font, and the modal form's caption, OK
// and Cancel storing into the record or not.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/ExportNcWindow.h"
#include "app/NoteBalloonWindow.h"
#include "appsvc/Env.h"
#include "appsvc/StrokeFont.h"
#include "core/Session.h"
#include "docgraphics/NoteBalloonDialog.h"
#include "docgraphics/NoteBalloons.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Exercises the balloon window in its two forms over the same kind of model. In the modeless form
// Store moves the widgets' values into the model and Apply writes them to the record and the text
// settings. In the modal form OK or Cancel decides whether the record changes. The fixture fixes
// the units, loads the stroke fonts and supplies a square balloon with two lines of text. A model
// needs Open and then OpenBalloon before a window is built on it.
class NoteBalloonWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        // The height typed in the first test is converted according to the units, so they are
        // fixed here.
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        m_settings.TempFilePath = m_folder / "balloon.txt";
        // Starts out mirrored so that the first test can see the flag cleared when the balloon is
        // opened.
        m_settings.Mirror = 1;
        m_record.shape = kBalloonSquare;
        m_record.text = "FIRST\nSECOND";
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"note-balloon-window"};
    tagTEXT m_settings;
    tagNOTEBALLOON m_record;
};

}  // namespace

TEST_F(NoteBalloonWindowTest, TheModelessFormShowsApplyAndCloseTheShapeAndTheOneFont)
{
    CNoteBalloonTextDlg model(m_settings, m_record, false);
    model.Open();
    model.OpenBalloon();
    EXPECT_EQ(m_settings.Mirror, 0);
    CNoteBalloonWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Add Note Balloon");
    EXPECT_FALSE(window.ApplyButton().isHidden());
    EXPECT_FALSE(window.CloseButton().isHidden());
    EXPECT_TRUE(window.OkButton().isHidden());
    EXPECT_TRUE(window.CancelButton().isHidden());
    // The record's square shape selects radio 1354, between 1353 for the triangle and 1355 for the
    // circle.
    EXPECT_EQ(window.ShapeGroup().checkedId(), 1354);
    EXPECT_EQ(window.ShapeGroup().button(1353)->text().toStdString(), "Triangle");
    EXPECT_EQ(window.ShapeGroup().button(1355)->text().toStdString(), "Circle");
    EXPECT_EQ(window.FontList().count(), 1);
    EXPECT_EQ(window.FontList().currentText().toStdString(), "Stroke-Standard");
    // The list offers a single font, so there is nothing to choose and it is disabled.
    EXPECT_FALSE(window.FontList().isEnabled());
    EXPECT_EQ(window.TextEdit().toPlainText().toStdString(), "FIRST\nSECOND");

    window.ShapeGroup().button(1353)->setChecked(true);
    window.Field(230).setText(QStringLiteral("0.2"));
    window.TextEdit().setPlainText(QStringLiteral("ONE\nTWO"));
    // Store has to come before Apply, because Apply works from the model's values and not from the
    // widgets.
    window.Store();
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(m_record.shape, kBalloonTriangle);
    EXPECT_EQ(m_record.text, "ONE\nTWO");
    // 0.2 in the field becomes 508000, which is 2540000 stored units for each displayed one. The
    // height goes to the record and to the shared text settings alike.
    EXPECT_EQ(m_record.textSettings.Height, 508000);
    EXPECT_EQ(m_settings.Height, 508000);
}

TEST_F(NoteBalloonWindowTest, TheModalFormStoresOnOkAndNothingOnCancel)
{
    CQtWindowDialogs dialogs(nullptr);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // A fresh copy for each pass, so a change made in one pass cannot show up in the next.
        tagNOTEBALLOON record = m_record;
        CNoteBalloonTextDlg model(m_settings, record, true);
        model.Open();
        model.OpenBalloon();
        std::string title;
        // Registered before the dialog is shown, because ShowNoteBalloon does not return until the
        // callback has clicked a button.
        pxtest::WhenModal([&](QWidget* w) {
            auto* window = dynamic_cast<CNoteBalloonWindow*>(w);
            ASSERT_NE(window, nullptr);
            title = window->windowTitle().toStdString();
            EXPECT_TRUE(window->ApplyButton().isHidden());
            // Both passes make the same edits, so the button alone explains why the record differs
            // afterwards.
            window->ShapeGroup().button(1355)->setChecked(true);
            window->TextEdit().setPlainText(QStringLiteral("CHANGED"));
            (ok ? window->OkButton() : window->CancelButton()).click();
        });
        EXPECT_EQ(dialogs.ShowNoteBalloon(model), ok);
        EXPECT_EQ(title, "Modify Note Balloon");
        EXPECT_EQ(record.text, ok ? "CHANGED" : "FIRST\nSECOND");
        EXPECT_EQ(record.shape, ok ? kBalloonCircle : kBalloonSquare);
    }
}
