// The "Analysis Setup" dialog's model: which checks a pass can run on the design, the pass, layer
// and check lists, the value editor, and what Run, Close, Cancel and Set As Default leave in the
// setup and the profile.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/DrcDialog.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Stands in for real drill data: any pass that has layers counts as drilled, so tests need no
// drill items.
class DrillingData final : public CPassDrillData {
public:
    bool DrillsAnyLayer(const std::vector<int>& layers) override { return !layers.empty(); }
};
class DrillingSource final : public IPassDrillDataSource {
public:
    // Hands out a new object per request, which the caller owns.
    std::unique_ptr<CPassDrillData> BuildDrillData(CLayerTable&, int) override
    {
        ++built;
        return std::make_unique<DrillingData>();
    }
    int built = 0;
};

class DrcDialogTest : public AnalysisTest {
protected:
    // Gives the first nine layers fixed types and names. The base set-up has to run first because
    // it prepares the table this code changes.
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // Drops messages and queued answers, so that one test's leftovers cannot satisfy or spoil
        // another's expectations.
        HeadlessUiPort().Clear();
        // Inches with four decimals are what the typed and expected texts such as "0.0080" rely
        // on.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().Precision = 4;
        ASSERT_GE(m_table->GetCount(), 9);
        // The position here is the layer number, which the dialog shows plus one: the NC layer 6
        // reads "7" and the undefined layer 7 reads "8".
        const struct {
            int type;
            const char* name;
        } layers[] = {{LT_TOP, "TOP"},         {LT_INNER, "IN2"},         {LT_BOTTOM, "BOT"},
                      {LT_MASK_TOP, "SMT"},    {LT_MASK_BOT, "SMB"},      {LT_SILK_TOP, "SST"},
                      {LT_NC, "DRILL"},        {LT_UNDEFINED, "HILITE"},  {LT_PASSIVE_ADD, "RES"}};
        // The remaining layers become plain drawing layers, so none of them offers copper, a
        // border or a drill layer by accident.
        for (int n = 0; n < m_table->GetCount(); ++n) {
            Layer(n)->Type = n < 9 ? layers[n].type : LT_DRAWING;
            Layer(n)->LyrName = n < 9 ? layers[n].name : "X";
        }
        m_setup.Reset();
        // Set after Reset, which prepares the default pass. These are the copper layers; the
        // passive layer 8 is left out.
        m_setup.GetPass(0)->layers = {0, 1, 2};
    }
    void TearDown() override
    {
        // The tests register a source that lives on their own stack, so the pointer has to be
        // cleared once the test body has ended.
        SetPassDrillDataSource(nullptr);
        AnalysisTest::TearDown();
    }
    // Finds the row that shows a check, or -1. Tests look rows up by check type because positions
    // depend on the registry order and the group rows in between.
    int RowOf(const CDrcDialogModel& m, int checkType) const
    {
        const auto& rows = m.TreeRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].isGroup && rows[i].checkType == checkType)
                return static_cast<int>(i);
        return -1;
    }
    int GroupRow(const CDrcDialogModel& m, int group) const
    {
        const auto& rows = m.TreeRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].isGroup && rows[i].group == group)
                return static_cast<int>(i);
        return -1;
    }
    // Needs a check that has a row, since the -1 of RowOf is not handled here.
    DrcTreeMark Mark(const CDrcDialogModel& m, int checkType) const
    {
        return m.TreeRows()[static_cast<size_t>(RowOf(m, checkType))].mark;
    }
    // Joins caption and text of the recorded boxes, so one comparison covers their number, order
    // and wording.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& r : HeadlessUiPort().Messages())
            out.push_back(r.request.caption + "|" + r.request.text);
        return out;
    }
    // The model edits this setup directly, so tests see changes at once and Cancel has something
    // to undo.
    CAnalysisSetup m_setup;
};

