// "Stencil Generation" and the "Stencils" settings page on the offscreen platform: the model's
// choices shown, sides without parts disabled, the reference edits following their check box, the
// precision rows with one check mark.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/StencilGenerationWindow.h"
#include "app/StencilSettingsPageView.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/generation/StencilGenerationDialog.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using Dlg = CStencilGenerationDlg;

// Checks that the stencil generation window and the stencil settings page stay in step with their
// models in both directions. The fixture builds a current layer table with two shape sets and one
// bottom part, and the generation window derives its enabled sides from that. Choices made in the
// widgets are written to the model at once, while the chosen set's name is read after OK. The
// settings page takes its unit and precision from the design environment, so these are set before
// the page is built.
class StencilGenerationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // The table is made current before the library is filled and the part registered.
        SetCurrentLayerTable(m_table.get());
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        // The order of insertion gives the combo box indexes: 0 is "Standard", 1 is "Fine".
        library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Standard"));
        library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Fine"));
        auto* part = new CPartBlock(m_table.get());
        // The only part lies on the bottom, which leaves the top side with nothing to generate and
        // its button disabled.
        part->Top = false;
        m_table->RegisterBlock(part);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the table is destroyed, so it never points at a
        // dead table.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"stencilgenwindow"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(StencilGenerationWindowTest, ShowsTheModelAndFollowsTheReferenceCheckBox)
{
    Dlg model(*m_table);
    CStencilGenerationWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Stencil Generation");
    ASSERT_EQ(window.ShapeSets()->count(), 2);
    EXPECT_EQ(window.ShapeSets()->currentText(), "Standard");
    // Changing the index updates selectedSet immediately; the name "Fine" is checked in chosenSet
    // after accept.
    window.ShapeSets()->setCurrentIndex(1);
    EXPECT_EQ(model.selectedSet, 1);
    EXPECT_FALSE(window.Button(Dlg::kTop)->isEnabled()) << "no top parts";
    EXPECT_FALSE(window.Button(Dlg::kTop)->isChecked());
    EXPECT_TRUE(window.Button(Dlg::kBottom)->isChecked());
    EXPECT_EQ(window.Edit(Dlg::kBottomReference)->text(), "None");
    EXPECT_TRUE(window.Edit(Dlg::kBottomReference)->isEnabled());
    // The box starts ticked, so one click clears it: the model's flag drops to 0 and the bottom
    // reference edit, enabled until then, is switched off.
    window.Button(Dlg::kDeleteReference)->click();
    EXPECT_EQ(model.deleteReference, 0);
    EXPECT_FALSE(window.Edit(Dlg::kBottomReference)->isEnabled());
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.chosenSet, StringId("Fine"));
}

TEST_F(StencilGenerationWindowTest, TheStencilsPageChecksOnePrecisionRow)
{
    GetDesignEnv().StencilThicknessUnits = 1;
    GetDesignEnv().StencilThicknessPrecision = 3;
    CCfgStencilSettingsPage model;
    // The thickness is a whole number of internal units. Here 381 / 2540 = 0.15, shown with three
    // places as "0.150".
    model.thickness = 381;
    CStencilSettingsPageView page(model, nullptr);
    ASSERT_EQ(page.Precision().count(), 4);
    // Row n stands for n + 1 decimal places, so a precision of 3 ticks row 2.
    EXPECT_EQ(page.Precision().item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(page.Thickness().text(), "0.150");
    // Ticking a row acts like a radio button: row 1 sets two places, clears row 2 and reformats
    // the same 381 as "0.15".
    page.Precision().item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(model.places, 2);
    EXPECT_EQ(page.Precision().item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page.Thickness().text(), "0.15");
    // Changing the unit rebuilds the precision list, now with two rows, and converts the text: 381
    // / 100 = 3.81 microns.
    page.Microns().setChecked(true);
    ASSERT_EQ(page.Precision().count(), 2);
    EXPECT_EQ(page.Precision().item(1)->text(), "1/100  Hundredths *");
    EXPECT_EQ(page.Thickness().text(), "3.81");
}

}  // namespace
