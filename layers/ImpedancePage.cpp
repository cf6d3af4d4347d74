/*
 * Keeps a list of impedance definitions and the working copy's definition vector in step: each row
 * carries a pointer to its definition, and the cell texts are derived from it. An edit changes the
 * definition first, then the cell, and then goes through OnDefinitionChanged, which rebuilds the
 * name and refreshes the Stackup page when the name has changed. Sorting works on the cell texts
 * and is written back to the vector, so later refills without a sort keep the order on screen.
 * Adding, deleting and loading change the vector and then rebuild all rows with FillDefinitions.
 */
#include "layers/ImpedancePage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/StackupEditor.h"
#include "layers/StackupFiles.h"
#include "layers/StackupPage.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Ids start at 1 because 0 is the popup's answer for no choice. Both entries lead to the same
// OnCellClick; only the wording differs by column.
enum : int { kImpMenuSet = 1, kImpMenuEdit };
// The offset keeps a menu id apart from the popup's 0 even for a type whose value is 0.
constexpr int kImpUnitMenu = 200;  // + data type

// ColumnTable uses these as they are, so the headers hold a bare %s until SetLengthTitles fills in
// the unit.
constexpr const char* kLengthTitles[3] = {"Line\nWidth\n%s", "Differential\nPair Spacing\n%s", "Coplanar\nSpacing\n%s"};
constexpr int kUnitMenuTypes[] = {SUE_MM, SUE_MILS, SUE_MICRONS, SUE_CM, SUE_INCHES};

const char* LengthUnitName(int type)
{
    SUEValue named({type}, false);
    named.SetType(type);
    return named.UnitName(false);
}

std::string LengthTitle(int index, int unit)
{
    char title[96];
    std::snprintf(title, sizeof title, kLengthTitles[index], LengthUnitName(unit));
    return title;
}

