// Setup > Layers: rows cut and pasted within the slotCount, the paste buttons, the refusals of a cut,
// in-place edits on one or several rows, the questions of OK and Cancel restoring every record.
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "commands/edit/EditWindow.h"
#include "commands/edit/LineList.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/Highlights.h"
#include "layers/NcTools.h"
#include "netlist/external/NlcErrors.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "shell/Dispatcher.h"
#include "shell/LayerSetup.h"
#include "shell/WindowDialogs.h"

namespace {

// The window of command 2230: the scripted edit, then OK through the model (or Cancel).
struct LayerSetupDialogs final : IWindowDialogs {
    // No test here opens the NC export window, so a plain refusal is enough.
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // Renames row 0 before deciding, so a run with ok false shows whether the command takes back
    // an edit already made. The && keeps model.Ok() from running on a Cancel; with ok true the
    // answer is whatever Ok() returns, so a refused OK counts as not accepted.
    bool ShowLayerSetup(CLayerSetupModel& model) override
    {
        ++shown;
        model.SetName(0, "renamed");
        return ok && model.Ok();
    }
    // Ticks the first row whatever the answer will be, so a run with ok false also shows that the
    // tick does not reach the caller's list.
    bool ShowLayerSelect(CLayerSelectModel& model) override
    {
        ++selects;
        model.ClickCheck(0);
        return ok;
    }
    bool ok = true;
    int shown = 0;
    int selects = 0;
};

// What a Cancel must give back of each slot.
struct SlotLook {
    // Looks() fills this struct by position, so a field added or moved here needs the same change
    // there.
    uint32_t id;
    std::string name;
    int type;
    uint32_t flash, draw;
    int visibility;
    // Compared as an address and never followed. A restore that put equal items into a new store
    // would therefore count as a difference.
    const void* store;
    std::vector<std::string> comments;
    // The defaulted operator compares member by member, so a field added to the struct joins the
    // Cancel check without further code.
    bool operator==(const SlotLook&) const = default;
};

// Gives the first ten slots the names old1 to old10, so a test can tell from the names alone how
// layers moved. Names(), Looks() and LastMessage() read the table and the headless port, not the
// model, and so show what an edit really did.
class LayerSetupTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        // Slots count from 0 and names from 1, so slot 3 is "old4". The table must have at least
        // ten slots.
        for (int i = 0; i < 10; ++i)
            m_table->GetLayer(i)->SetLyrName(("old" + std::to_string(i + 1)).c_str());
        // Drops what the port has collected so far, so that the checks for an empty message list
        // see only what the test itself causes.
        HeadlessUiPort().Clear();
    }
    // Reads the live table, also while a model is open. The tests rely on this to see cuts and
    // pastes before OK.
    std::vector<std::string> Names(int n) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(m_table->GetLayer(i)->GetName());
        return out;
    }
    // Takes all slots in table order, so a layer that comes back in the wrong slot makes two
    // results differ even when its own data is intact.
    std::vector<SlotLook> Looks() const
    {
        std::vector<SlotLook> out;
        for (int i = 0; i < m_table->GetCount(); ++i) {
            const CLayer* l = m_table->GetLayer(i);
            out.push_back({l->ID, l->GetName(), l->Type, l->FlashColor, l->DrawColor, l->Visibility, l->GetStore(),
                           l->GetComments()});
        }
        return out;
    }
    // Gives an empty string when nothing was shown, which lets a table of cases use "" for "no
    // message".
    std::string LastMessage() const
    {
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
    // Puts one open error into the shared analysis results, which is what makes the model refuse
    // to drop an External Net layer. The list and the error come from new and are not deleted
    // here.
    void AddNlcError()
    {
        auto* list = new CAnalysisErrorList();
        list->Append(new CNLCOpenError());
        AddAnalysisErrorList(AnalysisResults(), list);
    }
};

}  // namespace

