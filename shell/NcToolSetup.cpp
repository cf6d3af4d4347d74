/*
 * Edits an NC tool table on a private working copy and writes it back to the design on acceptance.
 * TakeDesignTable copies a table in, three pages edit the copy, GetEditState compares it with the
 * design's table, and CommitChanges assigns it back and carries renumbering, pilot tools and plate
 * changes through the design. Selecting another table, adding one or loading a file first goes
 * through ResolvePendingChanges, since each replaces the copy. A null m_designTable means the copy
 * has no known counterpart in the design. The tools' mappedNumber and savedPilotTool hold the
 * baseline that edits are measured against.
 */
#include "shell/NcToolSetup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "io/nc/NcToolMaps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "layers/ToolMapDialog.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "shell/HoleChartCommands.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr const char* kNctFilter = "NC Tool Table Files (*.nct)|*.nct|All Files (*.*)|*.*||";
constexpr const char* kNotUndoable =
    "The NC Tool Table has changes which will cause updates to the database\n"
    "that are not undoable and current UNDO/REDO information will be destroyed.\n\nSave the changes?";

// Load, merge and save each remember their own folder for the session: 0 is load, 1 is merge and
// any other value is save. The reference lets callers store a new folder through it.
std::string& RememberedFolder(int which)
{
    static CSessionValue<std::string> load(SessionTier::Shell, "shell.ncToolLoadFolder");
    static CSessionValue<std::string> merge(SessionTier::Shell, "shell.ncToolMergeFolder");
    static CSessionValue<std::string> save(SessionTier::Shell, "shell.ncToolSaveFolder");
    return which == 0 ? *load : which == 1 ? *merge : *save;
}

int Ask(unsigned style, const char* caption, const std::string& text) { return ShowMessage(style, caption, text); }

// The whole display units of a rate limit.
int WholeRate(double rate, bool metric)
{
    // Takes the number from the formatted text, so the limits in a message follow the same unit
    // conversion as FormatFeedRate. Text that doesn't parse as an integer gives 0.
    const std::string text = FormatFeedRate(rate, metric);
    long long v = 0;
    return ParseInteger(text, v) ? static_cast<int>(v) : 0;
}

std::string ValidationText(int code, const CNCTool& tool)
{
    char buf[512];
    const bool metric = GetDesignEnv().ViewMetric != 0;
    const char* units = metric ? "MM/Sec" : "Inch/Min";
    const int n = tool.number;
    // The three rates share the lower limit kMinToolRate, so only the upper one is passed in.
    auto rate = [&](const char* what, double max) {
        std::snprintf(buf, sizeof buf, "The %s rate specified for tool %d is outside the legal range of %d to %d %s.",
                      what, n, WholeRate(kMinToolRate, metric), WholeRate(max, metric), units);
    };
    switch (code) {
    case 0:
        std::snprintf(buf, sizeof buf, "Two tools have the same tool number: %d!", n);
        break;
    case 1:
        std::snprintf(buf, sizeof buf, "The tool number %d is invalid!", n);
        break;
    case 2:
        std::snprintf(buf, sizeof buf, "The size in tool number %d is invalid!", n);
        break;
    case 6:
        rate("plunge", kMaxPlungeRate);
        break;
    case 7:
        rate("retract", kMaxRetractRate);
        break;
    case 8:
        rate("feed", kMaxFeedRate);
        break;
    case 9:
        std::snprintf(buf, sizeof buf, "The RPMs specified for tool %d is less than the minimum of 14,000.", n);
        break;
    case 11:
        std::snprintf(buf, sizeof buf, "The maximum hits specified for tool %d is invalid.", n);
        break;
    case 12:
        std::snprintf(buf, sizeof buf, "The link tool referenced in tool %d is invalid.", n);
        break;
    case 13:
        std::snprintf(buf, sizeof buf, "The export order specified for tool %d is invalid.", n);
        break;
    case 16:
        std::snprintf(buf, sizeof buf, "The dwell specified for tool %d is invalid.", n);
        break;
    case 17:
        std::snprintf(buf, sizeof buf, "The T-Type specified for tool %d is invalid.", n);
        break;
    default:
        // A code without a text of its own gives an empty string, so buf is never returned unset.
        buf[0] = 0;
        break;
    }
    return buf;
}