TEST_F(DrcDialogTest, DesignWithoutBorderLeavesBorderChecksUnavailableAndTheirMarksFixed)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    EXPECT_EQ(GetCheckTypeName(35), "Border");
    EXPECT_EQ(GetCheckTypeName(63), "Via/Border");
    for (int type : {35, 63}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Mark(m, type), kDrcMarkUnavailable);
        // A click on an unavailable check must change neither its mark nor the selected flag
        // behind it.
        m.ClickMark(RowOf(m, type));
        EXPECT_EQ(Mark(m, type), kDrcMarkUnavailable);
        EXPECT_FALSE(m.Pass()->FindCheck(type)->selected);
    }
    // An available check toggles, its selected flag with it.
    m.ClickMark(RowOf(m, 32));
    EXPECT_EQ(Mark(m, 32), kDrcMarkChecked);
    EXPECT_TRUE(m.Pass()->FindCheck(32)->selected);
    m.ClickMark(RowOf(m, 32));
    EXPECT_EQ(Mark(m, 32), kDrcMarkUnchecked);

    // The border is looked for when a model opens, so it takes a second model to see the new
    // layer. Opening also records layer 9 in the setup.
    Layer(9)->Type = LT_BORDER;
    CDrcDialogModel withBorder(m_setup, m_table.get(), false);
    EXPECT_EQ(Mark(withBorder, 35), kDrcMarkUnchecked);
    EXPECT_EQ(m_setup.borderLayer, 9);
}

TEST_F(DrcDialogTest, AvailabilityFollowsThePassLayersAndTheDesign)
{
    // A row gives the pass layers and the two design facts, then the checks that must and must not
    // apply. Check 95 shows the interplay: on layers 0 and 2 it needs external nets, and on inner
    // layer 1 it stays off even with them. Check 97 needs drill data as well.
    struct Case {
        const char* what;
        std::vector<int> layers;
        bool externalNets;
        bool drilling;
        std::vector<int> available, unavailable;
    };
    const Case cases[] = {
        {"no copper among the pass layers", {8}, false, false, {111}, {3, 32, 36, 75}},
        {"top only", {0}, false, false, {49, 55, 67, 83}, {50, 56, 68, 84, 24, 85, 86}},
        {"no drill data", {0, 2}, false, false, {32}, {13, 40, 118, 39, 47, 48, 95, 104}},
        {"drilled layers", {0, 2}, false, true, {13, 40, 39, 9}, {10, 11}},
        {"external nets", {0, 2}, true, true, {95, 97, 100, 104, 108}, {98, 111}},
        {"external nets, no drill data", {0, 2}, true, false, {95}, {97}},
        {"external nets, inner only", {1}, true, true, {104}, {95, 101}},
    };
    DrillingSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPassDrillDataSource(c.drilling ? &source : nullptr);
        // A fresh pass per case keeps flags set for one combination from leaking into the next.
        CAnalysisPass pass;
        pass.layers = c.layers;
        tagCHECKAVAILABILITY facts;
        facts.externalNetsLoaded = c.externalNets;
        facts.drillCoversLayers = c.drilling;
        // The result is written into the applicable flag of the pass's own checks, which the loops
        // below read back.
        ComputeCheckAvailability(pass, m_table.get(), facts);
        for (int t : c.available)
            EXPECT_TRUE(pass.FindCheck(t)->applicable) << t;
        for (int t : c.unavailable)
            EXPECT_FALSE(pass.FindCheck(t)->applicable) << t;
    }
}

TEST_F(DrcDialogTest, UntickingTheMaskOptionOfPadTopSilkWithoutTopMakesBothTopSilkChecksUnavailable)
{
    // The top layer is left out, so check 57 can apply only through its mask option.
    m_setup.GetPass(0)->layers = {1, 2};
    auto* silk = dynamic_cast<CDrcSilkCheck*>(m_setup.GetPass(0)->FindCheck(57));
    ASSERT_NE(silk, nullptr);
    // Set before the model is built, because opening the dialog works out which checks are
    // available.
    silk->againstMask = 1;
    CDrcDialogModel m(m_setup, m_table.get(), false);
    EXPECT_EQ(Mark(m, 57), kDrcMarkUnchecked);
    EXPECT_EQ(Mark(m, 71), kDrcMarkUnchecked);
    ASSERT_TRUE(m.OpenEditor(RowOf(m, 57)));
    EXPECT_EQ(m.EditorMask(), silk->GetEditMask());
    // The mask reserves three places for the answer, so "No" is typed with a trailing blank to
    // fill them.
    m.editorText = "Spacing: 0.0100, Mask: No ";
    // False stores the value without moving to another row. Availability is worked out again, and
    // check 71 goes with 57 because it depends on the same option.
    m.CloseEditor(false);
    EXPECT_FALSE(silk->againstMask);
    EXPECT_EQ(Mark(m, 57), kDrcMarkUnavailable);
    EXPECT_EQ(Mark(m, 71), kDrcMarkUnavailable);
}

