// Add V-Cut... (1371) and the editing of a V-cut's own properties through a scripted V-Cut
// Properties dialog: the V-Score layer it needs, what OK and Cancel start or change, and "Apply to
// All" over a layer's draws.
#include <gtest/gtest.h>

#include <functional>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/add/VCutPropertiesDialog.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/UserProp.h"
#include "platform/Clock.h"
#include "shell/AddChainCommand.h"
#include "shell/VCutCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewInput.h"

namespace {

// Runs Add V-Cut and the editing of an existing cut against a scripted dialog that stands in for
// the real window. The script notes what the command filled in, lets the test's edit function
// change it, then answers OK or Cancel. The fixture installs it together with a fixed clock, and
// both must be taken out again before the fixture is destroyed. Results are read from the ^VCUT
// text on the draws, their flags, the undo stack and the design's defaults.
struct VCutDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowVCutProperties(CVCutPropertiesDialog& dialog) override
    {
        // The values are copied before edit runs, so shownAngle holds what the command supplied.
        // Cancel leaves before edit and OnOK, with the dialog unchanged.
        ++shown;
        shownAngle = dialog.AngleText;
        applyEnabled = dialog.ApplyToAllEnabled();
        if (!ok)
            return false;
        // Calling an empty std::function throws, so a test without changes may leave edit unset.
        if (edit)
            edit(dialog);
        dialog.OnOK({0, 0, 300, 150});
        return true;
    }
    int shown = 0;
    bool ok = true, applyEnabled = false;
    std::string shownAngle;
    std::function<void(CVCutPropertiesDialog&)> edit;
};

class VCutCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetWindowDialogs(&dialogs);
        SetClock(&clock);
        side.drawingWindow = true;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        // Back to the default properties, which the tests expect to show as 30 degrees and to
        // store as 30000.
        GetDesignEnv().VCut = tagVCUT_PROPERTIES();
        ASSERT_TRUE(SetUndoEnabled(true));
        ASSERT_TRUE(ResetUndo());
        // Cleared last, so that Boxes() holds only what the test itself brings up.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A command left active is ended while the clock and dialogs it may use are still
        // installed. Both are members of the fixture, so the pointers to them must not outlive it.
        if (IsCommandActive())
            EndActiveCommand();
        SetClock(nullptr);
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    void Type(int x, int y)
    {
        ShellTest::Type(x, y);
        // The fixed clock moves only when told to; without this step two points would fall at the
        // same instant.
        clock.AdvanceMs(600);
    }
    CLayer* Layer0() { return m_table->GetLayer(0); }
    // Gives the item's ^VCUT text, or an empty string if it has no property list or no such
    // property.
    static std::string VCutText(const CDbItem& item)
    {
        const CPropertyList* props = item.GetPropertyList();
        const CUserProp* prop = props ? props->Find(StringId("^VCUT")) : nullptr;
        return prop ? StringPtr(prop->GetString()) : "";
    }

    VCutDialogs dialogs;
    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 31), 1000};
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(VCutCommandsTest, OffAVScoreLayerANoteAndNothingStarts)
{
    // True here says that the command number was handled, not that a command started;
    // RunAddVCutCommand called directly returns false in that case.
    EXPECT_TRUE(RunCommandOperation(kCmdAddVCut, 0));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Note", Boxes()[0].request.caption);
    EXPECT_EQ("Active layer is not \"V-Score\" type.", Boxes()[0].request.text);
    EXPECT_EQ(0, dialogs.shown);
    EXPECT_FALSE(IsCommandActive());

    // Under a macro not even the note.
    HeadlessUiPort().Clear();
    GetDesignEnv().MacroRunning = 1;
    EXPECT_FALSE(RunAddVCutCommand());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(0, Layer0()->CountItems(false, ITEM_DRAW));
}

