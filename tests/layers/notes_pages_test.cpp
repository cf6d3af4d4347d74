// The editor's "Designer Notes" and "Compliance" pages, the note dialog and the notes manager:
// notes added, edited on every selected row, moved as a block, reordered on commit, reloaded by
// another requirement-set name; compliance types picked for all selected rows; the manager's file
// saved only when asked, its ticked notes taken by the page.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LayerFixture.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/BoardInfoPage.h"
#include "layers/NotesPages.h"
#include "layers/SpecEntryProperties.h"
#include "layers/Stackup.h"
#include "layers/StackupEditor.h"
#include "layers/StackupFiles.h"
#include "platform/Paths.h"

using namespace pxdb;

namespace {

// The note dialog answered with a text (and a type), the manager by a script.
struct CScriptedNotes final : INoteWindows {
    // Notes the caption first, so a test can see which dialog came up even if it is then
    // cancelled. With an answer it fills in the text, sets the type only when `type` is 0 or more,
    // and calls OnOK, which builds the note from those fields; they must therefore be set before
    // it.
    bool ShowNoteDialog(CStackupEditorNoteDlg& dialog) override
    {
        captions.push_back(dialog.Caption());
        if (!answer)
            return false;
        dialog.text = *answer;
        if (type >= 0)
            dialog.typeSelection = type;
        dialog.OnOK();
        return true;
    }
    // Loads the manager before the script looks at its notes. With no script set, the && stops
    // before the empty std::function is called and the result is Cancel.
    bool ShowNotesManager(CStackupEditorNotesManagerDlg& dialog) override
    {
        dialog.OnInitDialog(600);
        return manager && manager(dialog);
    }
    // No value means Cancel. The answer is not used up, so it serves later dialogs too until a
    // test replaces it.
    std::optional<std::string> answer;
    // -1 keeps the type the dialog has preselected.
    int type = -1;
    std::vector<std::string> captions;
    std::function<bool(CStackupEditorNotesManagerDlg&)> manager;
};

// "Set Value": the title and whether the value was locked noted, then Cancel.
struct CNotedSetValue final : IStackupEditorWindow {
    bool ShowStackupEditor(CStackupEditorDlg&) override { return false; }
    bool ShowSetValue(CStackupEditorSetValueDlg& dialog) override
    {
        titles.push_back(dialog.Title());
        locked.push_back(dialog.ValueLocked());
        return false;
    }
    std::vector<std::string> titles;
    std::vector<bool> locked;
};

// The property window: the name and text typed, OK.
struct CScriptedProperty final : ISpecPropertiesWindow {
    bool ShowSpecProperties(CSpecEntryProperties& dialog) override
    {
        ++shown;
        // Text() gives access to the field itself, so the name and text are written straight into
        // the dialog; this has to come before Ok takes them.
        dialog.Text(CSpecEntryProperties::kName) = name;
        dialog.Text(CSpecEntryProperties::kText) = text;
        dialog.Ok(0, 0, 300, 200);
        return true;
    }
    std::string name;
    std::string text;
    int shown = 0;
};

class NotesPagesTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        Options().folders.site.clear();
        // Points into the test's own folder, so the file the notes manager writes lands there.
        Options().folders.appData = m_folder / "appdata";
        MakeFolders(m_folder / "appdata/Stackup");
        CLayerTable* t = NewTable();
        SetCurrentLayerTable(t);
        // Starts from a table without typed layers, so layer 0, made TOP below, is the only one
        // that matches the single layer of the stackup.
        for (int i = 0; i < t->GetCount(); ++i)
            t->GetLayer(i)->Type = LT_UNDEFINED;
        t->GetLayer(0)->SetLyrName("TOP");
        t->GetLayer(0)->Type = LT_TOP;
        // The stackup goes to the design, and the group and layer go into its lists; nothing in
        // this fixture deletes them.
        auto* st = new CStackup("Board", 62000, 0, 0, kMeasuredLaminate, nullptr);
        SetDesignStackup(st);
        auto* g = new CStackupGroup("G", 0, 0, 0, nullptr);
        st->groups.AddTail(g);
        g->layers.AddTail(new CStackupLayer("TOP", 1000, 0, 0, 1, nullptr));
        m_data = std::make_unique<CStackupEditorData>();
        // One requirement-set name for each kind of data. Typing "DES" or "STD" into a page later
        // brings back what Commit stored under that name.
        m_data->reqSetNames = {StringId("STD"), StringId("DES"), StringId("COMP"), StringId("INFO")};
        m_data->Load();
        SetNoteWindows(&m_notes);
    }
    // The dialog was built on a raw pointer to the data, so it has to go first. The note windows
    // are a member of this fixture and are unregistered before it dies.
    void TearDown() override
    {
        SetNoteWindows(nullptr);
        m_dialog.reset();
        m_data.reset();
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    // Called by the tests rather than by SetUp, because some need things in place before the pages
    // exist, such as the surface finish list or a property window.
    void Open()
    {
        m_dialog = std::make_unique<CStackupEditorDlg>(m_data.get());
        m_dialog->OnInitDialog(1000, 400);
    }
    // No row has the number -1, so SelectOnly(-1) clears the selection before the rows are added
    // one by one. RememberSelection comes last so that it stores the finished selection and not a
    // part of it.
    static void Select(CBaseListCtrl& list, std::vector<int> rows)
    {
        list.SelectOnly(-1);
        for (int r : rows)
            list.SetSelected(r, true);
        list.RememberSelection();
    }
    static std::vector<std::string> Texts(const CBaseListCtrl& list, int column)
    {
        std::vector<std::string> out;
        for (int r = 0; r < list.RowCount(); ++r)
            out.push_back(list.CellText(r, column));
        return out;
    }
    // Goes through the page's own AddNote with the scripted dialog, once for each text. The last
    // text stays behind as the answer for the next dialog.
    void AddNotes(CStackupEditorNotesPropPage& page, std::vector<std::string> texts)
    {
        for (const std::string& t : texts) {
            m_notes.answer = t;
            page.AddNote();
        }
    }
    std::unique_ptr<CStackupEditorData> m_data;
    std::unique_ptr<CStackupEditorDlg> m_dialog;
    CScriptedNotes m_notes;
};