// The match is exact, case included; -1 tells the callers to fall back to another entry.
int ImpIndexOf(const std::vector<std::string>& entries, const std::string& text)
{
    const auto it = std::find(entries.begin(), entries.end(), text);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

// A whole number of the settings within the bounds.
bool ImpSortSetting(const char* key, int present, int low, int high, int& out)
{
    // The value in use is passed as the default, so a missing key gives back what the caller
    // already has. The result is written only after the range check: a stored direction of 2 fails
    // the bounds 0 to 1 and the session's value stays.
    long long v = 0;
    if (!ParseInteger(ProfileGetString(kStackupEditorSection, key, std::to_string(present)), v) || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Any column other than the first two yields the coplanar spacing, so callers must check that the
// column is a length column before they come here. The result is a reference into the definition,
// and writing to it changes the definition directly.
SUEValue& LengthOf(CSUEImpDef& def, int column)
{
    return column == CImpedancePageListCtrl::kLineWidthCol ? def.lineWidth
        : column == CImpedancePageListCtrl::kDiffPairCol   ? def.diffPairSpacing
                                                           : def.coplanarSpacing;
}

// The clicked row goes last if the selection lacks it: rows 1 and 3 selected with a click on 5
// give 1, 3, 5. A negative row adds nothing.
std::vector<int> RowsWith(const CBaseListCtrl& list, int row)
{
    std::vector<int> rows = list.SelectedRows();
    if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end())
        rows.push_back(row);
    return rows;
}

}  // namespace

int CompareDefinitionTexts(int column, const std::string& a, const std::string& b, bool descending)
{
    // This returns before the direction is applied; otherwise a descending sort would negate the
    // result and bring the empty texts to the top.
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
    int c = 0;
    if (column >= CImpedancePageListCtrl::kLineWidthCol && column <= CImpedancePageListCtrl::kCoplanarCol) {
        const double x = std::atof(a.c_str());
        const double y = std::atof(b.c_str());
        // Numbers that differ by no more than rounding noise count as equal. With "0.2" and
        // "0.15", c is 1, so ascending puts 0.15 first and descending turns it into -1 and puts
        // 0.2 first.
        c = std::fabs(x - y) <= 1e-12 ? 0 : x < y ? -1 : 1;
    } else if (column == CImpedancePageListCtrl::kCommentCol) {
        c = a.compare(b);
        // Only the sign of compare is defined, so it is cut down to -1, 0 or 1 before the negation
        // below.
        c = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
        c = CompareNatural(a, b);
    }
    return descending ? -c : c;
}

// The entries must stand in the order of the column enum, since cells, titles and the sort all
// address columns by that index. A column added to one has to be added to the other at the same
// place.
const CStackupColumnTable& CImpedancePageListCtrl::ColumnTable()
{
    static const CStackupColumnTable table = {
        {0.12, 0, 0, "Name"},
        {0.12, 0, 0, "Transmission\nType"},
        {0.1, 0, 0, "Structure"},
        {0.1, 0, 1, "Impedance\nOhms"},
        {0.1, 0, 1, kLengthTitles[0]},
        {0.1, 0, 1, kLengthTitles[1]},
        {0.1, 0, 1, kLengthTitles[2]},
        {0.2, 0, 0, "Comment"},
    };
    return table;
}

CImpedancePageListCtrl::CImpedancePageListCtrl(CStackupEditorImpedancePropPage& page)
    : CBaseListCtrl(0, "Impedance"), m_page(page)
{}

// Copies the definition's present state into the cells and never the other way round. A row
// without a definition is left as it is, and a definition without a name shows an empty name cell.
void CImpedancePageListCtrl::SyncRow(int row)
{
    const CSUEImpDef* d = Def(row);
    if (!d)
        return;
    const char* name = d->name ? StringPtr(d->name) : nullptr;
    SetCellText(row, kNameCol, name ? name : "");
    SetCellText(row, kTransmissionCol, pxdb::TransmissionName(d->transmission));
    SetCellText(row, kStructureCol, pxdb::StructureName(d->structure));
    SetCellText(row, kImpedanceCol, d->impedance.Text());
    SetCellText(row, kLineWidthCol, d->lineWidth.Text());
    SetCellText(row, kDiffPairCol, d->diffPairSpacing.Text());
    SetCellText(row, kCoplanarCol, d->coplanarSpacing.Text());
    SetCellText(row, kCommentCol, d->comment);
}

// Transmission and structure open a pick list that ends in OnChoiceListDone, lengths and comment
// are typed in place and end in OnCellEditDone, and the impedance has its own dialog on the page.
// The name column does nothing because MakeName builds the name.
void CImpedancePageListCtrl::OnCellClick(int row, int column)
{
    switch (column) {
    case kTransmissionCol:
        PickTransmissionType(row);
        break;
    case kStructureCol:
        PickStructure(row);
        break;
    case kImpedanceCol:
        m_page.EditImpedanceValue(row);
        break;
    case kLineWidthCol:
    case kDiffPairCol:
    case kCoplanarCol:
    case kCommentCol:
        EditCellText(row, column);
        break;
    default:
        break;
    }
}

void CImpedancePageListCtrl::OnCellRightClick(int row, int column, int screenX, int screenY)
{
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    PopupMenuEntry e;
    if (column >= kTransmissionCol && column <= kImpedanceCol) {
        e.id = kImpMenuSet;
        e.text = "Set";
    } else if (column >= kLineWidthCol && column <= kCommentCol) {
        e.id = kImpMenuEdit;
        e.text = "Edit";
    } else {
        return;
    }
    menu.entries.push_back(e);
    const int choice = UiPort().PopupMenu(menu);
    // Below the last row the entry has no definition to work on.
    if (row < 0 || choice == 0)
        return;
    // A row outside the selection becomes the only one selected before the edit starts; a row
    // already in it leaves a multiple selection intact.
    if (!IsSelected(row))
        SelectOnly(row);
    OnCellClick(row, column);
}

// Only opens the list; the choice arrives later in OnChoiceListDone. The marked entry is found by
// the cell's text, and a text that is not among the names marks "OTHER" instead.
void CImpedancePageListCtrl::PickTransmissionType(int row)
{
    std::vector<std::string> names;
    for (int t = 0; t < pxdb::kTransmissionCount; ++t)
        names.emplace_back(pxdb::TransmissionName(t));
    int selected = ImpIndexOf(names, CellText(row, kTransmissionCol));
    if (selected < 0)
        selected = ImpIndexOf(names, "OTHER");
    SetChoiceEntries(std::move(names), selected);
    ShowChoiceList(row, kTransmissionCol, 4);
}

// Works as PickTransmissionType does, with the structure names; OnChoiceListDone tells the two
// apart by the edited column.
void CImpedancePageListCtrl::PickStructure(int row)
{
    std::vector<std::string> names;
    for (int s = 0; s < pxdb::kStructureCount; ++s)
        names.emplace_back(pxdb::StructureName(s));
    int selected = ImpIndexOf(names, CellText(row, kStructureCol));
    if (selected < 0)
        selected = ImpIndexOf(names, "OTHER");
    SetChoiceEntries(std::move(names), selected);
    ShowChoiceList(row, kStructureCol, 12);
}

void CImpedancePageListCtrl::OnChoiceListDone()
{
    const int column = EditedColumn();
    std::string text;
    if (!GetChoiceListResult(text, {kTransmissionCol, kStructureCol}))
        return;
    for (int row : EditRows()) {
        CSUEImpDef* d = Def(row);
        if (!d)
            continue;
        // The old index is kept so that only rows whose value really changes are renamed. If three
        // rows are edited and two already have the chosen type, just the third gets a new cell
        // text and a call to OnDefinitionChanged.
        const int before = column == kTransmissionCol ? d->transmission : d->structure;
        if (column == kTransmissionCol)
            d->SetTransmission(pxdb::TransmissionIndex(std::string_view(text)));
        else
            d->SetStructure(pxdb::StructureIndex(std::string_view(text)));
        if (before != (column == kTransmissionCol ? d->transmission : d->structure)) {
            SetCellText(row, column, text);
            m_page.OnDefinitionChanged(row);
        }
    }
}

void CImpedancePageListCtrl::OnCellEditDone(const std::string& text)
{
    const int column = EditedColumn();
    for (int row : EditRows()) {
        CSUEImpDef* d = Def(row);
        if (!d)
            continue;
        if (column >= kLineWidthCol && column <= kCoplanarCol) {
            SUEValue& v = LengthOf(*d, column);
            // A copy is needed here, because v refers to the definition's own value and the next
            // line overwrites it.
            const SUEValue before = v;
            v.SetValueFromText(text, v.Type());
            if (!v.Equals(before)) {
                // The length was written through a reference and not through a setter of the
                // definition, so the flag is set here.
                d->changed = true;
                m_page.OnDefinitionChanged(row);
            }
            // The cell is refilled from the value even when nothing changed, so it shows the
            // value's own text and not what was typed.
            SetCellText(row, column, v.Text());
        } else if (column == kCommentCol) {
            // A comment goes without OnDefinitionChanged, so editing it does not rebuild the name.
            d->SetComment(text);
            SetCellText(row, column, text);
        }
    }
}

// The base class is constructed before m_list, so at that point the pointer passed to it may be
// stored but not used.
CStackupEditorImpedancePropPage::CStackupEditorImpedancePropPage(CStackupEditorOwner& owner)
    : CStackupEditorBasePropPage(&m_list, kImpedancePage, owner), m_list(*this)
{}

// The reference leads to session storage and not to a member, so assigning through it also sets
// the sort for the next page object.
int& CStackupEditorImpedancePropPage::SortColumn()
{
    static CSessionValue<int> v(SessionTier::Layers, "layers.impedancePageSortColumn");
    return *v;
}

int& CStackupEditorImpedancePropPage::SortDirection()
{
    static CSessionValue<int> v(SessionTier::Layers, "layers.impedancePageSortDirection");
    return *v;
}

// The order matters: the sort settings must be in place before FillDefinitions sorts by them, and
// the columns must exist before it sets their titles. A setting that is unreadable or out of range
// leaves the session's value in force.
void CStackupEditorImpedancePropPage::OnInitDialog(int clientWidth, int clientHeight)
{
    RecordInitialSize(clientWidth, clientHeight);
    int v = 0;
    if (ImpSortSetting("Impedance Sort Column", SortColumn(), 0, CImpedancePageListCtrl::kImpedanceColumns - 1, v))
        SortColumn() = v;
    if (ImpSortSetting("Impedance Sort Direction", SortDirection(), 0, 1, v))
        SortDirection() = v;
    m_list.SetupColumns(CImpedancePageListCtrl::ColumnTable(), clientWidth);
    FillDefinitions(true);
}

// The Stackup page's rows take precedence while that page exists; the editor data's rows serve
// only when there is none. Names and references are checked against whichever list this returns.
std::vector<CSUEStackupData*> CStackupEditorImpedancePropPage::StackupRows()
{
    CStackupEditorStackupPropPage* page = Owner().StackupPropPage();
    return page ? page->StackupRows() : EditorData().RowPointers();
}

void CStackupEditorImpedancePropPage::SetLengthTitles()
{
    // Relies on the three length columns being adjacent and in the order of kLengthTitles: i = 2
    // gives the coplanar column.
    for (int i = 0; i < 3; ++i)
        m_list.SetColumnTitle(CImpedancePageListCtrl::kLineWidthCol + i, LengthTitle(i, m_lengthUnit));
}

// Rebuilds all rows from the vector, with the unit settled first because the titles show it.
// Without `sort` the rows keep the vector's order, which is how a newly added definition stays at
// the end; with it, the sorted order is stored back.
void CStackupEditorImpedancePropPage::FillDefinitions(bool sort)
{
    m_list.DeleteAllRows();
    m_lengthUnit = DominantLengthType(Definitions(), true);
    SetLengthTitles();
    for (CSUEImpDef* d : Definitions())
        m_list.AddRow(d);
    m_list.RememberSelection();
    if (sort) {
        SortDefinitionRows();
        StoreDefinitionOrder();
    }
}

void CStackupEditorImpedancePropPage::SortDefinitionRows()
{
    // The stored column is clamped so that a stray value cannot address a cell outside the table.
    const int column = std::clamp(SortColumn(), 0, CImpedancePageListCtrl::kImpedanceColumns - 1);
    const bool descending = SortDirection() == 1;
    // Less-than must be strict: equal texts compare as 0 and give false, as a sort predicate has
    // to. The texts come from the cells, so they must be up to date before sorting.
    m_list.SortRows([this, column, descending](int a, int b) {
        return CompareDefinitionTexts(column, m_list.CellText(a, column), m_list.CellText(b, column), descending) < 0;
    });
}

// Only the order of the pointers changes, not their ownership. If the row count differs from the
// vector's size, nothing is written, since a partial copy could drop or repeat a definition.
void CStackupEditorImpedancePropPage::StoreDefinitionOrder()
{
    std::vector<CSUEImpDef*>& defs = Definitions();
    if (m_list.RowCount() != static_cast<int>(defs.size()))
        return;
    for (int row = 0; row < m_list.RowCount(); ++row)
        defs[static_cast<std::size_t>(row)] = m_list.Def(row);
}

void CStackupEditorImpedancePropPage::HeaderClick(int column)
{
    if (column < 0 || column >= CImpedancePageListCtrl::kImpedanceColumns)
        return;
    // The old column must be read before it is replaced on the next line. A second click on the
    // same column turns 0 into 1, a third turns it back to 0, and a click on another column starts
    // at 0.
    SortDirection() = column == SortColumn() && SortDirection() == 0 ? 1 : 0;
    SortColumn() = column;
    SortDefinitionRows();
    StoreDefinitionOrder();
}

// To be called after a definition's value has changed. MakeName sees the other definitions and the
// stack-up rows, and when it reports a change the Stackup page's impedance column is refreshed.
// The name cell is rewritten in either case.
void CStackupEditorImpedancePropPage::OnDefinitionChanged(int row)
{
    CSUEImpDef* d = m_list.Def(row);
    if (!d)
        return;
    std::vector<CSUEStackupData*> rows = StackupRows();
    if (d->MakeName(Definitions(), rows))
        if (CStackupEditorStackupPropPage* page = Owner().StackupPropPage())
            page->RefreshImpedanceColumn(true);
    const char* name = d->name ? StringPtr(d->name) : nullptr;
    m_list.SetCellText(row, CImpedancePageListCtrl::kNameCol, name ? name : "");
}

void CStackupEditorImpedancePropPage::HeaderRightClick(int column, int screenX, int screenY)
{
    // Only the length columns have a menu; the click on the others is taken and does nothing.
    if (column >= CImpedancePageListCtrl::kLineWidthCol && column <= CImpedancePageListCtrl::kCoplanarCol)
        ShowLengthUnitMenu(screenX, screenY);
}

void CStackupEditorImpedancePropPage::ShowLengthUnitMenu(int screenX, int screenY)
{
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    for (int type : kUnitMenuTypes) {
        PopupMenuEntry e;
        e.id = kImpUnitMenu + type;
        e.text = LengthUnitName(type);
        e.checked = type == m_lengthUnit;
        menu.entries.push_back(e);
    }
    // Taking off the offset turns a result of 0 into -200, and the lookup rejects whatever is not
    // one of the offered types. Picking the unit already shown is also dropped.
    const int choice = UiPort().PopupMenu(menu) - kImpUnitMenu;
    if (std::find(std::begin(kUnitMenuTypes), std::end(kUnitMenuTypes), choice) == std::end(kUnitMenuTypes) ||
        choice == m_lengthUnit)
        return;
    m_lengthUnit = choice;
    for (int column = CImpedancePageListCtrl::kLineWidthCol; column <= CImpedancePageListCtrl::kCoplanarCol; ++column)
        SetLengthUnit(column, choice);
}

// Handles one column and leaves m_lengthUnit alone; ShowLengthUnitMenu sets that and then calls
// this for all three. Each definition's value gets the new type first, so the cell text read
// afterwards is in that unit.
void CStackupEditorImpedancePropPage::SetLengthUnit(int column, int unit)
{
    if (column < CImpedancePageListCtrl::kLineWidthCol || column > CImpedancePageListCtrl::kCoplanarCol)
        return;
    m_list.SetColumnTitle(column, LengthTitle(column - CImpedancePageListCtrl::kLineWidthCol, unit));
    for (int row = 0; row < m_list.RowCount(); ++row) {
        CSUEImpDef* d = m_list.Def(row);
        if (!d)
            continue;
        if (column == CImpedancePageListCtrl::kLineWidthCol)
            d->SetLineWidthType(unit);
        else if (column == CImpedancePageListCtrl::kDiffPairCol)
            d->SetDiffPairSpacingType(unit);
        else
            d->SetCoplanarSpacingType(unit);
        m_list.SetCellText(row, column, LengthOf(*d, column).Text());
    }
}

void CStackupEditorImpedancePropPage::EditImpedanceValue(int row)
{
    CSUEImpDef* d = m_list.Def(row);
    if (!d)
        return;
    // The dialog gets a copy, so leaving it without a result changes no definition.
    SUEValue value = d->impedance;
    CStackupEditorSetValueDlg dialog(value, true, false, "Set Impedance Value");
    if (!RunSetValue(dialog))
        return;
    // One entered value goes to the whole selection plus the clicked row. Rows whose impedance
    // comes out equal to the old one are not renamed.
    for (int target : RowsWith(m_list, row)) {
        CSUEImpDef* t = m_list.Def(target);
        if (!t)
            continue;
        const SUEValue before = t->impedance;
        t->SetImpedance(value);
        if (!t->impedance.Equals(before)) {
            m_list.SetCellText(target, CImpedancePageListCtrl::kImpedanceCol, t->impedance.Text());
            OnDefinitionChanged(target);
        }
    }
}

// Rows are matched by pointer, so definitions with equal contents are not confused. If none
// matches, the selection stays as it was.
void CStackupEditorImpedancePropPage::SelectDefinitionRow(const CSUEImpDef* def)
{
    for (int row = 0; row < m_list.RowCount(); ++row)
        if (m_list.Def(row) == def) {
            m_list.SelectOnly(row);
            m_list.RememberSelection();
            return;
        }
}

void CStackupEditorImpedancePropPage::OnAdd()
{
    auto def = std::make_unique<CSUEImpDef>();
    def->impedance = SUEValue(10, 10, 10, true, {SUE_INTEGER}, true);
    for (SUEValue* v : {&def->lineWidth, &def->diffPairSpacing, &def->coplanarSpacing}) {
        v->SetValue(10000, SUE_MM);
        v->SetType(SUE_MM);
    }
    // The name is made before the definition joins the vector, so MakeName is given only the other
    // definitions.
    std::vector<CSUEStackupData*> rows = StackupRows();
    if (def->MakeName(Definitions(), rows))
        if (CStackupEditorStackupPropPage* page = Owner().StackupPropPage())
            page->RefreshImpedanceColumn(true);
    // Ownership passes to the vector of raw pointers here; OnDelete frees such entries by hand.
    CSUEImpDef* added = def.release();
    Definitions().push_back(added);
    FillDefinitions(false);
    SelectDefinitionRow(added);
}

void CStackupEditorImpedancePropPage::OnDelete()
{
    // The order on screen is stored first because the refill at the end does not sort.
    StoreDefinitionOrder();
    std::vector<CSUEImpDef*>& defs = Definitions();
    bool deleted = false;
    // The list itself is not touched inside the loop, so the row numbers stay valid while entries
    // leave the vector. Its rows still point at deleted definitions until FillDefinitions rebuilds
    // them.
    for (int row : m_list.SelectedRows()) {
        CSUEImpDef* d = m_list.Def(row);
        const auto it = std::find(defs.begin(), defs.end(), d);
        if (!d || it == defs.end())
            continue;
        // References must go while the definition is still alive, because without a Stackup page
        // they are matched by its name.
        if (CStackupEditorStackupPropPage* page = Owner().StackupPropPage())
            page->RemoveDefinitionReferences(*d);
        else
            for (CSUEStackupData* r : StackupRows())
                std::erase_if(r->impRefs, [d](const std::unique_ptr<CSUEImpRef>& ref) { return ref->name == d->name; });
        defs.erase(it);
        delete d;
        deleted = true;
    }
    if (deleted)
        FillDefinitions(false);
}

void CStackupEditorImpedancePropPage::OnLoad()
{
    const std::string path = StackupDataFilePath(true, true, kDefinitionFileKey, kDefinitionFileName);
    if (path.empty())
        return;
    int read = 0;
    int added = 0;
    if (!ReadImpedanceDefFile(path, Definitions(), read, added))
        return;
    // A message appears only if something was skipped: 5 read and 3 added reports 2 duplicates,
    // while 5 read and 5 added stays silent. The list is refilled and sorted in both cases.
    if (added < read) {
        char text[1400];
        if (added > 0)
            std::snprintf(text, sizeof text, "Read %d definitions from %s, added %d definitions, ignored %d duplicates.",
                          read, path.c_str(), added, read - added);
        else
            std::snprintf(text, sizeof text,
                          "Read %d definitions from %s, all were duplicates of exising definitions and were ignored.",
                          read, path.c_str());
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    }
    FillDefinitions(true);
}

void CStackupEditorImpedancePropPage::OnSave()
{
    std::vector<CSUEImpDef*>& defs = Definitions();
    if (defs.empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "No impedance definitions exist, nothing to save.");
        return;
    }
    const std::string path = StackupDataFilePath(false, true, kDefinitionFileKey, kDefinitionFileName);
    if (path.empty())
        return;
    // Holds borrowed pointers for the file only; the working copy keeps its duplicates. Of several
    // equal definitions, the first in the vector's order is saved.
    std::vector<CSUEImpDef*> unique;
    for (CSUEImpDef* d : defs)
        if (!FindEqualDef(unique, *d))
            unique.push_back(d);
    if (!WriteImpedanceDefFile(path, unique))
        return;
    const int t = static_cast<int>(defs.size());
    const int s = static_cast<int>(unique.size());
    char text[1400];
    // With 5 definitions of which two are equal, s is 4 and t is 5, so the singular wording is
    // used; a difference of 2 or more takes the plural one.
    if (s == t)
        std::snprintf(text, sizeof text, "Saved %d impedance definitions in %s", s, path.c_str());
    else if (t - s == 1)
        std::snprintf(text, sizeof text, "Saved %d of %d impedance definitions in %s, ignored 1 duplicate definition.", s,
                      t, path.c_str());
    else
        std::snprintf(text, sizeof text, "Saved %d of %d impedance definitions in %s, ignored %d duplicate definitions.",
                      s, t, path.c_str(), t - s);
    ShowMessage(MsgOk | MsgIconInformation, "Note", text);
}

// Definitions count as used when a stack-up row refers to them by name. The base class commits
// only if none is unused or the user answers OK; any other answer returns false before anything is
// committed.
bool CStackupEditorImpedancePropPage::CommitPage()
{
    const std::vector<CSUEStackupData*> rows = StackupRows();
    int unreferenced = 0;
    for (const CSUEImpDef* d : Definitions())
        if (!IsDefReferenced(d->name, rows))
            ++unreferenced;
    if (unreferenced > 0) {
        char text[256];
        if (unreferenced == 1)
            std::snprintf(text, sizeof text, "There is 1 unreferenced impedence definition which will be lost.");
        else
            std::snprintf(text, sizeof text, "There are %d unreferenced impedence definitions which will be lost.",
                          unreferenced);
        const std::string question =
            std::string(text) + " Have you assigned Controlled Impedance to your Layers in the main Stackup tab?";
        if (ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", question) != IdOk)
            return false;
    }
    return CStackupEditorBasePropPage::CommitPage();
}
