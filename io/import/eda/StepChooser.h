// The step chooser of the CAD imports that read jobs of several steps (ODB++, later IPC-2581):
// the steps as listed (panels followed by " [panel]"), one of them selected, OK with a selection
// or a double click on an entry, or Cancel. Shown through the user-interface port's list dialog;
// without a window an unscripted run cancels.
#pragma once

#include <optional>
#include <string>
#include <vector>

class IUiPort;

class CChooseStep {
public:
    static constexpr const char* PANEL_MARK = " [panel]";

    // The first entry is selected (none when the list is empty).
    explicit CChooseStep(std::vector<std::string> entries);

    const std::vector<std::string>& GetEntries() const { return m_entries; }
    // -1 when nothing is selected.
    int GetSelection() const { return m_selection; }
    // An index outside the list clears the selection.
    void Select(int index);
    // Closes with OK when an entry is selected; otherwise nothing happens.
    bool OnOK();
    // The same as selecting the entry and pressing OK.
    bool OnDoubleClick(int index);
    void OnCancel();
    bool IsClosed() const { return m_closed; }
    bool IsOK() const { return m_ok; }
    // After OK: the chosen entry's index, and its step name without any " [panel]".
    std::optional<int> GetChosenIndex() const;
    std::string GetStepName() const;

    // Shows the chooser over the entries ("Choose Step"); the chosen entry's index, nothing
    // for Cancel.
    static std::optional<int> Run(IUiPort& port, const std::vector<std::string>& entries);

private:
    std::vector<std::string> m_entries;
    int m_selection = -1;
    bool m_closed = false;
    bool m_ok = false;
};

// An entry without its panel marks.
std::string StepNameOfEntry(std::string entry);