TEST_F(NotesPagesTest, NoteDialogModes)
{
    struct Case {
        int mode;
        const char* caption;
        std::size_t types;
        bool list;
    };
    // Modes 0 to 2 make a note and offer types for it; modes 3 to 5 edit a plain list, so they
    // have no types and use the list look.
    const Case cases[] = {
        {0, "New Designer Note", 1, false},        {1, "New Standard Instruction", 1, false},
        {2, "New Compliance Note", 6, false},      {3, "Edit Surface Finish List", 0, true},
        {4, "Edit Material List", 0, true},        {5, "Edit Color List", 0, true},
    };
    for (const Case& c : cases) {
        CStackupEditorNoteDlg dialog(c.mode);
        EXPECT_EQ(dialog.Caption(), c.caption);
        EXPECT_EQ(dialog.TypeEntries().size(), c.types);
        EXPECT_EQ(dialog.ListLook(), c.list);
        // Both sorts of line break and a trailing blank. A note turns each break into one blank
        // and drops the blank at the end; a list mode leaves the note empty. The dialog's own text
        // keeps its breaks in both cases, which matters for lists, where a line is an entry.
        dialog.text = "one\r\ntwo\nthree ";
        dialog.OnOK();
        EXPECT_EQ(dialog.Note().Text(), c.list ? "" : "one two three") << c.mode;
        EXPECT_EQ(dialog.text, "one\r\ntwo\nthree ");
    }
    CStackupEditorNoteDlg compliance(2);
    EXPECT_EQ(compliance.NoteLabel(), "Comment:");
    EXPECT_EQ(compliance.TypeEntries()[2], "WEEE");
    // The six types are numbered 0 to 5, and a new compliance note starts on the last one.
    EXPECT_EQ(compliance.typeSelection, 5);
    compliance.typeSelection = 3;
    compliance.OnOK();
    EXPECT_EQ(compliance.Note().kind, 2);
    EXPECT_EQ(compliance.Note().complianceType, 3);
    CSUENote old(2);
    // Type 6 lies past the last entry, 5, so the dialog shows no selection instead of a wrong
    // type. Passing an existing note is also what turns the caption from New to Edit.
    old.complianceType = 6;
    CStackupEditorNoteDlg unknown(old, 2);
    EXPECT_EQ(unknown.Caption(), "Edit Compliance Note");
    EXPECT_EQ(unknown.typeSelection, -1);
}

