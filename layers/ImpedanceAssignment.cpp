/*
 * Holds the impedance assignment dialog's state for one layer: a row per impedance definition with
 * up to two reference planes. The constructor copies the row's existing references or proposes
 * defaults; clicks then change the copies through a popup of copper layers. Sort column and
 * direction are session values shared by all instances, and LoadSort overrides them from the
 * profile. Window placement and column widths go through the profile as text, written by Ok and
 * checked again when read.
 */
#include "layers/ImpedanceAssignment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StackupFiles.h"
#include "platform/UiPort.h"

namespace {

const CImpedanceAssignment::tagCOLUMN kAssignColumns[CImpedanceAssignment::kColumns] = {
    {"Name", 0.24, false}, {"Reference Plane", 0.24, true}, {"Reference Plane", 0.24, true}, {"Comments", 0.24, false}};

constexpr const char* kAssignPlace = "StackupEditorImpedanceAssignmentDialogPos";
constexpr long long kMaxAssignSetting = 1000000;

const CLayer* AssignLayer(int number)
{
    const CLayerTable* t = GetLayerTable();
    return t && number >= 0 && number < t->GetCount() ? t->GetLayer(number) : nullptr;
}

// Any number outside the table, such as the -1 of an unset reference, gives an empty name and so
// an empty cell.
std::string AssignLayerName(int number)
{
    const CLayer* l = AssignLayer(number);
    const char* name = l ? l->GetName() : nullptr;
    return name ? name : "";
}

// A whole number of the settings within the bounds; nothing else.
bool AssignSettingNumber(const std::string& text, long long& out)
{
    return ParseInteger(text, out) && out >= -kMaxAssignSetting && out <= kMaxAssignSetting;
}

}  // namespace

const CImpedanceAssignment::tagCOLUMN& CImpedanceAssignment::Column(int column)
{
    return kAssignColumns[std::clamp(column, 0, kColumns - 1)];
}

// Rows hold copies of the references, so edits here do not touch `row`. The definitions are looked
// up again through their pointers for comments and tips, so they must outlive this object.
CImpedanceAssignment::CImpedanceAssignment(int layer, const std::vector<CSUEImpDef*>& defs, const CSUEStackupData& row)
    : m_layer(layer), m_defs(defs)
{
    for (const CSUEImpDef* def : defs) {
        tagASSIGNROW r;
        if (const CSUEImpRef* has = row.FindRef(def->name)) {
            r.ref.name = has->name;
            r.ref.refLayer1 = has->refLayer1;
            r.ref.refLayer2 = has->refLayer2;
            r.assigned = true;
        } else {
            r.ref = CSUEImpRef(def->name);
        }
        SetDefaultReferenceLayers(r);
        m_rows.push_back(r);
    }
}

void CImpedanceAssignment::SetDefaultReferenceLayers(tagASSIGNROW& row) const
{
    const CLayerTable* t = GetLayerTable();
    // A found layer also proves that the layer table exists, which the loops below rely on.
    // Assigned rows, and rows with either reference set, keep what they have.
    if (!AssignLayer(m_layer) || row.assigned || row.ref.refLayer1 != -1 || row.ref.refLayer2 != -1)
        return;
    // Takes the nearest copper layer on each side, the lower index first. For layer 3 with copper
    // on 0, 2 and 5 these are 2 and 5; an outermost layer finds one on one side only.
    for (int n = m_layer - 1; n >= 0; --n)
        if (const CLayer* l = t->GetLayer(n); l && l->IsCopperLayer()) {
            row.ref.AddRefLayer(n);
            break;
        }
    for (int n = m_layer + 1; n < t->GetCount(); ++n)
        if (const CLayer* l = t->GetLayer(n); l && l->IsCopperLayer()) {
            row.ref.AddRefLayer(n);
            break;
        }
}

std::string CImpedanceAssignment::Caption() const
{
    const CLayer* l = AssignLayer(m_layer);
    return std::string("Impedance Assignment for ") + (l ? AssignLayerName(m_layer) : std::string("<Unknown>"));
}

