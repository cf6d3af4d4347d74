// "Stackup Setup": no stack-up gives the warning and no window; Escape never closes, an open edit
// takes OK and Cancel first; OK keeps the placement and marks the design modified even without
// edits; Cancel after edits leaves the design as it was; "Set Value" with the value locked.
#include <functional>
#include <memory>
#include <string>

#include "LayerFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "core/Log.h"
#include "layers/StackupEditor.h"
#include "layers/StackupFiles.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

using namespace pxdb;
using List = CStackupPageListCtrl;

namespace {

// Stands in for the modal window: it initialises the dialog at a fixed size, lets the test's
// script press the buttons, and returns the script's result as the window's. The shown count tells
// whether SetupStackup got as far as opening it.
class CScriptedEditor final : public IStackupEditorWindow {
public:
    bool ShowStackupEditor(CStackupEditorDlg& dialog) override
    {
        ++shown;
        dialog.OnInitDialog(1000, 400);
        // Without a script the window ends as if cancelled.
        return script ? script(dialog) : false;
    }
    bool ShowSetValue(CStackupEditorSetValueDlg&) override { return false; }
    std::function<bool(CStackupEditorDlg&)> script;
    int shown = 0;
};

class StackupEditorDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Clears the site folder and points the application data at the test's own folder, so the
        // machine's real folders are not the ones configured.
        Options().folders.site.clear();
        Options().folders.appData = m_folder / "appdata";
        MakeFolders(m_folder / "appdata/Stackup");
        CLayerTable* t = NewTable();
        SetCurrentLayerTable(t);
        // All types are cleared first, so that TOP and BOT are the only typed layers, whatever
        // types the new table starts with.
        for (int i = 0; i < t->GetCount(); ++i)
            t->GetLayer(i)->Type = LT_UNDEFINED;
        t->GetLayer(0)->SetLyrName("TOP");
        t->GetLayer(0)->Type = LT_TOP;
        t->GetLayer(1)->SetLyrName("BOT");
        t->GetLayer(1)->Type = LT_BOTTOM;
        SetImpedanceAssignmentWindow(nullptr);
        SetStackupEditorWindow(&m_window);
        // Starts from an unmodified design, so a later 1 can only come from the editor.
        GetDesignEnv().Modified = 0;
    }
    // The window is a member of this fixture, so its pointer is withdrawn, and the current table
    // cleared, before the base class takes its own parts down.
    void TearDown() override
    {
        SetStackupEditorWindow(nullptr);
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    // Builds the smallest stack-up the editor opens on: one group with two layers named like the
    // table's typed layers. It also queues one round of name answers, so a test that wants other
    // answers has to clear them first.
    void MakeStackup()
    {
        auto* st = new CStackup("Board", 62000, 0, 0, kMeasuredLaminate, nullptr);
        SetDesignStackup(st);
        auto* g = new CStackupGroup("G", 0, 0, 0, nullptr);
        st->groups.AddTail(g);
        g->layers.AddTail(new CStackupLayer("TOP", 1400, 0, 0, 1, nullptr));
        g->layers.AddTail(new CStackupLayer("BOT", 1400, 0, 0, 2, nullptr));
        PushNames();
    }
    // The four requirement set names the editor asks for until an OK keeps them.
    static void PushNames()
    {
        for (const char* name : {"INFO", "COMP", "DES", "STD"})
            HeadlessUiPort().PushStringAnswer(std::string(name));
    }
    // The material of TOP in the design's stack-up ("" when none).
    static std::string TopMaterial()
    {
        CStackupLayer* top = DesignStackup()->groups.GetHead()->value->layers.GetHead()->value;
        CReqSetEntry* m = top->FindReqSetEntry(kReqSetGeneral, StringId("MATERIAL"), false, DesignReqSets());
        return m && !m->properties.IsEmpty() ? StringPtr(m->properties.GetHead()->value->text) : "";
    }
    // Starts an edit of TOP's Dk cell.
    static void EditDk(CStackupEditorDlg& dialog, const char* text)
    {
        List& list = dialog.StackupPage()->ListCtrl();
        // A click edits only a row that was selected before it, so the selection is made and
        // remembered first. Without these two calls the click would merely select the row and no
        // edit box would open.
        list.SelectOnly(0);
        list.RememberSelection();
        // Converts the Dk column's constant to the column number this list uses.
        list.OnClick(0, list.ListColumn(List::kDkCol), false, false);
        list.SetEditBoxText(text);
    }
    CScriptedEditor m_window;
};