TEST_F(NotesPagesTest, DesignerNotesAddEditMoveAndCommitInRowOrder)
{
    Open();
    CStackupEditorNotesPropPage& page = *m_dialog->DesignerNotesPage();
    EXPECT_EQ(page.GetPageTitle(), "Designer Notes");
    EXPECT_EQ(m_dialog->TabText(5), "Compliance");
    CNotesPageListCtrl& list = page.ListCtrl();
    EXPECT_EQ(list.Column(0).title, "Note");
    AddNotes(page, {"a", "b\nsecond line", "c", "d"});
    EXPECT_EQ(m_notes.captions.front(), "New Designer Note");
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"a", "b second line", "c", "d"}));

    // A block of two moved down; at the bottom it stays.
    Select(list, {1, 2});
    // Rows 1 and 2 pass "d" together. The selection travels with the notes to rows 2 and 3, so the
    // next press goes on with the same two.
    page.MoveNotesDown();
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"a", "d", "b second line", "c"}));
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2, 3}));
    // The last row stays; the one above it still swaps with it.
    page.MoveNotesDown();
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"a", "d", "c", "b second line"}));
    Select(list, {0});
    // Row 0 has no row above it, so the move changes nothing.
    page.MoveNotesUp();
    EXPECT_EQ(Texts(list, 0)[0], "a");

    // Edited with two rows selected: both take the content.
    Select(list, {0, 1});
    m_notes.answer = "same";
    page.EditNote(0);
    EXPECT_EQ(m_notes.captions.back(), "Edit Designer Note");
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"same", "same", "c", "b second line"}));
    // A delete keeps the order the moves made.
    Select(list, {2});
    page.DeleteNotes();
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"same", "same", "b second line"}));
    // The moves and the delete were made in the list; CommitPage has to carry that row order over
    // to the data, which is why the vector is compared with the rows and not with the order of
    // adding.
    ASSERT_TRUE(page.CommitPage());
    std::vector<std::string> kept;
    for (const auto& n : m_data->designerNotes)
        kept.push_back(n->Text());
    EXPECT_EQ(kept, (std::vector<std::string>{"same", "same", "b second line"}));

    // A requirement set without such notes empties the list; the committed ones come back.
    m_data->Commit();
    // The page reloads from the set named here. The notes come back under "DES" because
    // m_data->Commit() ran first and stored them there; an unknown name gives an empty list.
    page.OnKillFocusSpec("NOSUCH");
    EXPECT_EQ(list.RowCount(), 0);
    page.OnKillFocusSpec("DES");
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"same", "same", "b second line"}));
}

TEST_F(NotesPagesTest, ComplianceTypeAndCommentReachEverySelectedRow)
{
    Open();
    CStackupEditorNotesPropPage& page = *m_dialog->CompliancePage();
    CNotesPageListCtrl& list = page.ListCtrl();
    EXPECT_EQ(list.Column(0).title, "Compliance Type");
    EXPECT_EQ(list.Column(1).title, "Comment");
    m_notes.type = 0;
    AddNotes(page, {"x", "y", "z"});
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"ROHS", "ROHS", "ROHS"}));
    Select(list, {0, 1, 2});
    // A click in column 0 opens the list of types and one in column 1 the edit box; what is chosen
    // or typed then goes to all selected rows.
    list.OnClick(0, 0, false, false);
    ASSERT_TRUE(list.ChoiceListShown());
    EXPECT_EQ(list.ChoiceEntries().size(), 6u);
    list.PickChoice(2);
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"WEEE", "WEEE", "WEEE"}));
    // The notes in the data change at once: CommitPage has not been called here.
    for (const auto& n : m_data->complianceNotes)
        EXPECT_EQ(n->complianceType, 2);
    // The clicked row is one of the three selected, so the comment reaches all three. The line
    // break in the text becomes a blank, as it does in the note dialog.
    list.OnClick(1, 1, false, false);
    ASSERT_TRUE(list.EditBoxOpen());
    list.SetEditBoxText("lead free\r\nsolder");
    list.CommitCellEdit();
    EXPECT_EQ(Texts(list, 1), (std::vector<std::string>{"lead free solder", "lead free solder", "lead free solder"}));
    // Below the rows only "Add Note".
    list.OnRightClick(-1, 0, false, false, 1, 1);
    // Asserted, not just expected, because back() on an empty container is undefined.
    ASSERT_FALSE(HeadlessUiPort().PopupMenus().empty());
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().entries.size(), 1u);
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().entries[0].text, "Add Note");
}

