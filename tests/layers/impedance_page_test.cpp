// The editor's "Impedance" page: a row per definition, edits renaming a definition the layers
// use (the "Stackup" page's cells follow), delete taking the references along, sorting with empty
// cells last, the length unit menu, the definitions file saved without duplicates and loaded
// without them, and the question about definitions no layer uses.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/ImpedancePage.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "layers/StackupEditor.h"
#include "layers/StackupFiles.h"
#include "platform/Paths.h"

using namespace pxdb;
using ImpList = CImpedancePageListCtrl;

namespace {

// "Set Value" answered with 50 Ohms.
class CFiftyOhms final : public IStackupEditorWindow {
public:
    bool ShowStackupEditor(CStackupEditorDlg&) override { return false; }
    // Plays the user at the box: the text is typed, the edit box loses focus, then OK is pressed,
    // in that order, so the typed text has passed through the kill-focus handler by the time OnOK
    // runs. The title is taken first, for the test to check afterwards.
    bool ShowSetValue(CStackupEditorSetValueDlg& dialog) override
    {
        title = dialog.Title();
        dialog.valueText = "50";
        dialog.OnValueKillFocus();
        dialog.OnOK();
        return true;
    }
    std::string title;
};

class ImpedancePageTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // With no site folder and application data pointed into the fixture's folder, paths built
        // from these two options stay away from the user's own files.
        Options().folders.site.clear();
        Options().folders.appData = m_folder / "appdata";
        MakeFolders(m_folder / "appdata/Stackup");
        CLayerTable* t = NewTable();
        SetCurrentLayerTable(t);
        const char* names[] = {"TOP", "CORE1", "GND", "CORE2", "BOT"};
        const int types[] = {LT_TOP, LT_INSULATOR, LT_PLANE_NEG, LT_INSULATOR, LT_BOTTOM};
        // The types are wiped first so that just the five layers set up below have one; a layer
        // past the fifth stays LT_UNDEFINED.
        for (int i = 0; i < t->GetCount(); ++i)
            t->GetLayer(i)->Type = LT_UNDEFINED;
        auto* st = new CStackup("Board", 62000, 0, 0, kMeasuredLaminate, nullptr);
        SetDesignStackup(st);
        auto* g = new CStackupGroup("G", 0, 0, 0, nullptr);
        st->groups.AddTail(g);
        // Table layer and stackup layer get the same name, and the stackup side counts from 1: at
        // n = 2 the table's layer 2 becomes GND with LT_PLANE_NEG, and its stackup layer gets 3000
        // and 3.
        for (int n = 0; n < 5; ++n) {
            t->GetLayer(n)->SetLyrName(names[n]);
            t->GetLayer(n)->Type = types[n];
            g->layers.AddTail(new CStackupLayer(names[n], 1000 * (n + 1), 0, 0, n + 1, nullptr));
        }
        // Made after the layer table and the design stackup are in place. The tests put references
        // into rows[0] without creating a row themselves, so the rows have to exist once this
        // set-up is done.
        m_data = std::make_unique<CStackupEditorData>();
        m_data->reqSetNames = {StringId("STD"), StringId("DES"), StringId("COMP"), StringId("INFO")};
        m_data->Load();
        SetStackupEditorWindow(&m_setValue);
    }
    void TearDown() override
    {
        // The window and the dialog both point at things the fixture owns: the registered window
        // is a member, and the dialog was built on m_data.get(). So the window is taken out first,
        // then the dialog goes, and the data last.
        SetStackupEditorWindow(nullptr);
        m_dialog.reset();
        m_data.reset();
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    // A definition of `ohms` with lengths in mm; the name made as the page makes it.
    CSUEImpDef* AddDef(int transmission, int ohms, double widthMM, std::string comment = "")
    {
        auto* d = new CSUEImpDef();
        d->transmission = transmission;
        d->impedance = SUEValue(ohms, 10, 10, true, {SUE_INTEGER}, true);
        // Lengths are held at 100000 to the millimetre, so 0.1 becomes 10000 and 0.254 becomes
        // 25400.
        d->lineWidth.SetValue(widthMM * 100000, SUE_MM);
        d->lineWidth.SetType(SUE_MM);
        d->comment = std::move(comment);
        std::vector<CSUEStackupData*> none;
        // MakeName runs before the definition joins the list, so the list it is given holds just
        // the earlier ones. The rows are passed empty because no layer refers to the new
        // definition yet.
        d->MakeName(m_data->impDefs, none);
        // The list holds plain pointers, so emptying it by hand means deleting each element before
        // clear().
        m_data->impDefs.push_back(d);
        return d;
    }
    // May be called again within a test: the old dialog is replaced while m_data lives on, which
    // is how the tests show newly added definitions or check what survives a reopening. Page and
    // list references taken before the call are no longer valid after it.
    void Open()
    {
        m_dialog = std::make_unique<CStackupEditorDlg>(m_data.get());
        m_dialog->OnInitDialog(1000, 400);
    }
    ImpList& List() { return m_dialog->ImpedancePage()->ListCtrl(); }
    CStackupEditorImpedancePropPage& Page() { return *m_dialog->ImpedancePage(); }
    // Builds the selection from scratch (row -1 selects nothing), has the list remember it, and
    // then clicks the first of the rows. `rows` must hold at least one row, because front() is
    // taken from it.
    static void ClickSelected(CBaseListCtrl& list, std::vector<int> rows, int column)
    {
        list.SelectOnly(-1);
        for (int r : rows)
            list.SetSelected(r, true);
        list.RememberSelection();
        list.OnClick(rows.front(), column, false, false);
    }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> out;
        for (int r = 0; r < List().RowCount(); ++r)
            out.push_back(List().CellText(r, column));
        return out;
    }
    // The column constant is not used as a list position directly; ListColumn translates it to the
    // place the column has in the list.
    std::string StackupImpedanceCell(int row)
    {
        CStackupPageListCtrl& s = m_dialog->StackupPage()->ListCtrl();
        return s.CellText(row, s.ListColumn(CStackupPageListCtrl::kImpedanceCol));
    }
    std::unique_ptr<CStackupEditorData> m_data;
    std::unique_ptr<CStackupEditorDlg> m_dialog;
    CFiftyOhms m_setValue;
};

