// The "Define Barcode" window over its model: the fields it shows for each symbology, a width the
// model resets when the field is left, the preview drawn, and Cancel undoing the previews.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "DesignWindowFixture.h"
#include "app/BarcodeWindow.h"
#include "app/MainMenu.h"
#include "appsvc/Options.h"
#include "appsvc/StrokeFont.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "apertures/barcode/BarcodeDialog.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives the barcode window over its model and an aperture list from the base fixture. Changing
// the symbology swaps the data fields and the labels, and leaving a field passes its text to the
// model, which may correct it. Widget signals are emitted by hand, because setting a text or an
// index from code does not send them. Cancel and OK both leave the aperture list without custom
// apertures; OK hands its result over through the model. A second fixture starts the whole program
// to ask about the menu item.
class BarcodeWindowTest : public DesignWindowTest {
protected:
    BarcodeWindowTest() : DesignWindowTest("barcode-window") {}
    void SetUp() override
    {
        DesignWindowTest::SetUp();
        // The two strings are joined at compile time, so the macro must expand to a string
        // literal.
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
    }
};

}  // namespace

TEST_F(BarcodeWindowTest, FieldsFollowTheSymbologyAndAWidthTooSmallIsReset)
{
    barcode::CBarCodeDialog model(*m_apertures);
    model.Open();
    CBarcodeWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Define Barcode");
    EXPECT_EQ(window.TypeBox().count(), 3);
    EXPECT_EQ(window.TypeBox().currentText().toStdString(), "Code 39");
    // The window is never shown, so isVisible() would be false for both fields. isHidden() tells
    // which one was hidden on purpose.
    EXPECT_FALSE(window.UpperDataField().isHidden());
    EXPECT_TRUE(window.MixedDataField().isHidden());
    EXPECT_EQ(window.UpperDataField().text().toStdString(), "ABC123");
    EXPECT_TRUE(window.MessageLine().text().isEmpty());

    window.WidthField().setText(QStringLiteral("0.1"));
    // Leaving the field is what triggers the check. The width of 0.1 is too small for "ABC123", so
    // a message appears and the field shows the minimum width for that text.
    emit window.WidthField().editingFinished();
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Width is too small, resetting to minimum width.");
    EXPECT_EQ(window.WidthField().text().toStdString(), FormatCoord(model.Current().GetMinWidth("ABC123")));

    // Data Matrix in cell mode offers Round; the upper-case text went to the mixed field.
    window.TypeBox().setCurrentIndex(2);
    emit window.TypeBox().activated(2);
    EXPECT_FALSE(window.MixedDataField().isHidden());
    EXPECT_EQ(window.MixedDataField().text().toStdString(), "ABC123");
    window.SingleBarButton().click();
    EXPECT_TRUE(window.RoundBox().isEnabled());
    EXPECT_EQ(window.SingleBarButton().text().toStdString(), "Cell Size:");

    // The preview shows the symbol in green.
    window.Preview().resize(456, 312);
    const QImage picture = window.Preview().grab().toImage();
    int green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            green += picture.pixelColor(x, y).green() > 200 ? 1 : 0;
    EXPECT_GT(green, 1000);

    window.reject();
    EXPECT_EQ(m_apertures->CountCustomAps(true), 0);
    // The default of -1 comes back, which shows that Cancel stored no symbology.
    EXPECT_EQ(ProfileGetInt(barcode::kBarcodeSection, "Bar Code Type", -1), -1);
}

TEST_F(BarcodeWindowTest, OkKeepsTheChoiceAndThePlace)
{
    barcode::CBarCodeDialog model(*m_apertures);
    model.Open();
    CBarcodeWindow window(model, nullptr);
    // Index 1 is Code 128, which takes its text from the mixed-case field.
    window.TypeBox().setCurrentIndex(1);
    emit window.TypeBox().activated(1);
    window.MixedDataField().setText(QStringLiteral("Lot 7"));
    emit window.MixedDataField().editingFinished();
    window.accept();
    ASSERT_NE(model.Chosen(), nullptr);
    EXPECT_EQ(model.Chosen()->GetType(), barcode::kCode128);
    EXPECT_EQ(model.ChosenData(), "Lot 7");
    EXPECT_FALSE(ProfileGetString("Settings", "BarCodeDialogPos").empty());
    EXPECT_EQ(m_apertures->CountCustomAps(true), 0);
}

namespace {

// The program wired as it starts, for what its menus offer.
class BarcodeMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The ports go in before the program is initialized, and a failed start ends the test
        // before the menu is asked.
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"barcode-menu"};
};

}  // namespace

// The text after the check is printed just when it fails, to name the command behind the number.
TEST_F(BarcodeMenuTest, TheMenuItemIsOn) { EXPECT_TRUE(MenuCommandAvailable(33326)) << "Add > Barcode"; }
