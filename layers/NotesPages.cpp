#include "layers/NotesPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "layers/SpecEntryProperties.h"
#include "layers/StackupFiles.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

class CNullNoteWindows final : public INoteWindows {
public:
    bool ShowNoteDialog(CStackupEditorNoteDlg&) override { return false; }
    bool ShowNotesManager(CStackupEditorNotesManagerDlg&) override { return false; }
};

constinit TPort<INoteWindows, CNullNoteWindows> noteWindowsPort;

constexpr int kInstruction = 3;
constexpr int kNoCompliance = 6;
constexpr int kNoteTypes = 6;

enum : int {
    kNoteMenuAdd = 1,
    kNoteMenuDelete,
    kNoteMenuEdit,
    kNoteMenuSetType,
    kNoteMenuAddType = 100,  // + general type
};

std::vector<std::string> GeneralTypeNames()
{
    std::vector<std::string> out;
    for (int t = 0; t < kNoteTypes; ++t)
        out.emplace_back(pxdb::GeneralTypeName(t));
    return out;
}

std::vector<std::string> ComplianceTypeNames()
{
    std::vector<std::string> out;
    for (int t = 0; t < kNoteTypes; ++t)
        out.emplace_back(pxdb::ComplianceTypeName(t));
    return out;
}

int NoteIndexOf(const std::vector<std::string>& entries, const std::string& text)
{
    const auto it = std::find(entries.begin(), entries.end(), text);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

PopupMenuEntry NoteMenuEntry(int id, std::string text)
{
    PopupMenuEntry e;
    e.id = id;
    e.text = std::move(text);
    return e;
}

// The "Add" menu of the six note types at a screen point: the type chosen, or -1.
int ChooseNoteTypeFromMenu(int screenX, int screenY)
{
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    for (int t = 0; t < kNoteTypes; ++t)
        menu.entries.push_back(NoteMenuEntry(kNoteMenuAddType + t, std::string(pxdb::GeneralTypeName(t)) + "..."));
    const int choice = UiPort().PopupMenu(menu) - kNoteMenuAddType;
    return choice >= 0 && choice < kNoteTypes ? choice : -1;
}

// A copy of a note with its flag set, as a page or the manager takes it.
std::unique_ptr<CSUENote> FlaggedCopy(const CSUENote& note)
{
    auto copy = std::make_unique<CSUENote>(note);
    copy->flag = true;
    return copy;
}

bool NotesPlaceNumber(const std::string& text, long long& out)
{
    return ParseInteger(text, out) && out >= -100000 && out <= 100000;
}

}  // namespace

INoteWindows::~INoteWindows() = default;

void SetNoteWindows(INoteWindows* windows) { noteWindowsPort.Install(windows); }

bool RunNoteDialog(CStackupEditorNoteDlg& dialog) { return noteWindowsPort.Get().ShowNoteDialog(dialog); }

bool RunNotesManager(CStackupEditorNotesManagerDlg& dialog) { return noteWindowsPort.Get().ShowNotesManager(dialog); }

// ---- the note dialog ---------------------------------------------------------------------------

CStackupEditorNoteDlg::CStackupEditorNoteDlg(int mode) : m_mode(mode), m_note(2)
{
    m_note.flag = false;
    if (mode == 2) {
        m_note.generalType = kNoCompliance;
        m_note.complianceType = 5;  // OTHER
    } else {
        m_note.generalType = kInstruction;
        m_note.complianceType = kNoCompliance;
    }
    if (mode == 2)
        m_types = ComplianceTypeNames();
    else if (mode <= 1)
        m_types = {pxdb::GeneralTypeName(kInstruction)};
    typeSelection = mode == 2 ? m_note.complianceType : mode <= 1 ? 0 : -1;
}

CStackupEditorNoteDlg::CStackupEditorNoteDlg(const CSUENote& note, int mode) : CStackupEditorNoteDlg(mode)
{
    m_note = note;
    m_note.flag = true;
    m_editing = true;
    text = note.Text();
    if (mode == 2)
        typeSelection = note.complianceType >= 0 && note.complianceType < kNoteTypes ? note.complianceType : -1;
}

std::string CStackupEditorNoteDlg::Caption() const
{
    static const char* const captions[6][2] = {
        {"New Designer Note", "Edit Designer Note"},
        {"New Standard Instruction", "Edit Standard Instruction"},
        {"New Compliance Note", "Edit Compliance Note"},
        {"Edit Surface Finish List", "Edit Surface Finish List"},
        {"Edit Material List", "Edit Material List"},
        {"Edit Color List", "Edit Color List"},
    };
    return m_mode >= 0 && m_mode < 6 ? captions[m_mode][m_editing ? 1 : 0] : "New Note";
}

