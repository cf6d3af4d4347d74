// The editor's "Stackup" page: a row per stack-up layer, Dk (dielectric constant) and Df (loss
// tangent) typed on every selected row and hidden on copper rows by the option, the function,
// material and colour picks, impedance only on copper rows with definitions, a function's line
// colour for all its rows, columns hidden and shown again at the right end, kept on commit.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "layers/StackupFiles.h"
#include "layers/StackupPage.h"
#include "platform/Paths.h"

using namespace pxdb;
using List = CStackupPageListCtrl;

namespace {

// Drives the "Stackup" page without a window. The fixture builds a five-layer design, loads it
// into the editor data that CTestEditor hands to the page, and the tests click, type and pick
// through the list control. Prompts, menus and colour dialogs are answered from queues in
// HeadlessUiPort, so an answer has to be pushed before the action that asks for it. Results are
// checked both in the cell text and in the editor's rows. The editor data must exist before a page
// is made, because EditorData dereferences it.
class CTestEditor : public CStackupEditorOwner {
public:
    CStackupEditorData& EditorData() override { return *made; }
    bool Initialising() const override { return false; }
    CStackupEditorData& data() { return *made; }
    // Made once the design's layers are there: a row per layer.
    std::unique_ptr<CStackupEditorData> made;
};

// Stands in for the impedance window. It counts every opening, even one with no rows to offer,
// then ticks the first row and accepts. With no rows it returns false, as if cancelled.
class CCountingAssignment final : public IImpedanceAssignmentWindow {
public:
    bool ShowImpedanceAssignment(CImpedanceAssignment& dialog) override
    {
        ++shown;
        if (dialog.Rows().empty())
            return false;
        dialog.Rows()[0].assigned = true;
        return true;
    }
    int shown = 0;
};

class StackupPageTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // The materials list is kept below the application data folder, so that folder is pointed
        // into the test's own and its Stackup subfolder is made up front.
        Options().folders.site.clear();
        Options().folders.appData = m_folder / "appdata";
        MakeFolders(m_folder / "appdata/Stackup");
        CLayerTable* t = NewTable();
        SetCurrentLayerTable(t);
        const char* names[] = {"TOP", "CORE1", "GND", "CORE2", "BOT"};
        const int types[] = {LT_TOP, LT_INSULATOR, LT_PLANE_NEG, LT_INSULATOR, LT_BOTTOM};
        // Types are cleared on the whole table first, so that only the five layers set up below
        // have a defined one.
        for (int i = 0; i < t->GetCount(); ++i)
            t->GetLayer(i)->Type = LT_UNDEFINED;
        auto* st = new CStackup("Board", 62000, 0, 0, kMeasuredLaminate, nullptr);
        SetDesignStackup(st);
        auto* g = new CStackupGroup("G", 0, 0, 0, nullptr);
        st->groups.AddTail(g);
        for (int n = 0; n < 5; ++n) {
            t->GetLayer(n)->SetLyrName(names[n]);
            t->GetLayer(n)->Type = types[n];
            // Sequences run from 1 while rows and table layers count from 0, so GND is row 2 with
            // sequence 3.
            g->layers.AddTail(new CStackupLayer(names[n], 1000 * (n + 1), 0, 0, n + 1, nullptr));
        }
        m_editor.made = std::make_unique<CStackupEditorData>();
        m_editor.data().reqSetNames = {StringId("STD"), StringId("DES"), StringId("COMP"), StringId("INFO")};
        // Load comes after the stack-up and the table layers are complete, as the rows are made
        // from them. The values set below go straight into the rows and would have no place before
        // it.
        m_editor.data().Load();
        ASSERT_GE(m_editor.data().rows.size(), 5u);
        // A fixed list, so that "FR-4" counts as known and the material test can compare the whole
        // list at its end.
        StackupLists().materials = {"FR-4", "COPPER"};
        const int dielcore = ParseLayerFunction("DIELCORE");
        // Rows 1 and 3, the two insulators, share one function. The tests on several rows and on
        // line colours rely on the pair.
        for (int n : {1, 3})
            m_editor.data().rows[static_cast<std::size_t>(n)]->layerFunction = dielcore;
        // A Dk on TOP, a copper row, gives the conductor option something to hide. Row 3 gets
        // neither Dk nor Df, so a value found there later was typed by a test.
        m_editor.data().rows[0]->dk = 4.5;
        m_editor.data().rows[1]->dk = 4.2;
        m_editor.data().rows[1]->df = 0.035;
        SetImpedanceAssignmentWindow(&m_assignment);
    }
    void TearDown() override
    {
        // The registered window is a member of this fixture, so it is taken out before the fixture
        // goes away.
        SetImpedanceAssignmentWindow(nullptr);
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    // Selects the rows, then clicks a second time on the first of them.
    static void ClickSelected(List& list, std::vector<int> rows, int tableColumn)
    {
        list.SelectOnly(-1);
        for (int r : rows)
            list.SetSelected(r, true);
        list.RememberSelection();
        list.OnClick(rows.front(), list.ListColumn(tableColumn), false, false);
    }
    // Takes a table column like ClickSelected, so checks stay right when hidden columns shift the
    // list's own numbering.
    static std::string Cell(const List& list, int row, int tableColumn)
    {
        return list.CellText(row, list.ListColumn(tableColumn));
    }
    CTestEditor m_editor;
    CCountingAssignment m_assignment;
};