bool LayerUsesTable(const CLayerTable& design, const CNCToolTable* table)
{
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* l = design.GetLayer(i);
        // Tables are compared by address, so another table with the same name doesn't count as
        // used. The cast is there because GetToolTableEntry is called on a non-const layer.
        if (l && l->IsNCLayer() && const_cast<CLayer*>(l)->GetToolTableEntry() == table)
            return true;
    }
    return false;
}

}  // namespace

// The member design is the editor of the first page, while m_design is the layer table being
// edited; the two are easily mixed up.
CNCToolTblDlg::CNCToolTblDlg(CLayerTable& layers, CNCToolTable* designTable, int selectTool)
    : selectToolNumber(selectTool), design(layers.GetApertureList()), m_design(layers), m_designTable(designTable),
      m_working(std::make_unique<CNCToolTable>())
{
    if (designTable)
        TakeDesignTable(designTable);
}

CNCToolTblDlg::~CNCToolTblDlg() = default;

// With null only the link to the design is cut and the working copy stays as it is. With a table,
// the copy's current numbers and pilot tools become the baseline, so HasStructuralChanges starts
// out without renumbered tools or changed pilots.
void CNCToolTblDlg::TakeDesignTable(CNCToolTable* table)
{
    m_designTable = table;
    if (!table)
        return;
    m_working->Assign(*table);
    m_working->ResetMappedNumbers();
    m_working->SavePilotTools();
}

void CNCToolTblDlg::Init()
{
    // Counted before the copy is taken, because DeleteTool and Compact read hitCount from the
    // working copy.
    for (const auto& t : m_design.ToolTables())
        if (CNCToolTable* table = t->Self())
            table->CountToolHits(m_design, 0);
    // The constructor took its copy before these counts were made, so the table is copied again.
    TakeDesignTable(m_designTable);
    FillTableCombo();
    m_page = 0;
    AttachPage();
}

// Names are compared exactly, and the first match wins.
CNCToolTable* CNCToolTblDlg::FindTable(const std::string& name) const
{
    for (const auto& t : m_design.ToolTables())
        if (t->GetName() == name)
            return t->Self();
    return nullptr;
}

void CNCToolTblDlg::FillTableCombo()
{
    m_names.clear();
    m_tableRow = -1;
    for (const auto& t : m_design.ToolTables()) {
        if (t->GetName() == m_working->GetName() && m_tableRow < 0)
            m_tableRow = static_cast<int>(m_names.size());
        m_names.push_back(t->GetName());
    }
    // No design table has the working copy's name, so the copy gets a row of its own at the end
    // and the link to the design is cut. With tables A and B and a copy named C, the rows are A,
    // B, C and m_tableRow is 2.
    if (m_tableRow < 0) {
        m_tableRow = static_cast<int>(m_names.size());
        m_names.push_back(m_working->GetName());
        m_designTable = nullptr;
    }
}

bool CNCToolTblDlg::DeleteTableEnabled() const { return !m_designTable || m_design.IsToolTableFree(m_designTable); }

int CNCToolTblDlg::TypeRow() const { return m_working->GetType(); }

void CNCToolTblDlg::ShowPage(int page, int selectedTool)
{
    // CommitPageEdit picks the editor by m_page, so it has to run before m_page changes; otherwise
    // the open edit of the page being left would be missed.
    CommitPageEdit();
    selectToolNumber = selectedTool;
    // A page out of range goes to the nearest one: 5 shows page 2.
    m_page = std::clamp(page, 0, 2);
    AttachPage();
}