TEST_F(NotesPagesTest, ManagerSavesOnlyWhenAskedAndThePageTakesTheTickedNotes)
{
    const std::string file = JoinPath(m_folder / "appdata", "Stackup/ComplianceNotes.txt");
    {
        // No file: empty, Save enabled, OK asks nothing; Save makes the file.
        CStackupEditorNotesManagerDlg manager(2);
        // Called by hand, since no window shows this manager; the scripted window does it when a
        // page opens one.
        manager.OnInitDialog(600);
        EXPECT_EQ(manager.Caption(), "Notes Manager: Compliance Notes");
        EXPECT_EQ(manager.ListCtrl().Column(0).title, "Compliance Type");
        EXPECT_FALSE(manager.AddMenuButton());
        EXPECT_EQ(manager.ListCtrl().RowCount(), 0);
        EXPECT_TRUE(manager.SaveEnabled());
        m_notes.answer = "first";
        m_notes.type = 1;
        manager.AddManagedNote(3);
        m_notes.answer = "second";
        manager.AddManagedNote(3);
        // The number of message boxes is taken before OK, so a difference afterwards would mean
        // that OK itself asked something.
        const std::size_t boxes = HeadlessUiPort().Messages().size();
        // One tick for each note, in row order.
        EXPECT_TRUE(manager.OnOK({true, true}, 0, 0, 500, 300));
        EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
        // OK did not write the file; Save does, and names the path in a message. The block below
        // reads that file back.
        EXPECT_TRUE(manager.Save());
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Notes written to " + file + ".");
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    {
        // Ticking alone asks nothing; a changed text asks, and No keeps the file.
        CStackupEditorNotesManagerDlg manager(2);
        manager.OnInitDialog(600);
        // These are the two notes saved by the block above, so this block cannot run without it.
        ASSERT_EQ(manager.ListCtrl().RowCount(), 2);
        EXPECT_TRUE(manager.Writable());
        const std::size_t boxes = HeadlessUiPort().Messages().size();
        EXPECT_TRUE(manager.OnOK({false, true}, 0, 0, 500, 300));
        EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
        Select(manager.ListCtrl(), {0});
        // Column 1 is the comment. Changing it is what makes OK ask below, while the ticks above
        // did not.
        manager.ListCtrl().OnClick(0, 1, false, false);
        manager.ListCtrl().SetEditBoxText("changed");
        manager.ListCtrl().CommitCellEdit();
        // The answer has to be queued before OnOK, because the question is put and answered inside
        // that call.
        HeadlessUiPort().PushAnswer(IdNo);
        EXPECT_TRUE(manager.OnOK({false, true}, 0, 0, 500, 300));
        EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
                  "The notes have been modified, save the changes to \"" + file + "\"?");
        // No keeps the file as it was, but the manager's own note holds the new text.
        EXPECT_EQ(manager.Notes()[0]->Text(), "changed");
    }
    // The page takes copies of the ticked notes, at its end.
    Open();
    CStackupEditorNotesPropPage& page = *m_dialog->CompliancePage();
    // Used for the page's own note. Those taken from the manager come from the file instead.
    m_notes.type = 0;
    AddNotes(page, {"own"});
    m_notes.manager = [](CStackupEditorNotesManagerDlg& manager) {
        EXPECT_EQ(manager.Notes().size(), 2u);
        return manager.OnOK({true, true}, 0, 0, 500, 300);
    };
    page.OpenNotesManager();
    // The text is "first" and not "changed", which also proves that the answer No left the file
    // alone.
    EXPECT_EQ(Texts(page.ListCtrl(), 1), (std::vector<std::string>{"own", "first", "second"}));
}