// The rows are passed as {4, 2} on purpose: the cut must not depend on the order of selection.
// Focus goes to the lowest row, 2, and the paste puts old3 before old5, in table order.
TEST_F(LayerSetupTest, CutTwoRowsThenPasteAboveTheFirst)
{
    CLayerSetupModel model(*m_table);
    const int slotCount = model.RowCount();
    ASSERT_TRUE(model.Cut({4, 2}));
    EXPECT_TRUE(model.CutPending());
    EXPECT_EQ(model.FocusRow(), 2);
    // Slots 2 and 4 held old3 and old5; the layers behind them have moved up to close both gaps.
    EXPECT_EQ(Names(8), (std::vector<std::string>{"old1", "old2", "old4", "old6", "old7", "old8", "old9", "old10"}));
    // The table keeps its size, so the two places freed by the cut turn up as unused, untyped
    // slots at its end.
    for (int k : {slotCount - 2, slotCount - 1}) {
        EXPECT_TRUE(m_table->GetLayer(k)->IsUnused()) << k;
        EXPECT_EQ(m_table->GetLayer(k)->Type, LT_UNDEFINED);
    }
    EXPECT_EQ(model.RowCount(), slotCount);
    // Pasting above row 0 pushes the other layers down by two and uses up the two free slots at
    // the end, so old1 lands in slot 2 and old10 is back in slot 9.
    ASSERT_TRUE(model.Paste({0}, false));
    EXPECT_FALSE(model.CutPending());
    EXPECT_EQ(Names(10), (std::vector<std::string>{"old3", "old5", "old1", "old2", "old4", "old6", "old7", "old8",
                                                   "old9", "old10"}));
    EXPECT_TRUE(model.Ok());
    // The layer now in slot 0 came from slot 2, so its number has to follow the slot it ends up
    // in.
    EXPECT_EQ(m_table->GetLayer(0)->number, 0);
    EXPECT_EQ(m_table->GetLayer(1)->GetName(), std::string("old5"));
    EXPECT_EQ(GetDesignEnv().Modified, 1);
}

TEST_F(LayerSetupTest, PasteButtonsAndRoom)
{
    // Nothing has been cut yet, so the checks up to the first Cut cover the idle state: both
    // buttons off, and a Paste that returns false without a message.
    CLayerSetupModel model(*m_table);
    const int last = model.RowCount() - 1;
    EXPECT_FALSE(model.PasteAboveEnabled());
    EXPECT_FALSE(model.PasteBelowEnabled({0}));
    EXPECT_FALSE(model.Paste({0}, false));  // nothing cut: nothing happens
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    ASSERT_TRUE(model.Cut({0}));
    EXPECT_TRUE(model.PasteAboveEnabled());
    EXPECT_TRUE(model.PasteBelowEnabled({0}));
    // Below the last row there is no slot to paste into. The button goes off only when that row is
    // the whole selection; with {0, last} it stays on, and it is left to Paste to judge the
    // selection.
    EXPECT_FALSE(model.PasteBelowEnabled({last}));
    EXPECT_TRUE(model.PasteBelowEnabled({0, last}));

    struct Case {
        std::vector<int> selected;
        bool below;
        const char* message;
    } cases[] = {
        {{last}, true, "Not enough room to paste at that location."},
        {{}, false, "Please select one layer first."},
        {{1, 2}, false, "Please select one layer first."},
    };
    // The cases share the one cut made above. Each refusal must leave it pending, or the next case
    // would meet a model with nothing to paste.
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        EXPECT_FALSE(model.Paste(c.selected, c.below));
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_TRUE(model.CutPending());
    }
    // The cut of one layer left one free slot at the end. Pasting above that slot needs just this
    // one place, so old1 becomes the last layer.
    EXPECT_TRUE(model.Paste({last}, false));  // above the last: room for one
    EXPECT_EQ(m_table->GetLayer(last)->GetName(), std::string("old1"));
    HeadlessUiPort().Clear();
    EXPECT_FALSE(model.Cut({}));
    EXPECT_EQ(LastMessage(), "Please select layer(s) first.");
}