TEST_F(DrcDialogTest, OpeningFillsTheFieldsFromTheSetup)
{
    // A stored limit of 0 or less opens as 100; INT_MAX stands for no limit, shows "None" and
    // disables the field.
    struct Case {
        int maxErrors;
        const char* text;
        bool noLimit;
    };
    const Case cases[] = {{0, "100", false}, {-5, "100", false}, {250, "250", false}, {INT_MAX, "None", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxErrors);
        m_setup.maxErrors = c.maxErrors;
        CDrcDialogModel m(m_setup, m_table.get(), false);
        EXPECT_EQ(m.maxErrorsText, c.text);
        EXPECT_EQ(m.noLimit, c.noLimit);
        EXPECT_EQ(m.MaxErrorsEnabled(), !c.noLimit);
        m.Cancel();
    }
    // Stored layer numbers start at 0 and the field counts from 1, so 7 is shown as "8".
    m_setup.highlightLayer = 7;
    m_setup.flags = CAnalysisSetup::kWindowMode | CAnalysisSetup::kIgnoreSelGroup;
    CDrcDialogModel m(m_setup, m_table.get(), false);
    EXPECT_EQ(m.runName, "<unnamed>");
    EXPECT_EQ(m.highlightText, "8");
    EXPECT_TRUE(m.windowMode);
    EXPECT_FALSE(m.ignoreSelectGroup);  // no select group
    EXPECT_FALSE(m.selectGroupEnabled);
    EXPECT_EQ(m.PassSetupTitle(), "Pass Setup (DEFAULT)");
    EXPECT_EQ(m.drillText, "None");
    // Copper layers in layer order, then the passive ones.
    std::vector<std::string> labels;
    // Joins label, type and tick into one string; the passive layer is listed but not ticked,
    // since the pass holds layers 0 to 2.
    for (const tagDRCLAYERROW& r : m.LayerRows())
        labels.push_back(r.label + "|" + r.typeName + (r.checked ? "|x" : ""));
    EXPECT_EQ(labels, (std::vector<std::string>{"L1:TOP|Top|x", "L2:IN2|Inner|x", "L3:BOT|Bottom|x",
                                                "L9:RES|Passive Add"}));
    // One group row per shown group, in the setup's order.
    std::vector<std::string> groups;
    for (const tagDRCTREEROW& r : m.TreeRows())
        if (r.isGroup)
            groups.push_back(r.name);
    EXPECT_EQ(groups, (std::vector<std::string>{"Information", "DRC", "DFF", "DFT", "NLC", "Embedded Passive"}));
    EXPECT_EQ(m.TreeRows()[static_cast<size_t>(RowOf(m, 108))].name, "Pad Probe Validation");

    // A highlight layer that is not of the undefined type shows "None".
    m.Cancel();
    // Layer 0 is a top copper layer, so it cannot serve as the highlight layer.
    m_setup.highlightLayer = 0;
    CDrcDialogModel other(m_setup, m_table.get(), false);
    EXPECT_EQ(other.highlightText, "None");
}

TEST_F(DrcDialogTest, NoLimitTogglesTheCountAndTheEdit)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    // Answers are queued before the call because the headless port takes them while the menu runs.
    HeadlessUiPort().PushMenuAnswer("&No Limit");
    m.MaxErrorsMenu(CPoint(410, 520));
    EXPECT_TRUE(m.noLimit);
    EXPECT_EQ(m.maxErrorsText, "None");
    EXPECT_FALSE(m.MaxErrorsEnabled());
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    // The recorded menu shows the state at the moment it opened, before the choice switched the
    // limit off.
    EXPECT_FALSE(HeadlessUiPort().PopupMenus()[0].entries[0].checked);
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].at, CPoint(410, 520));
    m.ToggleNoLimit();
    EXPECT_EQ(m.maxErrorsText, "100");
    EXPECT_TRUE(m.MaxErrorsEnabled());
    // A count of 0 or less stored means no limit.
    m.maxErrorsText = "0";
    // Storing treats 0 differently from opening: a typed 0 is saved as INT_MAX, whereas a stored 0
    // opens as 100.
    m.StoreDialog();
    EXPECT_EQ(m_setup.maxErrors, INT_MAX);
}