TEST_F(NotesPagesTest, StandardNotesInstructionsAndProperties)
{
    CScriptedProperty property;
    SetSpecPropertiesWindow(&property);
    Open();
    CStackupEditorStandardNotesPropPage& page = *m_dialog->StandardNotesPage();
    EXPECT_EQ(m_dialog->TabText(3), "Standard Notes");
    CStandardNotesPageListCtrl& list = page.ListCtrl();
    EXPECT_EQ(list.Column(1).title, "Property");
    m_notes.answer = "Bake before lamination";
    // Queued before the menu opens. This entry leads to the note dialog, so m_notes answers it,
    // while the property notes below go through the property window.
    HeadlessUiPort().PushMenuAnswer("INSTRUCTION...");
    page.AddNoteMenu(0, 0);
    // An instruction added here comes up under the caption of mode 0, not under the "New Standard
    // Instruction" of mode 1.
    EXPECT_EQ(m_notes.captions.back(), "New Designer Note");
    property.name = "Thickness";
    property.text = "1.6 mm";
    // The argument is the type of the note: 0 shows as ELECTRICAL and 2 as MATERIAL. Entry 1,
    // picked from the list further down, is THERMAL.
    page.AddStandardNote(0);
    property.name = "Resin";
    property.text = "high Tg";
    page.AddStandardNote(2);
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"INSTRUCTION", "ELECTRICAL", "MATERIAL"}));
    // An instruction shows its text alone, a property "name: text".
    EXPECT_EQ(Texts(list, 1), (std::vector<std::string>{"Bake before lamination", "Thickness: 1.6 mm", "Resin: high Tg"}));

    // The type for every selected row; an edit only for the clicked one.
    Select(list, {1, 2});
    list.OnClick(1, 0, false, false);
    ASSERT_TRUE(list.ChoiceListShown());
    list.PickChoice(1);
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"INSTRUCTION", "THERMAL", "THERMAL"}));
    property.name = "Cure";
    property.text = "2 h";
    // Column 1 opens the property window again, which answers with the name and text just set. Row
    // 2 is selected as well but keeps "Resin: high Tg".
    list.OnClick(1, 1, false, false);
    EXPECT_EQ(Texts(list, 1), (std::vector<std::string>{"Bake before lamination", "Cure: 2 h", "Resin: high Tg"}));

    // Moved up and committed: the new order is kept; the requirement set has them.
    Select(list, {2});
    // "Resin" at row 2 passes "Cure" at row 1, so it is the note at index 1 after the commit.
    page.MoveNotesUp();
    ASSERT_TRUE(page.CommitPage());
    // Asserted first, because the next line indexes into the vector.
    ASSERT_EQ(m_data->standardNotes.size(), 3u);
    EXPECT_EQ(m_data->standardNotes[1]->Text(), "Resin: high Tg");
    m_data->Commit();
    page.OnKillFocusSpec("ELSEWHERE");
    EXPECT_EQ(list.RowCount(), 0);
    page.OnKillFocusSpec("STD");
    EXPECT_EQ(list.RowCount(), 3);
    // `property` is a local of this test and TearDown does not unregister it, so its pointer is
    // taken out here.
    SetSpecPropertiesWindow(nullptr);
}

