/*
 * Holds the logic of two dialogs and draws nothing itself. A name conflict starts from the
 * remembered answer, is checked by Ok and is turned into the import's terms by Answer;
 * AskShapeSetConflict runs that path, or hands back the remembered answer when no window is
 * installed. The setup dialog edits a copy of the sets: marks and pending names go into the copy's
 * objects, and the row lists are derived from them. Rows carry the id of the name before any
 * rename, so a row still finds its object after a sort or a rename. The setup dialog's Ok is the
 * last call, since it writes the copy back and lets go of the current set.
 */
#include "stencil/ShapeSetDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kShapeSetupSection = "Shape Setup Dialog";
constexpr const char* kShapeSetupPlaceKey = "ShapeSetupDlgPos";

void WarnShapeSets(std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts matter too: tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string NameText(STRID id)
{
    // Id 0 and a null pointer both become an empty text, since a std::string must not be built
    // from null.
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? p : "";
}

ShapeSetConflictRunner& ConflictRunner()
{
    // One slot for the whole process, null until SetShapeSetConflictWindow fills it.
    static ShapeSetConflictRunner runner = nullptr;
    return runner;
}

// Each list's sort column and direction, kept for the run; column 0 ascending at first.
struct tagLISTSORT {
    int column = 0;
    bool ascending = true;
};
// Each list has its own remembered state, so sorting the shapes leaves the column and direction of
// the sets alone.
tagLISTSORT& SetsSort()
{
    static CSessionValue<tagLISTSORT> v(SessionTier::Domain, "stencil.shapeSetupSetsSort");
    return *v;
}
tagLISTSORT& ShapesSort()
{
    static CSessionValue<tagLISTSORT> v(SessionTier::Domain, "stencil.shapeSetupShapesSort");
    return *v;
}

// A click on the column already in force flips the direction, another column starts ascending. As
// the state begins at column 0 ascending, a first click on column 0 sorts descending.
void SortRows(std::vector<CStencilShapeSetupDialog::Row>& rows, tagLISTSORT& sort, int column)
{
    // The bounds match the three texts of a Row, which the comparison indexes unchecked.
    if (column < 0 || column > 2)
        return;
    if (column == sort.column)
        sort.ascending = !sort.ascending;
    else
        sort = {column, true};
    const bool ascending = sort.ascending;
    // The stable sort keeps the previous order among equal rows: sorting by name and then by use
    // leaves the names in order within each "Yes" and "No" group.
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const auto& a, const auto& b) {
        const std::string& x = a.texts[column];
        const std::string& y = b.texts[column];
        // Empty texts go last whichever the direction.
        if (x.empty() || y.empty())
            return !x.empty() && y.empty();
        // Shape counts are compared as texts as well, so placing 9 before 10 rests on
        // CompareNatural.
        const int c = CompareNatural(x, y);
        return ascending ? c < 0 : c > 0;
    });
}

}  // namespace

// ---- the name conflict

CShapeSetConflictDialog::CShapeSetConflictDialog(std::string caption_, std::string originalName_,
                                                 std::string proposedName)
    : caption(std::move(caption_)), originalName(std::move(originalName_)), newName(std::move(proposedName))
{
    const tagSHAPESETCONFLICT& kept = RememberedShapeSetConflict();
    // Any remembered action other than Rename or Merge, Cancel included, preselects Replace.
    action = kept.action == tagSHAPESETCONFLICT::Rename  ? RenameSet
             : kept.action == tagSHAPESETCONFLICT::Merge ? MergeSets
                                                         : ReplaceSet;
    mergeMode = kept.mergeMode >= 0 && kept.mergeMode <= 2 ? kept.mergeMode : 0;
}

bool CShapeSetConflictDialog::Ok() const
{
    // The name matters for a rename only; an empty one does not block Replace or Merge.
    if (action != RenameSet)
        return true;
    if (newName.empty()) {
        WarnShapeSets("New shape set name must be specified.");
        return false;
    }
    // With the original "QFP", the name "qfp" is refused as well.
    if (SameIgnoringCase(newName, originalName)) {
        WarnShapeSets("New shape set name must be different from origianl shape set name.");
        return false;
    }
    return true;
}

// Does no checking of its own, so a rename's name is valid only if Ok has accepted it. The name
// and the merge mode are filled in whatever the action.
tagSHAPESETCONFLICT CShapeSetConflictDialog::Answer() const
{
    tagSHAPESETCONFLICT a;
    a.action = action == RenameSet   ? tagSHAPESETCONFLICT::Rename
               : action == MergeSets ? tagSHAPESETCONFLICT::Merge
                                     : tagSHAPESETCONFLICT::Replace;
    a.mergeMode = mergeMode;
    a.newName = newName;
    return a;
}

void SetShapeSetConflictWindow(ShapeSetConflictRunner runner) { ConflictRunner() = runner; }

