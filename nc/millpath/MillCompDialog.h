// The mill compensation dialog as a model: the side a new or changed mill path is compensated
// to (0 none, 1 left, 2 right), and the remembered default of the command that opens it.
#pragma once

#include <string>
#include <vector>

class CNCMillCompDlg {
public:
    explicit CNCMillCompDlg(int value) : m_value(value) {}

    static constexpr const char* kCaption = "Mill Compensation";
    static constexpr const char* kLabel = "Compensation Direction:";
    static const std::vector<std::string>& Items();

    // Shows the value: the list's selection (an index outside the list selects nothing, -1).
    void Open();
    int GetSelection() const { return m_selection; }
    void Select(int index);
    // OK reads the selection back; Cancel leaves the value unchanged.
    void OnOK();
    void OnCancel() {}
    int GetValue() const { return m_value; }
    std::string SelectedText() const;

private:
    int m_value = 0;
    int m_selection = -1;
};

// "Settings"/"DefaultMillCompensation": 0, 1 or 2 (missing: 2; anything else reads as 0).
int GetDefaultMillCompensation();
void SetDefaultMillCompensation(int side);