TEST_F(StackupPageTest, RowsColumnsAndDielectricValues)
{
    CStackupEditorStackupPropPage page(m_editor);
    page.OnInitDialog(1000, 400);
    List& list = page.ListCtrl();
    EXPECT_EQ(page.GetPageTitle(), "Stackup");
    ASSERT_EQ(list.RowCount(), 5);
    ASSERT_EQ(list.ColumnCount(), 9);
    const char* titles[] = {"Layer", "Thickness", "Function", "Material", "Color", "Impedance", "Dk", "Df", "Drill Span"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(list.Column(c).title, titles[c]);
    EXPECT_EQ(list.ColumnWidth(5), 430);
    EXPECT_EQ(Cell(list, 1, List::kLayerCol), "CORE1");
    EXPECT_EQ(Cell(list, 1, List::kFunctionCol), "DIELCORE");
    EXPECT_EQ(Cell(list, 1, List::kDkCol), "4.2");
    EXPECT_EQ(Cell(list, 1, List::kDfCol), "0.035");
    EXPECT_EQ(Cell(list, 0, List::kDkCol), "4.5");

    // Typed on two selected rows: both take it; an empty text unsets.
    ClickSelected(list, {1, 3}, List::kDfCol);
    ASSERT_TRUE(list.EditBoxOpen());
    // The number at the start is taken and the rest dropped, so both selected rows get 0.02.
    list.SetEditBoxText("0.02abc");
    list.CommitCellEdit();
    // Row 3 is checked because it was selected but not clicked, which shows that the edit reaches
    // the whole selection.
    EXPECT_DOUBLE_EQ(m_editor.data().rows[3]->df, 0.02);
    EXPECT_EQ(Cell(list, 3, List::kDfCol), "0.02");
    ClickSelected(list, {1}, List::kDkCol);
    list.SetEditBoxText("");
    list.CommitCellEdit();
    EXPECT_FALSE(IsReqSetSet(m_editor.data().rows[1]->dk));
    EXPECT_EQ(Cell(list, 1, List::kDkCol), "");

    // The option off: copper rows show no values, which stay in the working copy.
    page.SetShowDfDkOnConductors(false);
    EXPECT_EQ(Cell(list, 0, List::kDkCol), "");
    // CORE2 is a dielectric row, so the option leaves its value on show.
    EXPECT_EQ(Cell(list, 3, List::kDfCol), "0.02");
    EXPECT_DOUBLE_EQ(m_editor.data().rows[0]->dk, 4.5);
    page.SetShowDfDkOnConductors(true);
    EXPECT_EQ(Cell(list, 0, List::kDkCol), "4.5");
}

TEST_F(StackupPageTest, FunctionAndColourPicks)
{
    CStackupEditorStackupPropPage page(m_editor);
    page.OnInitDialog(1000, 400);
    List& list = page.ListCtrl();
    ClickSelected(list, {1, 3}, List::kFunctionCol);
    ASSERT_TRUE(list.ChoiceListShown());
    EXPECT_EQ(list.ChoiceEntries().size(), 38u);
    // The list opens on the function the clicked row has now.
    EXPECT_EQ(list.ChoiceEntries()[static_cast<std::size_t>(list.ChoiceSelection())], "DIELCORE");
    // The entry is looked up by its text, so the test does not depend on where it stands among the
    // 38.
    list.PickChoice(static_cast<int>(std::find(list.ChoiceEntries().begin(), list.ChoiceEntries().end(), "DIELPREG") -
                                     list.ChoiceEntries().begin()));
    EXPECT_EQ(m_editor.data().rows[1]->layerFunction, ParseLayerFunction("DIELPREG"));
    EXPECT_EQ(m_editor.data().rows[3]->layerFunction, ParseLayerFunction("DIELPREG"));
    EXPECT_EQ(Cell(list, 3, List::kFunctionCol), "DIELPREG");

    ClickSelected(list, {2}, List::kColorCol);
    EXPECT_EQ(list.ChoiceEntries().back(), "<None>");
    // Index 11 is the "<None>" entry, preselected because the row has no colour yet. Picking it
    // further down sets the colour back to 0 and empties the cell.
    EXPECT_EQ(list.ChoiceSelection(), 11);
    list.PickChoice(2);
    EXPECT_EQ(m_editor.data().rows[2]->color, StringId("RED"));
    EXPECT_EQ(Cell(list, 2, List::kColorCol), "RED");
    ClickSelected(list, {2}, List::kColorCol);
    EXPECT_EQ(list.ChoiceSelection(), 2);
    EXPECT_TRUE(list.OnEscape());  // nothing applied
    EXPECT_EQ(m_editor.data().rows[2]->color, StringId("RED"));
    ClickSelected(list, {2}, List::kColorCol);
    list.PickChoice(11);
    EXPECT_EQ(m_editor.data().rows[2]->color, 0);
    EXPECT_EQ(Cell(list, 2, List::kColorCol), "");

    // Thickness hidden: the Function cell still opens the function list.
    page.ToggleStackupColumn(List::kThicknessCol);
    ClickSelected(list, {0}, List::kFunctionCol);
    EXPECT_TRUE(list.ChoiceListShown());
    EXPECT_EQ(list.ChoiceEntries().size(), 38u);
}

// The cases build on each other and have to run in this order: names added stay in the list, and
// the ticked box in the fourth case is what keeps the fifth from asking.
TEST_F(StackupPageTest, NewMaterialAsksOnceWhetherToSave)
{
    CStackupEditorStackupPropPage page(m_editor);
    page.OnInitDialog(1000, 400);
    List& list = page.ListCtrl();
    const std::string file = m_folder / "appdata/Stackup/Materials.txt";
    struct Case {
        const char* what;
        std::optional<std::string> typed;
        int answer;  // -1: no question expected
        bool check;
        std::string material;
        bool saved;
    };
    // A typed name is trimmed before it is looked up, so "  FR-4 " is found and raises no
    // question. Cancel refuses only the saving: the new name still goes onto the row and into the
    // list, but no file is written.
    const Case cases[] = {
        {"prompt cancelled", std::nullopt, -1, false, "", false},
        {"a known name", std::string("  FR-4 "), -1, false, "FR-4", false},
        {"new, Cancel", std::string("ROGERS"), 2, false, "ROGERS", false},
        {"new, Save and ticked", std::string("TEFLON"), 6, true, "TEFLON", true},
        {"new, not asked again", std::string("KAPTON"), -1, false, "KAPTON", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed for each case, so that a file found afterwards was written by that case.
        std::remove(file.c_str());
        // The port keeps messages from earlier cases, so only the growth in their number tells
        // whether a question came up.
        const std::size_t before = HeadlessUiPort().Messages().size();
        HeadlessUiPort().PushStringAnswer(c.typed);
        // An answer is queued only where a question is expected; a spare one would be left over
        // for a later case.
        if (c.answer >= 0)
            HeadlessUiPort().PushAnswer(c.answer, c.check);
        ClickSelected(list, {4}, List::kMaterialCol);
        ASSERT_TRUE(list.ChoiceListShown());
        EXPECT_EQ(list.ChoiceEntries().front(), "<New>");
        list.PickChoice(0);
        EXPECT_EQ(m_editor.data().rows[4]->material, c.material);
        const auto messages = HeadlessUiPort().Messages();
        EXPECT_EQ(messages.size(), before + (c.answer >= 0 ? 1u : 0u));
        if (c.answer >= 0) {
            EXPECT_EQ(messages.back().request.caption, "Confirm");
            EXPECT_EQ(messages.back().request.text, "The materials list has been modified, save changes?");
        }
        EXPECT_EQ(std::ifstream(file).good(), c.saved);
    }
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().prompt, "Add Material Type");
    // Three names were added. The cancelled prompt adds nothing and the known name is not entered
    // twice.
    EXPECT_EQ(StackupLists().materials,
              (std::vector<std::string>{"FR-4", "COPPER", "ROGERS", "TEFLON", "KAPTON"}));
}

TEST_F(StackupPageTest, ImpedanceOnlyOnCopperRowsWithDefinitions)
{
    CStackupEditorStackupPropPage page(m_editor);
    page.OnInitDialog(1000, 400);
    List& list = page.ListCtrl();
    // TOP is a copper row, so the missing definitions are the only thing that keeps the window
    // shut.
    ClickSelected(list, {0}, List::kImpedanceCol);
    EXPECT_EQ(m_assignment.shown, 0);  // no definitions

    auto* def = new CSUEImpDef;
    def->SetName(StringId("Z50"));
    m_editor.data().impDefs.push_back(def);
    ClickSelected(list, {1}, List::kImpedanceCol);
    EXPECT_EQ(m_assignment.shown, 0);  // a dielectric row
    const std::size_t menus = HeadlessUiPort().PopupMenus().size();
    // A dielectric row has no context menu in this column either, which shows as an unchanged
    // count of popup menus.
    list.OnRightClick(1, list.ListColumn(List::kImpedanceCol), false, false, 5, 5);
    EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), menus);

    // Two copper rows are selected but the window opens once, and the one row it ticks is applied
    // to both. The cell shows the definition's name with the reference layer in brackets: Z50
    // against GND, whose layer index 2 is what refLayer1 holds.
    ClickSelected(list, {0, 4}, List::kImpedanceCol);
    EXPECT_EQ(m_assignment.shown, 1);
    EXPECT_EQ(Cell(list, 0, List::kImpedanceCol), "Z50(GND)");
    EXPECT_EQ(Cell(list, 4, List::kImpedanceCol), "Z50(GND)");
    ASSERT_EQ(m_editor.data().rows[4]->impRefs.size(), 1u);
    EXPECT_EQ(m_editor.data().rows[4]->impRefs[0]->refLayer1, 2);

    // Taking out a definition's references empties the row's list as well as the cell text.
    page.RemoveDefinitionReferences(*def);
    EXPECT_EQ(Cell(list, 0, List::kImpedanceCol), "");
    EXPECT_TRUE(m_editor.data().rows[0]->impRefs.empty());
}