bool AskShapeSetConflict(const std::string& originalName, const std::string& proposedName,
                         tagSHAPESETCONFLICT& answer)
{
    // Without a window a remembered name wins over the proposed one, and the answer is filled in
    // even when the result is false. With a window, Cancel leaves the caller's answer untouched.
    if (!ConflictRunner()) {
        answer = RememberedShapeSetConflict();
        if (answer.newName.empty())
            answer.newName = proposedName;
        return answer.action != tagSHAPESETCONFLICT::Cancel;
    }
    CShapeSetConflictDialog dialog("Stencil Shape Set Name Conflict", originalName, proposedName);
    if (!ConflictRunner()(dialog))
        return false;
    answer = dialog.Answer();
    return true;
}

// ---- Delete/Rename

CStencilShapeSetupDialog::CStencilShapeSetupDialog(StencilShapeSets& core) : m_core(core)
{
    // The marks and pending names of the copy must be prepared before FillSets, which reads both
    // into the rows.
    CopyShapeSets(m_copy, core);
    ClearShapeSetDeletionMarks(m_copy);
    BeginShapeSetRenames(m_copy);
    // The copy keeps no general marks: the set the caller marked is found by its place.
    for (std::size_t i = 0; i < core.size() && i < m_copy.size() && !m_current; ++i)
        if (core[i]->mark2)
            m_current = m_copy[i].get();
    // Also makes the first set current when the caller marked none.
    FillSets();
}

std::string CStencilShapeSetupDialog::ShapesLabel() const
{
    return m_current ? NameText(m_current->pendingName) + " Shapes" : "Shapes";
}

int CStencilShapeSetupDialog::CurrentSetRow() const
{
    if (!m_current)
        return -1;
    // Searched by id because after a sort the row index no longer matches the place in the copy.
    const STRID key = StringId(m_current->name);
    for (std::size_t i = 0; i < m_setRows.size(); ++i)
        if (m_setRows[i].key == key)
            return static_cast<int>(i);
    return -1;
}

// Rebuilds the rows in the copy's order, so a sort of the list is undone, and through FillShapes
// the shape selection is emptied.
void CStencilShapeSetupDialog::FillSets()
{
    m_setRows.clear();
    for (const auto& set : m_copy) {
        Row r;
        r.key = StringId(set->name);
        r.texts[0] = NameText(set->pendingName);
        r.texts[1] = std::to_string(set->shapes.size());
        r.texts[2] = set->usedMark ? "Yes" : "No";
        r.deleted = set->deleteMark != 0;
        m_setRows.push_back(std::move(r));
    }
    if (!m_current && !m_copy.empty())
        m_current = m_copy.front().get();
    FillShapes();
}

void CStencilShapeSetupDialog::FillShapes()
{
    m_shapeRows.clear();
    // The selection holds row indexes, which mean nothing once the rows are rebuilt.
    m_selectedShapes.clear();
    if (!m_current)
        return;
    for (const auto& shape : m_current->shapes) {
        Row r;
        r.key = shape->name;
        r.texts[0] = NameText(shape->pendingName);
        r.texts[1] = GetStencilShapeKindName(shape->kind);
        r.texts[2] = shape->usedMark ? "Yes" : "No";
        r.deleted = shape->deleteMark != 0;
        m_shapeRows.push_back(std::move(r));
    }
}

void CStencilShapeSetupDialog::SelectSet(int row)
{
    if (row < 0 || row >= static_cast<int>(m_setRows.size()))
        return;
    // A key that finds no set leaves the current set and its shapes as they were.
    if (CStencilShapeSet* set = FindShapeSet(m_copy, m_setRows[static_cast<std::size_t>(row)].key)) {
        m_current = set;
        FillShapes();
    }
}

std::string CStencilShapeSetupDialog::SetButtonText() const
{
    return m_current && m_current->deleteMark ? "Undelete Selected" : "Delete Selected";
}

std::string CStencilShapeSetupDialog::ShapeButtonText() const
{
    std::size_t marked = 0;
    for (const int row : m_selectedShapes)
        if (row >= 0 && row < static_cast<int>(m_shapeRows.size()) && m_shapeRows[static_cast<std::size_t>(row)].deleted)
            ++marked;
    // Undelete needs more than half of the selection marked: 2 of 3 gives 2 > 1 and undeletes, 1
    // of 2 gives 1 > 1 and deletes. An empty selection reads as delete.
    return marked > m_selectedShapes.size() / 2 ? "Undelete Selected" : "Delete Selected";
}

void CStencilShapeSetupDialog::ToggleSetDeletion()
{
    if (!m_current) {
        WarnShapeSets("A shape set must be selected.");
        return;
    }
    m_current->deleteMark = m_current->deleteMark ? 0 : 1;
    // Only the one row is updated; a refill would lose the sort order and the shape selection.
    const int row = CurrentSetRow();
    if (row >= 0)
        m_setRows[static_cast<std::size_t>(row)].deleted = m_current->deleteMark != 0;
}

