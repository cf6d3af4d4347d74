// The step chooser of the CAD imports that read jobs of several steps (ODB++, IPC-2581): the
// steps as listed (panels followed by " [panel]"), the first one selected, OK (or a double click
// in the list) or Cancel. The ODB++ form needs a selected entry for OK and gives the step name
// without its panel mark; the IPC-2581 form starts from a preset text, which OK keeps when no
// entry is selected, and gives the chosen text as listed. The program's window shows it through
// the step-choice window; without one the user-interface port's list dialog asks, so that an
// unscripted run without a window cancels.
#pragma once

#include <optional>
#include <string>
#include <vector>

class IUiPort;

class CChooseStep {
public:
    static constexpr const char* PANEL_MARK = " [panel]";
    static constexpr const char* kCaption = "Choose Step";
    static constexpr int kResource = 5007;
    static constexpr int kListControl = 5021;

    // The ODB++ form: the first entry is selected (none when the list is empty); OK needs a
    // selected entry.
    explicit CChooseStep(std::vector<std::string> entries);
    // The IPC-2581 form: the chosen text starts as the preset and stays when OK finds no entry
    // selected.
    CChooseStep(std::vector<std::string> entries, std::string preset);

    const std::vector<std::string>& GetEntries() const { return m_entries; }
    bool HasPreset() const { return m_hasPreset; }
    // -1 when nothing is selected.
    int GetSelection() const { return m_selection; }
    // An index outside the list clears the selection.
    void Select(int index);
    // Closes with OK: the chosen text becomes the selected entry's; without a selection the
    // preset stays (IPC-2581 form) or nothing happens and the dialog stays open (ODB++ form).
    bool OnOK();
    // The same as selecting the entry and pressing OK.
    bool OnDoubleClick(int index);
    void OnCancel();
    bool IsClosed() const { return m_closed; }
    bool IsOK() const { return m_ok; }
    // After OK: the chosen text as listed (with any panel mark), its entry's index (the first
    // entry of that text for a kept preset; none when no entry has it), and its step name without
    // any " [panel]". Empty or none otherwise.
    std::string GetChosenText() const;
    std::optional<int> GetChosenIndex() const;
    std::string GetStepName() const;

    // Runs the dialog over the model: the step-choice window when the program has one, else the
    // user-interface port's list dialog. True for OK.
    static bool Show(CChooseStep& model);
    // The list dialog of a port over the model (a scripted answer is the selection made before
    // OK; OK that the model refuses ends as a Cancel). True for OK.
    static bool ShowOnPort(IUiPort& port, CChooseStep& model);
    // The ODB++ form over the entries: the chosen entry's index, nothing for Cancel.
    static std::optional<int> Run(const std::vector<std::string>& entries);
    static std::optional<int> Run(IUiPort& port, const std::vector<std::string>& entries);

private:
    std::vector<std::string> m_entries;
    std::string m_chosen;
    bool m_hasPreset = false;
    int m_selection = -1;
    bool m_closed = false;
    bool m_ok = false;
};

// An entry without its panel marks.
std::string StepNameOfEntry(std::string entry);

// The IPC-2581 reader's step chooser (the form of its chooser callback): the dialog over the
// step texts with `chosen` as the preset; true for OK with `chosen` the chosen text, panel mark
// kept (the reader removes it), false for Cancel with `chosen` unchanged.
bool ChooseIpc2581Step(const std::vector<std::string>& steps, std::string& chosen);

// The program window's side of the chooser, installed by the composition root while the window
// exists.
class IStepChoiceWindow {
public:
    virtual ~IStepChoiceWindow();
    // Shows the dialog over the model until it closes; true for OK (the model then holds the
    // choice).
    virtual bool ShowChooseStep(CChooseStep& model) = 0;
};
// Null uninstalls.
void SetStepChoiceWindow(IStepChoiceWindow* window);
IStepChoiceWindow* StepChoiceWindow();
