// The shape picker of the manual stencil conversion, the stencil branch of the drawn-pad selection
// and the automatic conversion's dialog and run, without the program's window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "fab/DrawToFlash.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilConvert.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"
#include "stencil/dialogs/AutoStencilConvert.h"
#include "stencil/dialogs/HomePlateConvert.h"
#include "stencil/dialogs/StencilShapesDialog.h"
#include "support/UndoFrameRecorder.h"

namespace {

// Exercises the stencil shape picker, the conversion of one or two selected items and the
// automatic conversion, with scripted windows in place of the real ones. The tests write shapes
// and rules to the stencil information file, place rectangle flashes on layers and run a dialog or
// a command on them. PickingWindow chooses a row or cancels, and AutoWindow may edit the dialog
// before returning a chosen result code. Results are read back from the layers, from the file on
// disk, from the undo recorder and from the headless message boxes.
constexpr int kConvMil = 2540;

// Both axes get an amount of -2 mil, that is -5080, so an opening made from the shape differs from
// its pad and a converted flash can be told by its D-code. The amounts are set after
// SetKindDefaults so that the kind's defaults can't replace them.
CStencilShape NamedShape(const char* name, StencilShapeKind kind)
{
    CStencilShape s;
    s.SetKindDefaults(kind, false, true, true);
    s.name = StringId(name);
    s.Mod(kModHeight).method = kModAmount;
    s.Mod(kModHeight).amount = -2 * kConvMil;
    s.Mod(kModWidth).method = kModAmount;
    s.Mod(kModWidth).amount = -2 * kConvMil;
    return s;
}

// Matches a substring in any entry still in the log, so a test should empty the log before the
// action it checks.
bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// A negative row acts as Cancel. Otherwise the row is selected and the dialog's own Ok decides the
// result, so its checks and saving still run. The filter is noted before that, which lets a test
// see which kinds the caller asked for even on a cancel.
struct PickingWindow final : IStencilShapesWindow {
    bool ShowStencilShapes(CStencilShapesDialog& dialog) override
    {
        ++shown;
        filter = dialog.KindFilter();
        if (row < 0)
            return false;
        dialog.SelectRow(row);
        return dialog.Ok();
    }
    int row = 0;
    int shown = 0;
    int filter = -1;
};

// Returns answer as the dialog's result code without calling Accept itself. In the tests below 1
// runs the conversion, 2 discards the edits and 2135 saves them without converting.
struct AutoWindow final : IAutoStencilConvertWindow {
    int ShowAutoStencilConvert(CAutomaticStencilConversionDialog& dialog) override
    {
        if (edit)
            edit(dialog);
        return answer;
    }
    int answer = 1;
    std::function<void(CAutomaticStencilConversionDialog&)> edit;
};

// The application data folder is pointed at the test's own folder before any shapes are written or
// read. Apertures hold one 40 by 20 mil rectangle, rect, which serves as the unconverted state
// throughout: a flash still carrying it was not touched.
class StencilConversionDialogsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetApplicationDataFolder(m_folder.Path());
        SetUndoRecorder(&undo);
        SetDesignApertureList(&Apertures());
        m_table = NewTable();
        rect = Apertures().FindOrAddShape(ApShapeRectangle, 40 * kConvMil, 20 * kConvMil, 0, 0, true);
        SetStencilShapesWindow(&picker);
        SetAutoStencilConvertWindow(&autoWindow);
    }
    // Both windows are members of the fixture, so their global pointers are cleared first. The
    // drawing pattern goes before the aperture list is detached and before the base class removes
    // the layers.
    void TearDown() override
    {
        SetStencilShapesWindow(nullptr);
        SetAutoStencilConvertWindow(nullptr);
        SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);
        SetDesignApertureList(nullptr);
        SetApplicationDataFolder("");
        LayerTest::TearDown();
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // Goes through the slots and skips null ones and those without a live item, so pads removed by
    // a conversion are not counted. The order is slot order, which lets a test pick out the pads
    // it added first.
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    // The information file: a pair shape, a single shape.
    void WriteShapes()
    {
        CStencilFile file;
        file.shapes.push_back(NamedShape("PairShape", kShapeRectangle));
        file.shapes.push_back(NamedShape("OneShape", kShapeOriginal));
        ASSERT_TRUE(file.Save(DefaultStencilInfoPath()));
    }
    // Loads a new object from disk, so it shows what was really saved and not what a dialog still
    // holds in memory.
    CStencilFile ReadShapes()
    {
        CStencilFile file;
        EXPECT_TRUE(file.Read(DefaultStencilInfoPath()));
        return file;
    }
    // Counting starts at 10 because Gerber keeps the lower D-codes for other uses. Only the
    // difference between two counts matters, as the fixture has already defined some apertures.
    int DefinedUserDCodes()
    {
        int n = 0;
        for (int d = 10; d < 10000; ++d)
            n += Apertures().IsDefined(d) ? 1 : 0;
        return n;
    }
    pxtest::CUndoFrameRecorder undo;
    PickingWindow picker;
    AutoWindow autoWindow;
    CLayerTable* m_table = nullptr;
    int rect = -1;
};