// A second cut discards the layers of the first one for good. The first cut of the External Net
// layer is allowed because it can still be pasted back; the second is refused because it would
// delete that layer while the error exists.
TEST_F(LayerSetupTest, SecondCutRefusedWhileAPendingExternalNetLayerHasNlcErrors)
{
    m_table->GetLayer(3)->Type = LT_EXTERNAL_NET;
    AddNlcError();
    CLayerSetupModel model(*m_table);
    ASSERT_TRUE(model.Cut({3}));
    EXPECT_FALSE(model.Cut({0}));
    EXPECT_EQ(LastMessage(), kLayerSetupExternalNetWarning);
    EXPECT_EQ(LastMessage(),
              "Extneral Net layer can't be deleted while NLC Analysis errors exist.\nDelete existing NLC Analysis "
              "errors and try again.");
    EXPECT_TRUE(model.CutPending());
    // The refusal comes before any row moves: old1 is still in slot 0 and the first cut is still
    // pending.
    EXPECT_EQ(m_table->GetLayer(0)->GetName(), std::string("old1"));
    // OK gives the same warning and stays open; pasting it back clears the flag.
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(LastMessage(), kLayerSetupExternalNetWarning);
    // After the cut, slot 3 holds the layer that followed it, so pasting above row 3 puts the
    // External Net layer back where it was. With nothing pending, OK has no reason left to refuse.
    ASSERT_TRUE(model.Paste({3}, false));
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(m_table->GetLayer(3)->Type, LT_EXTERNAL_NET);
}

// The first cut takes old1 and moves old2 into row 0. The second takes old2 and gives up old1, so
// the paste brings back old2 alone and the table starts with old2, old3, old4.
TEST_F(LayerSetupTest, SecondCutWithoutErrorsDiscardsTheFirst)
{
    CLayerSetupModel model(*m_table);
    ASSERT_TRUE(model.Cut({0}));
    ASSERT_TRUE(model.Cut({0}));  // old2 now
    ASSERT_TRUE(model.Paste({0}, false));
    EXPECT_EQ(Names(3), (std::vector<std::string>{"old2", "old3", "old4"}));
    // The discarded cut still asks at OK.
    GetDesignEnv().Undo = 0;
    // The numbers are the Windows message box results, 7 for No and 6 for Yes. With Undo set to 0
    // the question leaves out its lines about losing undo information, unlike in the next test.
    HeadlessUiPort().PushAnswer(7);
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(LastMessage(), "One or more layers have been Cut and not Pasted\nRemove layer(s) from memory?");
    HeadlessUiPort().PushAnswer(6);
    EXPECT_TRUE(model.Ok());
    // Yes only confirms the loss of old1; the layers in the table stay as the paste left them.
    EXPECT_EQ(Names(2), (std::vector<std::string>{"old2", "old3"}));
}

// One recorded undo step is enough to show when the undo list is thrown away. No must leave the
// step and the open edit as they are, so the user can go on; only Yes ends the edit and empties
// the list.
TEST_F(LayerSetupTest, OkWithAPendingCutAndUndoOnAsksAndResetsUndoOnlyOnYes)
{
    ASSERT_TRUE(SetUndoEnabled(true));
    GetDesignEnv().Undo = 1;
    BeginUndoFrame();
    AddUndoSlotRecord(1, m_table->GetLayer(0)->ID, 0);
    EndUndoFrame("step");
    ASSERT_EQ(GetUndoCount(), 1);
    CLayerSetupModel model(*m_table);
    ASSERT_TRUE(model.Cut({1}));
    // Ok() asks while it runs, so its answer has to be queued before the call.
    HeadlessUiPort().PushAnswer(7);
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(LastMessage(), "One or more layers have been Cut and not Pasted\nThis change can NOT be un-done!\nAll "
                             "existing UNDO information will be lost!\n\nRemove layer(s) from memory?");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Confirm");
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_TRUE(m_table->InLayerEdit());
    HeadlessUiPort().PushAnswer(6);
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_FALSE(m_table->InLayerEdit());
    // The cut layer old2 is gone for good, and old3 has taken its slot.
    EXPECT_EQ(m_table->GetLayer(1)->GetName(), std::string("old3"));
}