TEST_F(NotesPagesTest, BoardInformationValuesAndTheSurfaceFinishList)
{
    // Set before Open, because the page offers these finishes as entries from the start.
    StackupLists().surfaceFinishes = {"ENIG", "HASL"};
    CNotedSetValue setValue;
    SetStackupEditorWindow(&setValue);
    Open();
    CStackupEditorBoardInfoPropPage& page = *m_dialog->BoardInfoPage();
    EXPECT_EQ(m_dialog->TabText(4), "Board Information");
    // No finish: "<None>", which OK keeps as none without listing it.
    EXPECT_EQ(page.FinishEntries(), (std::vector<std::string>{"<New>", "ENIG", "HASL", "<None>"}));
    // "<New>" is entry 0 and the finishes start at 1, so with two of them "<None>" is entry 3.
    EXPECT_EQ(page.FinishSelection(), 3);
    // Focus on one of these boxes opens "Set Value". For the board thickness the value itself is
    // locked and the title speaks of tolerances; the line width is open to change.
    page.OnEditFocus(CStackupEditorBoardInfoPropPage::kThicknessEdit);
    page.OnEditFocus(CStackupEditorBoardInfoPropPage::kLineWidthEdit);
    EXPECT_EQ(setValue.titles, (std::vector<std::string>{"Set Board Thickness Tolerances", "Set Minimum Line Width"}));
    EXPECT_EQ(setValue.locked, (std::vector<bool>{true, false}));
    ASSERT_TRUE(page.CommitPage());
    EXPECT_EQ(StackupLists().surfaceFinishes, (std::vector<std::string>{"ENIG", "HASL"}));

    // "<New>" with nothing changed: the previous entry again, nothing asked.
    page.OnFinishSelChange(1);
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    m_notes.answer = "ENIG\r\nHASL\r\n";
    // Entry 0 opens the list dialog. The text holds the same two names, and the line break at its
    // end adds no empty third one, so the list counts as unchanged and ENIG, entry 1, is selected
    // again.
    page.OnFinishSelChange(0);
    EXPECT_EQ(m_notes.captions.back(), "Edit Surface Finish List");
    EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
    EXPECT_EQ(page.FinishSelection(), 1);

    // Two new names, answered Cancel: the old list, "<None>", the last new name kept in memory.
    m_notes.answer = "ENIG\r\nHASL\r\n  OSP \r\n\r\nImmersion Tin\r\n";
    HeadlessUiPort().PushAnswer(2);
    page.OnFinishSelChange(0);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Surface finish list has been modified, save changes?");
    EXPECT_EQ(page.FinishEntries(), (std::vector<std::string>{"<New>", "ENIG", "HASL", "<None>"}));
    // Cancel does not go back to ENIG, the entry chosen before, but to "<None>".
    EXPECT_EQ(page.FinishSelection(), 3);
    // The entries shown and the list in memory differ after Cancel: of the two new names,
    // "Immersion Tin" is in memory alone and OSP in neither.
    EXPECT_EQ(StackupLists().surfaceFinishes, (std::vector<std::string>{"ENIG", "HASL", "Immersion Tin"}));

    // Ticked "Save": the list saved and not asked again while Shift is up; the close box is Cancel.
    m_notes.answer = "ENIG\r\nOSP\r\n";
    // The second argument is the tick in the message box; it is what keeps the question away at
    // the next change.
    HeadlessUiPort().PushAnswer(6, true);
    page.OnFinishSelChange(0);
    EXPECT_EQ(StackupLists().surfaceFinishes, (std::vector<std::string>{"ENIG", "OSP"}));
    // The selection goes to the name that is new in the text, found by its index among the
    // entries.
    EXPECT_EQ(page.FinishEntries()[static_cast<std::size_t>(page.FinishSelection())], "OSP");
    const std::size_t asked = HeadlessUiPort().Messages().size();
    m_notes.answer = "ENIG\r\nOSP\r\nGOLD\r\n";
    page.OnFinishSelChange(0);
    // GOLD is a real change, yet the number of messages stays the same, because the ticked answer
    // above still holds.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), asked);
    EXPECT_EQ(StackupLists().surfaceFinishes.back(), "GOLD");
    ASSERT_TRUE(page.CommitPage());
    // The commit stores the selected finish as a string id, so it is looked up first. The
    // std::string makes this a comparison of text, not of pointers.
    EXPECT_EQ(StringPtr(m_data->boardInfo.surfaceFinish), std::string("GOLD"));
    // `setValue` lives in this test alone, so the window pointer must not outlast it.
    SetStackupEditorWindow(nullptr);
}

}  // namespace