// Attaches the visible page alone; the others get the tables when ShowPage turns to them. Code
// that adds, deletes or replaces tools calls this afterwards, so the page doesn't go on showing
// the earlier state.
void CNCToolTblDlg::AttachPage()
{
    if (m_page == 0)
        design.AttachTables(m_working.get(), m_designTable);
    else if (m_page == 1)
        exportData.AttachTables(m_working.get(), m_designTable);
    else
        compensation.AttachTables(m_working.get(), m_designTable);
}

bool CNCToolTblDlg::CommitPageEdit()
{
    if (m_page == 0)
        return design.CommitEdit();
    if (m_page == 1)
        return exportData.CommitEdit();
    return compensation.CommitEdit();
}

ToolTableEditState CNCToolTblDlg::GetEditState()
{
    // Asking for the state can also set m_designTable: an unlinked copy is tied to a design table
    // of the same name. Ok relies on this to notice a name that is already taken.
    if (!m_designTable)
        m_designTable = FindTable(m_working->GetName());
    if (!m_designTable)
        return m_working->IsEmpty() ? ToolTableEditState::NewEmptyTable : ToolTableEditState::NewTable;
    if (m_working->IsEqual(*m_designTable))
        return ToolTableEditState::Unchanged;
    return HasStructuralChanges() ? ToolTableEditState::ChangedNotUndoable : ToolTableEditState::Changed;
}

bool CNCToolTblDlg::HasStructuralChanges() const
{
    for (int i = 0; i < m_working->GetToolCount(); ++i) {
        const CNCTool* t = m_working->GetToolAt(i);
        // A tool renumbered from 3 to 7 has number 7 and mappedNumber 3, which counts as
        // structural, as does a changed pilot tool. Such changes reach beyond the table into the
        // design, so they lead to the warning about lost undo.
        if (t->number != t->mappedNumber || t->pilotTool != t->savedPilotTool)
            return true;
    }
    return m_designTable && !CollectPlateChanges(*m_working, *m_designTable).empty();
}

int CNCToolTblDlg::ValidateTools(const CNCTool** tool, int* errors) const
{
    // 18 lies above the error codes and stands for no error. The lowest code found wins: with code
    // 9 on one tool and code 6 on another, the result is 6 and the second tool.
    int lowest = 18;
    const CNCTool* first = nullptr;
    int count = 0;
    bool pairReported = false;
    for (int i = 0; i < m_working->GetToolCount(); ++i) {
        const CNCTool* t = m_working->GetToolAt(i);
        for (int k = i + 1; k < m_working->GetToolCount(); ++k)
            if (m_working->GetToolAt(k)->number == t->number) {
                // Counts each pair once, since k starts after i: three tools numbered 5 add 3 to
                // the count, but only the first of them is reported.
                ++count;
                if (!pairReported && lowest > 0) {
                    lowest = 0;
                    first = t;
                    pairReported = true;
                }
            }
        int failures = 0;
        // The table's own duplicate check is counted above.
        const int code = t->Validate(m_working.get(), failures);
        count += failures;
        // Strictly lower, so among equal codes the tool that comes first in the table is kept.
        if (code < lowest) {
            lowest = code;
            first = t;
        }
    }
    if (tool)
        *tool = first;
    if (errors)
        *errors = count;
    return lowest;
}

bool CNCToolTblDlg::ReportValidation()
{
    const CNCTool* tool = nullptr;
    int errors = 0;
    const int code = ValidateTools(&tool, &errors);
    if (code >= 18 || !tool)
        return true;
    const std::string text = ValidationText(code, *tool);
    // A duplicate number, an invalid number or an invalid size ends the save with a message. Only
    // the higher codes offer the choice of resetting or ignoring.
    if (code <= 2) {
        Ask(MsgOk | MsgIconWarning, "Error", text);
        return false;
    }
    MessageRequest box;
    box.caption = "Save NC Tool Table";
    box.text = errors == 1 ? "The following minor error was detected:\n\n" + text +
            "\n\nDo you want the error corrected by resetting the field to it's default value?"
                           : "Multiple minor errors were detected, including:\n\n" + text +
            "\n\nDo you want the errors corrected by resetting the fields to their default values?";
    box.buttons = MsgButtons::Custom;
    box.customButtons = {"Reset", "Ignore", "Cancel"};
    box.icon = MsgIcon::Warning;
    const int answer = ShowMessage(box).answer;
    // The custom buttons answer like Yes, No and Cancel. Reset restores fields on all tools, not
    // just the one in the message; Ignore keeps the values and lets the save go on.
    if (answer == IdYes) {
        for (int i = 0; i < m_working->GetToolCount(); ++i)
            m_working->GetToolAt(i)->ResetFields(*m_working);
        return true;
    }
    return answer != IdCancel;
}