TEST_F(LayerSetupTest, EditsOnOneOrSeveralRows)
{
    CLayerSetupModel model(*m_table);
    // Visibility: the clicked row's state inverted, on all selected when it is among them.
    m_table->GetLayer(2)->Visibility = 1;
    // Row 2 is visible and is the clicked row, so its inverse, hidden, goes to rows 2, 3 and 4
    // alike, whatever rows 3 and 4 showed before.
    model.ToggleVisibility({2, 3, 4}, 2);
    for (int r : {2, 3, 4})
        EXPECT_FALSE(model.IsVisible(r)) << r;
    // Row 5 is not among the selected rows, so the click works on row 5 alone and row 2 stays
    // hidden.
    model.ToggleVisibility({2, 3}, 5);
    EXPECT_TRUE(model.IsVisible(5));
    EXPECT_FALSE(model.IsVisible(2));

    // Colours follow the same rule as visibility. Row 1 is selected, so rows 0 and 1 both get 7;
    // row 2 is not, so it alone gets 9. The bool chooses the flash colour when true and the draw
    // colour when false.
    model.SetColour({0, 1}, 1, true, 7);
    model.SetColour({0, 1}, 2, false, 9);
    EXPECT_EQ(m_table->GetLayer(0)->FlashColor, 7u);
    EXPECT_EQ(m_table->GetLayer(1)->FlashColor, 7u);
    EXPECT_EQ(m_table->GetLayer(2)->DrawColor, 9u);
    EXPECT_NE(m_table->GetLayer(0)->DrawColor, 9u);

    // The list shows a placeholder for a layer without a name, while editing starts from an empty
    // string. Otherwise a user who opened and left the field would name the layer "<empty>".
    EXPECT_EQ(model.NameText(20), "<empty>");
    EXPECT_EQ(model.NameForEditing(20), "");
    EXPECT_EQ(model.TypeIcon(20), 21);
    // A name of 300 characters is cut to 258 rather than refused.
    model.SetName(3, std::string(300, 'n'));
    EXPECT_EQ(model.NameText(3).size(), 258u);

    // Titles count layers from 1, so row 4 is "Layer 5".
    EXPECT_EQ(model.CommentsTitle(4), "Edit G04 Comments - Layer 5");
    m_table->GetLayer(4)->AddComment("first");
    // The new lines replace the comment "first" instead of being added to it, and the layer is
    // marked as modified.
    model.SetComments(4, {"a", "b"});
    EXPECT_EQ(m_table->GetLayer(4)->GetComments(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m_table->GetLayer(4)->modified, 1);
}

// The order in which the tables are made matters: "Drills" is the first table and so the fallback,
// and "Routs" is index 1 in the list dialog.
TEST_F(LayerSetupTest, ALayerMadeNcTakesTheToolTableChosen)
{
    INcToolTable* drills = m_table->NewToolTableEntry("Drills", 0);
    INcToolTable* routs = m_table->NewToolTableEntry("Routs", 0);
    ASSERT_TRUE(drills && routs);
    CLayerSetupModel model(*m_table);
    // the list dialog answers without a window: after Cancel an NC layer falls back to the first
    // table, a row chosen sets that one
    EXPECT_TRUE(model.ChangeType({3}, 3, LT_NC));
    EXPECT_EQ(m_table->GetLayer(3)->Type, LT_NC);
    EXPECT_EQ(m_table->GetLayer(3)->GetToolTableEntry(), drills);
    // The answer holds row indexes into the entries shown, so 1 picks "Routs".
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    EXPECT_TRUE(model.ChangeType({4}, 4, LT_NC));
    EXPECT_EQ(m_table->GetLayer(4)->GetToolTableEntry(), routs);
    ASSERT_FALSE(HeadlessUiPort().ListDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().ListDialogs().back().caption, "Select Tool Table");
    EXPECT_EQ(HeadlessUiPort().ListDialogs().back().entries, (std::vector<std::string>{"Drills", "Routs"}));
    // another type asks nothing
    const size_t asked = HeadlessUiPort().ListDialogs().size();
    EXPECT_TRUE(model.ChangeType({5}, 5, LT_TOP));
    EXPECT_EQ(HeadlessUiPort().ListDialogs().size(), asked);
}

TEST_F(LayerSetupTest, TypeChangesRefusedForLayersWithData)
{
    // Layer 5 gets an item because the refusals below depend on a layer having data; an empty
    // layer accepts the change.
    CDbFlash pad(TPt<int>(0, 0), 10);
    ASSERT_TRUE(m_table->GetLayer(5)->AddItem(&pad, SLOT_INDEXED, false, false));
    m_table->GetLayer(6)->Type = LT_EXTERNAL_NET;
    CLayerSetupModel model(*m_table);
    EXPECT_TRUE(model.ChangeType({6}, 6, LT_TOP));  // an empty External Net layer may change
    EXPECT_EQ(m_table->GetLayer(6)->Type, LT_TOP);
    // For a single row the refusal is a general sentence; for several rows, as tested below, it
    // names the old and the new type.
    EXPECT_FALSE(model.ChangeType({5}, 5, LT_NC));
    EXPECT_EQ(LastMessage(), "Layer types not compatible!");
    // Several rows: those before the refused one keep their new type.
    const int oldType = m_table->GetLayer(5)->Type;
    // The rows are handled in order and the first refusal stops the run: 4 is empty and becomes
    // NC, 5 holds the pad and is refused, 7 is never reached.
    EXPECT_FALSE(model.ChangeType({4, 5, 7}, 4, LT_NC));
    EXPECT_EQ(LastMessage(), std::string("Layer types \"") + LayerTypeName(oldType) + "\" -> \"" +
                                 LayerTypeName(LT_NC) + "\" not compatible.");
    EXPECT_EQ(m_table->GetLayer(4)->Type, LT_NC);
    EXPECT_EQ(m_table->GetLayer(5)->Type, oldType);
    EXPECT_NE(m_table->GetLayer(7)->Type, LT_NC);
    EXPECT_FALSE(model.ChangeType({7}, 7, LT_EXTERNAL_NET));  // not offered
}

TEST_F(LayerSetupTest, CancelRestoresEveryRecord)
{
    CDbFlash pad(TPt<int>(0, 0), 10);
    ASSERT_TRUE(m_table->GetLayer(2)->AddItem(&pad, SLOT_INDEXED, false, false));
    m_table->GetLayer(2)->AddComment("kept");
    // Taken after the pad and the comment are in place and before a model exists, so it is the
    // state that each Cancel below has to reproduce.
    const std::vector<SlotLook> before = Looks();
    {
        CLayerSetupModel model(*m_table);
        model.SetName(0, "renamed");
        model.ChangeType({3}, 3, LT_BORDER);
        // With no rows selected the colour goes to the clicked row 1 alone.
        model.SetColour({}, 1, true, 3);
        model.SetComments(2, {"x"});
        ASSERT_TRUE(model.Cut({2, 6}));
        ASSERT_TRUE(model.Paste({0}, true));
        // The first cut has been pasted elsewhere, and this one stays pending. Cancel must
        // therefore undo moved layers and also bring back a layer that is in no slot at the
        // moment.
        ASSERT_TRUE(model.Cut({8}));
        model.Cancel();
    }
    EXPECT_FALSE(m_table->InLayerEdit());
    EXPECT_TRUE(Looks() == before);
    // The same store address does not prove that the item survived, so it is counted as well.
    EXPECT_EQ(m_table->GetLayer(2)->CountItems(false, ITEM_LIST_END), 1);
    // A model left without OK or Cancel cancels too.
    {
        // The inner block ends the model's life before the comparison, because here its destructor
        // has to do the cancelling.
        CLayerSetupModel model(*m_table);
        ASSERT_TRUE(model.Cut({0, 1}));
    }
    EXPECT_TRUE(Looks() == before);
}

TEST_F(LayerSetupTest, CommandRunsTheWindowAndCancelsWithoutOne)
{
    DispatchCommand(2230);  // no window: Cancel
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "old1");
    EXPECT_FALSE(m_table->InLayerEdit());

    LayerSetupDialogs dialogs;
    SetWindowDialogs(&dialogs);
    // The window renames row 0 and then refuses, so the old name afterwards shows that the command
    // cancelled the model and did not merely skip OK.
    dialogs.ok = false;
    DispatchCommand(2230);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "old1");
    EXPECT_FALSE(m_table->InLayerEdit());
    dialogs.ok = true;
    DispatchCommand(2230);
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "renamed");
    EXPECT_FALSE(m_table->InLayerEdit());
    // dialogs is a local object, so its pointer is withdrawn before the test returns.
    SetWindowDialogs(nullptr);
}

