// Mill tab definitions: their operations, ".tab" files and the "Mill Path Tab Setup" model on a
// real NC layer with mill paths that use them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/MillTabDialog.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Each call converts to a whole number of database units by itself, so a sum of converted lengths
// can differ by a unit or so from the converted sum. Tests that compare derived lengths therefore
// allow a small tolerance.
int TabInches(double v) { return ToDbUnits(v, false, kUnitInch); }

// Stands in for the undo recorder so that a test can tell how often the undo history was dropped;
// the other calls keep the base class behaviour.
class CResetCounter : public CNullUndoRecorder {
public:
    void ResetUndo() override { ++resets; }
    int resets = 0;
};

// Sets up a design with one NC layer behind the global service pointers. A test defines tabs in
// m_table, places a use with RoutWithTab, then drives a CMillTabDialog without a window. The
// dialog edits its own list, and OnOK carries that list into the table. Answers to message boxes
// are queued in the headless UI port before the call that asks, and Texts reads back what was
// shown.
class MillTabDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        // The recorder and the tool library are members of the fixture but are registered
        // globally, so TearDown has to take these pointers back before the fixture object is
        // destroyed.
        SetUndoRecorder(&m_undo);
        SetNcTools(&m_library);
        HeadlessUiPort().Clear();
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_layer = m_table->GetLayer(0);
        m_layer->Type = LT_NC;
        CNCToolTable* tools = m_table->NewNCToolTable("Mill", 0);
        ASSERT_NE(tools, nullptr);
        // Tool 9 is the number RoutWithTab gives its path, so the two must stay in step; its 0.093
        // inch diameter is the cutter size behind the lengths the tests expect.
        tools->AddSimpleTool(9, 0, TabInches(0.093), 0, 0);
        m_layer->SetNCToolTable(tools);
    }
    void TearDown() override
    {
        // The table goes while the services are still registered, so that nothing destroyed along
        // with it can meet a null service pointer.
        m_table.reset();
        HeadlessUiPort().Clear();
        ResetSession();
        SetUndoRecorder(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
    }
    // Returns the definition held by the table, so a test can set more fields through the pointer.
    // Set them before building a dialog, because the dialog works on its own list.
    CMillTab* Define(const char* name, int kind)
    {
        auto tab = std::make_unique<CMillTab>(kind);
        tab->Name = StringId(name);
        CMillTab* raw = tab.get();
        // Ownership passes to the table here. The name is read through raw afterwards, which
        // depends on the table keeping this same object.
        m_table->AddMillTab(std::move(tab));
        return m_table->FindMillTab(raw->Name);
    }
    // A straight rout of four inches with a tab of the definition one inch from its start.
    CDbMillPath* RoutWithTab(const char* name)
    {
        CDbMillPath made(TPt<int>(0, 0), TPt<int>(TabInches(4), 0), 9);
        // The use refers to its definition by the string id of the name, not by a pointer, so
        // renaming or deleting a definition does not by itself touch the paths.
        MillPathOf(&made)->InsertAt(1, new CMPTab(TPt<int>(TabInches(1), 0), StringId(name)));
        // EXPECT is used because a fatal gtest assertion returns without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE(m_layer->AddItem(&made, 0x2, false, false));
        // The local path ends with this call, so callers get the item held by the layer.
        return static_cast<CDbMillPath*>(m_layer->GetLastItem());
    }
    // Message box texts in the order they were shown. Prompts for a name are not among them; those
    // are read from StringDialogs().
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // Turns a name into the row number that Select expects, comparing case exactly; -1 means the
    // dialog has no such tab.
    int Index(const CMillTabDialog& d, const char* name) const
    {
        for (size_t i = 0; i < d.Tabs().size(); ++i)
            if (d.TabName(static_cast<int>(i)) == name)
                return static_cast<int>(i);
        return -1;
    }

    pxtest::TempFolder m_folder{"milltabdialog"};
    CResetCounter m_undo;
    CNcToolLibrary m_library;
    // Declared before m_table because the table is handed a raw pointer to it: members are
    // destroyed in reverse order, so the table still goes first if TearDown did not drop it.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    // Belongs to m_table and is no longer valid once TearDown has reset the table.
    CLayer* m_layer = nullptr;
};

