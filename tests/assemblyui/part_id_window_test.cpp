// "Part Identification" and "Select Packages" offscreen: the widgets follow the model, OK is
// refused with the model's reason and the window stays, a typed layer is checked as its edit
// loses the focus, and the package list's check marks reach the definition lines.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "AssemblyUiApp.h"
#include "apertures/ApertureList.h"
#include "assembly/PartDesignFixture.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/ui/PartIdWindow.h"
#include "assembly/identify/ui/SelectPackageDefsWindow.h"
#include "core/Session.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/ShownTexts.h"

namespace partidwindow_test {

// Tests the part identification window in its three modes and the package list window. A test
// builds a model over the design's layer table, calls Open on it, and then makes the window, which
// shows the state Open has set up. Clicks and typed texts go through the window to the model;
// refusals come out as warning boxes. The fixture gives every test the same small design: layer 0
// is the top layer and holds data, layer 2 holds data but has no type, and the layers between and
// after them up to 5 are empty.
class PartIdWindowTest : public assemblyuitest::AssemblyUiApp, public assemblytest::PartDesignTest {
protected:
    PartIdWindowTest() : PartDesignTest("part_id_window", {.geometry = false, .catalog = false}) {}
    void SetUp() override
    {
        // The base must run first, because the lines below work on the layer table and apertures
        // it prepares.
        PartDesignTest::SetUp();
        // Aperture 10 is defined before the flashes below refer to it by that number.
        m_apertures.SetShape(10, 1, 10000, 10000, 0, 0);
        // Types are reset first, so that the top layer set afterwards is the one electrical layer
        // among these six.
        for (int i = 0; i < 6; ++i)
            m_table->GetLayer(i)->Type = LT_UNDEFINED;
        m_table->GetLayer(0)->Type = LT_TOP;
        // Layers 0 and 2 get one flash each, which makes them count as having data. The others
        // stay empty for the refusal test.
        for (int i : {0, 2})
            m_table->GetLayer(i)->AddFlash(TPt<int>(1000, 1000), 10, 0, 0, 0, false);
    }
};

TEST_F(PartIdWindowTest, WidgetsFollowTheModelAndOkIsRefusedUntilItPasses)
{
    PackageDefinitionSet set;
    ReadPackageDefinitionText(set, "C0603,1,2,,,62,32,35\n");
    // The model gets a pointer to the lines, so the set has to outlive it.
    CPartIdDialogModel model(PartIdMode::Package, *m_table, &set.lines);
    model.Open();
    CPartIdWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Part Identification (Package Definitions)"));
    EXPECT_TRUE(window.Top().isChecked());
    EXPECT_FALSE(window.Bottom().isChecked());
    // Slots show layers counted from one, so layer 0 appears as "1".
    EXPECT_EQ(window.SlotEdit(kSlotTop).text(), QStringLiteral("1"));
    EXPECT_FALSE(window.SlotEdit(kSlotTop).isEnabled());
    EXPECT_FALSE(window.SlotEdit(kSlotBottom).isEnabled());
    EXPECT_FALSE(window.Silk().isEnabled());
    // The window is never shown here, so isVisible would be false for every widget. isVisibleTo
    // asks whether the widget would appear once the window does, which is what tells a mode's rows
    // apart.
    EXPECT_FALSE(window.GeneratePaste().isVisibleTo(&window));
    EXPECT_FALSE(window.PasteOptions().isVisibleTo(&window));
    EXPECT_FALSE(window.LoadLibrary().isVisibleTo(&window));
    EXPECT_FALSE(window.AdditionalTop().isVisibleTo(&window));
    EXPECT_TRUE(window.SelectPackages().isVisibleTo(&window));
    EXPECT_EQ(window.Tolerance().text(), QStringLiteral("0.001000"));
    window.Bottom().click();
    EXPECT_TRUE(window.SlotEdit(kSlotBottom).isEnabled());
    // Silk follows the two-pin choice. The second click takes that choice back, so the OK tests
    // below run without it.
    window.TwoPin().click();
    EXPECT_TRUE(window.Silk().isEnabled());
    window.TwoPin().click();
    // Empties the record of shown boxes, so the comparison after OK sees that click's warning
    // alone.
    pxtest::TakeShownTexts();
    window.Ok().click();
    EXPECT_EQ(pxtest::ShownBoxes(), std::vector<std::string>{
                                        "Warning: Processing bottom layers is selected but no bottom Electrical layer is specified."});
    EXPECT_NE(window.result(), QDialog::Accepted);
    // A typed layer that is not empty and of type Other is taken, and retyped at OK.
    window.SlotEdit(kSlotBottom).setText(QStringLiteral("3"));
    // setText does not make the line edit report that editing has finished, so the handler is
    // called directly in place of the loss of focus.
    window.OnSlotEdited(kSlotBottom);
    // The typed "3" is stored as layer index 2, the reverse of the display rule.
    EXPECT_EQ(model.layerSlots[kSlotBottom].layer, 2);
    // The bottom layer is now in order, so OK gets as far as the tolerance, where zero is refused.
    window.Tolerance().setText(QStringLiteral("0"));
    HeadlessUiPort().Clear();
    window.Ok().click();
    EXPECT_EQ(pxtest::ShownBoxes(), std::vector<std::string>{"Warning: The tolerance must be greater than zero."});
    window.Tolerance().setText(QStringLiteral("0.002"));
    window.Ok().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The type is written to the layer table at the accepted OK, which turns the untyped layer 2
    // into the bottom layer.
    EXPECT_EQ(m_table->GetLayer(2)->Type, LT_BOTTOM);
    // The typed value is scaled by 2540000: 0.002 gives 5080 in the run settings, and the default
    // 0.001 would give 2540.
    EXPECT_EQ(model.RunSettings().tolerance, 5080);
    EXPECT_TRUE(model.RunSettings().bottomLayers);
}

TEST_F(PartIdWindowTest, TypedLayerRefusedAsTheEditLosesTheFocus)
{
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    CPartIdWindow window(model, nullptr);
    window.Bottom().click();
    pxtest::TakeShownTexts();
    // "5" means layer index 4, which exists in the table but got no flash in SetUp.
    window.SlotEdit(kSlotBottom).setText(QStringLiteral("5"));
    window.OnSlotEdited(kSlotBottom);
    EXPECT_EQ(pxtest::ShownBoxes(), std::vector<std::string>{"Warning: Specified layer must have data."});
    // A refused layer is not left in the edit: the slot falls back to "None", so text and model
    // agree.
    EXPECT_EQ(window.SlotEdit(kSlotBottom).text(), QStringLiteral("None"));
}

// The library mode's rows: "Generate Paste" enables "Paste Options..." and turns the empty paste
// slots to "New"; "Select Footprints..." waits for a footprint; the select mode's additional sides
// follow their electrical slots.
TEST_F(PartIdWindowTest, LibraryAndSelectModesShowTheirOwnRows)
{
    CPartIdDialogModel model(PartIdMode::Library, *m_table);
    model.Open();
    CPartIdWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Part Identification (Footprint Library)"));
    EXPECT_TRUE(window.GeneratePaste().isVisibleTo(&window));
    EXPECT_TRUE(window.GeneratePaste().isEnabled());
    EXPECT_TRUE(window.PasteOptions().isVisibleTo(&window));
    EXPECT_FALSE(window.PasteOptions().isEnabled());
    EXPECT_TRUE(window.LoadLibrary().isVisibleTo(&window));
    EXPECT_TRUE(window.SelectFootprints().isVisibleTo(&window));
    EXPECT_FALSE(window.SelectFootprints().isEnabled());
    EXPECT_FALSE(window.AdditionalTop().isVisibleTo(&window));
    // No paste layer is typed in this design, so the slot starts out empty; that is what lets
    // Generate Paste turn it to "New".
    EXPECT_EQ(window.SlotEdit(kSlotTopPaste).text(), QStringLiteral("None"));
    window.GeneratePaste().click();
    EXPECT_TRUE(model.generatePaste);
    EXPECT_TRUE(window.PasteOptions().isEnabled());
    EXPECT_EQ(window.SlotEdit(kSlotTopPaste).text(), QStringLiteral("New"));
    // Switching it off again undoes both effects, the enabled options button and the "New" in the
    // slot.
    window.GeneratePaste().click();
    EXPECT_FALSE(window.PasteOptions().isEnabled());
    EXPECT_EQ(window.SlotEdit(kSlotTopPaste).text(), QStringLiteral("None"));

    // A second model and window over the same layer table, while the first pair is still alive;
    // the mode alone decides which rows appear.
    CPartIdDialogModel select(PartIdMode::Select, *m_table);
    select.Open();
    CPartIdWindow selectWindow(select, nullptr);
    EXPECT_FALSE(selectWindow.GeneratePaste().isVisibleTo(&selectWindow));
    EXPECT_FALSE(selectWindow.LoadLibrary().isVisibleTo(&selectWindow));
    EXPECT_TRUE(selectWindow.AdditionalTop().isVisibleTo(&selectWindow));
    // Layer 0 fills the top electrical slot, so the additional top side can be chosen, while the
    // bottom has no such layer.
    EXPECT_TRUE(selectWindow.AdditionalTop().isEnabled());
    EXPECT_FALSE(selectWindow.AdditionalBottom().isEnabled()) << "no bottom electrical layer";
    // One click leaves apiTop false after OK, so the box starts out checked.
    selectWindow.AdditionalTop().click();
    selectWindow.Ok().click();
    EXPECT_FALSE(select.apiTop);
}

TEST_F(PartIdWindowTest, PackageListChecksReachTheLines)
{
    PackageDefinitionSet set;
    ReadPackageDefinitionText(set, "A,1,2,,,62,32,35\n# c\nB,6,4,4,,50,20,60\nC,9\n");
    CSelectPackageDefsModel model(set.lines);
    CSelectPackageDefsWindow window(model, nullptr);
    ASSERT_EQ(window.List().topLevelItemCount(), 2);
    EXPECT_EQ(window.List().topLevelItem(1)->text(1), QStringLiteral("6 (SIP)"));
    // The packages start out selected, so the button offers the opposite.
    EXPECT_EQ(window.SelectAll().text(), QStringLiteral("Un-Select All"));
    window.SelectAll().click();
    EXPECT_EQ(window.SelectAll().text(), QStringLiteral("Select All"));
    pxtest::TakeShownTexts();
    window.Ok().click();
    EXPECT_EQ(pxtest::ShownBoxes(), std::vector<std::string>{"Warning: At least one package must be selected."});
    // One checked package is enough to turn the button back to "Un-Select All", even though A is
    // still unchecked, and enough for OK to pass.
    window.List().topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(window.SelectAll().text(), QStringLiteral("Un-Select All"));
    window.Ok().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(set.lines[0].selected);
    EXPECT_TRUE(set.lines[2].selected);
}

}  // namespace partidwindow_test