TEST_F(StackupPageTest, LineColourOfOneDielcoreRowRecoloursEvery)
{
    CStackupEditorStackupPropPage page(m_editor);
    page.OnInitDialog(1000, 400);
    List& list = page.ListCtrl();
    list.SelectOnly(1);
    list.RememberSelection();
    // Both answers are queued first: the menu choice opens the colour dialog, which then takes the
    // 3.
    HeadlessUiPort().PushMenuAnswer("Set Line Color");
    HeadlessUiPort().PushColorAnswer(3);
    list.OnRightClick(1, list.ListColumn(List::kFunctionCol), false, false, 5, 5);
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().Texts(),
              (std::vector<std::string>{"Set", "-", "Set Line Color", "Set Text Color"}));
    EXPECT_EQ(m_editor.data().rows[1]->LineColor(), ColorFromIndex(3));
    // Row 3 was not selected. It changes because it has the same function as row 1, while TOP,
    // with another function, keeps its colour.
    EXPECT_EQ(m_editor.data().rows[3]->LineColor(), ColorFromIndex(3));
    EXPECT_NE(m_editor.data().rows[0]->LineColor(), ColorFromIndex(3));
    // One pick counts once, although it recoloured two rows.
    EXPECT_EQ(page.ColorGeneration(), 1);
    // Other columns: Material and Color "Set", Layer no menu.
    const std::size_t menus = HeadlessUiPort().PopupMenus().size();
    list.OnRightClick(1, list.ListColumn(List::kLayerCol), false, false, 5, 5);
    EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), menus);
    list.OnRightClick(1, list.ListColumn(List::kMaterialCol), false, false, 5, 5);
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().Texts(), (std::vector<std::string>{"Set"}));
}