void CStackupEditorNoteDlg::OnOK()
{
    if (m_mode == 0) {
        m_note.kind = 0;
        m_note.generalType = kInstruction;
    } else if (m_mode == 2) {
        m_note.kind = 2;
        m_note.complianceType = typeSelection;
    }
    // The lists keep their lines for the caller to split.
    if (m_mode <= 2)
        m_note.SetText(text);
}

// ---- the note pages ----------------------------------------------------------------------------

CNotesPageListCtrl::CNotesPageListCtrl(CStackupEditorNotesPropPage& page, int mode)
    : CBaseListCtrl(0, mode == 2 ? "Compliance" : "DesignerNotes"), m_page(page), m_mode(mode)
{}

void CNotesPageListCtrl::SyncRow(int row)
{
    const CSUENote* n = NoteOf(row);
    if (!n)
        return;
    if (m_mode == 2) {
        SetCellText(row, 0, pxdb::ComplianceTypeName(n->complianceType));
        SetCellText(row, 1, n->Text());
    } else {
        SetCellText(row, 0, n->Text());
    }
}

void CNotesPageListCtrl::OnCellClick(int row, int column)
{
    if (m_mode == 2 && column == 0)
        PickComplianceType(row);
    else if ((m_mode == 2 && column == 1) || (m_mode != 2 && column == 0))
        EditCellText(row, column);
}

void CNotesPageListCtrl::PickComplianceType(int row)
{
    CreateChoiceList();
    const CSUENote* n = NoteOf(row);
    const int selected = n && n->complianceType >= 0 && n->complianceType < kNoteTypes ? n->complianceType : -1;
    SetChoiceEntries(ComplianceTypeNames(), selected);
    ShowChoiceList(row, 0, 6);
}

void CNotesPageListCtrl::OnChoiceListDone()
{
    std::string text;
    if (m_mode != 2 || !GetChoiceListResult(text, {0}))
        return;
    for (int row : EditRows()) {
        CSUENote* n = NoteOf(row);
        if (!n)
            continue;
        n->complianceType = pxdb::ComplianceTypeIndex(std::string_view(text));
        n->kind = 2;
        SetCellText(row, 0, text);
    }
}

void CNotesPageListCtrl::OnCellEditDone(const std::string& text)
{
    const int column = EditedColumn();
    if (column != (m_mode == 2 ? 1 : 0))
        return;
    for (int row : EditRows()) {
        CSUENote* n = NoteOf(row);
        if (!n)
            continue;
        n->SetText(text);
        SetCellText(row, column, n->Text());
    }
}

void CNotesPageListCtrl::OnCellRightClick(int row, int column, int screenX, int screenY)
{
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    if (row >= 0) {
        if (m_mode == 2 && column == 0)
            menu.entries.push_back(NoteMenuEntry(kNoteMenuSetType, "Set Compliance"));
        else
            menu.entries.push_back(NoteMenuEntry(kNoteMenuEdit, "Edit Note"));
        menu.entries.push_back(NoteMenuEntry(kNoteMenuDelete, "Delete Note"));
        menu.entries.push_back(PopupMenuEntry::Separator());
    }
    menu.entries.push_back(NoteMenuEntry(kNoteMenuAdd, "Add Note"));
    switch (UiPort().PopupMenu(menu)) {
    case kNoteMenuAdd:
        m_page.AddNote();
        break;
    case kNoteMenuDelete:
        m_page.DeleteNotes();
        break;
    case kNoteMenuEdit:
        m_page.EditNote(row);
        break;
    case kNoteMenuSetType:
        if (!IsSelected(row))
            SelectOnly(row);
        PickComplianceType(row);
        break;
    default:
        break;
    }
}

CStackupEditorNotesPropPage::CStackupEditorNotesPropPage(CStackupEditorOwner& owner, int kind, int mode)
    : CStackupEditorBasePropPage(&m_list, kind, owner), m_list(*this, mode), m_mode(mode)
{}

CStackupEditorDesignerNotesPropPage::CStackupEditorDesignerNotesPropPage(CStackupEditorOwner& owner)
    : CStackupEditorNotesPropPage(owner, kDesignerNotesPage, 0)
{}