// Validate drops a feature whose numbers make it impossible and fills in sizes that have a
// default, so a definition never keeps a stitched or crown kind without the data for it.
TEST_F(MillTabDialogTest, ValidateMendsWhatTheMacroLanguageLeftUnset)
{
    struct Case {
        int kind;
        int size, perfSize, perfSpace, perfCount, leg;
        int wantKind;
    };
    // No perforations removes the stitching and no leg removes the crown, each on its own: a
    // stitched crown with count 0 and leg 5 becomes a plain crown, while count 3 and leg 0 leaves
    // a stitched break. Zero perforation size and space do not change the kind, because they get
    // defaults.
    const Case cases[] = {
        {TAB_BREAK, 0, 1, 1, 1, 1, TAB_BREAK},
        {TAB_STITCHED_BREAK, 100, 0, 0, 3, 1, TAB_STITCHED_BREAK},
        {TAB_STITCHED_BREAK, 100, 1, 1, 0, 1, TAB_BREAK},
        {TAB_STITCHED_CROWN_BREAK, 100, 1, 1, 0, 5, TAB_CROWN_BREAK},
        {TAB_STITCHED_CROWN_BREAK, 100, 1, 1, 3, 0, TAB_STITCHED_BREAK},
        {TAB_CROWN_BREAK, 100, 1, 1, 3, 0, TAB_BREAK},
    };
    for (const Case& c : cases) {
        CMillTab t(c.kind);
        t.Size = c.size;
        t.PerfSize = c.perfSize;
        t.PerfSpace = c.perfSpace;
        t.PerfCount = c.perfCount;
        t.LegLength = c.leg;
        t.Validate();
        EXPECT_EQ(t.Type, c.wantKind) << c.kind;
        EXPECT_GT(t.Size, 0);
        if (c.perfSize == 0) {
            EXPECT_EQ(t.PerfSize, TabInches(0.025));
            EXPECT_EQ(t.PerfSpace, TabInches(0.025));
        }
    }
    CMillTab plain(TAB_BREAK);
    // A negative size counts as unset just as zero does, and becomes 0.093 inch.
    plain.Size = -5;
    plain.Validate();
    EXPECT_EQ(plain.Size, TabInches(0.093));
}

// A size follows the perforation settings as long as it is calculated. Once SizeFixed is set, the
// setters change their own field and leave Size alone.
TEST_F(MillTabDialogTest, SettersRecalculateOnlyACalculatedSize)
{
    CMillTab t(TAB_STITCHED_BREAK);
    const int before = t.Size;
    t.SetPerfCount(5);
    EXPECT_GT(t.Size, before);
    t.SizeFixed = true;
    const int fixed = t.Size;
    t.SetPerfCount(2);
    EXPECT_EQ(t.Size, fixed);
    CMillTab b(TAB_BREAK);
    b.Size = 77;
    // A plain break has no perforations to calculate from, so the arbitrary 77 survives. Switching
    // to a stitched kind replaces it with the size calculated for a 0.093 inch cutter.
    b.SetType(TAB_BREAK);
    EXPECT_EQ(b.Size, 77);
    b.SetType(TAB_STITCHED_BREAK);
    EXPECT_EQ(b.Size, b.CalculatedSize(TabInches(0.093)));
}

// A definition counts as used when a path on the layer carries a tab with its name, so the idle
// one stays unused although it is in the same table.
TEST_F(MillTabDialogTest, UsesAndPerforationTool)
{
    CMillTab* used = Define("Used", TAB_STITCHED_BREAK);
    CMillTab* idle = Define("Idle", TAB_BREAK);
    RoutWithTab("Used");
    EXPECT_TRUE(used->UsedOnLayer(*m_layer));
    EXPECT_TRUE(used->UsedAnywhere(*m_table));
    EXPECT_FALSE(idle->UsedAnywhere(*m_table));
    // The last argument permits adding a tool. Without it a failed search gives -1 and leaves the
    // tool table as it was; with it the new tool's number comes back, and a later plain search
    // must find that same number.
    EXPECT_EQ(used->FindPerforationTool(*m_layer, NC_USAGE_BOTH, false), -1);
    const int added = used->FindPerforationTool(*m_layer, NC_USAGE_BOTH, true);
    EXPECT_GT(added, 0);
    EXPECT_EQ(used->FindPerforationTool(*m_layer, NC_USAGE_BOTH, false), added);
}