TEST_F(LayerSetupTest, SelectLayersReachesTheProgramsWindow)
{
    LayerSetupDialogs dialogs;
    SetWindowDialogs(&dialogs);
    std::vector<int> list;
    // The double ticks the first row offered, which is layer 0, and only an accepted window writes
    // this into the list.
    EXPECT_TRUE(SelectLayers(*m_table, list, LFM_UNUSED, 0, false));
    EXPECT_EQ(dialogs.selects, 1);
    EXPECT_EQ(list, (std::vector<int>{0}));
    dialogs.ok = false;
    // A value that the window would not produce shows that a refused selection leaves the caller's
    // list as it was.
    list = {4};
    EXPECT_FALSE(SelectLayers(*m_table, list, LFM_UNUSED, 0, false));
    EXPECT_EQ(list, (std::vector<int>{4}));
    SetWindowDialogs(nullptr);
}

// OK asks two questions here, first about the cut and then about the parts. Emptying the undo list
// has to wait until both are accepted, or a Cancel at the second would leave the edit open with
// its undo steps already lost.
TEST_F(LayerSetupTest, UndoStaysWhenThePartsQuestionAfterTheCutQuestionIsCancelled)
{
    auto* part = new CPartBlock(m_table.get());
    part->RefDes = "U1";
    // A part on the top side makes the loss of the Top layer matter; it is what brings up the
    // second question.
    part->Top = true;
    m_table->RegisterBlock(part);
    ASSERT_TRUE(SetUndoEnabled(true));
    GetDesignEnv().Undo = 1;
    BeginUndoFrame();
    AddUndoSlotRecord(1, m_table->GetLayer(3)->ID, 0);
    EndUndoFrame("step");
    ASSERT_EQ(GetUndoCount(), 1);

    CLayerSetupModel model(*m_table);
    ASSERT_TRUE(model.Cut({0}));  // the Top layer
    // Answers are used up in the order they are queued, so 6 goes to the cut question and 2, the
    // Windows result for Cancel, to the parts question.
    HeadlessUiPort().PushAnswer(6);  // remove the cut layers
    HeadlessUiPort().PushAnswer(2);  // but Cancel the parts question
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(LastMessage(), "The top layer has been redefined, all existing THD parts and any SMD parts on the top "
                             "will be unassociated.");
    EXPECT_EQ(GetUndoCount(), 1);
    EXPECT_TRUE(m_table->InLayerEdit());
    // A second OK asks both questions again from the start, so both answers are needed once more;
    // 1 is the Windows result for OK.
    HeadlessUiPort().PushAnswer(6);
    HeadlessUiPort().PushAnswer(1);
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_EQ(m_table->FindLayerByType(LT_TOP), nullptr);
}

