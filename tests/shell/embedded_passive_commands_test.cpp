// The embedded-passive commands through their command numbers, typed points and scripted answers:
// Mark by pick and group, Build's three picks with its click guard, Etch Compensation's refusal
// and its count box, and Find through its dialog by layer and by window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/passives/PassiveEdits.h"
#include "analysis/passives/PassiveFindDialog.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/PassiveLinks.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/EmbeddedPassiveCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// Scripted dialogs. A test sets accept and byWindow before it runs the Find command, and
// afterwards reads shown to learn how often the dialog came up.
struct PassiveDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowFindEmbeddedPassives(CEPFindDlgModel& d) override
    {
        // Counted before the answer is decided, so a cancelled dialog counts as shown too.
        ++shown;
        d.byLayer = !byWindow;
        // With accept false the model's own Accept is not called, which plays a cancel. With
        // accept true the model still has the last word.
        return accept && d.Accept();
    }
    int shown = 0;
    bool accept = true;
    bool byWindow = false;
};

// Gives each test a copper layer 0 and a subtractive passive layer 1 whose conductive layer is
// that copper. The tests place their own flashes on them.
class PassiveCommandsTest : public shelltest::CommandTest<PassiveDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        copper = m_table->GetLayer(0);
        passive = m_table->GetLayer(1);
        // A fatal failure here makes gtest skip the test body, so no test runs with a layer 1 that
        // is not passive.
        ASSERT_TRUE(passive->SetType(LT_PASSIVE_SUB, false));
        passive->SetPassiveCondLayerFrom(*copper);
        // The resistance checked after a build rests on this value: a flash 30000 long and 10000
        // high reads 100.0 * 30000 / 10000 = 300.00.
        passive->SetPassiveMatConst(100.0);
        // Picks are limited to these two layers, and -1 closes the list. A test that clicks on
        // another layer must set the filter again.
        CurrentSelectFilter().SetLayers({0, 1, -1});
    }
    int DCode(int x, int y)
    {
        CApRectangle ap(x, y, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0);
        return m_apertures->FindOrAddAperture(ap, true);
    }
    CDbItem* Flash(CLayer* layer, int x, int y, int dcode)
    {
        // EXPECT is used because the ASSERT macros cannot be used in a function that returns a
        // value. The new flash is read back as the layer's last item, so this must happen before
        // anything else is added to the layer.
        EXPECT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
        return layer->GetLastItem();
    }
    // A resistor at (x, 0) of 30000 by 10000 with its bars 20000 high at each end.
    CDbItem* Resistor(int x)
    {
        CDbItem* r = Flash(passive, x, 0, DCode(30000, 10000));
        // The bars are centred on the resistor's ends. For x = 0 they sit at -15000 and 15000,
        // which are the points the tests click to pick them. Another call overwrites bar1 and
        // bar2.
        bar1 = Flash(copper, x - 15000, 0, DCode(5000, 20000));
        bar2 = Flash(copper, x + 15000, 0, DCode(5000, 20000));
        return r;
    }
    static std::string RefDes(const CDbItem* item)
    {
        const CPropertyList* props = item->GetPropertyList();
        const CUserProp* p = props ? props->Find(StringId("EPRefDes")) : nullptr;
        return p ? StringPtr(p->GetString()) : "<none>";
    }
    // The newest step is at count minus one, so call this only once a step has been recorded.
    std::string LastUndo() { return GetUndoCaption(GetUndoCount() - 1); }
    std::string LastText() const
    {
        const std::vector<std::string> texts = Texts();
        return texts.empty() ? std::string("<no box>") : texts.back();
    }

    CLayer* copper = nullptr;
    CLayer* passive = nullptr;
    // Null until Resistor has run; then the left bar of the latest resistor, with bar2 the right
    // one.
    CDbItem* bar1 = nullptr;
    CDbItem* bar2 = nullptr;
};

}  // namespace

TEST_F(PassiveCommandsTest, EveryEmbeddedPassivesMenuItemHasItsCommand)
{
    for (int number : {kCmdFindEmbeddedPassives, kCmdMarkResistorFlashes, kCmdBuildEmbeddedPassive,
                       kCmdEtchCompensation})
        EXPECT_TRUE(HasCommandOperation(number)) << number;
}

