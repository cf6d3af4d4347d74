/*
 * Holds what the user types in the step dialogs and hands it to the real settings on OK. The
 * thickness table edits a private copy of a list through one open editor, which is committed
 * before rows are added, deleted or recoloured; its OK first settles the areas whose thickness was
 * dropped, then replaces the list. The definition dialog parses into locals, checks them all and
 * only then stores. An Ok that returns false keeps its dialog open, and RunStepCornerRadiusPrompt
 * turns that into a repeated prompt.
 */
#include "stencil/steps/StepDialogs.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepThicknessFile.h"

namespace {

void WarnStepDialog(std::string_view text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

bool ConfirmStepDialog(std::string_view text) { return UiPort().ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", text) == IdOk; }

// A length typed in the display units; false when it does not read as a number.
bool ReadLength(const std::string& text, int& out)
{
    // out is left alone when the text does not parse, so a caller that preloads it with the
    // current setting keeps that setting.
    double value = 0;
    if (!ParseNumber(text, value))
        return false;
    out = UserToDbUnits(value, GetDesignEnv().ViewMetric != 0);
    return true;
}

bool HasEqualThicknesses(const std::vector<CST_Data>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[i].Thickness == list[j].Thickness)
                return true;
    return false;
}

}  // namespace

// Both arguments are held by reference and must outlive the table; target is not written before
// Ok.
CStepThicknessTable::CStepThicknessTable(CLayerTable& design, std::vector<CST_Data>& target)
    : m_design(design), m_target(target)
{
    CloneStepThicknessList(m_working, target);
}

std::array<std::string, 5> CStepThicknessTable::RowTexts(int row) const
{
    std::array<std::string, 5> texts;
    if (row < 0 || row >= static_cast<int>(m_working.size()))
        return texts;
    const CST_Data& r = m_working[static_cast<std::size_t>(row)];
    texts[Thickness] = ThicknessToText(r.Thickness);
    texts[ColourFrom] = r.UseOwnColours ? "User" : "Layer";
    texts[ShapeSetColumn] = r.ShapeSet ? std::string(StringPtr(r.ShapeSet)) : std::string();
    return texts;
}

void CStepThicknessTable::Add()
{
    CommitEditor();
    m_working.push_back(NewStepThickness(12700));
    EditThickness(static_cast<int>(m_working.size()) - 1);
}

bool CStepThicknessTable::Delete(int row)
{
    // The open editor is known by its row index, so it is committed before the erase shifts the
    // rows. Otherwise, with the editor on row 3 and row 1 deleted, the typed value would land in
    // the former row 4.
    CommitEditor();
    if (row < 0 || row >= static_cast<int>(m_working.size()))
        return false;
    // Only the question is asked here. The areas keep their reference until Ok, so a Cancel still
    // leaves them as they were.
    if (IsStepThicknessUsed(m_design, m_working[static_cast<std::size_t>(row)].Id) &&
        !ConfirmStepDialog("Deleting a used thickness, if the dialog is OKed then stepped area polygons that reference this "
                 "thickness will no longer be stepped area polygons."))
        return false;
    m_working.erase(m_working.begin() + row);
    return true;
}

bool CStepThicknessTable::Load()
{
    CommitEditor();
    return BrowseLoadStepThicknessFile(m_working);
}

bool CStepThicknessTable::Save() const { return SaveStepThicknessFile(m_working); }

void CStepThicknessTable::EditThickness(int row)
{
    CommitEditor();
    if (row < 0 || row >= static_cast<int>(m_working.size()))
        return;
    m_editedRow = row;
    m_editorText = ThicknessToText(m_working[static_cast<std::size_t>(row)].Thickness);
}

void CStepThicknessTable::CommitEditor()
{
    if (m_editedRow < 0)
        return;
    const int row = m_editedRow;
    // The editor is closed before the text is checked, so a refused value also ends the edit and
    // the row keeps its old thickness.
    m_editedRow = -1;
    if (row >= static_cast<int>(m_working.size()))
        return;
    const int thickness = TextToThickness(m_editorText);
    if (thickness > 0)
        m_working[static_cast<std::size_t>(row)].Thickness = thickness;
    else
        WarnStepDialog("Step thickness must be greater than 0.");
}

void CStepThicknessTable::SetColourSource(int row, bool own)
{
    CommitEditor();
    if (row >= 0 && row < static_cast<int>(m_working.size()))
        m_working[static_cast<std::size_t>(row)].UseOwnColours = own;
}

bool CStepThicknessTable::Ok()
{
    if (m_editedRow >= 0) {
        // The typed value is taken; a second OK closes.
        CommitEditor();
        return false;
    }
    // Asked before anything is written: declining leaves the target and the areas untouched and
    // the dialog open.
    const bool merge = HasEqualThicknesses(m_working);
    if (merge && !ConfirmStepDialog("Multiple stepped area thickness definitions can not have the same thickness, delete "
                          "duplicates?"))
        return false;
    // Areas of a used record that the working copy dropped are plain polygons from now on.
    for (const CST_Data& old : m_target)
        if (!FindStepThickness(m_working, old.Id) && IsStepThicknessUsed(m_design, old.Id))
            ReplaceStepThickness(m_design, old.Id, -1);
    // Must follow the loop above, which compares the old target with the working copy. With ids 1
    // and 2 in the target and only 1 left in the working copy, areas that use 2 are set to -1
    // first; after this call id 2 could no longer be found.
    CloneStepThicknessList(m_target, m_working);
    if (merge) {
        // Compared by address: the merge takes the design and so suits only the design's own list,
        // which already holds the new records at this point.
        if (&m_target == &m_design.stepThicknesses) {
            MergeDuplicateThicknesses(m_design);
        } else {
            // A caller's list has no areas to re-point: the first record of each thickness stays.
            std::vector<CST_Data> kept;
            // Thicknesses 100, 150, 100 leave 100, 150; the order of the first occurrences is
            // kept.
            for (const CST_Data& r : m_target)
                if (std::none_of(kept.begin(), kept.end(), [&](const CST_Data& k) { return k.Thickness == r.Thickness; }))
                    kept.push_back(r);
            m_target = std::move(kept);
        }
    }
    return true;
}

bool CStepThicknessTable::Cancel()
{
    if (m_editedRow >= 0) {
        // The typed text is dropped unchecked and the row keeps its value; the next Cancel closes
        // the dialog.
        m_editedRow = -1;
        return false;
    }
    return true;
}

CStepAreaDefinitionDialog::CStepAreaDefinitionDialog(CStepAreaSettings& settings) : m_settings(settings)
{
    selectedX = FormatCoord(settings.SelectedClearanceX);
    selectedY = FormatCoord(settings.SelectedClearanceY);
    unselectedX = FormatCoord(settings.UnselectedClearanceX);
    unselectedY = FormatCoord(settings.UnselectedClearanceY);
    radius = FormatCoord(settings.CornerRadius);
    useRadius = settings.UseCornerRadius;
}

bool CStepAreaDefinitionDialog::Ok()
{
    // The locals start from the stored settings, so a field that does not read as a number keeps
    // its old value instead of becoming 0.
    int sx = m_settings.SelectedClearanceX, sy = m_settings.SelectedClearanceY;
    int ux = m_settings.UnselectedClearanceX, uy = m_settings.UnselectedClearanceY;
    int r = m_settings.CornerRadius;
    ReadLength(selectedX, sx);
    ReadLength(selectedY, sy);
    ReadLength(unselectedX, ux);
    ReadLength(unselectedY, uy);
    // With the radius switched off its text is neither read nor checked, and the stored radius
    // survives for the next time it is switched on.
    if (useRadius)
        ReadLength(radius, r);
    if (sx < 0 || sy < 0) {
        WarnStepDialog("Step definition selected data clearance must be 0 or greater.");
        return false;
    }
    if (ux < 0 || uy < 0) {
        WarnStepDialog("Step definition unselected data clearance must be 0 or greater.");
        return false;
    }
    if (useRadius && r < 0) {
        WarnStepDialog("Corner radius must be 0 or greater.");
        return false;
    }
    // Reached only after every check has passed, so a refused entry never leaves the settings half
    // changed.
    m_settings.UseCornerRadius = useRadius;
    if (useRadius)
        m_settings.CornerRadius = r;
    m_settings.SelectedClearanceX = sx;
    m_settings.SelectedClearanceY = sy;
    m_settings.UnselectedClearanceX = ux;
    m_settings.UnselectedClearanceY = uy;
    return true;
}

CStepCornerRadiusDialog::CStepCornerRadiusDialog(int maximum, int current, std::string promptText)
    : prompt(std::move(promptText)), m_maximum(maximum)
{
    text = FormatCoord(current == -1 ? maximum : current);
}

bool CStepCornerRadiusDialog::Ok()
{
    int r = 0;
    // Unreadable text counts as radius 0 here, where the definition dialog would keep the old
    // value.
    if (!ReadLength(text, r))
        r = 0;
    if (r > m_maximum) {
        WarnStepDialog("The corner radius exceeds the maximum allowable corner radius.");
        return false;
    }
    // Set only on success; before the first accepted OK, Radius() gives -1.
    m_radius = r;
    return true;
}

bool RunStepCornerRadiusPrompt(CStepCornerRadiusDialog& dialog)
{
    for (;;) {
        StringDialogRequest r;
        r.title = "Step Area Corner Radius";
        r.prompt = dialog.prompt;
        r.initial = dialog.text;
        const std::optional<std::string> answer = UiPort().StringDialog(r);
        if (!answer)
            return false;
        // Stored before the check, so a refused entry comes back as the initial text of the next
        // prompt and can be corrected.
        dialog.text = *answer;
        if (dialog.Ok())
            return true;
    }
}

CStepOutlineDialog::CStepOutlineDialog(CStepOutlineSettings& settings) : m_settings(settings)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row is shown as on for any Kind but -1; settings.entries must hold at least as many
        // entries as there are rows.
        rows[i].on = settings.entries[i].Kind != -1;
        rows[i].size = FormatCoord(settings.entries[i].Size);
        rows[i].offset = FormatCoord(settings.entries[i].Offset);
    }
}

void CStepOutlineDialog::Ok()
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CStepOutlineEntry& e = m_settings.entries[i];
        // The row index itself becomes the Kind, so the order of the rows carries meaning: a
        // checked third row stores 2.
        e.Kind = rows[i].on ? static_cast<int>(i) : -1;
        // Size and offset are stored for unchecked rows too, so switching an outline off does not
        // lose its numbers.
        ReadLength(rows[i].size, e.Size);
        ReadLength(rows[i].offset, e.Offset);
    }
}