bool CNCToolTblDlg::ConfirmExportOrder()
{
    // There is nothing to ask for a new table, for one that no NC layer uses, or when the export
    // order is the same.
    if (!m_designTable || !LayerUsesTable(m_design, m_designTable) || !m_working->HasOrderChanges(*m_designTable))
        return true;
    if (Ask(MsgOkCancel | MsgIconWarning, "NC Tool Export Order",
            "Tool export order has been changed, NC Optimization must be run to make changes effective!") != IdOk)
        return false;
    m_design.MarkToolTableChanged(m_designTable);
    return true;
}

bool CNCToolTblDlg::CommitChanges(bool dropUndo)
{
    tagDESIGNENV& env = GetDesignEnv();
    const int recording = env.Undo;
    // Done while env.Undo still has its old value, which tells whether there is a recording to
    // drop.
    if (dropUndo && recording)
        ResetUndo();
    env.Undo = 0;
    // Recording stays off during the whole commit. The destructor puts the old value back on each
    // way out, including the early returns.
    struct Restore {
        tagDESIGNENV& env;
        int value;
        ~Restore() { env.Undo = value; }
    } restore{env, recording};
    // Both checks can turn the commit down, so they come before the working copy is assigned to
    // the design's table.
    if (!ReportValidation() || !ConfirmExportOrder())
        return false;
    if (!m_designTable) {
        m_designTable = m_design.NewNCToolTable(m_working->GetName().c_str(), m_working->GetType());
        if (!m_designTable)
            return false;
    }
    // Has to come before Assign: afterwards both tables hold the same data and the comparison
    // would find no plate changes.
    const std::vector<tagNCPlateChange> plates = CollectPlateChanges(*m_working, *m_designTable);
    m_designTable->Assign(*m_working);
    changesCommitted = true;
    // Must run before ResetMappedNumbers, which replaces the old numbers that the renumbering
    // starts from.
    ApplyRenumbering(*m_designTable, m_design);
    m_designTable->ResetMappedNumbers();
    // The working copy gets the new baseline too; otherwise the next GetEditState could report the
    // renumbering a second time.
    m_working->ResetMappedNumbers();
    // The same order holds for pilot tools: the changes are applied first, then the saved values
    // are replaced in both tables.
    ApplyPilotChanges(*m_designTable, m_design);
    m_designTable->SavePilotTools();
    m_working->SavePilotTools();
    m_designTable->RefreshAllPatterns();
    RefreshLayers(*m_designTable, m_design);
    ApplyPlateChanges(*m_designTable, m_design, plates);
    NavigatorUpdates().UpdateToolTables(m_designTable->GetName().c_str());
    if (dropUndo) {
        env.Modified = 1;
        m_design.SetToolTablesModified(true);
    }
    return true;
}