TEST_F(StackupPageTest, HiddenColumnsComeBackAtTheRightEndAndAreKeptOnCommit)
{
    {
        CStackupEditorStackupPropPage page(m_editor);
        page.OnInitDialog(1000, 400);
        List& list = page.ListCtrl();
        // Starts at 1 to leave the Layer column, which cannot be hidden.
        for (int c = 1; c < List::kStackupColumns; ++c)
            page.ToggleStackupColumn(c);
        EXPECT_EQ(list.ColumnCount(), 1);
        page.ToggleStackupColumn(0);  // the Layer column stays
        EXPECT_EQ(list.ColumnCount(), 1);
        // Df is shown again before Thickness, the reverse of their table order, so the display
        // order can be told apart from the table order below.
        page.ToggleStackupColumn(List::kDfCol);
        page.ToggleStackupColumn(List::kThicknessCol);
        ASSERT_EQ(list.ColumnCount(), 3);
        // Shown in table order, displayed Layer, Df, Thickness.
        EXPECT_EQ(list.Column(list.ColumnOrder()[1]).title, "Df");
        EXPECT_EQ(list.Column(list.ColumnOrder()[2]).title, "Thickness");
        EXPECT_EQ(Cell(list, 1, List::kDfCol), "0.035");
        EXPECT_EQ(list.ColumnWidth(list.ListColumn(List::kDfCol)), 50);  // gave up half its width to Thickness
        HeadlessUiPort().PushMenuAnswer("Options");
        page.HeaderMenu(0, 0);
        const auto texts = HeadlessUiPort().PopupMenus().back().Texts();
        EXPECT_EQ(texts[0], "Options");
        EXPECT_EQ(texts[1], "  Display Df/Dk values for conductor layers");
        EXPECT_EQ(texts[2], "Column Display");
        EXPECT_EQ(texts.size(), 11u);
        // The answer is given without the two leading spaces that the menu text has.
        HeadlessUiPort().PushMenuAnswer("Display Df/Dk values for conductor layers");
        page.HeaderMenu(0, 0);
        EXPECT_FALSE(list.showDfDkOnConductors);
        // Commit is what writes the settings to the profile. The page is destroyed at the end of
        // this block, so the checks that follow rest on the stored values alone.
        EXPECT_TRUE(page.CommitPage());
    }
    // A bit for each hidden column: 2, 3, 4, 5, 6 and 8 give 4 + 8 + 16 + 32 + 64 + 256 = 380.
    EXPECT_EQ(ProfileGetString(kStackupEditorSection, "Hidden Columns"), "380");  // all but 0, 1, 7
    EXPECT_EQ(ProfileGetString(kStackupEditorSection, "DfDkOnConductor"), "0");
    CStackupEditorStackupPropPage again(m_editor);
    again.OnInitDialog(1000, 400);
    List& list = again.ListCtrl();
    ASSERT_EQ(list.ColumnCount(), 3);
    // The display order is kept along with the hidden columns; otherwise Thickness would come
    // before Df again.
    EXPECT_EQ(list.Column(list.ColumnOrder()[1]).title, "Df");
    EXPECT_FALSE(list.showDfDkOnConductors);
    // A kept text that is no number gives the defaults.
    ProfilePutString(kStackupEditorSection, "Hidden Columns", "lots");
    // The option is stored as 0 when it is off. The 9 put here reads as on.
    ProfilePutString(kStackupEditorSection, "DfDkOnConductor", "9");
    CStackupEditorStackupPropPage third(m_editor);
    third.OnInitDialog(1000, 400);
    EXPECT_EQ(third.ListCtrl().ColumnCount(), 9);
    EXPECT_TRUE(third.ListCtrl().showDfDkOnConductors);
}

// The row is made on its own and not loaded into the editor data, so it has no place in a lane and
// gets no marks.
TEST_F(StackupPageTest, DrillMarksOnlyForRowsInALane)
{
    CStackupEditorStackupPropPage page(m_editor);
    CSUEStackupData loose;
    EXPECT_TRUE(page.DrillSpanMarks(loose, CRect(0, 0, 100, 20)).empty());
}

}  // namespace