TEST_F(PassiveCommandsTest, MarkAPickedFlashAfterTheQuestion)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(30000, 10000));
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdMarkResistorFlashes, 0));
    EXPECT_EQ(GetPrompt(), "select flash...");
    // Answers are queued before the click, because the question is asked while Type is running.
    HeadlessUiPort().PushAnswer(IdNo);
    Type(0, 0);
    EXPECT_FALSE(IsPassiveFlagged(r));
    EXPECT_EQ(LastText(), "Confirm: Mark selected flash?");
    HeadlessUiPort().PushAnswer(IdYes);
    // The same spot is clicked again without restarting the command: a No leaves both the flash
    // and the command as they were.
    Type(0, 0);
    EXPECT_TRUE(IsPassiveFlagged(r));
    EXPECT_EQ(RefDes(r), "1");
    EXPECT_EQ(LastUndo(), "Mark Resistor");
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(PassiveCommandsTest, MarkTheGroupCopperFlashesToo)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(30000, 10000));
    CDbItem* pad = Flash(copper, 50000, 0, DCode(5000, 20000));
    // Selection is a state bit on the slot, not on the item, so each item is traced back to its
    // layer first: r gives layer 1 and pad gives layer 0.
    for (CDbItem* item : {r, pad})
        copper->GetOwner()->GetLayer(item->GetLayer() == copper ? 0 : 1)->GetSlot(item->GetStoreIndex())->state |=
            SLOT_SELECTED;
    // The bits were set directly, so the group has to be recounted before the command looks at it.
    RecountSelectGroup(m_table.get());
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(kCmdMarkResistorFlashes, 0));
    EXPECT_EQ(GetPrompt(), "Click to change group");
    HeadlessUiPort().PushAnswer(IdYes);
    Type(0, 0);
    EXPECT_TRUE(IsPassiveFlagged(r));
    EXPECT_TRUE(IsPassiveFlagged(pad));
    // Both flashes were marked, the copper one included, and the macro status carries that number.
    EXPECT_EQ(MacroStatus(), 2);
    EXPECT_EQ(LastUndo(), "Mark Resistors Group");
}

TEST_F(PassiveCommandsTest, MarkWithoutASelectGroupEnds)
{
    CDbItem* r = Flash(passive, 0, 0, DCode(30000, 10000));
    CItemSlot* slot = passive->GetSlot(r->GetStoreIndex());
    // The command needs a group to start with here; the group is taken away again only after the
    // start.
    slot->state |= SLOT_SELECTED;
    RecountSelectGroup(m_table.get());
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(kCmdMarkResistorFlashes, 0));
    // The group empties while the command waits.
    slot->state &= ~SLOT_SELECTED;
    RecountSelectGroup(m_table.get());
    Type(0, 0);
    EXPECT_EQ(LastText(), "Note: No select group!");
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(PassiveCommandsTest, BuildTakesThreePicksAndIgnoresASecondClick)
{
    CDbItem* r = Resistor(0);
    ASSERT_TRUE(RunCommandOperation(kCmdBuildEmbeddedPassive, 0));
    EXPECT_EQ(GetPrompt(), "select resistor flash...");
    // Stops Type from moving the clock, so that only the AdvanceMs calls below decide the time
    // between clicks.
    typeAdvanceMs = 0;
    Type(0, 0);
    EXPECT_EQ(GetPrompt(), "select 1st termination bar flash...");
    // 300 ms after the resistor: too soon, the press is not taken.
    clock.AdvanceMs(300);
    Type(-15000, 0);
    EXPECT_EQ(GetPrompt(), "select 1st termination bar flash...");
    // Now 600 ms after the resistor pick, and the press is taken. The ignored press at 300 ms did
    // not restart the wait, or this one would be too soon as well.
    clock.AdvanceMs(300);
    Type(-15000, 0);
    EXPECT_EQ(GetPrompt(), "select 2nd termination bar flash...");
    clock.AdvanceMs(600);
    // The offered next number is accepted: it is taken at linking.
    HeadlessUiPort().PushStringAnswer(std::string("1"));
    Type(15000, 0);
    EXPECT_TRUE(PassiveLinksExist(r));
    EXPECT_EQ(PassiveBar1(r), bar1);
    EXPECT_EQ(RefDes(r), "1");
    EXPECT_EQ(LastUndo(), "Build Embedded Passive");
    // Started from its command number, Build goes round again and waits for the next resistor.
    EXPECT_EQ(GetPrompt(), "select resistor flash...");
    EXPECT_EQ(GetResistanceText(r), "300.00");
}