CStackupEditorCompliancePropPage::CStackupEditorCompliancePropPage(CStackupEditorOwner& owner)
    : CStackupEditorNotesPropPage(owner, kCompliancePage, 2)
{}

std::vector<std::unique_ptr<CSUENote>>& CStackupEditorNotesPropPage::Notes()
{
    CStackupEditorData& data = Owner().EditorData();
    return m_mode == 2 ? data.complianceNotes : data.designerNotes;
}

STRID& CStackupEditorNotesPropPage::PageSpecName()
{
    tagREQSETNAMES& names = Owner().EditorData().reqSetNames;
    return m_mode == 2 ? names.compliance : names.designer;
}

const CStackupColumnTable& CStackupEditorNotesPropPage::Columns() const
{
    static const CStackupColumnTable designer = {{0.93, 0, 0, "Note"}};
    static const CStackupColumnTable compliance = {{0.2, 0, 0, "Compliance Type"}, {0.79, 0, 0, "Comment"}};
    return m_mode == 2 ? compliance : designer;
}

void CStackupEditorNotesPropPage::OnInitDialog(int clientWidth, int clientHeight)
{
    SetSpecName(PageSpecName());
    RecordInitialSize(clientWidth, clientHeight);
    m_list.SetupColumns(Columns(), clientWidth);
    FillNoteRows();
}

void CStackupEditorNotesPropPage::FillNoteRows()
{
    m_list.DeleteAllRows();
    for (const auto& n : Notes())
        m_list.AddRow(n.get());
    m_list.RememberSelection();
}

void CStackupEditorNotesPropPage::AddNote()
{
    CStackupEditorNoteDlg dialog(m_mode);
    if (!RunNoteDialog(dialog))
        return;
    // The rows' order is the user's: kept when the rows are made anew.
    TakeRowOrder();
    Notes().push_back(FlaggedCopy(dialog.Note()));
    FillNoteRows();
}

void CStackupEditorNotesPropPage::EditNote(int row)
{
    const CSUENote* note = m_list.NoteOf(row);
    if (!note)
        return;
    CStackupEditorNoteDlg dialog(*note, m_mode);
    if (!RunNoteDialog(dialog))
        return;
    std::vector<int> rows = m_list.SelectedRows();
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
        rows.push_back(row);
    for (int r : rows)
        if (CSUENote* n = m_list.NoteOf(r)) {
            *n = dialog.Note();
            n->flag = true;
            m_list.Resync(r);
        }
}

void CStackupEditorNotesPropPage::DeleteNotes()
{
    const std::vector<int> rows = m_list.SelectedRows();
    if (rows.empty())
        return;
    std::vector<const CSUENote*> gone;
    for (int r : rows)
        gone.push_back(m_list.NoteOf(r));
    TakeRowOrder();
    std::erase_if(Notes(), [&gone](const std::unique_ptr<CSUENote>& n) {
        return std::find(gone.begin(), gone.end(), n.get()) != gone.end();
    });
    FillNoteRows();
}

void MoveSelectedRowsUp(CBaseListCtrl& list)
{
    for (int row : list.SelectedRows())
        if (row > 0)
            list.SwapRows(row, row - 1);
    list.RememberSelection();
}

void MoveSelectedRowsDown(CBaseListCtrl& list)
{
    const std::vector<int> rows = list.SelectedRows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it + 1 < list.RowCount())
            list.SwapRows(*it, *it + 1);
    list.RememberSelection();
}

void CStackupEditorNotesPropPage::MoveNotesUp() { MoveSelectedRowsUp(m_list); }

void CStackupEditorNotesPropPage::MoveNotesDown() { MoveSelectedRowsDown(m_list); }

void CStackupEditorNotesPropPage::OpenNotesManager()
{
    CStackupEditorNotesManagerDlg manager(m_mode);
    if (!RunNotesManager(manager))
        return;
    bool appended = false;
    TakeRowOrder();
    for (const auto& n : manager.Notes())
        if (n->flag) {
            Notes().push_back(FlaggedCopy(*n));
            appended = true;
        }
    if (appended)
        FillNoteRows();
}

bool CStackupEditorNotesPropPage::CommitPage()
{
    PageSpecName() = SpecNameText().empty() ? 0 : StringId(SpecNameText());
    TakeRowOrder();
    return CStackupEditorBasePropPage::CommitPage();
}