TEST_F(ImpedancePageTest, ColumnsRowsAndTheTab)
{
    AddDef(1, 50, 0.1, "signal");
    Open();
    EXPECT_EQ(m_dialog->Tabs(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m_dialog->TabText(1), "Impedance");
    ASSERT_EQ(List().ColumnCount(), 8);
    EXPECT_EQ(List().Column(1).title, "Transmission\nType");
    EXPECT_EQ(List().Column(4).title, "Line\nWidth\nMM");
    EXPECT_EQ(List().Column(5).title, "Differential\nPair Spacing\nMM");
    // The tallest titles decide the height: "Line\nWidth\nMM" takes three lines,
    // "Transmission\nType" only two.
    EXPECT_EQ(List().HeaderLines(), 3);
    ASSERT_EQ(List().RowCount(), 1);
    EXPECT_EQ(List().CellText(0, ImpList::kTransmissionCol), "SINGLE_ENDED");
    EXPECT_EQ(List().CellText(0, ImpList::kStructureCol), "OTHER");
    EXPECT_EQ(List().CellText(0, ImpList::kLineWidthCol), "0.10");
    EXPECT_EQ(List().CellText(0, ImpList::kCommentCol), "signal");
}

TEST_F(ImpedancePageTest, ChangesRenameTheDefinitionOnTheLayersThatUseIt)
{
    CSUEImpDef* d = AddDef(1, 50, 0.1);
    // A layer refers to a definition by its name, not by pointer. A rename therefore has to be
    // carried over to the references, or the layer would go on naming a definition that no longer
    // exists.
    m_data->rows[0]->impRefs.push_back(std::make_unique<CSUEImpRef>(d->name));
    Open();
    const std::string before = List().CellText(0, ImpList::kNameCol);
    EXPECT_EQ(StackupImpedanceCell(0), before);

    // Only the comment: the name stays.
    ClickSelected(List(), {0}, ImpList::kCommentCol);
    ASSERT_TRUE(List().EditBoxOpen());
    List().SetEditBoxText("clock");
    List().CommitCellEdit();
    EXPECT_EQ(d->comment, "clock");
    EXPECT_EQ(List().CellText(0, ImpList::kNameCol), before);

    // Another transmission: a new name, on the layer too.
    ClickSelected(List(), {0}, ImpList::kTransmissionCol);
    ASSERT_TRUE(List().ChoiceListShown());
    EXPECT_EQ(List().ChoiceEntries(),
              (std::vector<std::string>{"OTHER", "SINGLE_ENDED", "EDGE_COUPLED", "BROADSIDE_COUPLED"}));
    // The entries stand in the order of the transmission values, so the index is the value: 1 is
    // SINGLE_ENDED, and picking entry 2 below stores 2, EDGE_COUPLED.
    EXPECT_EQ(List().ChoiceSelection(), 1);
    List().PickChoice(2);
    EXPECT_EQ(d->transmission, 2);
    const std::string after = List().CellText(0, ImpList::kNameCol);
    EXPECT_NE(after, before);
    // The name is kept as a string id, so the cell is compared with the text behind the id and not
    // with the id itself.
    EXPECT_EQ(after, StringPtr(d->name));
    EXPECT_EQ(StackupImpedanceCell(0), after);

    // A length typed: renamed again; the impedance through "Set Value".
    ClickSelected(List(), {0}, ImpList::kLineWidthCol);
    List().SetEditBoxText("0.2");
    List().CommitCellEdit();
    EXPECT_EQ(List().CellText(0, ImpList::kLineWidthCol), "0.20");
    EXPECT_EQ(StackupImpedanceCell(0), StringPtr(d->name));
    ClickSelected(List(), {0}, ImpList::kImpedanceCol);
    EXPECT_EQ(m_setValue.title, "Set Impedance Value");
    EXPECT_DOUBLE_EQ(d->impedance.Value(), 50);

    // Deleted: gone from the layer as well.
    List().SelectOnly(0);
    // Delete works on the selected rows, hence the SelectOnly just before. From here on the checks
    // go through the lists and leave `d` alone.
    Page().OnDelete();
    EXPECT_TRUE(m_data->impDefs.empty());
    EXPECT_TRUE(m_data->rows[0]->impRefs.empty());
    EXPECT_EQ(StackupImpedanceCell(0), "");
    EXPECT_EQ(List().RowCount(), 0);
}

TEST_F(ImpedancePageTest, SortingKeepsEmptyCellsLast)
{
    AddDef(1, 40, 0.3, "b");
    AddDef(2, 60, 0.1, "");
    AddDef(3, 50, 0.2, "a");
    Open();
    struct Case {
        int column;
        std::vector<std::string> comments;
    };
    // The clicks build on each other, so the order of the cases matters: a first click on a column
    // sorts upwards, a second one downwards. The row without a comment stays last in both comment
    // sorts, but by line width it counts with its 0.1 and comes first going up.
    const Case cases[] = {
        {ImpList::kCommentCol, {"a", "b", ""}},
        {ImpList::kCommentCol, {"b", "a", ""}},
        {ImpList::kLineWidthCol, {"", "a", "b"}},
        {ImpList::kLineWidthCol, {"b", "a", ""}},
        {ImpList::kImpedanceCol, {"b", "a", ""}},
    };
    for (const Case& c : cases) {
        Page().HeaderClick(c.column);
        EXPECT_EQ(Column(ImpList::kCommentCol), c.comments) << c.column;
        // The sort is the kept order.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(m_data->impDefs[static_cast<std::size_t>(r)]->comment, c.comments[static_cast<std::size_t>(r)]);
    }
    EXPECT_EQ(CompareDefinitionTexts(ImpList::kNameCol, "", "", true), 0);
    EXPECT_EQ(CompareDefinitionTexts(ImpList::kNameCol, "", "x", true), 1);
    // Lengths compare as numbers, so "0.1" and "0.10" are equal although the texts differ.
    EXPECT_EQ(CompareDefinitionTexts(ImpList::kLineWidthCol, "0.1", "0.10", false), 0);
}

TEST_F(ImpedancePageTest, TheUnitMenuConvertsTheLengths)
{
    AddDef(1, 50, 0.254);
    Open();
    // The answer is queued before the click, because the menu is answered while the right click is
    // being handled.
    HeadlessUiPort().PushMenuAnswer("Mils");
    Page().HeaderRightClick(ImpList::kLineWidthCol, 10, 10);
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    ASSERT_EQ(menus.back().entries.size(), 5u);
    EXPECT_EQ(menus.back().entries[0].text, "MM");
    // The menu was recorded as it was shown, before the choice took effect, so MM still carries
    // the check mark although the page is in mils by now.
    EXPECT_TRUE(menus.back().entries[0].checked);
    EXPECT_EQ(Page().LengthUnit(), SUE_MILS);
    EXPECT_EQ(List().Column(4).title, "Line\nWidth\nMils");
    EXPECT_EQ(List().Column(6).title, "Coplanar\nSpacing\nMils");
    // 0.254 mm is exactly 10 mils.
    EXPECT_EQ(List().CellText(0, ImpList::kLineWidthCol), "10.00");
    // One unit serves all the length columns: the click was on the line width, yet the coplanar
    // spacing, which AddDef never set, changes over too.
    EXPECT_EQ(m_data->impDefs[0]->coplanarSpacing.Type(), SUE_MILS);
    // Reopened: the unit most lengths use.
    Open();
    EXPECT_EQ(Page().LengthUnit(), SUE_MILS);
    // No menu over the other columns.
    const std::size_t shown = HeadlessUiPort().PopupMenus().size();
    Page().HeaderRightClick(ImpList::kNameCol, 10, 10);
    EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), shown);
}