TEST_F(PassiveCommandsTest, BuildRefusesBarsOfTwoLayers)
{
    passive->SetPassiveCondLayer(0);
    CLayer* inner = m_table->GetLayer(2);
    // Layer 2 becomes a visible conductive layer, and the filter below is widened to include it,
    // so that the third click can reach a flash there.
    inner->Type = LT_INNER;
    inner->Visibility = 1;
    CurrentSelectFilter().SetLayers({0, 1, 2, -1});
    CDbItem* r = Resistor(0);
    // Placed 30000 above bar2, clear of its 20000 height, so the click at (15000, 30000) hits this
    // flash and not bar2.
    CDbItem* other = Flash(inner, 15000, 30000, DCode(5000, 20000));
    ASSERT_TRUE(RunCommandOperation(kCmdBuildEmbeddedPassive, 0));
    Type(0, 0);
    Type(-15000, 0);
    Type(15000, 30000);
    EXPECT_EQ(LastText(), "Warning: Both termination bar flashes must selected from the same conductive layer!");
    // The refused pick is dropped but the first two are kept, so the command still asks for the
    // second bar.
    EXPECT_EQ(GetPrompt(), "select 2nd termination bar flash...");
    EXPECT_FALSE(PassiveLinksExist(r));
    EXPECT_FALSE(IsPassiveFlagged(other));
}