TEST_F(VCutCommandsTest, OkOnTheDefaultsStartsTheVCutChain)
{
    Layer0()->Type = LT_VSCORE;
    dialogs.edit = [](CVCutPropertiesDialog& d) { d.AngleText = "Degrees: 45, +00.50, -00.50, Percent: NO"; };
    EXPECT_TRUE(RunCommandOperation(kCmdAddVCut, 0));
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ("Degrees: 30, +01.00, -01.00, Percent: NO", dialogs.shownAngle);
    EXPECT_FALSE(dialogs.applyEnabled);
    // The angle is stored in thousandths of a degree, so 45 becomes 45000.
    EXPECT_EQ(45000, GetDesignEnv().VCut.Angle);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ("Add V-Cut", GetPromptCommand());
    EXPECT_EQ("enter next point...", GetPrompt());
    Type(0, 0);
    Type(kInch, 0);
    CDbItem* draw = Layer0()->GetLastItem();
    ASSERT_NE(draw, nullptr);
    EXPECT_NE(0u, draw->GetFlags() & IF_VSCORE);
    // The text starts with the stored angle, then both offsets without their signs: +00.50 and
    // -00.50 are each written as 0.50.
    EXPECT_EQ("45000 0.50 0.50 4f60 13d8 13d8 0 13d8 13d8", VCutText(*draw));
    // The newest undo step has the highest index.
    EXPECT_EQ("Add V-Cut", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(VCutCommandsTest, CancelStartsNothingAndKeepsTheDefaults)
{
    Layer0()->Type = LT_VSCORE;
    dialogs.ok = false;
    EXPECT_TRUE(RunCommandOperation(kCmdAddVCut, 0));
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(30000, GetDesignEnv().VCut.Angle);
    // Without a window the dialog counts as cancelled.
    SetWindowDialogs(nullptr);
    EXPECT_FALSE(RunAddVCutCommand());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(VCutCommandsTest, EditingAVCutWritesItOrEveryDrawOfItsLayer)
{
    Layer0()->Type = LT_VSCORE;
    ASSERT_TRUE(Layer0()->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, IF_VSCORE, 0, 0, false));
    // Fetched before the second draw is added, because GetLastItem then returns that one.
    CDbItem* vcut = Layer0()->GetLastItem();
    vcut->EnsurePropertyList()->SetText(StringId("^VCUT"), "60000 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8");
    // A plain draw without the V-score flag, to show that Apply to All converts such draws too.
    ASSERT_TRUE(Layer0()->AddDraw(TPt<int>(0, kInch), TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    CDbItem* other = Layer0()->GetLastItem();
    const int undoSteps = GetUndoCount();

    // Cancel changes nothing.
    dialogs.ok = false;
    EXPECT_FALSE(EditVCutProperties(vcut));
    // The dialog is filled from the item's own text, 60000, and not from the design's default of
    // 30000.
    EXPECT_EQ("Degrees: 60, +01.00, -01.00, Percent: NO", dialogs.shownAngle);
    EXPECT_TRUE(dialogs.applyEnabled);
    EXPECT_EQ("60000 1.00 1.00 4f60 13d8 13d8 0 13d8 13d8", VCutText(*vcut));

    dialogs.ok = true;
    dialogs.edit = [](CVCutPropertiesDialog& d) { d.WebText = "0.01, 0.002, 0.002"; };
    EXPECT_TRUE(EditVCutProperties(vcut));
    // Only the web changed: 0.01 inch at 2540000 units to the inch is 25400, hex 6338. The two
    // 0.002 values are 5080, hex 13d8, as before.
    EXPECT_EQ("60000 1.00 1.00 6338 13d8 13d8 0 13d8 13d8", VCutText(*vcut));
    EXPECT_EQ("", VCutText(*other));

    // Replaces the earlier edit function, so the 6338 written to the other draw comes from the
    // cut's saved text.
    dialogs.edit = [](CVCutPropertiesDialog& d) { d.ApplyToAll = true; };
    EXPECT_TRUE(EditVCutProperties(vcut));
    EXPECT_EQ("60000 1.00 1.00 6338 13d8 13d8 0 13d8 13d8", VCutText(*other));
    EXPECT_NE(0u, other->GetFlags() & IF_VSCORE);
    // No undo step, but the design is changed; the design's defaults stay.
    EXPECT_EQ(undoSteps, GetUndoCount());
    EXPECT_NE(0, GetDesignEnv().Modified);
    EXPECT_EQ(30000, GetDesignEnv().VCut.Angle);

    // The counter runs on across calls, so the test compares the difference: a null item is
    // refused and logged once.
    const long assumes = GetLogAssumeCount();
    EXPECT_FALSE(EditVCutProperties(nullptr));
    EXPECT_EQ(assumes + 1, GetLogAssumeCount());
}