void CStackupEditorNotesPropPage::TakeRowOrder()
{
    std::vector<std::unique_ptr<CSUENote>>& notes = Notes();
    std::vector<std::unique_ptr<CSUENote>> ordered;
    for (int row = 0; row < m_list.RowCount(); ++row) {
        const CSUENote* n = m_list.NoteOf(row);
        const auto it =
            std::find_if(notes.begin(), notes.end(), [n](const std::unique_ptr<CSUENote>& p) { return p.get() == n; });
        if (it != notes.end())
            ordered.push_back(std::move(*it));
    }
    // The rows hold every note; any other (none expected) keeps its place at the end.
    for (auto& n : notes)
        if (n)
            ordered.push_back(std::move(n));
    notes = std::move(ordered);
}

void CStackupEditorNotesPropPage::OnSpecNameChanged()
{
    LoadReqSetNotes(m_mode, SpecName(), Notes());
    FillNoteRows();
}

// ---- the standard notes page -------------------------------------------------------------------

namespace {

// The rows' notes in row order first, any other after them.
void TakeNoteRowOrder(const CBaseListCtrl& list, std::vector<std::unique_ptr<CSUENote>>& notes)
{
    std::vector<std::unique_ptr<CSUENote>> ordered;
    for (int row = 0; row < list.RowCount(); ++row) {
        const void* n = list.RowData(row);
        const auto it =
            std::find_if(notes.begin(), notes.end(), [n](const std::unique_ptr<CSUENote>& p) { return p.get() == n; });
        if (it != notes.end())
            ordered.push_back(std::move(*it));
    }
    for (auto& n : notes)
        if (n)
            ordered.push_back(std::move(n));
    notes = std::move(ordered);
}

}  // namespace

CStandardNotesPageListCtrl::CStandardNotesPageListCtrl(CStackupEditorStandardNotesPropPage& page)
    : CBaseListCtrl(0, "StandardNotes"), m_page(page)
{}

void CStandardNotesPageListCtrl::SyncRow(int row)
{
    const CSUENote* n = NoteOf(row);
    if (!n)
        return;
    SetCellText(row, 0, pxdb::GeneralTypeName(n->generalType));
    SetCellText(row, 1, n->Text());
}

void CStandardNotesPageListCtrl::OnCellClick(int row, int column)
{
    if (column == 0)
        PickStandardNoteType(row);
    else if (column == 1)
        m_page.EditStandardNote(row);
}

void CStandardNotesPageListCtrl::PickStandardNoteType(int row)
{
    const CSUENote* n = NoteOf(row);
    const int selected = n && n->generalType >= 0 && n->generalType < kNoteTypes ? n->generalType : 0;
    CreateChoiceList();
    SetChoiceEntries(GeneralTypeNames(), selected);
    ShowChoiceList(row, 0, 6);
}

void CStandardNotesPageListCtrl::OnChoiceListDone()
{
    std::string text;
    if (!GetChoiceListResult(text, {0}))
        return;
    for (int row : EditRows())
        if (CSUENote* n = NoteOf(row)) {
            n->generalType = pxdb::GeneralTypeIndex(std::string_view(text));
            n->kind = 1;
            SetCellText(row, 0, text);
        }
}

void CStandardNotesPageListCtrl::OnCellRightClick(int row, int column, int screenX, int screenY)
{
    const CSUENote* n = NoteOf(row);
    if (!n)
        return;
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    if (column == 0)
        menu.entries.push_back(NoteMenuEntry(kNoteMenuSetType, "Set Type"));
    else if (column == 1)
        menu.entries.push_back(
            NoteMenuEntry(kNoteMenuEdit, n->generalType == kInstruction ? "Edit Note" : "Edit Property"));
    menu.entries.push_back(NoteMenuEntry(kNoteMenuDelete, "Delete Note"));
    menu.entries.push_back(PopupMenuEntry::Separator());
    PopupMenuEntry add;
    add.text = "Add Note";
    for (int t = 0; t < kNoteTypes; ++t)
        add.subMenu.push_back(NoteMenuEntry(kNoteMenuAddType + t, std::string("Add ") + pxdb::GeneralTypeName(t)));
    menu.entries.push_back(add);
    const int choice = UiPort().PopupMenu(menu);
    if (choice == kNoteMenuSetType) {
        if (!IsSelected(row))
            SelectOnly(row);
        PickStandardNoteType(row);
    } else if (choice == kNoteMenuEdit) {
        m_page.EditStandardNote(row);
    } else if (choice == kNoteMenuDelete) {
        m_page.DeleteNotes();
    } else if (choice >= kNoteMenuAddType && choice < kNoteMenuAddType + kNoteTypes) {
        m_page.AddStandardNote(choice - kNoteMenuAddType);
    }
}