TEST_F(PassiveCommandsTest, BuildStartedOnOneResistorEndsAfterIt)
{
    CDbItem* r = Resistor(0);
    // The resistor is already given, so the command opens at the first bar and ends after the
    // second instead of asking for another resistor.
    BuildPassiveFromResistor(r);
    EXPECT_EQ(GetPrompt(), "select 1st termination bar flash...");
    clock.AdvanceMs(600);
    Type(-15000, 0);
    HeadlessUiPort().PushStringAnswer(std::string("R7"));
    Type(15000, 0);
    EXPECT_EQ(RefDes(r), "R7");
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(PassiveCommandsTest, EtchCompensationNeedsASubtractiveLayer)
{
    passive->Type = LT_PASSIVE_ADD;
    // The return value says that the command number was handled, not that the command went on: it
    // is true even though the command refuses and ends at once.
    ASSERT_TRUE(RunCommandOperation(kCmdEtchCompensation, 0));
    EXPECT_EQ(LastText(),
              "Warning: Only subtractive embedded passives may have etch compensation applied, no layer of type "
              "\"Passive Sub\" exists!");
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(PassiveCommandsTest, EtchAWindowReportsTheCount)
{
    CDbItem* r = Resistor(0);
    ASSERT_TRUE(LinkResistor(r, bar1, bar2, "R1"));
    // A second passive inside the window but without linked bars. It counts as selected yet is not
    // compensated, which gives "1 of 2".
    Flash(passive, 60000, 0, DCode(30000, 10000));
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_TRUE(RunCommandOperation(kCmdEtchCompensation, 0));
    EXPECT_EQ(GetPrompt(), "enter first point...");
    HeadlessUiPort().PushStringAnswer(FormatCoord(2540));
    Type(-40000, -40000);
    Type(100000, 40000);
    EXPECT_EQ(LastText(), "Embedded Passive Etch Compensation: Etch compensated 1 of 2 selected passives.");
    // The amount is added at both the top and the bottom edge: 10000 + 2 * 2540 = 15080.
    EXPECT_EQ(PassiveFlashAperture(r)->GetHeight(), 10000 + 5080);
    EXPECT_EQ(LastUndo(), "Etch Compensation Window");
    EXPECT_EQ(MacroStatus(), 1);
    // A cancelled amount compensates nothing and still reports.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    Type(-40000, -40000);
    Type(100000, 40000);
    EXPECT_EQ(LastText(), "Embedded Passive Etch Compensation: Etch compensated 0 of 2 selected passives.");
}

TEST_F(PassiveCommandsTest, FindByLayerInOneUndoStep)
{
    CDbItem* r = Resistor(0);
    ASSERT_TRUE(RunCommandOperation(kCmdFindEmbeddedPassives, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(PassiveLinksExist(r));
    EXPECT_EQ(RefDes(r), "1");
    EXPECT_EQ(LastUndo(), "Find Embedded Passives");
    EXPECT_FALSE(IsCommandActive());
    // One undo takes back the marking done by the whole search.
    UndoLast(false);
    EXPECT_FALSE(IsPassiveFlagged(r));
}

TEST_F(PassiveCommandsTest, FindByWindowRunsPerWindow)
{
    CDbItem* r = Resistor(0);
    dialogs.byWindow = true;
    ASSERT_TRUE(RunCommandOperation(kCmdFindEmbeddedPassives, 0));
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "enter first point...");
    Type(-40000, -40000);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    Type(40000, 40000);
    EXPECT_TRUE(PassiveLinksExist(r));
    // The command stays active after a window and asks for the next one.
    EXPECT_EQ(GetPrompt(), "enter first point...");
}

TEST_F(PassiveCommandsTest, FindWithoutPassiveLayersOrCancelled)
{
    dialogs.accept = false;
    ASSERT_TRUE(RunCommandOperation(kCmdFindEmbeddedPassives, 0));
    EXPECT_EQ(dialogs.shown, 1);
    // A cancelled dialog leaves no undo step behind.
    EXPECT_EQ(GetUndoCount(), 0);
    passive->Type = LT_TOP;
    ASSERT_TRUE(RunCommandOperation(kCmdFindEmbeddedPassives, 0));
    // Still 1, because the missing passive layer is reported before any dialog is shown.
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(LastText(), "Warning: No \"Passive\" layers!");
}

TEST_F(PassiveCommandsTest, EtchAPickedFlashOrRefuseIt)
{
    CDbItem* r = Resistor(0);
    ASSERT_TRUE(LinkResistor(r, bar1, bar2, "R1"));
    CDbItem* plain = Flash(passive, 60000, 0, DCode(30000, 10000));
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdEtchCompensation, 0));
    EXPECT_EQ(GetPrompt(), "select flash...");
    HeadlessUiPort().PushStringAnswer(FormatCoord(2540));
    Type(0, 0);
    EXPECT_EQ(PassiveFlashAperture(r)->GetHeight(), 10000 + 5080);
    EXPECT_EQ(LastUndo(), "Etch Compensation");
    HeadlessUiPort().PushStringAnswer(FormatCoord(2540));
    Type(60000, 0);
    EXPECT_EQ(LastText(), "Embedded Passive Etch Compensation: Unable to compensate this embedded passive flash!");
    // The flash without linked bars keeps its height, and the command stays active for another
    // pick.
    EXPECT_EQ(PassiveFlashAperture(plain)->GetHeight(), 10000);
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(PassiveCommandsTest, EscapeInBuildStepsBackOnePickAtATime)
{
    Resistor(0);
    // The handler is looked up at each press, so the key goes to whichever one is current at that
    // moment.
    const auto escape = [] { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kKeyEscape, 0, 0, 0, 1}); };
    ASSERT_TRUE(RunCommandOperation(kCmdBuildEmbeddedPassive, 0));
    Type(0, 0);
    Type(-15000, 0);
    EXPECT_EQ(GetPrompt(), "select 2nd termination bar flash...");
    escape();
    EXPECT_EQ(GetPrompt(), "select 1st termination bar flash...");
    escape();
    EXPECT_EQ(GetPrompt(), "select resistor flash...");
    EXPECT_TRUE(IsCommandActive());
    // Two picks were made and two presses took them back. With nothing left to undo, the third
    // press ends the command.
    escape();
    EXPECT_FALSE(IsCommandActive());
}