// True means the caller may discard the working copy: nothing was pending, the changes were
// committed, or the user answered No. False means Cancel or a failed commit, and the caller must
// leave the copy alone.
bool CNCToolTblDlg::ResolvePendingChanges()
{
    switch (GetEditState()) {
    case ToolTableEditState::NewTable:
    case ToolTableEditState::Changed: {
        const bool isNew = !m_designTable;
        const int answer =
            Ask(MsgYesNoCancel | MsgIconQuestion, "Confirm",
                isNew ? "The NC Tool Table is a new table.\n\nCreate the table?"
                      : "The NC Tool Table has changes which have not been committed.\n\nSave the changes?");
        if (answer == IdYes)
            return CommitChanges(false);
        return answer == IdNo;
    }
    case ToolTableEditState::ChangedNotUndoable: {
        const int answer = Ask(MsgYesNoCancel | MsgIconWarning, "Warning", kNotUndoable);
        if (answer == IdYes)
            return CommitChanges(true);
        return answer == IdNo;
    }
    // A new empty table lands here along with an unchanged one, so it is given up without a
    // question.
    default:
        return true;
    }
}

bool CNCToolTblDlg::Ok()
{
    CommitPageEdit();
    // Noted before GetEditState, which may tie the copy to a design table of the same name. Null
    // before and set after means the name is already taken.
    const bool hadDesignTable = m_designTable != nullptr;
    const ToolTableEditState state = GetEditState();
    // A new table named like another one would replace that table's tools.
    if (!hadDesignTable && m_designTable && state != ToolTableEditState::Unchanged) {
        char text[600];
        std::snprintf(text, sizeof text,
                      "A NC Tool Table named \"%s\" exists already.\n\nReplace its tools with these?",
                      m_working->GetName().c_str());
        if (Ask(MsgYesNo | MsgIconQuestion, "Confirm", text) != IdYes) {
            // The link is cut again, so the next Ok asks once more instead of treating the other
            // table as the one being edited.
            m_designTable = nullptr;
            return false;
        }
    }
    switch (state) {
    case ToolTableEditState::Unchanged:
        return true;
    case ToolTableEditState::NewTable:
    case ToolTableEditState::Changed:
        return CommitChanges(false);
    case ToolTableEditState::ChangedNotUndoable: {
        const int answer = Ask(MsgYesNoCancel | MsgIconQuestion, "Confirm", kNotUndoable);
        if (answer == IdYes)
            return CommitChanges(true);
        // No returns true without committing, so the edits are given up; Cancel returns false.
        return answer == IdNo;
    }
    case ToolTableEditState::NewEmptyTable: {
        const std::string name = m_working->GetName();
        // The name is already in use in the design, so the table is committed even though it is
        // empty, without offering to delete it.
        if (m_design.IsToolTableUsedByName(name.c_str()))
            return CommitChanges(false);
        const int answer =
            Ask(MsgYesNoCancel | MsgIconQuestion, "Confirm", "The NC Tool Table is empty.\n\nDelete the table?");
        if (answer == IdYes) {
            changesCommitted = true;
            if (CNCToolTable* same = FindTable(name); same && !m_design.IsToolTableUsed(same))
                m_design.DeleteNCToolTable(same);
            return true;
        }
        // No keeps the empty table by committing it, unlike the No above, which gives up the
        // changes.
        if (answer == IdNo)
            return CommitChanges(false);
        return false;
    }
    }
    return false;
}

void CNCToolTblDlg::SelectTable(int row)
{
    if (row < 0 || row >= static_cast<int>(m_names.size()))
        return;
    CNCToolTable* chosen = FindTable(m_names[static_cast<size_t>(row)]);
    // Choosing the current table changes nothing, and neither does the row of a new table, which
    // the design doesn't have yet.
    if (!chosen || chosen == m_designTable)
        return;
    // Pending edits are settled before TakeDesignTable overwrites the working copy; if they
    // aren't, the copy and its link stay.
    if (!ResolvePendingChanges()) {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i].rfind(m_working->GetName(), 0) == 0) {
                m_tableRow = static_cast<int>(i);
                break;
            }
        return;
    }
    TakeDesignTable(chosen);
    AttachPage();
    FillTableCombo();
}

void CNCToolTblDlg::SelectType(int row)
{
    // The table itself decides whether the type fits its tools, so a refusal leaves the page as it
    // was and is only reported.
    if (m_working->SetTableType(row)) {
        AttachPage();
        return;
    }
    Ask(MsgOk | MsgIconWarning, "Warning",
        std::string("Cannot change table type to ") + ToolTypeText(row) +
            " because a tool that is used has a conflicting type!");
}