CStackupEditorStandardNotesPropPage::CStackupEditorStandardNotesPropPage(CStackupEditorOwner& owner)
    : CStackupEditorBasePropPage(&m_list, kStandardNotesPage, owner), m_list(*this)
{}

void CStackupEditorStandardNotesPropPage::OnInitDialog(int clientWidth, int clientHeight)
{
    static const CStackupColumnTable columns = {{0.2, 0, 0, "Type"}, {0.77, 0, 0, "Property"}};
    SetSpecName(Owner().EditorData().reqSetNames.standard);
    RecordInitialSize(clientWidth, clientHeight);
    m_list.SetupColumns(columns, clientWidth);
    FillNoteRows();
}

void CStackupEditorStandardNotesPropPage::FillNoteRows()
{
    m_list.DeleteAllRows();
    for (const auto& n : Notes())
        m_list.AddRow(n.get());
    m_list.RememberSelection();
}

void CStackupEditorStandardNotesPropPage::TakeRowOrder() { TakeNoteRowOrder(m_list, Notes()); }

void CStackupEditorStandardNotesPropPage::AddStandardNote(int type)
{
    if (type < 0 || type >= kNoteTypes)
        return;
    std::unique_ptr<CSUENote> note;
    if (type == kInstruction) {
        CStackupEditorNoteDlg dialog(0);
        if (!RunNoteDialog(dialog))
            return;
        note = FlaggedCopy(dialog.Note());
    } else {
        pxdb::CReqSetProperty property;
        if (!EditSpecProperty(property))
            return;
        note = std::make_unique<CSUENote>(1);
        note->flag = true;
        note->generalType = type;
        note->complianceType = kNoCompliance;
        note->property = property;
    }
    TakeRowOrder();
    Notes().push_back(std::move(note));
    FillNoteRows();
}

void CStackupEditorStandardNotesPropPage::AddNoteMenu(int screenX, int screenY)
{
    if (const int type = ChooseNoteTypeFromMenu(screenX, screenY); type >= 0)
        AddStandardNote(type);
}

void CStackupEditorStandardNotesPropPage::EditStandardNote(int row)
{
    CSUENote* n = m_list.NoteOf(row);
    if (!n)
        return;
    if (n->generalType == kInstruction) {
        CStackupEditorNoteDlg dialog(*n, 1);
        if (!RunNoteDialog(dialog))
            return;
        *n = dialog.Note();
    } else {
        pxdb::CReqSetProperty property = n->property;
        if (!EditSpecProperty(property))
            return;
        n->property = property;
    }
    m_list.Resync(row);
}

void CStackupEditorStandardNotesPropPage::DeleteNotes()
{
    std::vector<const CSUENote*> gone;
    for (int r : m_list.SelectedRows())
        gone.push_back(m_list.NoteOf(r));
    if (gone.empty())
        return;
    TakeRowOrder();
    std::erase_if(Notes(), [&gone](const std::unique_ptr<CSUENote>& n) {
        return std::find(gone.begin(), gone.end(), n.get()) != gone.end();
    });
    FillNoteRows();
}

void CStackupEditorStandardNotesPropPage::MoveNotesUp() { MoveSelectedRowsUp(m_list); }

void CStackupEditorStandardNotesPropPage::MoveNotesDown() { MoveSelectedRowsDown(m_list); }

void CStackupEditorStandardNotesPropPage::OpenNotesManager()
{
    CStackupEditorNotesManagerDlg manager(1);
    if (!RunNotesManager(manager))
        return;
    TakeRowOrder();
    bool appended = false;
    for (const auto& n : manager.Notes())
        if (n->flag) {
            Notes().push_back(FlaggedCopy(*n));
            appended = true;
        }
    if (appended)
        FillNoteRows();
}

bool CStackupEditorStandardNotesPropPage::CommitPage()
{
    Owner().EditorData().reqSetNames.standard = SpecNameText().empty() ? 0 : StringId(SpecNameText());
    TakeRowOrder();
    return CStackupEditorBasePropPage::CommitPage();
}

void CStackupEditorStandardNotesPropPage::OnSpecNameChanged()
{
    LoadReqSetNotes(1, SpecName(), Notes());
    FillNoteRows();
}