TEST_F(DrcDialogTest, PassesAreAddedWithoutBlanksAndTheLastCannotBeDeleted)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    EXPECT_FALSE(m.DeleteEnabled());
    // With one pass left, Delete returns before it asks, so no box may be recorded.
    m.Delete();
    EXPECT_EQ(m_setup.GetPassCount(), 1);
    EXPECT_TRUE(Boxes().empty());

    // An empty optional stands for a cancelled name prompt, which adds nothing.
    HeadlessUiPort().PushStringAnswer(std::optional<std::string>());
    m.Add();
    EXPECT_EQ(m_setup.GetPassCount(), 1);
    // Blanks and tabs are taken out wherever they stand, also inside the name, which gives
    // "TopSide2".
    HeadlessUiPort().PushStringAnswer(std::string(" Top  Side\t2 "));
    m.Add();
    ASSERT_EQ(m_setup.GetPassCount(), 2);
    EXPECT_STREQ(m_setup.GetPass(1)->GetName(), "TopSide2");
    EXPECT_EQ(m.CurrentPass(), 1);
    EXPECT_EQ(m.PassSetupTitle(), "Pass Setup (TopSide2)");
    ASSERT_FALSE(HeadlessUiPort().StringDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().maxLength, 80u);
    EXPECT_TRUE(m.DeleteEnabled());

    // No keeps the pass; Yes deletes the current last pass and the previous one becomes current.
    HeadlessUiPort().PushAnswer(IdNo);
    m.Delete();
    EXPECT_EQ(m_setup.GetPassCount(), 2);
    HeadlessUiPort().PushAnswer(IdYes);
    m.Delete();
    EXPECT_EQ(m_setup.GetPassCount(), 1);
    EXPECT_EQ(m.CurrentPass(), 0);
    // Two identical questions are expected, one answered No and one Yes; the earlier refusal added
    // none.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Confirm|Delete Analysis Pass: \"TopSide2\"?",
                                                 "Confirm|Delete Analysis Pass: \"TopSide2\"?"}));
}

TEST_F(DrcDialogTest, SwitchingPassesKeepsEachPassesMarksAndLayers)
{
    m_setup.AddPass("SECOND");
    CDrcDialogModel m(m_setup, m_table.get(), false);
    // Marks check 32 in the first pass, so that the return to it further down can show the mark
    // was kept.
    m.ClickMark(RowOf(m, 32));
    m.ClickPass(1, true);  // its check box: the second pass goes off and becomes current
    EXPECT_EQ(m.CurrentPass(), 1);
    EXPECT_FALSE(m_setup.GetPass(1)->enabled);
    EXPECT_TRUE(m_setup.GetPass(0)->FindCheck(32)->selected);
    // The second pass has no layers: every copper check is unavailable until one is ticked.
    EXPECT_EQ(Mark(m, 32), kDrcMarkUnavailable);
    EXPECT_FALSE(m_setup.GetPass(1)->FindCheck(32)->applicable);
    // Ticking the first layer row puts layer 0 into the pass and makes the copper checks
    // applicable at once, without reopening the dialog.
    m.ClickLayer(0);
    EXPECT_EQ(m_setup.GetPass(1)->layers, (std::vector<int>{0}));
    EXPECT_TRUE(m_setup.GetPass(1)->FindCheck(32)->applicable);
    HeadlessUiPort().PushMenuAnswer("Check All");
    m.LayerMenu(CPoint(300, 240));
    // Check All stores layer numbers, not row positions, so the fourth row gives 8 and not 3.
    EXPECT_EQ(m_setup.GetPass(1)->layers, (std::vector<int>{0, 1, 2, 8}));
    ASSERT_FALSE(HeadlessUiPort().PopupMenus().empty());
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().at, CPoint(300, 240));
    // A click outside the rows arrives as -1 and must leave the current pass alone.
    m.ClickPass(-1, false);
    EXPECT_EQ(m.CurrentPass(), 1);
    m.ClickPass(0, false);
    EXPECT_EQ(Mark(m, 32), kDrcMarkChecked);
    m.RenamePass(0, "FIRST");
    EXPECT_EQ(m.PassSetupTitle(), "Pass Setup (FIRST)");
}

