// The Add New Layer dialog's model on the program's layer table: the type entries, the
// tool-table combo that answers only for NC, the empty name refused, and the layer it makes.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "commands/add/AddLayerDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "shell/AddLayerCommand.h"
#include "shell/WindowDialogs.h"

namespace {

// Drives the dialog's model directly, without a window, on the fixture's layer table. SetUp
// empties the recorded boxes last, so a test can count only the boxes it caused itself. TableNames
// reads the tool tables in the layer table's own order, which is the order the dialog's combo has
// to keep, because the combo is addressed by index.
class AddLayerDialogTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        HeadlessUiPort().Clear();
    }
    std::vector<std::string> TableNames() const
    {
        std::vector<std::string> names;
        for (const auto& t : m_table->ToolTables())
            names.push_back(t->GetName());
        return names;
    }
};

}  // namespace

TEST_F(AddLayerDialogTest, TypesAndTheToolTableOfAnNcLayer)
{
    EXPECT_STREQ("Top", CAddLayerDialog::TypeText(0));
    EXPECT_STREQ("V-Score", CAddLayerDialog::TypeText(18));
    EXPECT_STREQ("Other", CAddLayerDialog::TypeText(19));

    ASSERT_NE(m_table->NewToolTableEntry("routs", 2), nullptr);
    const std::vector<std::string> names = TableNames();
    ASSERT_GE(names.size(), 1u);
    CAddLayerDialog dialog(*m_table);
    EXPECT_EQ(names, dialog.ToolTableNames());
    EXPECT_EQ(0, dialog.Type());
    EXPECT_FALSE(dialog.ToolTableEnabled());
    // The combo depends on the type alone here: the tool tables already exist, yet it stays
    // disabled until NC is selected.
    dialog.SelectType(CAddLayerDialog::kNcType);
    EXPECT_TRUE(dialog.ToolTableEnabled());
    const int last = static_cast<int>(names.size()) - 1;
    // The entry added above is expected at the end of the list, so the last index must give
    // "routs".
    dialog.SelectToolTable(last);
    EXPECT_EQ("routs", dialog.ToolTable()->GetName());
    // One index past the end gives null and does not keep the previous choice, so the valid index
    // is selected again before the layer is made.
    dialog.SelectToolTable(last + 1);
    EXPECT_EQ(nullptr, dialog.ToolTable());
    dialog.SelectToolTable(last);

    // Only the empty name is refused.
    EXPECT_FALSE(dialog.OnOK());
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Error", Boxes()[0].request.caption);
    EXPECT_EQ("Please specify a layer name", Boxes()[0].request.text);
    // Two blanks pass, so OnOK does not trim the name before its empty check.
    dialog.SetName("  ");
    EXPECT_TRUE(dialog.OnOK());
    dialog.SetName("drill 2");

    CLayer* layer = AddLayerFromDialog(*m_table, dialog);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ("drill 2", layer->GetName());
    EXPECT_EQ(LT_NC, layer->Type);
    ASSERT_NE(layer->GetToolTableEntry(), nullptr);
    EXPECT_EQ("routs", layer->GetToolTableEntry()->GetName());
}

TEST_F(AddLayerDialogTest, WithoutToolTablesNcChoosesNone)
{
    // The list shrinks with each deletion, so the front is read afresh every time round. The
    // assertion leaves the test if a deletion fails, where the loop would otherwise never end.
    while (!m_table->ToolTables().empty())
        ASSERT_TRUE(m_table->DeleteNCToolTable(m_table->ToolTables().front().get()));
    CAddLayerDialog dialog(*m_table);
    dialog.SelectType(CAddLayerDialog::kNcType);
    EXPECT_FALSE(dialog.ToolTableEnabled());
    EXPECT_EQ(nullptr, dialog.ToolTable());
}

namespace {

// Plays the user: it fills in a name and a type, then runs the dialog's own OnOK so that the
// dialog's checks still decide. With ok false, OnOK is not reached and the command sees a cancel.
struct AddLayerDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowAddLayer(CAddLayerDialog& dialog) override
    {
        dialog.SetName(name);
        dialog.SelectType(type);
        return ok && dialog.OnOK();
    }
    std::string name = "silk";
    int type = LT_SILK_TOP;
    bool ok = true;
};

}  // namespace

TEST_F(AddLayerDialogTest, TheCommandAddsTheLayerOnOkOnly)
{
    AddLayerDialogs dialogs;
    SetWindowDialogs(&dialogs);
    dialogs.ok = false;
    const int count = m_table->GetCount();
    EXPECT_EQ(nullptr, AddLayerWithDialog());
    dialogs.ok = true;
    CLayer* layer = AddLayerWithDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ("silk", layer->GetName());
    EXPECT_EQ(LT_SILK_TOP, layer->Type);
    EXPECT_GE(m_table->GetCount(), count);
    SetWindowDialogs(nullptr);
}