std::string CImpedanceAssignment::CellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return "";
    const tagASSIGNROW& r = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        return r.ref.name && StringPtr(r.ref.name) ? StringPtr(r.ref.name) : "";
    case 1:
        return AssignLayerName(r.ref.refLayer1);
    case 2:
        return AssignLayerName(r.ref.refLayer2);
    case 3: {
        const CSUEImpDef* def = FindDefByName(r.ref.name, m_defs);
        return def ? def->comment : "";
    }
    default:
        return "";
    }
}

std::string CImpedanceAssignment::TipText(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return "";
    const CSUEImpDef* def = FindDefByName(m_rows[static_cast<std::size_t>(row)].ref.name, m_defs);
    return def ? def->TipText() : "";
}

int& CImpedanceAssignment::SortColumn()
{
    static CSessionValue<int> column(SessionTier::Layers, "layers.assignmentSortColumn", 0);
    return *column;
}

// 0 sorts ascending and 1 descending.
int& CImpedanceAssignment::SortDirection()
{
    static CSessionValue<int> direction(SessionTier::Layers, "layers.assignmentSortDirection", 0);
    return *direction;
}

void CImpedanceAssignment::LoadSort()
{
    long long v = 0;
    // The current value is the default, so a missing setting changes nothing, and one that is no
    // number or out of range is ignored.
    if (AssignSettingNumber(ProfileGetString(kStackupEditorSection, "Assignment Sort Column",
                                             std::to_string(SortColumn())),
                            v) &&
        v >= 0 && v < kColumns)
        SortColumn() = static_cast<int>(v);
    if (AssignSettingNumber(ProfileGetString(kStackupEditorSection, "Assignment Sort Direction",
                                             std::to_string(SortDirection())),
                            v) &&
        (v == 0 || v == 1))
        SortDirection() = static_cast<int>(v);
}

void CImpedanceAssignment::Sort()
{
    const int column = std::clamp(SortColumn(), 0, kColumns - 1);
    const bool descending = SortDirection() == 1;
    // The keys are taken before m_rows is cleared, because CellText reads from it. Whole rows
    // travel with their keys, so the selected and assigned marks stay with their definition.
    std::vector<std::pair<std::string, tagASSIGNROW>> keyed;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        keyed.emplace_back(CellText(i, column), m_rows[static_cast<std::size_t>(i)]);
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        // Empty cells go last in both directions. Two empty cells compare as equal, and the stable
        // sort then keeps their earlier order.
        if (a.first.empty() || b.first.empty())
            return !a.first.empty() && b.first.empty();
        const int c = CompareNatural(a.first, b.first);
        return descending ? c > 0 : c < 0;
    });
    m_rows.clear();
    for (auto& [key, row] : keyed)
        m_rows.push_back(row);
}

void CImpedanceAssignment::HeaderClick(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    // The direction must be set before the column, since it compares the click with the old
    // column. Clicking the current column switches 0 to 1 and back; another column starts at 0.
    SortDirection() = column == SortColumn() && SortDirection() == 0 ? 1 : 0;
    SortColumn() = column;
    Sort();
}

int CImpedanceAssignment::SavedColumnWidth(int column, int width)
{
    char key[96];
    // Keys count columns from 1, so column 0 reads "Col 1". Ok builds the same key, and the two
    // formats must stay alike or saved widths are not found.
    std::snprintf(key, sizeof key, "%s Col %d Width", kListName, column + 1);
    long long v = 0;
    if (AssignSettingNumber(ProfileGetString(kStackupEditorSection, key, std::to_string(width)), v) && v >= 0)
        return static_cast<int>(v);
    return width;
}

bool CImpedanceAssignment::SavedPlacement(int& left, int& top, int& width, int& height)
{
    // Reads four numbers separated by spaces, such as "100 50 640 480". With only three, the
    // fourth search finds no start and the call fails. Text after the fourth number is ignored.
    const std::string place = ProfileGetString("Settings", kAssignPlace);
    long long v[4] = {};
    std::size_t at = 0;
    for (long long& n : v) {
        const std::size_t start = place.find_first_not_of(' ', at);
        if (start == std::string::npos)
            return false;
        const std::size_t end = place.find(' ', start);
        if (!AssignSettingNumber(place.substr(start, end == std::string::npos ? std::string::npos : end - start), n))
            return false;
        at = end == std::string::npos ? place.size() : end;
    }
    // The outputs are assigned only after all checks, so a false result leaves the caller's values
    // alone. Left and top may be negative, but an empty size is refused.
    if (v[2] <= 0 || v[3] <= 0)
        return false;
    left = static_cast<int>(v[0]);
    top = static_cast<int>(v[1]);
    width = static_cast<int>(v[2]);
    height = static_cast<int>(v[3]);
    return true;
}