TEST_F(DrcDialogTest, GroupMarksAndTheGroupMenu)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    const int drc = GroupRow(m, 1);
    EXPECT_EQ(m.TreeRows()[static_cast<size_t>(drc)].mark, kDrcMarkNone);
    m.ClickMark(RowOf(m, 32));
    // One marked check among several makes the group partial; it takes all the available ones to
    // make it checked.
    EXPECT_EQ(m.TreeRows()[static_cast<size_t>(GroupRow(m, 1))].mark, kDrcMarkPartial);
    HeadlessUiPort().PushMenuAnswer("Check All");
    m.GroupMenu(drc, CPoint(500, 260));
    ASSERT_FALSE(HeadlessUiPort().PopupMenus().empty());
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().at, CPoint(500, 260));
    // The group counts as fully checked although the border check in it is still unavailable, so
    // such checks are left out of the group's mark.
    EXPECT_EQ(m.TreeRows()[static_cast<size_t>(GroupRow(m, 1))].mark, kDrcMarkChecked);
    EXPECT_EQ(Mark(m, 35), kDrcMarkUnavailable);  // unavailable checks stay as they are
    EXPECT_FALSE(m.Pass()->FindCheck(35)->selected);
    HeadlessUiPort().PushMenuAnswer("Un-check All");
    m.GroupMenu(GroupRow(m, 1), CPoint(500, 260));
    EXPECT_EQ(m.TreeRows()[static_cast<size_t>(GroupRow(m, 1))].mark, kDrcMarkNone);
    EXPECT_EQ(Mark(m, 32), kDrcMarkUnchecked);
}

TEST_F(DrcDialogTest, EnterMovesTheEditorToTheNextSelectedRowPassingOverTheDrillChecks)
{
    DrillingSource source;
    // Registered before the model opens, since availability is worked out then and the drill
    // checks must be selectable.
    SetPassDrillDataSource(&source);
    // Checks 38, 45 and 46 are selected as well, so the editor has rows to pass over on its way
    // from 36 to 50 and from 50 to 78.
    for (int t : {36, 38, 45, 46, 50, 78})
        m_setup.GetPass(0)->FindCheck(t)->selected = 1;
    m_setup.GetPass(0)->layers = {0, 1, 2};
    CDrcDialogModel m(m_setup, m_table.get(), false);
    // Enter looks for the next row among expanded groups only, so both groups have to be open for
    // the move from 50 to 78.
    m.SetExpanded(GroupRow(m, 1), true);
    m.SetExpanded(GroupRow(m, 2), true);
    ASSERT_TRUE(m.OpenEditor(RowOf(m, 36)));
    EXPECT_EQ(m.EditorData(), m.Pass()->FindCheck(36)->GetEditData());
    m.editorText = "Spacing: 0.0080";
    // The rows follow the registry: 36, 37, 38 ... 50 ... 45, 46, 47, 48, 59, then the DFF group.
    EXPECT_EQ(m.CloseEditor(true), RowOf(m, 50));
    EXPECT_EQ(m.Pass()->FindCheck(36)->GetValueText(false), "0.0080");
    EXPECT_EQ(m.TreeRows()[static_cast<size_t>(RowOf(m, 36))].properties, "0.0080");
    EXPECT_EQ(m.EditorRow(), RowOf(m, 50));
    m.editorText = "Spacing: 0.0030";
    EXPECT_EQ(m.CloseEditor(true), RowOf(m, 78));
    // Escape keeps the value.
    const std::string before = m.Pass()->FindCheck(78)->GetValueText(false);
    m.editorText = "Size: 9.0000";
    m.CancelEditor();
    EXPECT_FALSE(m.EditorOpen());
    EXPECT_EQ(m.Pass()->FindCheck(78)->GetValueText(false), before);
    // The next row has no value to edit: Enter closes the editor only.
    m.ClickMark(RowOf(m, 48));
    ASSERT_TRUE(m.OpenEditor(RowOf(m, 50)));
    EXPECT_EQ(m.CloseEditor(true), -1);
    EXPECT_FALSE(m.EditorOpen());
    // Rows of a collapsed group are passed over.
    m.ClickMark(RowOf(m, 48));
    m.SetExpanded(GroupRow(m, 2), false);
    ASSERT_TRUE(m.OpenEditor(RowOf(m, 50)));
    EXPECT_EQ(m.CloseEditor(true), -1);
    // Run while the editor is open only closes it.
    ASSERT_TRUE(m.OpenEditor(RowOf(m, 37)));
    m.editorText = "Spacing: 0.0020";
    // The first Run stores the typed value and closes the editor but keeps the dialog open; a
    // second one would be needed to start the analysis.
    EXPECT_EQ(m.Run(), CDrcDialogModel::End::Stay);
    EXPECT_FALSE(m.EditorOpen());
    EXPECT_EQ(m.Pass()->FindCheck(37)->GetValueText(false), "0.0020");
    // A check without a value opens nothing.
    EXPECT_FALSE(m.OpenEditor(RowOf(m, 38)));
}