// The three definitions differ in kind, side, size mode and angle, so that a field lost or swapped
// on the way through the file shows up in the comparison.
TEST_F(MillTabDialogTest, SavedTabsLoadBackInOrder)
{
    CMillTab* a = Define("Zeta", TAB_STITCHED_CROWN_BREAK);
    // Angles are held in thousandths of a degree, so this is -45.5 degrees and tests both the sign
    // and the fraction.
    a->LegAngle = -45500;
    a->SizeFixed = true;
    Define("alpha", TAB_BREAK)->SizeVariable = true;
    Define("Mid", TAB_DOUBLE_STITCHED_BREAK)->Side = 1;
    CMillTabDialog first(*m_table);
    const std::string path = m_folder.Path() + "/defs.tab";
    ASSERT_TRUE(first.SaveTabsTo(path));

    // Loading into a table with no tabs keeps the duplicate name question from coming up, which
    // the final check on Texts confirms.
    CLayerTable empty(m_apertures.get());
    CMillTabDialog second(empty);
    ASSERT_TRUE(second.LoadTabsFrom(path));
    ASSERT_EQ(second.Tabs().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const CMillTab& x = *first.Tabs()[i];
        const CMillTab& y = *second.Tabs()[i];
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_TRUE(x.IsEqual(y)) << i;
        EXPECT_EQ(x.ToText(), y.ToText());
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MillTabDialogTest, TabFileLines)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Lines before a $Mill header are ignored. The header and the Tab keyword match in any case, a
    // comma may follow the keyword, and a tab line after $End is still read. An empty kind, an
    // empty name, an unknown kind, too few fields or the word "Tabs" each make a line drop out
    // without stopping the read.
    const Case cases[] = {
        {"\tTab\t\"Break\" \"A\" Left 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\n", {}},
        {"junk\n$mill\n tab,\"Break\" \"A\" Left 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\n$End\n"
         "TAB \"Crown Break\" \"B\" Right 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\n",
         {"A", "B"}},
        {"$Mill\nTab \"\" \"A\" Left 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\nTab \"Break\" \"\" Left 5b5c 9ec 3 9ec 1f0 "
         "3e0c 90 N N\nTab \"Nope\" \"C\" Left 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\nTab \"Break\" \"D\" Left 5b5c\n"
         "Tabs \"Break\" \"E\" Left 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\n",
         {}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        size_t pos = 0;
        // Hands out one line per call without its newline, and false at the end. For "ab\n" the
        // first call gives "ab" and moves pos to 3, the text's size, so no empty last line
        // follows; a last line without a newline is still delivered.
        auto next = [&](std::string& line) {
            if (pos >= text.size())
                return false;
            size_t e = text.find('\n', pos);
            if (e == std::string::npos)
                e = text.size();
            line = text.substr(pos, e - pos);
            pos = e + 1;
            return true;
        };
        std::vector<std::string> names;
        for (const auto& t : ReadMillTabLines(next, nullptr, nullptr))
            names.push_back(StringPtr(t->Name));
        EXPECT_EQ(names, c.names) << c.text;
    }
}

// Names clash regardless of case, so "TAB1" meets the existing "Tab1". Yes skips the duplicate and
// reads on, giving Tab1 and New; No stops there and leaves Tab1 alone. The load reports success
// either way.
TEST_F(MillTabDialogTest, DuplicateNamesWhileLoadingAskTheUser)
{
    Define("Tab1", TAB_BREAK);
    const std::string path = m_folder.Path() + "/dup.tab";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the dialog reads it.
    std::ofstream(path) << "$Mill\n\tTab\t\"Break\" \"TAB1\" Left 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\n"
                           "\tTab\t\"Break\" \"New\" Left 5b5c 9ec 3 9ec 1f0 3e0c 90 N N\n$End\n";
    for (const int answer : {IdYes, IdNo}) {
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(answer);
        // A new dialog in each pass starts again from the table's single tab, because loaded tabs
        // stay in the dialog until OnOK.
        CMillTabDialog d(*m_table);
        ASSERT_TRUE(d.LoadTabsFrom(path));
        EXPECT_EQ(d.Tabs().size(), answer == IdYes ? 2u : 1u);
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_EQ(Texts()[0], "A Tab named \"TAB1\" already exists.\nContinue loading?");
    }
    CMillTabDialog d(*m_table);
    EXPECT_FALSE(d.LoadTabsFrom(m_folder.Path() + "/missing.tab"));
    EXPECT_FALSE(d.SaveTabsTo(m_folder.Path() + "/no/such/folder/x.tab"));
    EXPECT_EQ(Texts().back(), "Can't open " + m_folder.Path() + "/no/such/folder/x.tab");
}

// A plain break shows three rows, a stitched crown nine. With a variable size the number of
// perforations follows from the length, so that row reads "Variable" too.
TEST_F(MillTabDialogTest, TreeRowsFollowTheKind)
{
    Define("B", TAB_BREAK);
    Define("S", TAB_STITCHED_CROWN_BREAK)->SizeVariable = true;
    CMillTabDialog d(*m_table);
    std::vector<std::string> labels;
    for (const auto& r : d.Rows(0))
        labels.push_back(r.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Type", "Side", "Size"}));
    labels.clear();
    for (const auto& r : d.Rows(1))
        labels.push_back(r.label + "=" + r.value);
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(labels[0], "Type=Stitched Crown Break");
    EXPECT_EQ(labels[1], "Side=Left");
    EXPECT_EQ(labels[2], "Size=Variable");
    EXPECT_EQ(labels[3], "Number of Perforations=Variable");
    EXPECT_EQ(labels[8], "Exit/Entry Angle (-90 : +180)=90");
    // rfind with position 0 matches at the start of the text alone, so the check covers the mode
    // and leaves the formatted length open.
    EXPECT_EQ(d.RowValue(0, CMillTabDialog::kRowSize).rfind("Fixed: ", 0), 0u);
}

// An edit goes through ClickValue, then ChooseEntry or SetEditText, then ApplyEditor or
// CancelEditor. Choosing a list entry takes effect at once, except "<Edit>", which swaps the list
// for an edit box that still has to be applied.
TEST_F(MillTabDialogTest, EditingCells)
{
    Define("S", TAB_STITCHED_BREAK);
    CMillTabDialog d(*m_table);
    EXPECT_EQ(d.RowValue(0, CMillTabDialog::kRowSize).rfind("Calculated: ", 0), 0u);
    // The size list: "<Edit>" opens an edit box with the size.
    ASSERT_TRUE(d.ClickValue(0, CMillTabDialog::kRowSize));
    EXPECT_EQ(d.CurrentEditor().choices, (std::vector<std::string>{"Variable", "Calculate", "<Edit>"}));
    EXPECT_EQ(d.CurrentEditor().selected, 1);
    d.ChooseEntry(2);
    ASSERT_EQ(d.CurrentEditor().kind, CMillTabDialog::Editor::Edit);
    d.SetEditText("0.5");
    d.ApplyEditor();
    EXPECT_TRUE(d.Tabs()[0]->SizeFixed);
    EXPECT_EQ(d.Tabs()[0]->Size, TabInches(0.5));
    // Esc leaves the value.
    ASSERT_TRUE(d.ClickValue(0, CMillTabDialog::kRowPerfCount));
    d.SetEditText("9");
    d.CancelEditor();
    EXPECT_EQ(d.Tabs()[0]->PerfCount, 3);
    // Junk applies nothing; the angle keeps its thousandths without a range check.
    ASSERT_TRUE(d.ClickValue(0, CMillTabDialog::kRowPerfSize));
    d.SetEditText("abc");
    d.ApplyEditor();
    EXPECT_EQ(d.Tabs()[0]->PerfSize, TabInches(0.025));
    ASSERT_TRUE(d.ClickValue(0, CMillTabDialog::kRowLegAngle));
    // The fourth decimal is cut off, not rounded: 200.1239 degrees becomes 200123 thousandths,
    // where rounding would give 200124.
    d.SetEditText("200.1239");
    d.ApplyEditor();
    EXPECT_EQ(d.Tabs()[0]->LegAngle, 200123);
    // A type change rebuilds the tree.
    const int version = d.TreeVersion();
    ASSERT_TRUE(d.ClickValue(0, CMillTabDialog::kRowType));
    // The type list is in the order of the kind constants, so a constant serves directly as the
    // entry's index.
    d.ChooseEntry(TAB_CROWN_BREAK);
    EXPECT_EQ(d.Tabs()[0]->Type, TAB_CROWN_BREAK);
    EXPECT_GT(d.TreeVersion(), version);
    ASSERT_TRUE(d.ClickValue(0, CMillTabDialog::kRowSize));
    d.ChooseEntry(0);
    EXPECT_TRUE(d.Tabs()[0]->SizeVariable);
    EXPECT_EQ(d.RowValue(0, CMillTabDialog::kRowSize), "Variable");
    // Nothing reached the design.
    EXPECT_EQ(m_table->FindMillTab(StringId("S"))->Type, TAB_STITCHED_BREAK);
}

// The refusal comes at the click, before an editor exists, so there is nothing to cancel
// afterwards.
TEST_F(MillTabDialogTest, UsedVariableSizeCannotBeEdited)
{
    Define("V", TAB_BREAK)->SizeVariable = true;
    RoutWithTab("V");
    CMillTabDialog d(*m_table);
    EXPECT_FALSE(d.ClickValue(0, CMillTabDialog::kRowSize));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Can not change the size of a variable length tab that is in use."}));
    EXPECT_FALSE(d.EditorOpen());
}

// The proposed name skips numbers already taken in any case, so "tab1" leads to "Tab2". A taken
// name and an empty one get the same message and another prompt, hence three prompts and two
// messages before "Fresh" is accepted.
TEST_F(MillTabDialogTest, AddTabProposesAFreeNameAndRepromptsBounded)
{
    Define("tab1", TAB_BREAK);
    CMillTabDialog d(*m_table);
    HeadlessUiPort().PushStringAnswer(std::string("TAB1"));
    HeadlessUiPort().PushStringAnswer(std::string(""));
    HeadlessUiPort().PushStringAnswer(std::string("Fresh"));
    d.AddTab();
    const auto prompts = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].initial, "Tab2");
    EXPECT_EQ(prompts[0].prompt, "Enter new tab name");
    EXPECT_EQ(prompts[0].maxLength, 255u);
    EXPECT_EQ(Texts(), (std::vector<std::string>(2, "Name already exists. Try another.")));
    ASSERT_EQ(d.Tabs().size(), 2u);
    EXPECT_EQ(d.TabName(1), "Fresh");
    EXPECT_EQ(d.Tabs()[1]->Type, TAB_BREAK);
    // Headless Cancel ends the prompt.
    HeadlessUiPort().Clear();
    d.AddTab();
    EXPECT_EQ(HeadlessUiPort().StringDialogs().size(), 1u);
    EXPECT_EQ(d.Tabs().size(), 2u);
}