namespace {

// The navigator's branches as OK asks them to be rebuilt.
struct RecordingNavigator final : INavigatorUpdates {
    void UpdateLayers() override { calls.push_back("Layers"); }
    void UpdateToolTables(const char*) override { calls.push_back("ToolTables"); }
    void UpdateNets() override { calls.push_back("Nets"); }
    void UpdateParts() override { calls.push_back("Parts"); }
    void UpdateComposites() override { calls.push_back("Composites"); }
    void UpdateLayerSets() override { calls.push_back("LayerSets"); }
    void UpdateEmbeddedPassives() override { calls.push_back("EmbeddedPassives"); }
    std::vector<std::string> calls;
};

// Does nothing when called; the test needs only its address, to register a highlight procedure.
void NoHighlight(void*, int, int, int) {}

// Both cases run on the same table, so the one that cuts Top comes last: its OK removes that layer
// for good. The rename gives the first case a change to save.
TEST_F(LayerSetupTest, OkRebuildsTheBranchesDropsHighlightProceduresAndRechecksTheNetlist)
{
    struct Case {
        bool cutTop;
        std::vector<std::string> calls;
    };
    // The branches that do not depend on parts come in the same order in both cases. Losing the
    // Top layer also puts Parts and Nets in front of them.
    const Case cases[] = {
        {false, {"Layers", "LayerSets", "Composites", "EmbeddedPassives", "ToolTables"}},
        {true, {"Parts", "Nets", "Layers", "LayerSets", "Composites", "EmbeddedPassives", "ToolTables"}},
    };
    auto* part = new CPartBlock(m_table.get());
    part->RefDes = "U1";
    part->Top = true;
    m_table->RegisterBlock(part);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutTop);
        // A new recorder for each case, so the calls of the first do not run into the second.
        RecordingNavigator navigator;
        SetNavigatorUpdates(&navigator);
        m_table->netId = 7;
        // The first pass leaves this at 1, so it is cleared each time to show that this OK set it.
        m_table->netsOutOfDate = 0;
        int colour = 1, data = 0;
        // The address of data identifies the registration: after OK, the same slot must no longer
        // answer to it.
        const int slot = Highlights().AddHighlightProc(&NoHighlight, &data, &colour);
        CLayerSetupModel model(*m_table);
        model.SetName(1, "renamed");
        if (c.cutTop) {
            ASSERT_TRUE(model.Cut({0}));
            HeadlessUiPort().PushAnswer(6);  // remove the cut layer
            HeadlessUiPort().PushAnswer(1);  // and unassociate the parts
        }
        EXPECT_TRUE(model.Ok());
        // Withdrawn before the checks, because navigator ends with this pass of the loop.
        SetNavigatorUpdates(nullptr);
        EXPECT_EQ(navigator.calls, c.calls);
        EXPECT_EQ(m_table->netsOutOfDate, 1);  // no layer carries the netlist's stamp
        EXPECT_EQ(GetDesignEnv().Modified, 1);
        // The slot number is used as an index in the next check, so a failed registration has to
        // stop the test here.
        ASSERT_GE(slot, 0);
        EXPECT_FALSE(Highlights().IsHighlightProcData(slot, &data));
    }
}

}  // namespace

