/*
 * Holds an editing session on a copy of the shape sets, with deletions kept as marks and new names
 * as pending names until OK carries them out. The row lists, labels and button texts are built
 * from that copy on each call, so a window has to ask again after a change. Row numbers are
 * positions in the copy, and the shape operations work on the set currently selected. Nothing
 * reaches the caller's sets before Ok, so dropping the dialog cancels the edits.
 */
#include "stencil/dialogs/ShapeSetSetup.h"

#include <algorithm>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/ShapeTableUpkeep.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"

namespace {

// Not owned here, and null until a window is installed.
IPasteShapeSetupWindow* g_setupWindow = nullptr;

void SetupWarn(const std::string& text)
{
    MessageRequest r;
    r.caption = "Warning";
    r.text = text;
    r.buttons = MsgButtons::Ok;
    r.icon = MsgIcon::Warning;
    UiPort().MessageBox(r);
}

std::string SetupText(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? text : "";
}

}  // namespace

void SetPasteShapeSetupWindow(IPasteShapeSetupWindow* window) { g_setupWindow = window; }
IPasteShapeSetupWindow* PasteShapeSetupWindow() { return g_setupWindow; }

// Uses are counted per set, by shape name, and one used shape is enough to mark its set. Both
// marks are written afresh, so a repeated call drops stale ones. Run it before the dialog is
// constructed, because the dialog shows the marks of its own copy.
void MarkUsedShapeSets(CFootPrintLibrary& library)
{
    for (auto& set : library.shapeSets) {
        const auto counts = CountShapeUse(library, StringId(set->name));
        set->usedMark = 0;
        for (auto& shape : set->shapes) {
            const auto it = counts.find(shape->name);
            shape->usedMark = it != counts.end() && it->second > 0 ? 1 : 0;
            if (shape->usedMark)
                set->usedMark = 1;
        }
    }
}

CStencilShapeSetupDlg::CStencilShapeSetupDlg(StencilShapeSets& core, STRID current) : m_core(core)
{
    CopyShapeSets(m_copy, core);
    ClearShapeSetDeletionMarks(m_copy);
    BeginShapeSetRenames(m_copy);
    for (size_t i = 0; i < m_copy.size(); ++i)
        if (current && StringId(m_copy[i]->name) == current)
            m_current = static_cast<int>(i);
    // A name that matches no set falls back to the first row; with no sets at all the index stays
    // -1 and Current gives null.
    if (m_current < 0 && !m_copy.empty())
        m_current = 0;
}

CStencilShapeSet* CStencilShapeSetupDlg::Current() const
{
    return m_current >= 0 && m_current < static_cast<int>(m_copy.size()) ? m_copy[static_cast<size_t>(m_current)].get()
                                                                          : nullptr;
}

std::vector<CStencilShapeSetupDlg::SetRow> CStencilShapeSetupDlg::SetRows() const
{
    std::vector<SetRow> rows;
    for (const auto& set : m_copy)
        rows.push_back({StringId(set->name), SetupText(set->pendingName), static_cast<int>(set->shapes.size()),
                        set->usedMark != 0, set->deleteMark != 0});
    return rows;
}

std::vector<CStencilShapeSetupDlg::ShapeRow> CStencilShapeSetupDlg::ShapeRows() const
{
    std::vector<ShapeRow> rows;
    if (const CStencilShapeSet* set = Current())
        for (const auto& shape : set->shapes)
            rows.push_back({shape->name, SetupText(shape->pendingName), GetStencilShapeKindName(shape->kind),
                            shape->usedMark != 0, shape->deleteMark != 0});
    return rows;
}

void CStencilShapeSetupDlg::SelectSet(int row)
{
    if (row >= 0 && row < static_cast<int>(m_copy.size()))
        m_current = row;
}

std::string CStencilShapeSetupDlg::ShapesLabel() const
{
    const CStencilShapeSet* set = Current();
    return set ? SetupText(set->pendingName) + " Shapes" : "Shapes";
}

std::string CStencilShapeSetupDlg::SetButtonText() const
{
    const CStencilShapeSet* set = Current();
    return set && set->deleteMark ? "Undelete Selected" : "Delete Selected";
}