CNCTool* CNCToolTblDlg::AddTool()
{
    CNCTool* tool = m_working->AddDefaultTool(m_working->GetFreeToolNumber(false));
    if (tool) {
        AttachPage();
        // The selection moves to the new tool only when one was made; a null result leaves it
        // where it was.
        selectToolNumber = tool->number;
    }
    return tool;
}

bool CNCToolTblDlg::DeleteTool(CNCTool* tool)
{
    // Committed first, because the open edit may belong to the tool that is about to be deleted.
    CommitPageEdit();
    if (!tool)
        return false;
    // Only a tool with hits needs a confirmation; an unused one is deleted at once.
    if (tool->hitCount > 0) {
        char text[200];
        std::snprintf(text, sizeof text, "Tool %d is used by %d items.\n\nDelete the tool?", tool->number,
                      tool->hitCount);
        if (Ask(MsgYesNo | MsgIconQuestion, "Confirm", text) != IdYes)
            return false;
    }
    m_working->DeleteTool(tool);
    AttachPage();
    return true;
}

void CNCToolTblDlg::Compact()
{
    CommitPageEdit();
    const int before = m_working->GetToolCount();
    bool unused = false;
    for (int i = 0; i < before; ++i)
        unused = unused || m_working->GetToolAt(i)->hitCount == 0;
    // Declining only skips the removal; the renumbering below still takes place.
    if (unused && Ask(MsgYesNo | MsgIconQuestion, "Confirm", "Remove unused Tools?") == IdYes)
        m_working->DeleteToolsWithoutHits();
    const bool deleted = m_working->GetToolCount() != before;
    // Comes after the removal, so the gaps left by deleted tools are closed too.
    const bool renumbered = m_working->RenumberSequentially();
    // With no tool removed or renumbered, the export order and the page are left alone.
    if (!deleted && !renumbered)
        return;
    m_working->NormalizeExportOrder();
    AttachPage();
}

bool CNCToolTblDlg::LoadFile(const std::string& path)
{
    if (!ResolvePendingChanges())
        return false;
    m_working->DeleteAllTools();
    const bool ok = m_working->ReadToolFile(path);
    // A failed read may have left some tools behind, so the copy is emptied. The steps below run
    // either way, to keep the combo and the page in line with the copy.
    if (!ok)
        m_working->DeleteAllTools();
    // The link follows the name: the loaded tools become pending changes to the design table with
    // that name, or a new table if there is none.
    m_designTable = FindTable(m_working->GetName());
    // The loaded numbers and pilot tools become the baseline, so reading a file isn't itself taken
    // for a renumbering.
    m_working->ResetMappedNumbers();
    m_working->SavePilotTools();
    // The loaded tools haven't been counted against this design, so they start without hits, and
    // deleting one needs no confirmation.
    m_working->ClearHitCounts();
    FillTableCombo();
    AttachPage();
    return ok;
}

bool CNCToolTblDlg::MergeFile(const std::string& path)
{
    // The file is read into a table of its own, so a failed read leaves the working copy
    // untouched.
    CNCToolTable incoming;
    if (!incoming.ReadToolFile(path))
        return false;
    // The mapping between the two tables has to be settled before MergeTools; if it is refused,
    // nothing is merged.
    if (!ToolMapDialog().MapTools(m_working.get(), &incoming))
        return false;
    MergeTools(*m_working, incoming);
    AttachPage();
    return true;
}

bool CNCToolTblDlg::SaveFile(const std::string& path)
{
    bool withPatterns = false;
    if (m_working->ContainsPatternTools()) {
        MessageRequest box;
        box.caption = "Save NC Tool Table";
        box.text = "The table contains step and repeat pattern tools, should the pattern tools be saved?";
        box.buttons = MsgButtons::YesNoCancel;
        const int answer = ShowMessage(box).answer;
        // No still saves the table, just without its pattern tools; any other answer cancels the
        // save.
        if (answer != IdYes && answer != IdNo)
            return false;
        withPatterns = answer == IdYes;
    }
    if (m_working->WriteToolFile(path, withPatterns))
        return true;
    Ask(MsgOk | MsgIconWarning, "Error", "Can't write " + path);
    return false;
}