TEST_F(ImpedancePageTest, AddMakesTheDefaultDefinition)
{
    Open();
    Page().OnAdd();
    ASSERT_EQ(m_data->impDefs.size(), 1u);
    const CSUEImpDef* d = m_data->impDefs[0];
    EXPECT_EQ(d->transmission, 0);
    EXPECT_EQ(d->structure, 0);
    EXPECT_DOUBLE_EQ(d->impedance.Value(), 10);
    EXPECT_TRUE(d->impedance.IsPercent());
    EXPECT_DOUBLE_EQ(d->impedance.TolPlus(), 10);
    // 10000 is 0.1 mm at 100000 to the millimetre.
    EXPECT_DOUBLE_EQ(d->lineWidth.Value(), 10000);
    EXPECT_EQ(d->lineWidth.Type(), SUE_MM);
    // Id 0 would mean no name; a new definition has to have one from the start, since layers refer
    // to it by name.
    EXPECT_NE(d->name, 0u);
    EXPECT_EQ(List().SelectedRows(), (std::vector<int>{0}));
}

TEST_F(ImpedancePageTest, SaveDropsDuplicatesAndLoadSkipsKnownOnes)
{
    Open();
    const std::string file = m_folder / "defs.txt";
    // With an empty list the page stops at the message, so no file answer is queued for this call.
    Page().OnSave();
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "No impedance definitions exist, nothing to save.");

    // Two like definitions and a different one: of the 3, one is ignored as a duplicate and 2 are
    // written.
    AddDef(1, 50, 0.1);
    AddDef(1, 50, 0.1);
    AddDef(2, 90, 0.2);
    Open();
    HeadlessUiPort().PushFileAnswer(file);
    Page().OnSave();
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Save Impedance Definition File");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Note");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "Saved 2 of 3 impedance definitions in " + file + ", ignored 1 duplicate definition.");

    // Every definition of the file is there already.
    HeadlessUiPort().PushFileAnswer(file);
    Page().OnLoad();
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Load Impedance Definition File");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "Read 2 definitions from " + file + ", all were duplicates of exising definitions and were ignored.");
    // Still 3: the duplicate was left out of the file only, and neither saving nor loading removes
    // it from the list.
    EXPECT_EQ(m_data->impDefs.size(), 3u);

    // Into an empty list: both new, no box.
    for (CSUEImpDef* d : m_data->impDefs)
        delete d;
    m_data->impDefs.clear();
    Open();
    // Messages pile up over the whole test, so the count is taken just before the load and
    // compared after it.
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    HeadlessUiPort().PushFileAnswer(file);
    Page().OnLoad();
    EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
    EXPECT_EQ(List().RowCount(), 2);
}

