/*
 * Keeps the state of a one-choice list dialog apart from its display: a selection that is either a
 * valid index or -1, and a closed flag that makes the first OK or Cancel final. Run feeds the
 * port's list dialog from this model and turns the answer back into an index.
 */
#include "io/import/eda/StepChooser.h"

#include "platform/UiPort.h"

CChooseStep::CChooseStep(std::vector<std::string> entries) : m_entries(std::move(entries))
{
    m_selection = m_entries.empty() ? -1 : 0;
}

void CChooseStep::Select(int index) { m_selection = index >= 0 && index < (int)m_entries.size() ? index : -1; }

bool CChooseStep::OnOK()
{
    if (m_closed || m_selection < 0)
        return false;
    m_closed = true;
    m_ok = true;
    return true;
}

bool CChooseStep::OnDoubleClick(int index)
{
    Select(index);
    return OnOK();
}

void CChooseStep::OnCancel()
{
    if (m_closed)
        return;
    m_closed = true;
    m_ok = false;
}

std::optional<int> CChooseStep::GetChosenIndex() const
{
    if (!m_ok)
        return std::nullopt;
    return m_selection;
}

std::string CChooseStep::GetStepName() const
{
    if (!m_ok)
        return "";
    return StepNameOfEntry(m_entries[(std::size_t)m_selection]);
}

std::string StepNameOfEntry(std::string entry)
{
    // The search starts over after each removal until no mark is left: "array [panel]" gives
    // "array", and an entry without a mark comes back unchanged.
    const std::string mark = CChooseStep::PANEL_MARK;
    for (std::size_t at; (at = entry.find(mark)) != std::string::npos;)
        entry.erase(at, mark.size());
    return entry;
}

std::optional<int> CChooseStep::Run(IUiPort& port, const std::vector<std::string>& entries)
{
    CChooseStep model(entries);
    ListDialogRequest req;
    req.caption = "Choose Step";
    req.entries = entries;
    req.multiple = false;
    // One entry at most; the list keeps what the model keeps.
    req.selectionChanged = [&model](std::vector<int>& selection, std::string&) {
        // The model rejects an index outside the list, and the dialog's selection is then rebuilt
        // from the model, so the two cannot differ.
        model.Select(selection.empty() ? -1 : selection.front());
        selection.clear();
        if (model.GetSelection() >= 0)
            selection.push_back(model.GetSelection());
    };
    std::optional<std::vector<int>> answer = port.ListDialog(req);
    if (!answer) {
        model.OnCancel();
        return std::nullopt;
    }
    // An empty answer leaves the model's selection alone: -1 if the callback cleared it, which
    // fails the OK below.
    if (!answer->empty())
        model.Select(answer->front());
    // OK without a selection leaves the dialog open: here it ends as a Cancel.
    if (!model.OnOK())
        return std::nullopt;
    return model.GetChosenIndex();
}