// ---- the notes manager -------------------------------------------------------------------------

CNotesManagerListCtrl::CNotesManagerListCtrl(CStackupEditorNotesManagerDlg& dialog)
    : CBaseListCtrl(0, "NotesManager"), m_dialog(dialog)
{}

void CNotesManagerListCtrl::SyncRow(int row)
{
    const CSUENote* n = NoteOf(row);
    if (!n)
        return;
    SetCellText(row, 0,
                m_dialog.Mode() == 2 ? pxdb::ComplianceTypeName(n->complianceType) : pxdb::GeneralTypeName(n->generalType));
    SetCellText(row, 1, n->Text());
}

void CNotesManagerListCtrl::OnCellClick(int row, int column)
{
    const int mode = m_dialog.Mode();
    if (column == 0 && (mode == 1 || mode == 2)) {
        m_dialog.PickNoteType(row);
    } else if (column == 1) {
        if (mode == 1) {
            CSUENote* n = NoteOf(row);
            if (n && EditSpecProperty(n->property))
                SyncRow(row);
        } else {
            EditCellText(row, column);
        }
    }
}

void CNotesManagerListCtrl::OnChoiceListDone()
{
    std::string text;
    if (!GetChoiceListResult(text, {0}))
        return;
    for (int row : EditRows()) {
        CSUENote* n = NoteOf(row);
        if (!n)
            continue;
        if (m_dialog.Mode() == 1) {
            n->generalType = pxdb::GeneralTypeIndex(std::string_view(text));
            n->kind = 1;
        } else {
            n->complianceType = pxdb::ComplianceTypeIndex(std::string_view(text));
            n->kind = 2;
        }
        SetCellText(row, 0, text);
    }
}

void CNotesManagerListCtrl::OnCellEditDone(const std::string& text)
{
    if (EditedColumn() != 1 || m_dialog.Mode() == 1)
        return;
    for (int row : EditRows())
        if (CSUENote* n = NoteOf(row)) {
            n->SetText(text);
            SetCellText(row, 1, text);
        }
}

void CNotesManagerListCtrl::OnCellRightClick(int row, int column, int screenX, int screenY)
{
    const CSUENote* n = NoteOf(row);
    if (!n)
        return;
    const int mode = m_dialog.Mode();
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    if (column == 0 && mode != 0)
        menu.entries.push_back(NoteMenuEntry(kNoteMenuSetType, mode == 1 ? "Set Type" : "Set Compliance"));
    if (column == 1)
        menu.entries.push_back(NoteMenuEntry(
            kNoteMenuEdit, mode == 1 ? (n->generalType == kInstruction ? "Edit Note" : "Edit Property")
                : mode == 2          ? "Edit Comment"
                                     : "Edit Text"));
    menu.entries.push_back(NoteMenuEntry(kNoteMenuDelete, "Delete Note"));
    menu.entries.push_back(PopupMenuEntry::Separator());
    if (mode == 1) {
        PopupMenuEntry add;
        add.text = "Add Note";
        for (int t = 0; t < kNoteTypes; ++t)
            add.subMenu.push_back(NoteMenuEntry(kNoteMenuAddType + t, std::string("Add ") + pxdb::GeneralTypeName(t)));
        menu.entries.push_back(add);
    } else {
        menu.entries.push_back(NoteMenuEntry(kNoteMenuAddType + kInstruction, "Add Note"));
    }
    const int choice = UiPort().PopupMenu(menu);
    if (choice == kNoteMenuSetType) {
        if (!IsSelected(row))
            SelectOnly(row);
        m_dialog.PickNoteType(row);
    } else if (choice == kNoteMenuEdit) {
        m_dialog.EditManagedNote(row);
    } else if (choice == kNoteMenuDelete) {
        m_dialog.DeleteNotes();
    } else if (choice >= kNoteMenuAddType && choice < kNoteMenuAddType + kNoteTypes) {
        m_dialog.AddManagedNote(choice - kNoteMenuAddType);
    }
}

CStackupEditorNotesManagerDlg::CStackupEditorNotesManagerDlg(int mode) : m_mode(std::clamp(mode, 0, 2)), m_list(*this)
{
    static const char* const files[3] = {"DesignerNotes.txt", "StandardNotes.txt", "ComplianceNotes.txt"};
    m_path = StackupDataFilePath(true, false, FileKey(), files[m_mode]);
    if (!ReadNotesFile(m_path, m_notes))
        m_notes.clear();
}