void CStencilShapeSetupDialog::ToggleShapeDeletion()
{
    if (m_selectedShapes.empty() || !m_current) {
        WarnShapeSets("At least one shape must be selected.");
        return;
    }
    // The button's text decides the mark, so the action matches what the user read. It is taken
    // once before the loop, because changing rows would shift the majority; a mixed selection ends
    // up uniform.
    const std::uint8_t mark = ShapeButtonText() == "Delete Selected" ? 1 : 0;
    for (const int row : m_selectedShapes) {
        if (row < 0 || row >= static_cast<int>(m_shapeRows.size()))
            continue;
        Row& r = m_shapeRows[static_cast<std::size_t>(row)];
        if (CStencilShape* shape = m_current->FindShape(r.key)) {
            shape->deleteMark = mark;
            r.deleted = mark != 0;
        }
    }
}

bool CStencilShapeSetupDialog::RenameSet(int row, const std::string& text)
{
    if (row < 0 || row >= static_cast<int>(m_setRows.size()) || text.empty())
        return false;
    const STRID key = m_setRows[static_cast<std::size_t>(row)].key;
    CStencilShapeSet* set = FindShapeSet(m_copy, key);
    if (!set)
        return false;
    const STRID t = StringId(text);
    if (t == set->pendingName)
        return true;
    // Going back to the set's own original name needs no search, as the checks below keep other
    // sets from taking it.
    if (t != key)
        for (const auto& other : m_copy) {
            if (other.get() == set)
                continue;
            // An original name stays reserved even after its set was renamed: with A pending as C,
            // B still cannot become A.
            if (t == StringId(other->name)) {
                WarnShapeSets("A shape set can not be renamed to an original shape set name.");
                return false;
            }
            if (t == other->pendingName) {
                WarnShapeSets("A shape set can not be renamed to an new shape set name.");
                return false;
            }
        }
    // Only the pending name changes; the row key stays the original name, so later lookups still
    // work.
    set->pendingName = t;
    FillSets();
    return true;
}

bool CStencilShapeSetupDialog::RenameShape(int row, const std::string& text)
{
    if (!m_current || row < 0 || row >= static_cast<int>(m_shapeRows.size()) || text.empty())
        return false;
    const STRID key = m_shapeRows[static_cast<std::size_t>(row)].key;
    CStencilShape* shape = m_current->FindShape(key);
    if (!shape)
        return false;
    const STRID t = StringId(text);
    if (t == shape->pendingName)
        return true;
    // The same rules as for sets, but within the current set only; a shape of another set may
    // carry the same name.
    if (t != key)
        for (const auto& other : m_current->shapes) {
            if (other.get() == shape)
                continue;
            if (t == other->name) {
                WarnShapeSets("A shape can not be renamed to an original shape name.");
                return false;
            }
            if (t == other->pendingName) {
                WarnShapeSets("A shape can not be renamed to a new shape name.");
                return false;
            }
        }
    shape->pendingName = t;
    FillShapes();
    return true;
}

void CStencilShapeSetupDialog::SortSets(int column) { SortRows(m_setRows, SetsSort(), column); }

void CStencilShapeSetupDialog::SortShapes(int column)
{
    // The selection follows its shapes.
    std::vector<STRID> selected;
    // The ids are collected before the rows move, then turned back into indexes afterwards.
    // Indexes outside the list drop out here.
    for (const int row : m_selectedShapes)
        if (row >= 0 && row < static_cast<int>(m_shapeRows.size()))
            selected.push_back(m_shapeRows[static_cast<std::size_t>(row)].key);
    SortRows(m_shapeRows, ShapesSort(), column);
    m_selectedShapes.clear();
    for (std::size_t i = 0; i < m_shapeRows.size(); ++i)
        if (std::find(selected.begin(), selected.end(), m_shapeRows[i].key) != selected.end())
            m_selectedShapes.insert(static_cast<int>(i));
}

void CStencilShapeSetupDialog::Ok(int left, int top, int width, int height)
{
    // Marked sets and shapes must go before the copy is written back, or they would reach the
    // caller's list.
    DeleteMarkedShapeSets(m_copy);
    CopyShapeSets(m_core, m_copy);
    // The pointer may refer to a set that was just deleted.
    m_current = nullptr;
    char text[64];
    // Four ints of at most 11 characters, three spaces and the terminator take 48 bytes, so 64 is
    // enough.
    std::snprintf(text, sizeof text, "%d %d %d %d", left, top, width, height);
    ProfilePutString(kShapeSetupSection, kShapeSetupPlaceKey, std::string_view(text));
}

bool CStencilShapeSetupDialog::StoredPlace(int& left, int& top, int& width, int& height)
{
    const std::string text = ProfileGetString(kShapeSetupSection, kShapeSetupPlaceKey);
    int v[4] = {0, 0, 0, 0};
    const int n = std::sscanf(text.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    // Position alone is accepted: "10 20" gives width and height 0. Empty text makes sscanf return
    // a negative count, and on false the caller's values stay unchanged.
    if (n < 2)
        return false;
    left = v[0];
    top = v[1];
    width = v[2];
    height = v[3];
    return true;
}