TEST_F(StackupEditorDialogTest, NoStackupGivesTheWarningAndNoWindow)
{
    SetupStackup();
    EXPECT_EQ(m_window.shown, 0);
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.caption, "Warning");
    EXPECT_EQ(messages[0].request.text, "Stackup is not defined therefore it cannot be edited.");
}

TEST_F(StackupEditorDialogTest, CancelledNamePromptOpensNothing)
{
    MakeStackup();
    // MakeStackup has queued four names; they must go, or the prompt would be answered before it
    // reaches the cancelled one.
    HeadlessUiPort().Clear();
    // An answer without a value stands for a cancelled prompt.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    SetupStackup();
    EXPECT_EQ(m_window.shown, 0);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(StackupEditorDialogTest, EscapeAndEnterGiveWayToTheEditAndOkKeepsThePlacement)
{
    MakeStackup();
    // The steps depend on each other: every Escape or Enter is tried once with an edit open, and
    // the result of the call tells whether the dialog may close.
    m_window.script = [](CStackupEditorDlg& dialog) {
        EXPECT_EQ(dialog.Tabs(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(dialog.TabText(0), "Stackup");
        EXPECT_EQ(dialog.GetStackupRows().size(), 2u);
        EXPECT_FALSE(dialog.OnCancel(true));  // Escape with no edit: stays open
        EditDk(dialog, "3.9");
        EXPECT_FALSE(dialog.OnCancel(true));  // only the edit ends
        EXPECT_FALSE(dialog.StackupPage()->ListCtrl().EditBoxOpen());
        // The typed 3.9 was dropped with the edit, so the row's Dk is still unset.
        EXPECT_FALSE(IsReqSetSet(dialog.GetStackupRows()[0]->dk));
        EditDk(dialog, "4.1");
        EXPECT_FALSE(dialog.OnOK(10, 20, 800, 600));  // Enter commits the cell
        EXPECT_DOUBLE_EQ(dialog.GetStackupRows()[0]->dk, 4.1);
        // The OK that only committed the cell has not stored a placement; that comes with the
        // second OK, which closes.
        EXPECT_EQ(AppSettings().GetString("Settings", "StackupEditorDialogPos"), "");
        return dialog.OnOK(10, 20, 800, 600);
    };
    // Taken before the run, so that only checks logged while the editor is open and committing
    // count.
    const long checks = GetLogAssumeCount();
    SetupStackup();
    // The commit passes over the rows without a layer without asking the table for them.
    EXPECT_EQ(GetLogAssumeCount(), checks);
    EXPECT_EQ(m_window.shown, 1);
    EXPECT_EQ(AppSettings().GetString("Settings", "StackupEditorDialogPos"), "10 20 800 600");
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    // A new dialog without any data is enough here, since the placement is read from the settings.
    CStackupEditorDlg again(nullptr);
    int l = 0, t = 0, w = 0, h = 0;
    ASSERT_TRUE(again.SavedPlacement(l, t, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // In turn: a number missing, no numbers, a zero width, and a height too large for an int.
    for (const char* bad : {"10 20 800", "a b c d", "1 2 0 5", "1 2 3 99999999999"}) {
        AppSettings().PutString("Settings", "StackupEditorDialogPos", bad);
        EXPECT_FALSE(again.SavedPlacement(l, t, w, h)) << bad;
    }
}

TEST_F(StackupEditorDialogTest, OkWithoutEditsMarksModifiedAndCancelLeavesAll)
{
    MakeStackup();
    // The material is set on the dialog's row, which is a working copy: leaving through Cancel
    // must not carry it into the design.
    m_window.script = [](CStackupEditorDlg& dialog) {
        CSUEStackupData* top = dialog.GetStackupRows()[0];
        top->material = "FR-4";
        EXPECT_TRUE(dialog.OnCancel(false));  // closes, as Cancel
        return false;
    };
    SetupStackup();
    EXPECT_EQ(TopMaterial(), "");
    EXPECT_EQ(GetDesignEnv().Modified, 0);
    EXPECT_EQ(AppSettings().GetString("Settings", "StackupEditorDialogPos"), "");

    m_window.script = [](CStackupEditorDlg& dialog) { return dialog.OnOK(0, 0, 500, 400); };
    // The cancelled run used up the first four names without keeping them, so they are asked
    // again. The OK of this run keeps them, which is why the third run below queues none.
    PushNames();
    SetupStackup();
    EXPECT_EQ(GetDesignEnv().Modified, 1);

    // The same edit as in the cancelled run, this time ended with OK, so the difference in
    // TopMaterial comes from the way the dialog is left.
    m_window.script = [](CStackupEditorDlg& dialog) {
        dialog.GetStackupRows()[0]->material = "FR-4";
        return dialog.OnOK(0, 0, 500, 400);
    };
    SetupStackup();
    EXPECT_EQ(TopMaterial(), "FR-4");
}

TEST_F(StackupEditorDialogTest, SetValueLockedAndTolerances)
{
    // A value of 62000 with a tolerance of 5 either way and three units to choose from.
    SUEValue thickness(62000, 5, 5, true, {SUE_INCHES, SUE_MILS, SUE_MM}, false);
    thickness.SetType(SUE_MILS);
    // The dialog holds on to the value passed in and changes it on OK, so the same object can be
    // read afterwards and handed to the second dialog.
    CStackupEditorSetValueDlg locked(thickness, false, true, "Board Thickness");
    EXPECT_TRUE(locked.ValueLocked());
    EXPECT_TRUE(locked.ToleranceEnabled());
    ASSERT_EQ(locked.Units().size(), 3u);
    EXPECT_EQ(locked.Units()[1].second, "Mils");
    EXPECT_EQ(locked.SelectedUnit(), SUE_MILS);
    EXPECT_EQ(locked.plusText, "5.00");
    const std::string before = locked.valueText;
    locked.valueText = "99";
    locked.OnValueKillFocus();  // not taken while locked
    // The lock covers the unit as well as the number; the tolerance can still be changed, as the
    // next edit shows.
    locked.OnUnitChange(SUE_MM);
    EXPECT_EQ(locked.SelectedUnit(), SUE_MILS);
    locked.plusText = "7";
    locked.OnPlusKillFocus();
    // Puts the shown text back before OK, so the 99 typed above is no longer in the box.
    locked.valueText = before;
    locked.OnOK();
    EXPECT_DOUBLE_EQ(thickness.Value(), 62000);
    EXPECT_DOUBLE_EQ(thickness.TolPlus(), 7);

    // Unticking empties the tolerance texts; ticking again shows them.
    CStackupEditorSetValueDlg open(thickness, false, false, "Board Thickness");
    open.useTolerance = false;
    open.OnUseTolerance();
    EXPECT_FALSE(open.ToleranceEnabled());
    EXPECT_EQ(open.plusText, "");
    open.useTolerance = true;
    open.OnUseTolerance();
    // Unticking emptied only the text. The number itself is kept, so it returns with its two
    // decimals.
    EXPECT_EQ(open.plusText, "7.00");
    // Another unit converts the shown value.
    open.OnUnitChange(SUE_INCHES);
    EXPECT_EQ(open.SelectedUnit(), SUE_INCHES);
    open.useTolerance = false;
    open.OnOK();
    // OK writes the unit and the dropped tolerance together with the value.
    EXPECT_EQ(thickness.Type(), SUE_INCHES);
    EXPECT_FALSE(thickness.HasTolerance());
    // The value has been converted to inches for showing, so it is compared within 1 and not
    // exactly.
    EXPECT_NEAR(thickness.Value(), 62000, 1);
}

}  // namespace