const char* CStackupEditorNotesManagerDlg::FileKey() const
{
    static const char* const keys[3] = {"Designer Notes File", "Standard Notes File", "Compliance Notes File"};
    return keys[m_mode];
}

std::string CStackupEditorNotesManagerDlg::Caption() const
{
    static const char* const captions[3] = {"Notes Manager: Designer Notes", "Notes Manager: Standard Notes",
                                            "Notes Manager: Compliance Notes"};
    return captions[m_mode];
}

void CStackupEditorNotesManagerDlg::OnInitDialog(int clientWidth)
{
    static const CStackupColumnTable columns[3] = {
        {{0.1, 0, 0, "Type"}, {0.83, 0, 0, "Note"}},
        {{0.1, 0, 0, "Type"}, {0.62, 0, 0, "Note"}},
        {{0.2, 0, 0, "Compliance Type"}, {0.72, 0, 0, "Comment"}},
    };
    m_list.SetupColumns(columns[m_mode], clientWidth);
    FillNoteRows();
    UpdateNotesSaveButton();
}

void CStackupEditorNotesManagerDlg::FillNoteRows()
{
    m_list.DeleteAllRows();
    for (const auto& n : m_notes)
        m_list.AddRow(n.get());
    m_list.RememberSelection();
}

void CStackupEditorNotesManagerDlg::CollectNoteRows()
{
    std::vector<std::unique_ptr<CSUENote>> ordered;
    for (int row = 0; row < m_list.RowCount(); ++row) {
        const CSUENote* n = m_list.NoteOf(row);
        const auto it = std::find_if(m_notes.begin(), m_notes.end(),
                                     [n](const std::unique_ptr<CSUENote>& p) { return p.get() == n; });
        if (it != m_notes.end())
            ordered.push_back(std::move(*it));
    }
    for (auto& n : m_notes)
        if (n)
            ordered.push_back(std::move(n));
    m_notes = std::move(ordered);
}

void CStackupEditorNotesManagerDlg::UpdateNotesSaveButton()
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(ToDiskPath(m_path), ec);
    if (ec || !std::filesystem::exists(status))
        return;
    m_writable = (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
    m_saveEnabled = m_writable;
}

void CStackupEditorNotesManagerDlg::ChooseFile()
{
    FileDialogRequest request;
    request.title = std::string("Open ") + FileKey();
    request.folder = FolderOf(m_path);
    request.fileName = m_path;
    request.defaultExtension = "txt";
    request.filter = "*.txt";
    const std::optional<std::string> chosen = UiPort().FileDialog(request);
    if (!chosen || chosen->empty())
        return;
    std::vector<std::unique_ptr<CSUENote>> read;
    // A file that cannot be opened changes nothing.
    if (!std::filesystem::exists(ToDiskPath(*chosen)) || !ReadNotesFile(*chosen, read))
        return;
    m_path = *chosen;
    m_notes = std::move(read);
    FillNoteRows();
    UpdateNotesSaveButton();
}

void CStackupEditorNotesManagerDlg::AddManagedNote(int type)
{
    if (type < 0 || type >= kNoteTypes)
        return;
    CollectNoteRows();
    if (type == kInstruction) {
        CStackupEditorNoteDlg dialog(m_mode);
        if (!RunNoteDialog(dialog))
            return;
        m_notes.push_back(FlaggedCopy(dialog.Note()));
    } else {
        pxdb::CReqSetProperty property;
        if (!EditSpecProperty(property))
            return;
        auto note = std::make_unique<CSUENote>(1);
        note->flag = true;
        note->generalType = type;
        note->complianceType = kNoCompliance;
        note->property = property;
        m_notes.push_back(std::move(note));
    }
    FillNoteRows();
}

void CStackupEditorNotesManagerDlg::AddNoteMenu(int screenX, int screenY)
{
    if (const int type = ChooseNoteTypeFromMenu(screenX, screenY); type >= 0)
        AddManagedNote(type);
}