TEST_F(DrcDialogTest, RunRefusesWithoutAnEnabledPassAndAsksBeforePurgingTheHighlightLayer)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    m_setup.GetPass(0)->enabled = 0;
    EXPECT_EQ(m.Run(), CDrcDialogModel::End::Stay);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning|At least one pass must be enabled."}));
    // A refused Run keeps the saved passes, because the dialog is still open and Cancel may need
    // them.
    EXPECT_TRUE(m_setup.HasSavedPasses());
    m_setup.GetPass(0)->enabled = 1;

    // Puts an item on layer 7, so the highlight layer typed as "8" is no longer empty and Run has
    // to ask.
    Flash(7, 0, 0);
    m.highlightText = "8";
    // Forgets the first warning, so that the next comparison sees just the purge question.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(m.Run(), CDrcDialogModel::End::Stay);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Warning|Highlight layer(8) already contains data.\nPurge layer data and continue?"}));
    HeadlessUiPort().PushAnswer(IdYes);
    m.runName = "Final";
    m.maxErrorsText = "42";
    // Once the purge is confirmed, the fields go into the setup, the saved passes are dropped and
    // the design counts as modified.
    EXPECT_EQ(m.Run(), CDrcDialogModel::End::Run);
    EXPECT_STREQ(m_setup.GetName(), "Final");
    EXPECT_EQ(m_setup.highlightLayer, 7);
    EXPECT_EQ(m_setup.maxErrors, 42);
    EXPECT_FALSE(m_setup.HasSavedPasses());
    EXPECT_EQ(GetDesignEnv().Modified, 1);
}

TEST_F(DrcDialogTest, CloseStoresWithoutAskingAndCancelRestoresThePasses)
{
    {
        // Each model has its own scope, so the second one saves the passes as Close left them, and
        // Cancel goes back to that state and not to the original.
        CDrcDialogModel m(m_setup, m_table.get(), false);
        m_setup.GetPass(0)->enabled = 0;
        m.highlightText = "8";
        // The highlight layer has data here too, but Close starts no run and so must not ask about
        // purging.
        Flash(7, 0, 0);
        EXPECT_EQ(m.Close(), CDrcDialogModel::End::Close);
        EXPECT_TRUE(Boxes().empty());
        // The untouched "<unnamed>" is a display text and is not stored as a name.
        EXPECT_EQ(m_setup.name, 0u);
    }
    {
        CDrcDialogModel m(m_setup, m_table.get(), false);
        HeadlessUiPort().PushStringAnswer(std::string("EXTRA"));
        m.Add();
        m.ClickMark(RowOf(m, 32));
        m.RenamePass(0, "CHANGED");
        // Cancel has to undo three kinds of change: the added pass, a check mark and a new pass
        // name.
        EXPECT_EQ(m.Cancel(), CDrcDialogModel::End::Cancel);
    }
    ASSERT_EQ(m_setup.GetPassCount(), 1);
    EXPECT_STREQ(m_setup.GetPass(0)->GetName(), "DEFAULT");
    EXPECT_FALSE(m_setup.GetPass(0)->FindCheck(32)->selected);
    EXPECT_FALSE(m_setup.GetPass(0)->enabled);  // as Close left it
}