std::string CStencilShapeSetupDlg::ShapeButtonText(const std::vector<int>& selectedRows) const
{
    const CStencilShapeSet* set = Current();
    int marked = 0;
    for (int r : selectedRows)
        if (set && r >= 0 && r < static_cast<int>(set->shapes.size()) && set->shapes[static_cast<size_t>(r)]->deleteMark)
            ++marked;
    // Integer division makes this a strict majority for even selections: 1 marked of 2 gives 1 >
    // 1, so "Delete Selected", while 2 marked of 3 gives 2 > 1, so "Undelete Selected". An empty
    // selection reads "Delete Selected".
    return marked > static_cast<int>(selectedRows.size()) / 2 ? "Undelete Selected" : "Delete Selected";
}

void CStencilShapeSetupDlg::ToggleSetDeletion()
{
    CStencilShapeSet* set = Current();
    if (!set) {
        SetupWarn("A shape set must be selected.");
        return;
    }
    set->deleteMark = set->deleteMark ? 0 : 1;
}

void CStencilShapeSetupDlg::ToggleShapeDeletion(const std::vector<int>& selectedRows)
{
    CStencilShapeSet* set = Current();
    if (!set || selectedRows.empty()) {
        SetupWarn("At least one shape must be selected.");
        return;
    }
    // Decided once, before any mark changes, so a mixed selection ends up uniform. The test
    // compares the button's wording, so the text here and in ShapeButtonText must change together.
    const bool mark = ShapeButtonText(selectedRows) == "Delete Selected";
    for (int r : selectedRows)
        if (r >= 0 && r < static_cast<int>(set->shapes.size()))
            set->shapes[static_cast<size_t>(r)]->deleteMark = mark ? 1 : 0;
}

bool CStencilShapeSetupDlg::RenameSet(int row, const std::string& text)
{
    if (row < 0 || row >= static_cast<int>(m_copy.size()) || text.empty())
        return false;
    CStencilShapeSet& set = *m_copy[static_cast<size_t>(row)];
    const STRID t = StringId(text);
    // An unchanged name also returns false, but without a warning, so false does not by itself
    // mean a refusal.
    if (t == set.pendingName)
        return false;
    // A set may take back its original name without a search, since the checks below keep other
    // sets from claiming it.
    if (t != StringId(set.name))
        for (const auto& other : m_copy) {
            if (other.get() == &set)
                continue;
            // Original names stay reserved even when their owner has a new pending name or is
            // marked for deletion. With sets A and B and A pending as C, B can become neither A
            // nor C, so no name is one set's old name and another's new one.
            if (t == StringId(other->name)) {
                SetupWarn("A shape set can not be renamed to an original shape set name.");
                return false;
            }
            if (t == other->pendingName) {
                SetupWarn("A shape set can not be renamed to an new shape set name.");
                return false;
            }
        }
    set.pendingName = t;
    return true;
}

// Follows the rules of RenameSet, but compares only within the current set, so shapes in different
// sets may share a name.
bool CStencilShapeSetupDlg::RenameShape(int row, const std::string& text)
{
    CStencilShapeSet* set = Current();
    if (!set || row < 0 || row >= static_cast<int>(set->shapes.size()) || text.empty())
        return false;
    CStencilShape& shape = *set->shapes[static_cast<size_t>(row)];
    const STRID t = StringId(text);
    if (t == shape.pendingName)
        return false;
    if (t != shape.name)
        for (const auto& other : set->shapes) {
            if (other.get() == &shape)
                continue;
            if (t == other->name) {
                SetupWarn("A shape can not be renamed to an original shape name.");
                return false;
            }
            if (t == other->pendingName) {
                SetupWarn("A shape can not be renamed to a new shape name.");
                return false;
            }
        }
    shape.pendingName = t;
    return true;
}

void CStencilShapeSetupDlg::Ok()
{
    // Deletion comes first so that the marked entries are not copied back. Rows may have shifted
    // afterwards, which is why the selection is dropped.
    DeleteMarkedShapeSets(m_copy);
    CopyShapeSets(m_core, m_copy);
    m_current = -1;
}
