/*
 * Holds the state of the step dialog apart from the window that shows it, so that a program window
 * and a port's list dialog drive the same model. Show picks the installed window or else the list
 * dialog; either one changes the selection through Select and ends in OnOK or OnCancel. The first
 * of these to close the model decides, and the getters for the choice give a result only after an
 * OK.
 */
#include "io/import/cad/StepChooser.h"

#include <algorithm>

#include "core/Port.h"
#include "platform/UiPort.h"

namespace {

class CNoStepChoiceWindow final : public IStepChoiceWindow {
public:
    bool ShowChooseStep(CChooseStep&) override { return false; }
};

// Constant initialisation makes the port usable from other static initialisers, whatever their
// order.
constinit TPort<IStepChoiceWindow, CNoStepChoiceWindow> stepChoicePort;

}  // namespace

IStepChoiceWindow::~IStepChoiceWindow() = default;

void SetStepChoiceWindow(IStepChoiceWindow* window) { stepChoicePort.Install(window); }

// Gives null instead of the port's fallback object, because Show takes null as the sign to use the
// list dialog.
IStepChoiceWindow* StepChoiceWindow() { return stepChoicePort.IsInstalled() ? &stepChoicePort.Get() : nullptr; }

CChooseStep::CChooseStep(std::vector<std::string> entries) : m_entries(std::move(entries))
{
    m_selection = m_entries.empty() ? -1 : 0;
}

CChooseStep::CChooseStep(std::vector<std::string> entries, std::string preset)
    : m_entries(std::move(entries)), m_chosen(std::move(preset)), m_hasPreset(true)
{
    // The first entry is selected despite the preset, so an immediate OK takes entry 0. The preset
    // survives only with an empty list or a cleared selection.
    m_selection = m_entries.empty() ? -1 : 0;
}

void CChooseStep::Select(int index) { m_selection = index >= 0 && index < (int)m_entries.size() ? index : -1; }

bool CChooseStep::OnOK()
{
    // A closed model refuses a second OK, so the first result stands.
    if (m_closed)
        return false;
    if (m_selection >= 0)
        m_chosen = m_entries[(std::size_t)m_selection];
    else if (!m_hasPreset)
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

std::string CChooseStep::GetChosenText() const { return m_ok ? m_chosen : std::string(); }

std::optional<int> CChooseStep::GetChosenIndex() const
{
    if (!m_ok)
        return std::nullopt;
    if (m_selection >= 0)
        return m_selection;
    // Reached only for a kept preset; a selected row returns its own index above, which matters
    // when two entries have the same text.
    const auto at = std::find(m_entries.begin(), m_entries.end(), m_chosen);
    if (at == m_entries.end())
        return std::nullopt;
    return (int)(at - m_entries.begin());
}

std::string CChooseStep::GetStepName() const { return m_ok ? StepNameOfEntry(m_chosen) : std::string(); }

std::string StepNameOfEntry(std::string entry)
{
    const std::string mark = CChooseStep::PANEL_MARK;
    // Searches again from the start after each removal, until no mark is left: "array [panel]"
    // gives "array".
    for (std::size_t at; (at = entry.find(mark)) != std::string::npos;)
        entry.erase(at, mark.size());
    return entry;
}

bool CChooseStep::ShowOnPort(IUiPort& port, CChooseStep& model)
{
    ListDialogRequest req;
    req.caption = kCaption;
    req.entries = model.GetEntries();
    req.multiple = false;
    // One entry at most; the list keeps what the model keeps.
    req.selectionChanged = [&model](std::vector<int>& selection, std::string&) {
        // Select turns an index outside the list into -1, and the list is then refilled from the
        // model so that both show the same row.
        model.Select(selection.empty() ? -1 : selection.front());
        selection.clear();
        if (model.GetSelection() >= 0)
            selection.push_back(model.GetSelection());
    };
    std::optional<std::vector<int>> answer = port.ListDialog(req);
    if (!answer) {
        model.OnCancel();
        return false;
    }
    // An empty answer keeps the model's selection, so an OK without a change takes the first
    // entry.
    model.Select(answer->empty() ? model.GetSelection() : answer->front());
    // An OK the model refuses would leave the dialog open: here it ends as a Cancel.
    if (!model.OnOK()) {
        model.OnCancel();
        return false;
    }
    return true;
}

bool CChooseStep::Show(CChooseStep& model)
{
    bool ok = false;
    if (IStepChoiceWindow* window = StepChoiceWindow())
        ok = window->ShowChooseStep(model);
    else
        ok = ShowOnPort(UiPort(), model);
    // A window that closed without its model's OK counts as a Cancel.
    if (!model.IsOK())
        model.OnCancel();
    // Both must agree: a window that reports OK over a model that was not accepted still counts as
    // Cancel.
    return ok && model.IsOK();
}

std::optional<int> CChooseStep::Run(const std::vector<std::string>& entries)
{
    CChooseStep model(entries);
    if (!Show(model))
        return std::nullopt;
    return model.GetChosenIndex();
}

std::optional<int> CChooseStep::Run(IUiPort& port, const std::vector<std::string>& entries)
{
    CChooseStep model(entries);
    if (!ShowOnPort(port, model))
        return std::nullopt;
    return model.GetChosenIndex();
}

bool ChooseIpc2581Step(const std::vector<std::string>& steps, std::string& chosen)
{
    CChooseStep model(steps, chosen);
    if (!CChooseStep::Show(model))
        return false;
    // Written only after OK, so a Cancel leaves the caller's text as it was.
    chosen = model.GetChosenText();
    return true;
}