TEST_F(DrcDialogTest, SetAsDefaultWritesTheSetupIntoTheAnalysisSection)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    m.ClickMark(RowOf(m, 32));
    m.ClickMark(RowOf(m, 35));  // unavailable: written as not selected
    // The flag is forced on although check 35 is unavailable, yet the profile must get "0", as a
    // default should not select what could not be ticked.
    m.Pass()->FindCheck(35)->selected = 1;
    m.windowMode = true;
    m.highlightText = "8";
    m.maxErrorsText = "77";
    m.drillText = "7";
    m.SetAsDefault();
    CSettingsFile& s = AppSettings();
    EXPECT_EQ(s.GetInt("Analysis", "Mode", -1), static_cast<int>(CAnalysisSetup::kWindowMode));
    // Layer fields are typed counting from 1 and written counting from 0: "8" becomes 7 and the
    // drill layer "7" becomes 6.
    EXPECT_EQ(s.GetInt("Analysis", "Highlight Layer", -9), 7);
    EXPECT_EQ(s.GetInt("Analysis", "Max Errors", -9), 77);
    EXPECT_EQ(s.GetInt("Analysis", "Drill Layer", -9), 6);
    const CAnalysisCheck* c32 = m.Pass()->FindCheck(32);
    // A check is stored under its name as the selected flag, a blank and its value text.
    EXPECT_EQ(s.GetString("Analysis", c32->GetName()), "1 " + c32->GetValueText(true));
    EXPECT_EQ(s.GetString("Analysis", GetCheckTypeName(35)), "0 " + m.Pass()->FindCheck(35)->GetValueText(true));

    // A setup reset reads them back.
    CAnalysisSetup again;
    // A new setup's Reset reads the profile, so the limit of 77 and the mark of check 32 come back
    // without any dialog.
    again.Reset();
    EXPECT_EQ(again.maxErrors, 77);
    EXPECT_TRUE(again.GetPass(0)->FindCheck(32)->selected);
}

TEST_F(DrcDialogTest, ExcludeViasIsTheProgramsSetting)
{
    // The option belongs to the program and not to the setup; the model copies it at opening, and
    // Close writes it to the options and to the settings file.
    Options().padChecksExcludeVias = true;
    CDrcDialogModel m(m_setup, m_table.get(), false);
    EXPECT_TRUE(m.excludeVias);
    m.excludeVias = false;
    m.Close();
    EXPECT_FALSE(Options().padChecksExcludeVias);
    EXPECT_EQ(AppSettings().GetInt("DRC", "PadChecksExcludeVias", -1), 0);
}

TEST_F(DrcDialogTest, DrillLayerTakesOnlyNcLayers)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    EXPECT_EQ(m.DrillLayerChoices(), (std::vector<int>{6}));
    struct Case {
        const char* typed;
        const char* shown;
        int layer;
    };
    // Only "7" names the NC layer. "1" is a real layer of another type and "99" lies past the
    // table; like text and an empty field, they end as "None" with layer -1.
    const Case cases[] = {{"7", "7", 6}, {"1", "None", -1}, {"abc", "None", -1}, {"99", "None", -1}, {"", "None", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m.drillText = c.typed;
        // The typed text is checked on leaving the field, which corrects what is shown and stores
        // the layer in the pass together.
        m.LeaveDrillLayer();
        EXPECT_EQ(m.drillText, c.shown);
        EXPECT_EQ(m.Pass()->drillLayer, c.layer);
    }
    m.PickDrillLayer(6);
    EXPECT_EQ(m.drillText, "7");
    m.PickHighlightLayer(7);
    EXPECT_EQ(m.highlightText, "8");
}