// The deletion happens in two stages: DeleteTab asks and removes the entry from the dialog, and
// OnOK removes the definition and its uses from the design. The path itself stays, without its
// tab, and the undo history is reset once.
TEST_F(MillTabDialogTest, DeletingAUsedDefinitionRemovesItsUsesOnOK)
{
    Define("Used", TAB_BREAK);
    Define("Other", TAB_BREAK);
    CDbMillPath* path = RoutWithTab("Used");
    GetDesignEnv().Undo = 1;
    CMillTabDialog d(*m_table);
    d.DeleteTab();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"No item selected. Please select an item first."}));
    HeadlessUiPort().Clear();
    d.Select(Index(d, "Used"), CMillTabDialog::kRowName);
    HeadlessUiPort().PushAnswer(IdYes);
    d.DeleteTab();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].rfind("The selected mill tab is in use, if deleted all uses will be deleted.", 0), 0u);
    EXPECT_NE(Texts()[0].find("Delete mill tab \"Used\"?"), std::string::npos);
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(m_table->FindMillTab(StringId("Used")), nullptr);
    // An id of 0 asks whether the path has a tab of whatever name.
    EXPECT_FALSE(MillPathOf(path)->HasTab(0));
    EXPECT_EQ(m_undo.resets, 1);
    EXPECT_EQ(GetDesignEnv().Modified, 1);
}