TEST_F(StencilConversionDialogsTest, PickerFiltersKindsAndLocksDeleteForTheSourceLayer)
{
    WriteShapes();
    // Filter 0 shows both shapes, 1 leaves the kShapeOriginal one and 2 the rectangle.
    const struct {
        int filter;
        std::vector<std::string> names;
    } cases[] = {{0, {"PairShape", "OneShape"}}, {1, {"OneShape"}}, {2, {"PairShape"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // OneShape is the name to preselect. Filter 2 hides it, and the selection then falls on
        // the row that remains instead of on none.
        CStencilShapesDialog dialog(true, true, c.filter, nullptr, "OneShape", nullptr);
        dialog.Open(m_table);
        std::vector<std::string> names;
        for (const auto& row : dialog.Rows())
            names.push_back(row.name);
        EXPECT_EQ(names, c.names);
        ASSERT_GE(dialog.SelectedRow(), 0);
        EXPECT_EQ(dialog.Rows()[static_cast<size_t>(dialog.SelectedRow())].name,
                  c.filter == 2 ? "PairShape" : "OneShape");
        EXPECT_EQ(dialog.Caption(), "Stencil Shapes Setup");
    }
    CStencilShapesDialog dialog(true, true, 0, nullptr, nullptr, nullptr);
    dialog.Open(m_table);
    EXPECT_EQ(dialog.DestinationText(), "0 Same As Source");
    EXPECT_TRUE(dialog.deleteSource);
    // With source and destination on the same layer the delete option stays ticked and locked;
    // naming another layer unlocks it.
    EXPECT_FALSE(dialog.DeleteSourceEnabled());
    dialog.SetDestination(3);
    // The text shows one more than the destination index: 3 gives "4 ", and -1 gives the 0 of
    // "Same As Source".
    EXPECT_EQ(dialog.DestinationText().substr(0, 2), "4 ");
    EXPECT_TRUE(dialog.DeleteSourceEnabled());
    EXPECT_EQ(dialog.GetDestinationLayer(), 3);
    // A layer number that doesn't exist falls back to the source layer, index -1, and doesn't keep
    // the earlier 3.
    dialog.SetDestinationText("5000 nowhere");
    EXPECT_EQ(dialog.DestinationText(), "0 Same As Source");
    EXPECT_EQ(dialog.GetDestinationLayer(), -1);
}

TEST_F(StencilConversionDialogsTest, PickerOkNeedsARowAndStoresTheSettings)
{
    WriteShapes();
    CStencilShapesDialog dialog(true, true, 0, nullptr, nullptr, nullptr);
    dialog.Open(m_table);
    dialog.SelectRow(-1);
    EXPECT_FALSE(dialog.Ok());
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Please select an item prior to selecting OK");
    dialog.SelectRow(1);
    dialog.SetDestination(2);
    dialog.deleteSource = false;
    dialog.generateAnalysis = false;
    EXPECT_TRUE(dialog.Ok());
    EXPECT_EQ(dialog.ChosenIndex(), 1);
    // The fallback 99 differs from the expected 2 and 0, so a setting that was never written can't
    // pass.
    EXPECT_EQ(AppSettings().GetInt("Manual Stencil Conversion", "Destination Layer", 99), 2);
    EXPECT_EQ(AppSettings().GetInt("Manual Stencil Conversion", "Delete Source Pads", 99), 0);
    EXPECT_EQ(AppSettings().GetInt("Manual Stencil Conversion", "Generate Analysis Info", 99), 0);
    // reopened from the settings
    CStencilShapesDialog again(true, true, 0, nullptr, nullptr, nullptr);
    again.Open(m_table);
    EXPECT_EQ(again.GetDestinationLayer(), 2);
    EXPECT_FALSE(again.generateAnalysis);
}

TEST_F(StencilConversionDialogsTest, DeletingTheLastShapeLeavesNoSelectionAndCancelKeepsTheFile)
{
    WriteShapes();
    CStencilShapesDialog dialog(false, false, 0, nullptr, nullptr, nullptr);
    dialog.Open(m_table);
    dialog.SelectRow(1);
    dialog.DeleteSelected();
    // Removing the last of two rows moves the selection up to row 0, so a second delete needs no
    // new selection.
    EXPECT_EQ(dialog.SelectedRow(), 0);
    dialog.DeleteSelected();
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(dialog.SelectedRow(), -1);
    // never accepted: the file on disk keeps both
    EXPECT_EQ(ReadShapes().shapes.size(), 2u);
}

TEST_F(StencilConversionDialogsTest, StencilBranchWantsOneOrTwoItems)
{
    // The item count is an argument, so no flashes are needed. Both 0 and 3 are refused before the
    // picker opens, as the shown count at the end confirms.
    for (int count : {0, 3}) {
        SCOPED_TRACE(count);
        HeadlessUiPort().Clear();
        EXPECT_EQ(RunHomePlateConversion(*m_table, count), 0);
        ASSERT_FALSE(HeadlessUiPort().Messages().empty());
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "One or two items must be selected.");
    }
    EXPECT_EQ(picker.shown, 0);
}

TEST_F(StencilConversionDialogsTest, StencilBranchConvertsWithThePickedShapeAndRecordsTheRule)
{
    WriteShapes();
    // Places two equal pairs, at x = 0 and x = 1270000, with 254000 between the pads of a pair.
    for (int x : {0, 500 * kConvMil}) {
        L(1).AddFlash(TPt<int>(x, 0), rect, 0, 0, 0, false);
        L(1).AddFlash(TPt<int>(x, 100 * kConvMil), rect, 0, 0, 0, false);
    }
    const auto live = Live(1);
    // Only the pair at x = 0 serves as the example; the other must be found by matching.
    SetDrawToFlashExample(*m_table, GetDesignEnv().DrawToFlash, {live[0], live[1]});
    picker.row = 0;  // PairShape among the directional kinds
    HeadlessUiPort().PushAnswer(IdYes);
    // The result counts matches, not pads: two pairs give 2, although all four flashes change. Two
    // selected items also make the picker open with filter 2.
    EXPECT_EQ(RunHomePlateConversion(*m_table, 2), 2);
    EXPECT_EQ(picker.filter, 2);
    EXPECT_EQ(std::string(StringPtr(GetStencilConversionSettings().shape.name)), "PairShape");
    EXPECT_EQ(Live(1).size(), 4u);
    for (CDbItem* item : Live(1))
        EXPECT_NE(item->GetDCodeValue(), rect);
    const CStencilFile file = ReadShapes();
    ASSERT_EQ(file.criteria.size(), 1u);
    // The recorded rule refers to its shape by index in the file, here 0 for PairShape, and keeps
    // both items of the example.
    EXPECT_EQ(file.criteria[0].shapeIndex, 0);
    EXPECT_EQ(file.criteria[0].items.size(), 2u);
    // Cancel in the picker converts nothing
    picker.row = -1;
    EXPECT_EQ(RunHomePlateConversion(*m_table, 2), 0);
}

// Adds rules and paste layers to the shared fixture. The rule file and the layers are written
// separately, so a test can have one without the other.
class AutoStencilConversionTest : public StencilConversionDialogsTest {
protected:
    // Rules: 0 without items, 1 the template of one rectangle flash with OneShape, 2 a round that
    // matches nothing.
    void WriteRules()
    {
        CStencilFile file;
        file.shapes.push_back(NamedShape("PairShape", kShapeRectangle));
        file.shapes.push_back(NamedShape("OneShape", kShapeOriginal));
        CStencilMatchCriteria empty;
        empty.shapeIndex = 1;
        empty.name = "no items";
        file.AddMatchCriteria(empty);
        auto pattern = std::make_unique<CLayer>(LF_TEMPORARY, m_table, 0);
        ASSERT_TRUE(pattern->Init(false));
        CDbFlash flash(TPt<int>(0, 0), rect);
        pattern->AddItem(&flash, 0, false, false);
        ASSERT_TRUE(file.AddMatchCriteriaFromLayer(1, *pattern, "rect"));
        // The same temporary layer serves both rules, so it is emptied and set up again; otherwise
        // the second rule would hold the rectangle as well as the round.
        pattern->Clear(false);
        pattern->Init(false);
        const int round = Apertures().FindOrAddShape(ApShapeRound, 77 * kConvMil, 0, 0, 0, true);
        CDbFlash other(TPt<int>(0, 0), round);
        pattern->AddItem(&other, 0, false, false);
        ASSERT_TRUE(file.AddMatchCriteriaFromLayer(1, *pattern, "round"));
        // The layer goes before the D-code does, as its flash still uses that aperture. Afterwards
        // the round is known only from the file, so loading the rules has to bring it back.
        pattern.reset();
        Apertures().DeleteDCode(round, true);
        ASSERT_TRUE(file.Save(DefaultStencilInfoPath()));
    }
    // Three rect flashes lie on the top paste layer and one on the bottom, which gives the run its
    // total of 4.
    void PasteLayers()
    {
        L(1).Type = LT_PASTE_TOP;
        L(2).Type = LT_PASTE_BOT;
        for (int x : {0, 100 * kConvMil, 200 * kConvMil})
            L(1).AddFlash(TPt<int>(x, 0), rect, 0, 0, 0, false);
        L(2).AddFlash(TPt<int>(0, 0), rect, 0, 0, 0, false);
    }
};

TEST_F(AutoStencilConversionTest, PasteLayersWithoutPairsOpenWithTwoSameLayerPairs)
{
    PasteLayers();
    // The pair list is global and may hold pairs from an earlier test; it must be empty for the
    // dialog to propose pairs from the paste layers.
    StencilConvertLayerPairs().clear();
    CAutomaticStencilConversionDialog dialog(*m_table);
    dialog.Open();
    const std::vector<CStencilConvertLayerPair> want{{1, 1}, {2, 2}};
    EXPECT_EQ(dialog.Pairs(), want);
    ASSERT_EQ(dialog.LayerRows().size(), 2u);
    EXPECT_EQ(dialog.LayerRows()[0].destination, "<Same as Source>");
    // removing both leaves the row that asks for a layer
    dialog.SetPairSource(1, -1);
    dialog.SetPairSource(0, -1);
    ASSERT_EQ(dialog.LayerRows().size(), 1u);
    EXPECT_EQ(dialog.LayerRows()[0].source, "<Left click mouse to add layers>");
    // Pair -1 marks the row as a prompt that stands for no layer pair.
    EXPECT_EQ(dialog.LayerRows()[0].pair, -1);
    EXPECT_TRUE(dialog.AddLayerPair(1));
    dialog.SetPairDestination(0, 3);
    EXPECT_NE(dialog.LayerRows()[0].destination, "<Same as Source>");
    dialog.SetPairDestination(0, -1);
    EXPECT_EQ(dialog.LayerRows()[0].destination, "<Same as Source>");
    EXPECT_FALSE(dialog.AddLayerPair(5000));
}

TEST_F(AutoStencilConversionTest, RowsKeepTheirRuleNumbersAndRefuseOthers)
{
    WriteRules();
    CAutomaticStencilConversionDialog dialog(*m_table);
    dialog.Open();
    // The rule without items gets no row, so rows and rules differ by one: row 0 is rule 1 and row
    // 1 is rule 2.
    ASSERT_EQ(dialog.RuleRows().size(), 2u);
    EXPECT_EQ(dialog.RuleRows()[0].rule, 1);
    EXPECT_EQ(dialog.RuleRows()[0].shapeName, "OneShape");
    EXPECT_TRUE(dialog.RuleRows()[0].item1Flash);
    EXPECT_EQ(dialog.RuleRows()[0].item2, "N/A");
    EXPECT_EQ(dialog.RuleRows()[0].spacing, "N/A");
    EXPECT_EQ(dialog.RuleRows()[1].rule, 2);
    EXPECT_EQ(dialog.ShapeFilterForRow(0), 1);
    ResetLogList();
    // First a row that doesn't exist, then a shape that doesn't; neither call may change a rule.
    EXPECT_FALSE(dialog.SetRuleShape(7, 0));
    EXPECT_FALSE(dialog.SetRuleShape(0, 9));
    EXPECT_TRUE(LogHas("Automatic Stencil Conversion: no rule or shape of that number."));
    EXPECT_TRUE(dialog.SetRuleShape(0, 0));
    EXPECT_EQ(dialog.RuleRows()[0].shapeName, "PairShape");
    // an unticked rule stays unticked past a deletion before it
    dialog.ToggleRule(1);
    dialog.Accept();
    // The list holds rule numbers, not rows: with row 1 unticked, only rule 1 of row 0 remains.
    EXPECT_EQ(dialog.CheckedRules(), std::vector<int>{1});
    // Deleting row 0 removes rule 1, so the former rule 2 becomes rule 1 and brings its unticked
    // state along.
    EXPECT_EQ(dialog.DeleteRule(0), 0);
    ASSERT_EQ(dialog.RuleRows().size(), 1u);
    EXPECT_EQ(dialog.RuleRows()[0].rule, 1);
    EXPECT_FALSE(dialog.RuleRows()[0].checked);
}

TEST_F(AutoStencilConversionTest, RunConvertsWithoutAskingAndRemovesTheRulesUnusedApertures)
{
    WriteRules();
    PasteLayers();
    StencilConvertLayerPairs().clear();
    // Counted after WriteRules has deleted its round D-code, so an aperture left behind by loading
    // the rules would show as an increase.
    const int before = DefinedUserDCodes();
    autoWindow.answer = 1;
    // the round rule matches nothing; the rectangle rule converts 3 on top and 1 on the bottom
    EXPECT_EQ(AutomaticStencilConversionCommand(*m_table), 4);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    for (int layer : {1, 2})
        for (CDbItem* item : Live(layer))
            EXPECT_NE(item->GetDCodeValue(), rect);
    // one opening D-code made, and the rule apertures gone again (rect's copy of the rule too)
    EXPECT_EQ(DefinedUserDCodes(), before + 1);
    EXPECT_EQ(undo.labels.size(), 2u);
}

TEST_F(AutoStencilConversionTest, CloseSavesAndConvertsNothingCancelNeither)
{
    WriteRules();
    PasteLayers();
    for (int answer : {2, 2135}) {
        SCOPED_TRACE(answer);
        autoWindow.answer = answer;
        autoWindow.edit = [](CAutomaticStencilConversionDialog& d) { d.DeleteRule(0); };
        // Read anew on each pass, since the second answer changes the file. Answer 2 leaves all 3
        // rules despite the deletion in the dialog, and 2135 brings them to 2.
        const size_t rules = ReadShapes().criteria.size();
        EXPECT_EQ(AutomaticStencilConversionCommand(*m_table), 0);
        EXPECT_EQ(ReadShapes().criteria.size(), answer == 2 ? rules : rules - 1);
        for (CDbItem* item : Live(1))
            EXPECT_EQ(item->GetDCodeValue(), rect);
        EXPECT_TRUE(undo.labels.empty());
    }
}

TEST_F(AutoStencilConversionTest, TitleNamesAPathOtherThanTheDefault)
{
    CAutomaticStencilConversionDialog dialog(*m_table);
    dialog.Open();
    EXPECT_EQ(dialog.Title(), "Automatic Stencil Conversion");
    WriteRules();
    const std::string other = m_folder.Path() + "/Other.ini";
    ASSERT_TRUE(ReadShapes().Save(other));
    ASSERT_TRUE(dialog.Load(other));
    // A search limited to position 0 tests for a prefix; the path's own form is left open except
    // for its file name.
    EXPECT_EQ(dialog.Title().rfind("Automatic Stencil Conversion - ", 0), 0u);
    EXPECT_NE(dialog.Title().find("Other.ini"), std::string::npos);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    // The count of 3 includes the rule without items, even though the dialog shows no row for it.
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Loaded 2 stencil shapes and 3 replacement rules.");
    ASSERT_TRUE(dialog.Load(DefaultStencilInfoPath()));
    EXPECT_EQ(dialog.Title(), "Automatic Stencil Conversion");
    // The conversion settings are shared through a global accessor, so the path is cleared to keep
    // later tests on the default file.
    GetStencilConversionSettings().SetFilePath(nullptr);
}

}  // namespace
