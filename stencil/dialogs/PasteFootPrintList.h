// The Paste page's list of footprints and devices: the rows a fill gives under the filters, the
// cell and header texts, the sort with its header-click rule, the deletion question a selection
// asks and the in-place rename. Headless; the Qt view only shows the rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CDevice;
class CFootPrint;
class CFootPrintLibrary;

enum PasteListColumn : int {
    kPasteColFootPrint = 0,
    kPasteColDevice = 1,
    kPasteColPins = 2,
    kPasteColCreated = 3,
    kPasteColModified = 4,
    kPasteColPitch = 5,
    kPasteColumnCount = 6,
};

struct PasteListRow {
    CFootPrint* footprint = nullptr;
    CDevice* device = nullptr;  // set on a device row only
    bool IsDeviceRow() const { return device != nullptr; }
};

// What deleting a selection would do: the footprints (all their devices selected counts as the
// footprint) and the devices left over, and the question that goes first.
struct PasteDeletion {
    std::vector<CFootPrint*> footprints;
    std::vector<CDevice*> devices;
    std::string question;
};

class CPasteFootPrintList {
public:
    explicit CPasteFootPrintList(CFootPrintLibrary& library);

    // The sort column and direction are shared by every list of the run; a fresh start is
    // column Footprint, ascending.
    static int SortColumn();
    static bool SortDescending();
    static void ResetSort();

    // The Footprint column always shows.
    void SetColumnHidden(int kind, bool hidden);
    bool IsColumnHidden(int kind) const { return m_hidden[static_cast<size_t>(kind)]; }
    // The hidden flags as the settings keep them: six "%d " words; reading cuts at blanks and
    // commas, and an empty or unreadable word leaves that column as it was. The Footprint column
    // stays shown whatever the text says.
    std::string ColumnStatusText() const;
    void ReadColumnStatus(const std::string& text);
    // 0 all footprints, 1 those parts of the design use, 2 the others.
    void SetShowMode(int mode) { m_showMode = mode; }

    // Empties and fills the rows from the library, sorted.
    void Fill();
    const std::vector<PasteListRow>& Rows() const { return m_rows; }
    std::string Cell(size_t row, int kind) const;
    // Header texts with the counts of the last fill.
    std::string Header(int kind) const;
    bool ReportEnabled() const { return !m_rows.empty(); }

    // A header click: the same column ascending flips to descending, anything else ascending.
    void ClickHeader(int kind);

    PasteDeletion PlanDeletion(const std::vector<size_t>& selectedRows) const;
    // "Delete Selected Items...": the plan's question (unless its do-not-ask-again state is set
    // and Shift is not held), then the footprints and devices marked deleted, a device's
    // replacement the first device of its footprint that stays; the rows filled again. False when
    // nothing was selected or the answer was not Yes.
    bool DeleteSelected(const std::vector<size_t>& selectedRows, bool shiftHeld = false);
    // The do-not-ask-again state lasts for the rest of the run.
    static void ResetQuestions();

    // A rename to a name another footprint (device) has is refused with the conflict text and
    // the old name stays; true when the name was taken.
    bool RenameFootPrint(CFootPrint& footprint, const std::string& text, std::string& conflict);
    bool RenameDevice(CDevice& device, const std::string& text, std::string& conflict);

private:
    bool Admits(const CFootPrint& footprint) const;
    void Sort();

    CFootPrintLibrary& m_library;
    std::array<bool, kPasteColumnCount> m_hidden{};
    int m_showMode = 0;
    std::vector<PasteListRow> m_rows;
    int m_footPrintTotal = 0;
    int m_deviceTotal = 0;
};

// A click on the list: what it did to the selection, or which rename it starts.
enum class PasteClick { Selected, RenameFootPrint, RenameDevice, Nothing };

// The list's own selection rules, on one flag per row.
class PasteListSelection {
public:
    void Resize(size_t rows) { m_selected.assign(rows, false); }
    const std::vector<bool>& Selected() const { return m_selected; }
    std::vector<size_t> SelectedRows() const;
    // Ctrl toggles the row (the only selected row stays); Shift selects the run from the
    // selection's far end to the row; a plain click selects the row alone, or, on the only
    // selected row, starts renaming in the Footprint or Device cell (the device when the row has
    // one).
    PasteClick Click(size_t row, int column, bool ctrl, bool shift, bool rowHasDevice);
    // Up and Down: the row before the first or after the last selected one; the others
    // deselected without Ctrl; with nothing selected Up takes the last row, Down the first.
    void Key(bool down, bool ctrl);

private:
    std::vector<bool> m_selected;
};

// The question for deleting f footprints and d devices; the single ones are named.
std::string PasteDeletionQuestion(int footprints, int devices, const std::string& footprintName,
                                  const std::string& deviceName);