TEST_F(MillTabDialogTest, DeleteThenCancelLeavesTheDesign)
{
    Define("Used", TAB_BREAK);
    CDbMillPath* path = RoutWithTab("Used");
    {
        CMillTabDialog d(*m_table);
        d.Select(0, CMillTabDialog::kRowName);
        HeadlessUiPort().PushAnswer(IdYes);
        d.DeleteTab();
        EXPECT_TRUE(d.Tabs().empty());
    }
    EXPECT_NE(m_table->FindMillTab(StringId("Used")), nullptr);
    EXPECT_TRUE(MillPathOf(path)->HasTab(StringId("Used")));
    // An unused definition is asked for plainly.
    Define("Idle", TAB_BREAK);
    CMillTabDialog d(*m_table);
    d.Select(1, CMillTabDialog::kRowType);
    // No answer is queued here, and the headless port does not answer Yes by itself, so the
    // definition stays in the list.
    d.DeleteTab();
    EXPECT_EQ(Texts().back(), "Delete mill tab \"Idle\"?");
    EXPECT_EQ(d.Tabs().size(), 2u);
}

// The passes share one design, so their order matters. The first shrinks the size to 0.05 inch.
// The second is refused, OnOK returns false and the use remains. The third agrees, which deletes
// the use and leaves nothing for a later pass to test.
TEST_F(MillTabDialogTest, GrowingAFixedSizeAsksShrinkingDoesNot)
{
    Define("Fix", TAB_BREAK);
    CDbMillPath* path = RoutWithTab("Fix");
    struct Case {
        double inches;
        int answer;
        bool asked, ended, kept;
    };
    const Case cases[] = {
        {0.05, IdNo, false, true, true},
        {10.0, IdNo, true, false, true},
        {10.0, IdYes, true, true, false},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        CMillTabDialog d(*m_table);
        ASSERT_TRUE(d.ClickValue(0, CMillTabDialog::kRowSize));
        // For a plain break entry 1 opens the edit box; a stitched kind has "Calculate" at 1 and
        // "<Edit>" at 2.
        d.ChooseEntry(1);
        d.SetEditText(std::to_string(c.inches));
        d.ApplyEditor();
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(d.OnOK(), c.ended) << c.inches;
        EXPECT_EQ(!Texts().empty(), c.asked) << c.inches;
        if (c.asked) {
            EXPECT_EQ(Texts()[0], "Modifications to tab \"Fix\" make at least one use of it invalid!\nDelete invalid "
                                  "uses?");
        }
        EXPECT_EQ(MillPathOf(path)->HasTab(0), c.kept) << c.inches;
    }
}

}  // namespace

