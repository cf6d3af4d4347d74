// The step dialogs on the offscreen platform: the thickness table shows the working copy and
// hands OK and Cancel to its model (the design's list changes only on OK); the definition dialog
// stays open on a refused value.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/StepDialogWindows.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepDialogs.h"
#include "stencil/steps/StepMarks.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Exercises three step dialogs, each a window over a model that edits a working copy: thickness
// table, area definition and outlines. Text typed in a window goes through the model, and the
// design's list or the settings object changes on an accepted OK, not on Cancel. The fixture gives
// the table one step of 12700 units and sets the display unit and precision, which decide how the
// numbers read in the edits.
class StepDialogWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // Under this unit and precision 100000 internal units make 1, so 12700 is shown as
        // "0.127".
        GetDesignEnv().StencilThicknessUnits = 3;
        GetDesignEnv().StencilThicknessPrecision = 3;
        m_table->stepThicknesses = {NewStepThickness(12700)};
        // The headless port is shared by the whole process, so what earlier tests left in it is
        // dropped.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        m_table.reset();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"stepdialogwindows"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(StepDialogWindowsTest, TheThicknessTableHandsOverOnlyOnOk)
{
    {
        // First pass, in its own scope: a row is added and then cancelled, so the second pass
        // starts again from the one-row list.
        CStepThicknessTable model(*m_table, m_table->stepThicknesses);
        CStepThicknessWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle(), "Stencil Step Thickness Setup");
        ASSERT_EQ(window.Table()->rowCount(), 1);
        EXPECT_EQ(window.Table()->item(0, 0)->text(), "0.127");
        EXPECT_EQ(window.Table()->horizontalHeaderItem(4)->text(), "Shape Set");
        window.AddRow();
        ASSERT_EQ(window.Table()->rowCount(), 2);
        // AddRow leaves a cell editor open, and the first reject is spent on closing it; a second
        // one is needed to cancel the dialog.
        window.reject();  // the open editor closes, the dialog stays
        // Rejected is 0, which is also a dialog's result before it finishes, so this holds while
        // the window is still open.
        EXPECT_EQ(window.result(), QDialog::Rejected);
        window.reject();
        EXPECT_EQ(m_table->stepThicknesses.size(), 1u);
    }
    CStepThicknessTable model(*m_table, m_table->stepThicknesses);
    CStepThicknessWindow window(model, nullptr);
    window.AddRow();
    window.Table()->item(1, 0)->setText("0.2");  // typed into the editor
    window.accept();
    EXPECT_EQ(m_table->stepThicknesses.size(), 2u);
    // The typed text is converted to internal units on the way in: 0.2 * 100000 = 20000.
    EXPECT_EQ(m_table->stepThicknesses[1].Thickness, 20000);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(StepDialogWindowsTest, TheDefinitionDialogStaysOpenOnARefusedClearance)
{
    CStepAreaSettings settings;
    CStepAreaDefinitionDialog model(settings);
    CStepAreaDefinitionWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Step Area Definition");
    ASSERT_NE(window.Field(3573), nullptr);
    EXPECT_TRUE(window.UseRadius()->isChecked());
    window.Field(3573)->setText("-1");
    // The window has to be shown, since isVisible is what tells a refused OK from an accepted one.
    window.show();
    window.accept();
    EXPECT_TRUE(window.isVisible());
    // The refused "-1" leaves the stored clearance at its default of 25400.
    EXPECT_EQ(settings.SelectedClearanceX, 25400);
    // Zero is the smallest clearance tried and is accepted, so the limit lies between -1 and 0.
    window.Field(3573)->setText("0");
    window.accept();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(settings.SelectedClearanceX, 0);
}

TEST_F(StepDialogWindowsTest, TheOutlineDialogHandsOverItsRowsOnlyOnOk)
{
    CStepOutlineSettings settings;
    // Cancel runs before OK on the same settings object. If Cancel leaked a change, the tick
    // expected on entry 1 would already be gone in the second pass.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        CStepOutlineDialog model(settings);
        CStepOutlineWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle(), "Step Outlines");
        EXPECT_TRUE(window.On(1)->isChecked());
        window.On(1)->setChecked(false);
        // Copying the text of the size field avoids writing a number in the display unit; it moves
        // the offset from 12700 to 25400.
        window.Offset(2)->setText(window.Size(2)->text());  // the outside offset becomes 25400
        window.show();
        if (ok)
            window.accept();
        else
            window.reject();
        EXPECT_FALSE(window.isVisible());
        // A kind of -1 marks an outline that is switched off; after Cancel the entry keeps its
        // kind of 1.
        EXPECT_EQ(settings.entries[1].Kind, ok ? -1 : 1);
        EXPECT_EQ(settings.entries[2].Offset, ok ? 25400 : 12700);
        // Entry 0 is not edited in either pass and has to stay as it was.
        EXPECT_EQ(settings.entries[0].Kind, 0);
    }
}

}  // namespace