TEST_F(DrcDialogTest, PlacementIsReadBoundedAndWrittenAtClose)
{
    struct Case {
        const char* pos;
        const char* columns;
        bool hasRect;
        size_t checkColumns;
    };
    // Numbers may be separated by blanks or commas. The rectangle needs four numbers within
    // bounds, so 99999999 is refused, and the check list needs exactly three widths: two or four
    // give none.
    const Case cases[] = {
        {"10 20 640 400", "100 60 200", true, 3},
        {"10,20", "100,60,200 ", true, 3},
        {"junk", "100 60", false, 0},
        {"1 2 3 99999999", "100 60 200 300", false, 0},
        {"", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        ASSERT_TRUE(AppSettings().PutString("Settings", "DrcDialogPos", c.pos));
        ASSERT_TRUE(AppSettings().PutString("Settings", "DrcCheckList Columns", c.columns));
        CDrcDialogModel m(m_setup, m_table.get(), false);
        EXPECT_EQ(m.hasDialogRect, c.hasRect);
        EXPECT_EQ(m.checkColumns.size(), c.checkColumns);
        // Ends the model by Cancel, so the text under test is not replaced by what Close would
        // write.
        m.Cancel();
    }
    CDrcDialogModel m(m_setup, m_table.get(), false);
    m.dialogRect = {5, 6, 700, 420};
    m.hasDialogRect = true;
    m.passColumns = {90};
    m.layerColumns = {70, 30};
    m.checkColumns = {120, 60, 180};
    m.Close();
    EXPECT_EQ(AppSettings().GetString("Settings", "DrcDialogPos"), "5 6 700 420");
    // Column widths are written with a blank after the last one, a form the reading cases above
    // accept; the rectangle has no such blank.
    EXPECT_EQ(AppSettings().GetString("Settings", "DrcPass Columns"), "90 ");
    EXPECT_EQ(AppSettings().GetString("Settings", "DrcLayerList Columns"), "70 30 ");
    EXPECT_EQ(AppSettings().GetString("Settings", "DrcCheckList Columns"), "120 60 180 ");
}

TEST_F(DrcDialogTest, SaveStoresTheFieldsOnlyWhenTheFileIsWritten)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    m.maxErrorsText = "321";
    // Cancelling the question before any file is chosen must leave the typed 321 out of the setup,
    // which keeps 100.
    HeadlessUiPort().PushAnswer(IdCancel);
    m.Save();
    EXPECT_EQ(m_setup.maxErrors, 100);
    const std::string path = m_folder / "rules.rul";
    HeadlessUiPort().PushAnswer(IdYes);  // "Save Normal..."
    // The question and the file prompt take their answers from separate calls, and both have to be
    // queued before Save runs.
    HeadlessUiPort().PushFileAnswer(path);
    m.Save();
    EXPECT_EQ(m_setup.maxErrors, 321);
    std::ifstream in(path);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("\t\tMaxErrors\t\t321\n"), std::string::npos) << written;
}

TEST_F(DrcDialogTest, LoadRefreshesTheFieldsFromTheSetup)
{
    CDrcDialogModel m(m_setup, m_table.get(), false);
    m.Load();  // no loader: nothing happens
    EXPECT_EQ(m.maxErrorsText, "100");
    // Plays the part of a rule file: it changes the setup directly, removes the passes and reports
    // success.
    m.loadRuleFile = [this] {
        m_setup.RemoveAllPasses();
        m_setup.maxErrors = 12;
        m_setup.flags = CAnalysisSetup::kWindowMode;
        return true;
    };
    m.Load();
    EXPECT_EQ(m.maxErrorsText, "12");
    EXPECT_TRUE(m.windowMode);
    // The loader left no pass at all, so Load has to add a default one and make it current; the
    // dialog needs at least one.
    ASSERT_EQ(m_setup.GetPassCount(), 1);
    EXPECT_STREQ(m_setup.GetPass(0)->GetName(), "DEFAULT");
    EXPECT_EQ(m.CurrentPass(), 0);
    // A loader that reports failure must leave the fields as they were.
    m.loadRuleFile = [] { return false; };
    m.Load();
    EXPECT_EQ(m.maxErrorsText, "12");
}

}  // namespace

namespace {

TEST(DrcMaskedEditText, FixedCharactersAndDataInTheInputPlaces)
{
    // Data fills the # and A places from left to right and holds no fixed characters. A backslash
    // makes the next character fixed and is not shown itself, so "\\Clear" gives "Clear" and the
    // last two digits of "005002" land after it.
    struct Case {
        const char* mask;
        const char* data;
        const char* text;
    };
    const Case cases[] = {
        {"Spacing: 0.####", "0050", "Spacing: 0.0050"},
        {"Plated: A, NonPlated: A", "YN", "Plated: Y, NonPlated: N"},
        {"Percent: ####, \\Clear: ##", "005002", "Percent: 0050, Clear: 02"},
        {"Spacing: ##.####, Mask: AAA", "000100No ", "Spacing: 00.0100, Mask: No "},
        {"Size: ##", "1", "Size: 1 "},  // short data leaves blanks
        {"", "123", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskedEditText(c.mask, c.data), c.text) << c.mask;
}

}  // namespace
