/*
 * Runs the board information page over the editor's shared CSUEBoardInfo: three values, each
 * edited through its own dialog, and a surface finish picked from a combo. The combo is rebuilt
 * from the process-wide finish list with "<New>" first and "<None>" last, and the code relies on
 * those two positions. m_selected is what the combo shows, while m_lastIndex is the last real
 * choice and is what gets committed. Picking "<New>" opens a text dialog whose lines become the
 * new list, saved or not according to an answer that can be remembered for later edits.
 */
#include "layers/BoardInfoPage.h"

#include <algorithm>

#include "appsvc/MessageBoxEx.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/NotesPages.h"
#include "layers/StackupEditor.h"
#include "layers/StackupFiles.h"

namespace {

// Cuts blanks, tabs and carriage returns from both ends, not line feeds. "  ENIG\r" has its first
// kept character at 2 and its last at 5, so 5 - 2 + 1 = 4 characters stay.
std::string TrimmedFinish(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool InFinishList(const std::string& text)
{
    const std::vector<std::string>& list = StackupLists().surfaceFinishes;
    return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

tagFINISHSAVEANSWER& SurfaceFinishSaveAnswer()
{
    static CSessionValue<tagFINISHSAVEANSWER> v(SessionTier::Layers, "layers.finishSaveAnswer");
    return *v;
}

// The base receives the address of m_list before that member is constructed, so the base
// constructor may keep the pointer but must not use the list.
CStackupEditorBoardInfoPropPage::CStackupEditorBoardInfoPropPage(CStackupEditorOwner& owner)
    : CStackupEditorBasePropPage(&m_list, kBoardInfoPage, owner)
{}

void CStackupEditorBoardInfoPropPage::OnInitDialog()
{
    CStackupEditorData& data = Owner().EditorData();
    SetSpecName(data.reqSetNames.boardInfo);
    const CSUEBoardInfo& info = data.boardInfo;
    m_thicknessText = info.thickness.FullText(false);
    m_lineWidthText = info.minLineWidth.FullText(false);
    m_lineSpacingText = info.minLineSpacing.FullText(false);
    FillSurfaceFinishCombo();
    // Id 0 means that no finish is stored. The combo then keeps the "<None>" that the fill has
    // just selected, as it also does for a finish missing from the list.
    const char* finish = info.surfaceFinish ? StringPtr(info.surfaceFinish) : nullptr;
    if (finish)
        for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
            if (m_entries[static_cast<std::size_t>(i)] == finish) {
                m_selected = m_lastIndex = i;
                break;
            }
}

std::string CStackupEditorBoardInfoPropPage::EntryText(int index) const
{
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? m_entries[static_cast<std::size_t>(index)] : "";
}

std::vector<std::string> CStackupEditorBoardInfoPropPage::ListEntries() const
{
    // The combo's entries without "<New>" (first) and "<None>" (last).
    if (m_entries.size() < 2)
        return {};
    return std::vector<std::string>(m_entries.begin() + 1, m_entries.end() - 1);
}

void CStackupEditorBoardInfoPropPage::OnEditFocus(int control)
{
    // Focus moves while the editor sets itself up must not open a "Set Value" dialog.
    if (Owner().Initialising())
        return;
    CSUEBoardInfo& info = Owner().EditorData().boardInfo;
    if (control == kThicknessEdit)
        EditBoardValue(info.thickness, true, control, "Set Board Thickness Tolerances");
    else if (control == kLineWidthEdit)
        EditBoardValue(info.minLineWidth, false, control, "Set Minimum Line Width");
    else if (control == kLineSpacingEdit)
        EditBoardValue(info.minLineSpacing, false, control, "Set Minimum Line Spacing");
}

void CStackupEditorBoardInfoPropPage::EditBoardValue(SUEValue& value, bool locked, int control, const std::string& title)
{
    // The dialog works on a copy, so cancelling leaves the stored value and the shown text as they
    // were.
    SUEValue copy = value;
    CStackupEditorSetValueDlg dialog(copy, false, locked, title);
    if (!RunSetValue(dialog))
        return;
    value.CopyFrom(copy);
    const std::string text = value.FullText(false);
    if (control == kThicknessEdit)
        m_thicknessText = text;
    else if (control == kLineWidthEdit)
        m_lineWidthText = text;
    else
        m_lineSpacingText = text;
}

void CStackupEditorBoardInfoPropPage::FillSurfaceFinishCombo()
{
    // The remembered finish is read as text before the entries are replaced, because its index can
    // shift when the list changes. With finishes A and B the entries become "<New>", A, B,
    // "<None>", so a remembered B is found again at 2. A finish that is gone, or a first fill,
    // ends on "<None>" at 3.
    const std::string remembered = m_lastIndex >= 0 ? EntryText(m_lastIndex) : std::string();
    const bool hadOne = m_lastIndex >= 0;
    m_entries = {kNew};
    int noted = -1;
    for (const std::string& f : StackupLists().surfaceFinishes) {
        if (hadOne && f == remembered)
            noted = static_cast<int>(m_entries.size());
        m_entries.push_back(f);
    }
    m_entries.push_back(kNone);
    m_selected = noted >= 0 ? noted : static_cast<int>(m_entries.size()) - 1;
    m_lastIndex = m_selected;
}

void CStackupEditorBoardInfoPropPage::SelectSurfaceFinish(const std::string& text)
{
    // Starts at the last entry, "<None>", so a text not in the combo falls back to it.
    m_selected = static_cast<int>(m_entries.size()) - 1;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
        if (m_entries[static_cast<std::size_t>(i)] == text) {
            m_selected = i;
            break;
        }
    m_lastIndex = m_selected;
}

void CStackupEditorBoardInfoPropPage::OnFinishSelChange(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    m_selected = index;
    // "<New>" is a command and no finish: m_lastIndex stays on the earlier choice, which the list
    // editor needs to restore the selection.
    if (index != 0) {
        m_lastIndex = index;
        return;
    }
    EditSurfaceFinishList(EntryText(m_lastIndex));
}

void CStackupEditorBoardInfoPropPage::EditSurfaceFinishList(const std::string& previous)
{
    std::string text;
    for (const std::string& e : ListEntries())
        text += e + "\r\n";
    CStackupEditorNoteDlg dialog(3);
    dialog.text = text;
    if (!RunNoteDialog(dialog)) {
        SelectSurfaceFinish(previous);
        return;
    }
    std::vector<std::string> entries;
    const std::string typed = TrimmedFinish(dialog.text);
    // Splits at line feeds; the trim drops the carriage return left on each piece. "A\r\nB" gives
    // A from position 0 and B from 3, then the position becomes 5 and the loop ends. min() turns a
    // missing line feed into the end of the text, and blank lines are dropped.
    for (std::size_t at = 0; at <= typed.size();) {
        const std::size_t end = std::min(typed.find('\n', at), typed.size());
        const std::string piece = TrimmedFinish(typed.substr(at, end - at));
        if (!piece.empty())
            entries.push_back(piece);
        at = end + 1;
    }
    // The comparison comes after trimming, so extra spaces or blank lines are no change, but a new
    // order is.
    if (entries == ListEntries()) {
        SelectSurfaceFinish(previous);
        return;
    }
    // The last typed entry that the process-wide list lacks becomes the choice, else the previous
    // one stays. This must run before the list is replaced below, or no entry would count as new.
    std::string chosen = previous;
    for (const std::string& e : entries)
        if (!InFinishList(e))
            chosen = e;
    tagFINISHSAVEANSWER& remembered = SurfaceFinishSaveAnswer();
    // Shift brings the question back even after the box was ticked; otherwise a ticked answer is
    // applied without asking.
    const bool shift = (UserInput().ModifierKeys() & 1) != 0;
    if (!remembered.ticked || shift) {
        CMessageBoxEx box("Confirm", "Surface finish list has been modified, save changes?", {"Save", "Save As", "Cancel"},
                          true, false);
        remembered.answer = box.DoModal();
        // The close box is no "Save": like Escape it counts as Cancel.
        if (box.PressedSlot() == 0)
            remembered.answer = kBoxSlotIds[2];
        remembered.ticked = box.GetCheck();
    }
    if (remembered.answer == kBoxSlotIds[1]) {
        StackupLists().surfaceFinishes = entries;
        SaveSurfaceFinishes(true);
    } else if (remembered.answer == kBoxSlotIds[0]) {
        StackupLists().surfaceFinishes = entries;
        SaveSurfaceFinishes(false);
    }
    // The combo takes its entries from the process-wide list, so it is refilled before the choice
    // is looked up in it.
    FillSurfaceFinishCombo();
    SelectSurfaceFinish(chosen);
    CSUEBoardInfo& info = Owner().EditorData().boardInfo;
    info.surfaceFinish = StringId(chosen);
    if (chosen != kNone && !chosen.empty() && !InFinishList(chosen))
        StackupLists().surfaceFinishes.push_back(chosen);
}

bool CStackupEditorBoardInfoPropPage::CommitPage()
{
    // Commits the last real choice, so "<New>" is never stored. "<None>" is stored as its own
    // text; id 0 is written only when there is no choice at all.
    const std::string text = EntryText(m_lastIndex);
    CStackupEditorData& data = Owner().EditorData();
    if (text != kNone && !text.empty() && !InFinishList(text))
        StackupLists().surfaceFinishes.push_back(text);
    data.boardInfo.surfaceFinish = text.empty() ? 0 : StringId(text);
    data.reqSetNames.boardInfo = SpecNameText().empty() ? 0 : StringId(SpecNameText());
    return CStackupEditorBasePropPage::CommitPage();
}

void CStackupEditorBoardInfoPropPage::OnSpecNameChanged()
{
    CStackupEditorData& data = Owner().EditorData();
    data.LoadBoardInfo(SpecName());
    m_lineWidthText = data.boardInfo.minLineWidth.Text();
    m_lineSpacingText = data.boardInfo.minLineSpacing.Text();
    const char* finish = data.boardInfo.surfaceFinish ? StringPtr(data.boardInfo.surfaceFinish) : nullptr;
    SelectSurfaceFinish(finish ? finish : kNone);
}