// The preview is built in a layer table of its own, with the selected tab in the middle of a path
// at two inches and a temporary tool table holding the cutter and, for a stitched kind, the
// perforation tool.
TEST_F(MillTabDialogTest, PreviewShowsTheSelectedDefinitionOnASamplePath)
{
    CMillTab* fixed = Define("Fixed", TAB_BREAK);
    fixed->SizeFixed = true;
    fixed->Size = TabInches(0.2);
    CMillTab* perf = Define("Perf", TAB_STITCHED_BREAK);
    perf->SizeVariable = true;
    perf->PerfSize = TabInches(0.02);
    perf->PerfSpace = TabInches(0.03);
    perf->PerfCount = 3;
    CMillTabDialog d(*m_table);
    EXPECT_EQ(d.MakePreview().layer, nullptr);  // no selected row: background and frame only

    const struct {
        const char* name;
        int start, end;  // the tab's start and end (zero for a fixed size)
        int length;
        bool perfTool;
    } cases[] = {
        {"Fixed", 0, 0, TabInches(0.2), false},
        {"Perf", TabInches(2) - (TabInches(0.12) + TabInches(0.06) + TabInches(0.093)) / 2,
         TabInches(2) + (TabInches(0.12) + TabInches(0.06) + TabInches(0.093)) / 2,
         TabInches(0.12) + TabInches(0.06) + TabInches(0.093), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.Select(Index(d, c.name), CMillTabDialog::kRowType);
        const CMillTabDialog::Preview p = d.MakePreview();
        ASSERT_NE(p.layer, nullptr);
        EXPECT_EQ(p.layer->Type, LT_NC);
        CNCToolTable* tools = p.table->FindNCToolTable("$$tab_temp_table$$");
        ASSERT_NE(tools, nullptr);
        ASSERT_NE(tools->FindTool(1), nullptr);
        EXPECT_EQ(tools->FindTool(1)->size, TabInches(0.093));
        EXPECT_EQ(tools->FindTool(2) != nullptr, c.perfTool);
        CDbItem* item = p.layer->GetLastItem();
        ASSERT_NE(item, nullptr);
        int it = 0;
        CMPTab* tab = MillPathOf(item)->GetFirstTab(it);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(StringPtr(tab->tabName), std::string(c.name));
        EXPECT_EQ(tab->pt, TPt<int>(TabInches(2), 0));
        // Halving an odd number of units drops the remainder, so the ends may be off by one.
        EXPECT_NEAR(tab->tabStart.x, c.start, 1);
        EXPECT_NEAR(tab->tabEnd.x, c.end, 1);
        // Centred on the tab, as wide as the tab plus two cutters and a tenth of an inch.
        const int width = c.length + 2 * TabInches(0.093) + TabInches(0.1);
        EXPECT_NEAR(p.window.x2 - p.window.x1, width, 2);
        EXPECT_NEAR((p.window.x1 + p.window.x2) / 2, TabInches(2), 1);
    }
    // Nothing of it reaches the design.
    EXPECT_EQ(m_table->MillTabs().size(), 2u);
    EXPECT_EQ(m_table->FindNCToolTable("$$tab_temp_table$$"), nullptr);
}