void CNCToolTblDlg::Load()
{
    std::string folder;
    const auto path =
        RunFileDialog("Load NC Tool Table", RememberedFolder(0), kNctFilter, "", "nct", kFileDialogOpen, &folder);
    if (!path)
        return;
    // Stored as soon as a file is chosen, so the folder is kept even when loading then fails.
    RememberedFolder(0) = folder;
    LoadFile(*path);
}

void CNCToolTblDlg::Merge()
{
    std::string folder;
    const auto path =
        RunFileDialog("Merge NC Tool Table", RememberedFolder(1), kNctFilter, "", "nct", kFileDialogOpen, &folder);
    if (!path)
        return;
    RememberedFolder(1) = folder;
    MergeFile(*path);
}

void CNCToolTblDlg::Save()
{
    std::string folder;
    const auto path = RunFileDialog("Save NC Tool Table", RememberedFolder(2), kNctFilter, m_working->GetName(), "nct",
                                    kFileDialogSave, &folder);
    if (!path)
        return;
    RememberedFolder(2) = folder;
    // Writes the working copy, so the file includes edits that haven't been committed to the
    // design.
    SaveFile(*path);
}

void CNCToolTblDlg::AddTable()
{
    if (!ResolvePendingChanges())
        return;
    // The new table exists only in the working copy until it is committed; the design isn't
    // touched here.
    m_working->Clear();
    m_designTable = nullptr;
    FillTableCombo();
    AttachPage();
}

void CNCToolTblDlg::DeleteTable()
{
    if (Ask(MsgYesNo | MsgIconWarning, "Delete NC Table",
            "Deleting an NC Tool Table can NOT be undone!\n\nDelete NC Tool Table?") != IdYes)
        return;
    // A table that was never committed has nothing to delete in the design. If the design refuses
    // the deletion, the dialog stays as it was.
    if (m_designTable && !m_design.DeleteNCToolTable(m_designTable))
        return;
    // The pointer refers to a deleted table from here on, so it is cleared before anything can use
    // it.
    m_designTable = nullptr;
    changesCommitted = true;
    // The design's first remaining table takes the place of the deleted one; if none is left, the
    // copy starts out empty.
    CNCToolTable* first = m_design.ToolTables().empty() ? nullptr : m_design.ToolTables().front()->Self();
    if (first) {
        TakeDesignTable(first);
    } else {
        m_working->Clear();
    }
    m_working->ResetMappedNumbers();
    m_working->SavePilotTools();
    FillTableCombo();
    AttachPage();
}

void CNCToolTblDlg::RenameTable(const std::string& name)
{
    // Only the working copy is renamed; the design learns the name on commit. The row's text is
    // read back from the table, so it shows what SetName made of an empty name.
    m_working->SetName(name.empty() ? nullptr : name.c_str());
    if (m_tableRow >= 0 && m_tableRow < static_cast<int>(m_names.size()))
        m_names[static_cast<size_t>(m_tableRow)] = m_working->GetName();
}

void CNCToolTblDlg::RenameTable()
{
    if (const auto name = PromptForString("Rename NC Tool Table", "", m_working->GetName(), 255))
        RenameTable(*name);
}

bool SetupNCTools(CNCToolTable* table, int tool)
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !dialogs)
        return false;
    CNCToolTblDlg dialog(*design, table, tool);
    dialog.Init();
    // Commits happen while this call runs, through the dialog's own methods, so changesCommitted
    // is read only after it returns.
    dialogs->ShowNCToolSetup(dialog);
    // The charts list the tools' sizes.
    if (dialog.changesCommitted)
        RefreshDesignHoleCharts();
    return dialog.changesCommitted;
}
