// The Undo and Redo dialogs: the done frames newest first (undo) or the redo frames oldest
// first (redo); the selection is always a run from the top, and OK undoes or redoes that many
// steps. The model is shown through the UI port's list dialog.
#pragma once

#include <string>
#include <vector>

class CUndoDialog {
public:
    explicit CUndoDialog(bool redo);

    const std::string& Caption() const { return m_caption; }
    const std::string& OkText() const { return m_okText; }
    const std::vector<std::string>& Entries() const { return m_entries; }
    const std::vector<int>& Selection() const { return m_selection; }
    const std::string& Status() const { return m_status; }

    // After any change of the selection: entries 0 to the lowest selected one are selected.
    void SelectionChanged(std::vector<int> selection);
    void SelectAll();
    // Undoes (redoes) one step per selected entry from the top, then refreshes the layers once.
    void Ok();

    // Shows the dialog through the UI port; true when it ended with OK (the steps are then done).
    bool Run();

private:
    void Normalise(std::vector<int>& selection) const;
    std::string StatusFor(size_t selected) const;

    bool m_redo;
    std::string m_caption;
    std::string m_okText;
    std::vector<std::string> m_entries;
    std::vector<int> m_selection;
    std::string m_status;
};

// The Undo and Redo commands of the Edit menu (dialog in undo or redo mode).
bool RunUndoDialog(bool redo);