namespace {

// The line-list editor's window as a user who replaces the text and saves (or closes the box).
struct CommentsEditor final : ILineListEditorView {
    // Keeps the title and text the editor opened with, then binds the edit buffer through Init()
    // before anything else happens. Closing leaves without saving; otherwise the text is replaced,
    // reported with OnChange() and saved by command.
    void Run(CLineListEditor& editor) override
    {
        title = editor.Title();
        seen = editor.Text();
        CEditBuffer edit;
        editor.Init(edit);
        if (!save) {
            editor.OnClose();
            return;
        }
        // The empty line in the middle must survive as an empty comment, and the last line has no
        // line end, so the split has to cope with both.
        edit.SetText("G04 new*\r\n\r\nG04 last*");
        editor.OnChange();
        editor.OnCommand(kEditorSave);
    }
    void PrintEditText(const std::string&, const std::string&) override {}
    bool save = true;
    std::string title, seen;
};

}  // namespace

// The cases share one layer, so the only one that saves comes last; the three before it still
// expect the old comment.
TEST_F(LayerSetupTest, CommentsGoThroughTheLineEditor)
{
    CommentsEditor view;
    SetLineListEditorView(&view);
    m_table->GetLayer(2)->AddComment("G04 old*");
    CLayerSetupModel model(*m_table);
    struct Case {
        std::vector<int> selected;
        bool save;
        bool result;
        const char* message;
        std::vector<std::string> comments;
    } cases[] = {
        {{}, true, false, "Please select one layer first.", {"G04 old*"}},
        {{1, 2}, true, false, "Please select one layer first.", {"G04 old*"}},
        {{2}, false, false, "", {"G04 old*"}},
        {{2}, true, true, "", {"G04 new*", "", "G04 last*"}},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        view.save = c.save;
        // Cleared for each case, so a 1 afterwards comes from this call. Only a saved edit may
        // mark the layer.
        m_table->GetLayer(2)->modified = 0;
        EXPECT_EQ(model.EditComments(c.selected), c.result);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(m_table->GetLayer(2)->GetComments(), c.comments);
        EXPECT_EQ(m_table->GetLayer(2)->modified, c.result ? 1 : 0);
    }
    // The two refused selections never open the editor, so title and text come from the runs on
    // row 2. The text shows that each comment is given to the editor with a CR LF at its end.
    EXPECT_EQ(view.title, "Edit G04 Comments - Layer 3");
    EXPECT_EQ(view.seen, "G04 old*\r\n");
    SetLineListEditorView(nullptr);
    // Ends the layer edit explicitly instead of leaving it to the model's destructor.
    model.Cancel();
}