// Changes every selected row at once; a `which` other than 1 means the second reference.
void CImpedanceAssignment::SetReferenceLayer(int which, int layer)
{
    for (tagASSIGNROW& r : m_rows)
        if (r.selected)
            (which == 1 ? r.ref.refLayer1 : r.ref.refLayer2) = layer;
}

// Stores only the placement and the widths; rows and sort order are not written here. Four ints
// take at most 4 x 11 digits and signs plus 3 spaces, 47 characters, which fit the 64-byte buffer.
void CImpedanceAssignment::Ok(int left, int top, int width, int height, const std::vector<int>& columnWidths)
{
    char place[64];
    std::snprintf(place, sizeof place, "%d %d %d %d", left, top, width, height);
    ProfilePutString("Settings", kAssignPlace, place);
    for (std::size_t c = 0; c < columnWidths.size() && c < static_cast<std::size_t>(kColumns); ++c) {
        char key[96];
        std::snprintf(key, sizeof key, "%s Col %d Width", kListName, static_cast<int>(c) + 1);
        ProfilePutString(kStackupEditorSection, key, std::to_string(columnWidths[c]));
    }
}

std::vector<std::pair<int, std::string>> CImpedanceAssignment::ReferencePlaneChoices() const
{
    std::vector<std::pair<int, std::string>> out;
    const CLayerTable* t = GetLayerTable();
    for (int n = 0; t && n < t->GetCount(); ++n)
        if (const CLayer* l = t->GetLayer(n); l && l->IsCopperLayer())
            out.emplace_back(n, AssignLayerName(n));
    return out;
}

bool CImpedanceAssignment::PickReferenceLayer(int row, int which, int screenX, int screenY)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || (which != 1 && which != 2))
        return false;
    const std::vector<std::pair<int, std::string>> layers = ReferencePlaneChoices();
    if (layers.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No suitable layers available.");
        return false;
    }
    const CSUEImpRef& ref = m_rows[static_cast<std::size_t>(row)].ref;
    const int present = which == 1 ? ref.refLayer1 : ref.refLayer2;
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    for (const auto& [number, name] : layers) {
        PopupMenuEntry e;
        // Ids are the layer number plus 1, so that layer 0 differs from a result of 0. Taking 1
        // off again turns that result into -1, which counts as no choice.
        e.id = number + 1;
        e.text = name;
        e.checked = number == present;
        menu.entries.push_back(e);
    }
    const int chosen = UiPort().PopupMenu(menu) - 1;
    if (chosen < 0)
        return false;
    // The clicked row joins the selection first, so the chosen layer reaches it together with the
    // rows already selected.
    m_rows[static_cast<std::size_t>(row)].selected = true;
    SetReferenceLayer(which, chosen);
    return true;
}

void CImpedanceAssignment::OnCellClick(int row, int column, int screenX, int screenY)
{
    // Columns 1 and 2 show the first and second reference, so the column number serves directly as
    // `which`.
    if (column == 1 || column == 2)
        PickReferenceLayer(row, column, screenX, screenY);
}

void CImpedanceAssignment::OnCellRightClick(int row, int column, int screenX, int screenY)
{
    if (column != 1 && column != 2)
        return;
    PopupMenuRequest menu;
    menu.at = CPoint(screenX, screenY);
    PopupMenuEntry e;
    e.id = 1;
    e.text = "Set Reference Layer";
    menu.entries.push_back(e);
    // The menu appears even when no row was hit, but then nothing follows. Otherwise the command
    // takes the left-click path, which opens the layer menu at the same point.
    if (UiPort().PopupMenu(menu) != 1 || row < 0)
        return;
    OnCellClick(row, column, screenX, screenY);
}
