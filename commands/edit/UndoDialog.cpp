/*
 * Lists the current stack's steps and undoes or redoes a run of them from the top. The constructor
 * takes a snapshot of the captions, the list dialog's selection callback widens each choice to an
 * unbroken run, and OK replays one step per selected entry. Because the entries are not rebuilt
 * afterwards, an object serves for one run of the dialog.
 */
#include "commands/edit/UndoDialog.h"

#include <algorithm>

#include "commands/edit/Undo.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

CUndoDialog::CUndoDialog(bool redo) : m_redo(redo)
{
    m_caption = redo ? "Redo" : "Undo";
    m_okText = redo ? "Redo" : "&Undo";
    const CUndoStack& s = CurrentUndoStack();
    std::vector<int> frames;
    if (redo)
        for (int n = s.GetCurrent() + 1; n < s.GetCount(); ++n)
            frames.push_back(n);
    else
        for (int n = s.GetCurrent(); n >= 0; --n)
            frames.push_back(n);
    for (int n : frames) {
        std::string caption = GetUndoCaption(n);
        // Steps without a caption are shown by number counted from 1, so frame 0 appears as
        // "<frame 1>".
        m_entries.push_back(caption.empty() ? "<frame " + std::to_string(n + 1) + ">" : caption);
    }
    m_status = StatusFor(0);
}

std::string CUndoDialog::StatusFor(size_t selected) const { return std::to_string(selected) + " items selected"; }

// Steps can't be skipped, so the selection is filled up to its largest valid index. With 4
// entries, {2, 9} becomes {0, 1, 2}; an empty or wholly invalid selection becomes empty.
void CUndoDialog::Normalise(std::vector<int>& selection) const
{
    int lowest = -1;
    for (int i : selection)
        if (i >= 0 && static_cast<size_t>(i) < m_entries.size())
            lowest = std::max(lowest, i);
    selection.clear();
    for (int i = 0; i <= lowest; ++i)
        selection.push_back(i);
}

void CUndoDialog::SelectionChanged(std::vector<int> selection)
{
    Normalise(selection);
    m_selection = std::move(selection);
    m_status = StatusFor(m_selection.size());
}

void CUndoDialog::SelectAll()
{
    std::vector<int> all;
    for (size_t i = 0; i < m_entries.size(); ++i)
        all.push_back(static_cast<int>(i));
    SelectionChanged(std::move(all));
}

void CUndoDialog::Ok()
{
    // Only the number of selected entries matters, since each call moves the stack's current index
    // by one.
    for (size_t i = 0; i < m_selection.size(); ++i) {
        if (m_redo)
            RedoNext(false);
        else
            UndoLast(false);
    }
    if (CLayerTable* table = GetLayerTable())
        RefreshAllGrids(table);
}

bool CUndoDialog::Run()
{
    ListDialogRequest request;
    request.caption = m_caption;
    request.okText = m_okText;
    request.selectAllText = "&Select All";
    request.entries = m_entries;
    request.multiple = true;
    request.status = m_status;
    request.selectionChanged = [this](std::vector<int>& selection, std::string& status) {
        SelectionChanged(selection);
        selection = m_selection;
        status = m_status;
    };
    std::optional<std::vector<int>> answer = UiPort().ListDialog(request);
    if (!answer)
        return false;
    // Normalised once more, so the steps done don't depend on the dialog having called the
    // callback.
    SelectionChanged(*answer);
    Ok();
    return true;
}

bool RunUndoDialog(bool redo) { return CUndoDialog(redo).Run(); }