void CStackupEditorNotesManagerDlg::EditManagedNote(int row)
{
    const CSUENote* n = m_list.NoteOf(row);
    if (!n)
        return;
    CSUENote edited = *n;
    if (m_mode != 1 || n->generalType == kInstruction) {
        CStackupEditorNoteDlg dialog(*n, m_mode);
        if (!RunNoteDialog(dialog))
            return;
        edited = dialog.Note();
    } else {
        pxdb::CReqSetProperty property = n->property;
        if (!EditSpecProperty(property))
            return;
        edited.property = property;
    }
    std::vector<int> rows = m_list.SelectedRows();
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
        rows.push_back(row);
    for (int r : rows)
        if (CSUENote* target = m_list.NoteOf(r)) {
            const bool include = target->flag;
            *target = edited;
            target->flag = include;
            m_list.SetCellText(r, 0,
                               m_mode == 2 ? pxdb::ComplianceTypeName(target->complianceType)
                                           : pxdb::GeneralTypeName(target->generalType));
            m_list.SetCellText(r, 1, target->Text());
        }
}

void CStackupEditorNotesManagerDlg::PickNoteType(int row)
{
    if (m_mode == 0)
        return;
    std::vector<std::string> names = m_mode == 1 ? GeneralTypeNames() : ComplianceTypeNames();
    const int selected = std::max(0, NoteIndexOf(names, m_list.CellText(row, 0)));
    m_list.CreateChoiceList();
    m_list.SetChoiceEntries(std::move(names), selected);
    m_list.ShowChoiceList(row, 0, 6);
}

void CStackupEditorNotesManagerDlg::DeleteNotes()
{
    std::vector<const CSUENote*> gone;
    for (int r : m_list.SelectedRows())
        gone.push_back(m_list.NoteOf(r));
    if (gone.empty())
        return;
    CollectNoteRows();
    std::erase_if(m_notes, [&gone](const std::unique_ptr<CSUENote>& n) {
        return std::find(gone.begin(), gone.end(), n.get()) != gone.end();
    });
    FillNoteRows();
}

bool CStackupEditorNotesManagerDlg::Save()
{
    CollectNoteRows();
    if (!WriteNotesFile(m_path, m_notes))
        return false;
    ShowMessage(MsgOk | MsgIconInformation, "Note", "Notes written to " + m_path + ".");
    return true;
}

bool CStackupEditorNotesManagerDlg::AskSaveNotes()
{
    if (!m_writable)
        return false;
    std::vector<std::unique_ptr<CSUENote>> onDisk;
    if (!ReadNotesFile(m_path, onDisk))
        return false;
    bool same = onDisk.size() == m_notes.size();
    for (std::size_t i = 0; same && i < onDisk.size(); ++i)
        same = onDisk[i]->Equals(*m_notes[i]);
    if (same)
        return false;
    const std::string text = "The notes have been modified, save the changes to \"" + m_path + "\"?";
    if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", text) != IdYes)
        return false;
    return Save();
}

bool CStackupEditorNotesManagerDlg::OnOK(const std::vector<bool>& checks, int left, int top, int width, int height)
{
    if (m_list.CommitCellEdit())
        return false;
    for (int row = 0; row < m_list.RowCount() && row < static_cast<int>(checks.size()); ++row)
        if (CSUENote* n = m_list.NoteOf(row))
            n->flag = checks[static_cast<std::size_t>(row)];
    CollectNoteRows();
    AskSaveNotes();
    ProfilePutString(kStackupEditorSection, FileKey(), std::string_view(m_path));
    for (int c = 0; c < m_list.ColumnCount(); ++c) {
        char key[64];
        std::snprintf(key, sizeof key, "NotesManager Col %d Width", c + 1);
        ProfilePutString(kStackupEditorSection, key, std::to_string(m_list.ColumnWidth(c)));
    }
    char place[64];
    std::snprintf(place, sizeof place, "%d %d %d %d", left, top, width, height);
    ProfilePutString("Settings", kPlacementKey, place);
    return true;
}

bool CStackupEditorNotesManagerDlg::SavedPlacement(int& left, int& top, int& width, int& height)
{
    const std::string place = ProfileGetString("Settings", kPlacementKey);
    long long v[4] = {};
    std::size_t at = 0;
    for (long long& n : v) {
        const std::size_t start = place.find_first_not_of(' ', at);
        if (start == std::string::npos)
            return false;
        const std::size_t end = place.find(' ', start);
        if (!NotesPlaceNumber(place.substr(start, end == std::string::npos ? std::string::npos : end - start), n))
            return false;
        at = end == std::string::npos ? place.size() : end;
    }
    if (v[2] <= 0 || v[3] <= 0)
        return false;
    left = static_cast<int>(v[0]);
    top = static_cast<int>(v[1]);
    width = static_cast<int>(v[2]);
    height = static_cast<int>(v[3]);
    return true;
}
