// "Part Identification (SilkScreen Layer)" on the offscreen platform: the model's values shown,
// a side without its layers disabled, the drop list's choice taken, a refused tolerance kept open
// with its warning, and OK writing the section.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/SilkscreenIdWindow.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

class SilkscreenIdWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // Every layer is made a plain drawing layer first, so the four types set below are the
        // whole board: there is no bottom silkscreen among them.
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_DRAWING;
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_SILK_TOP;
        m_table->GetLayer(2)->Type = LT_BOTTOM;
        m_table->GetLayer(3)->Type = LT_NC;
        // The settings outlive a test. A section left by an earlier one would replace the defaults
        // checked at the start, so it is removed here and again in TearDown.
        AppSettings().DeleteSection("Silk Screen Part Identification");
    }
    void TearDown() override
    {
        AppSettings().DeleteSection("Silk Screen Part Identification");
        m_table.reset();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"silkscreen-id-window"};
    CApertureList m_apertures{false};
    // The table holds a pointer to m_apertures and is declared after it, so it is also destroyed
    // before it.
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(SilkscreenIdWindowTest, ShowsTheModelAndWritesTheSectionOnOk)
{
    CPartIdUseSilkScreenDlg model(*m_table);
    // The model is opened before the window is made, so the window has its values to show.
    model.Open();
    CSilkscreenIdWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Part Identification (SilkScreen Layer)"));
    // The expected text comes from FormatCoord, as a typed number would depend on the units in
    // force.
    EXPECT_EQ(window.Tolerance().text().toStdString(), FormatCoord(2540));
    // The drill layer is index 3 in the table and is shown counted from 1.
    EXPECT_EQ(window.DrillLayer().text(), QStringLiteral("4"));
    EXPECT_TRUE(window.Top().isEnabled());
    EXPECT_TRUE(window.Top().isChecked());
    // No bottom silkscreen: the bottom side is not offered.
    EXPECT_FALSE(window.Bottom().isEnabled());
    EXPECT_FALSE(window.Bottom().isChecked());
    EXPECT_FALSE(window.FindAdditional().isChecked());

    // -1 means no drill layer. It reads "None" in the window and arrives as -1 in the settings
    // after OK.
    window.ChooseDrillLayer(-1);
    EXPECT_EQ(window.DrillLayer().text(), QStringLiteral("None"));

    // Taking the texts also empties the record, so the next take holds just what the click on OK
    // brings up.
    pxtest::TakeShownTexts();
    window.Tolerance().setText(QStringLiteral("-2"));
    window.Ok().click();
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Tolerance must be a positive value!"}));
    // The result is still 0 because the refused OK did not finish the dialog.
    EXPECT_EQ(window.result(), 0);

    // A value other than the default 2540, so that reading it back cannot succeed by accident.
    window.Tolerance().setText(QString::fromStdString(FormatCoord(5080)));
    window.FindAdditional().setChecked(true);
    window.Ok().click();
    EXPECT_EQ(window.result(), static_cast<int>(QDialog::Accepted));
    EXPECT_EQ(model.Settings().drillLayer, -1);
    // Loaded afresh from the settings section, which proves that OK wrote it and did not merely
    // change the model.
    const SilkscreenIdSettings back = SilkscreenIdSettings::Load(*m_table);
    EXPECT_EQ(back.tolerance, 5080);
    EXPECT_TRUE(back.findAdditional);
    EXPECT_TRUE(back.useTop);
}

}  // namespace
