// The "Convert Drawn Pads" window over its model: the method's fields enabled, the net option
// enabling "Include isolated items", OK held back by a bad field and taken with good ones.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "app/DpConvertWindow.h"
#include "app/MainMenu.h"
#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

namespace {

// Builds the conversion model over a plain settings struct and an aperture list, opens the window
// over that model, and drives the widgets as a user would. Each change of a radio button or check
// box is followed by a look at which fields it enables. Pressing OK sends the fields through the
// model, and the results are then read back from the same settings struct. The menu test needs
// neither fixture nor window and asks about the commands by id.
class DpConvertWindowTest : public DesignWindowTest {
protected:
    DpConvertWindowTest() : DesignWindowTest("dp-convert-window") {}
};

QPushButton* OkButton(QDialog& dialog)
{
    // Searches the dialog's child widgets by type; null comes back when there is no button box or
    // the box has no OK button.
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

}  // namespace

TEST_F(DpConvertWindowTest, MethodFieldsAndOk)
{
    tagDPC settings;
    settings.PatternWidth = 25400;
    settings.PatternHeight = 12700;
    settings.PatternCount = 2;
    settings.Method = 1;
    CDpConvertDialog model(settings, *m_table->GetApertureList(), 4.0);
    CDpConvertView window(model, m_table.get(), nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Convert Drawn Pads");
    EXPECT_TRUE(window.Shape().isEnabled());
    EXPECT_FALSE(window.Dcode().isEnabled());
    EXPECT_FALSE(window.IncludeIsolated().isEnabled());
    window.UseNets().setChecked(true);
    EXPECT_TRUE(window.IncludeIsolated().isEnabled());
    window.Method(2)->setChecked(true);
    EXPECT_TRUE(window.Dcode().isEnabled());
    EXPECT_FALSE(window.Shape().isEnabled());
    // an undefined D-code keeps the dialog open
    window.Dcode().setText(QStringLiteral("777"));
    OkButton(window)->click();
    EXPECT_FALSE(model.Accepted());
    // The text 777 is still in the D-code field, but under method 1 it no longer holds OK back.
    window.Method(1)->setChecked(true);
    window.Shape().setCurrentIndex(ApShapeOblong);
    window.Size().setText(QStringLiteral("0.03 : 0.01"));
    OkButton(window)->click();
    ASSERT_TRUE(model.Accepted());
    EXPECT_EQ(settings.Method, 1);
    EXPECT_EQ(settings.ApertureShape, ApShapeOblong);
    // The text before the colon is X and the text after it Y, at 2,540,000 stored units to one
    // shown: 0.03 gives 76200 and 0.01 gives 25400.
    EXPECT_EQ(settings.NewPadSizeX, 76200);
    EXPECT_EQ(settings.NewPadSizeY, 25400);
    EXPECT_EQ(settings.UseNets, 1);
}

TEST(DpConvertMenuTest, SelectDrawsAndAutomaticAreOn)
{
    EXPECT_TRUE(MenuCommandAvailable(32875)) << "Tools > Convert > Drawn Pads > Select Draws";
    EXPECT_TRUE(MenuCommandAvailable(33240)) << "Tools > Convert > Drawn Pads > Automatic...";
}