TEST_F(ImpedancePageTest, OkAsksAboutDefinitionsNoLayerUses)
{
    CSUEImpDef* used = AddDef(1, 50, 0.1);
    AddDef(2, 60, 0.1);
    AddDef(3, 70, 0.1);
    m_data->rows[0]->impRefs.push_back(std::make_unique<CSUEImpRef>(used->name));
    Open();
    const std::string question = "There are 2 unreferenced impedence definitions which will be lost. Have you assigned "
                                 "Controlled Impedance to your Layers in the main Stackup tab?";
    // Cancel keeps the editor open and the definitions in place; the same question is answered
    // with OK below, and then the dialog accepts.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(m_dialog->OnOK(0, 0, 800, 500));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, question);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(m_dialog->OnOK(0, 0, 800, 500));

    // Looks for an unused definition by pointer, so the test does not depend on the order in which
    // the page lists them.
    for (int r = 0; r < List().RowCount(); ++r)
        if (List().Def(r) != used) {
            Page().SelectDefinitionRow(List().Def(r));
            break;
        }
    Page().OnDelete();
    // Two are left, the used one and one without a reference, so the question now takes its
    // singular form. CommitPage asks it by itself, without the dialog's OnOK.
    ASSERT_EQ(m_data->impDefs.size(), 2u);
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(Page().CommitPage());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "There is 1 unreferenced impedence definition which will be lost. Have you assigned Controlled Impedance "
              "to your Layers in the main Stackup tab?");
}

}  // namespace
