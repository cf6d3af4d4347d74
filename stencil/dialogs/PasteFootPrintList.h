// The Paste page's list of footprints and devices: the rows a fill gives under the filters, the
// cell and header texts, the sort with its header-click rule, the deletion question a selection
// asks and the in-place rename. Headless; the Qt view only shows the rows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StringTable.h"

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

// The Paste page's list, or the Step page's: the Step list shows the pin count alone, filters by
// step records instead of shapes and keeps a sort of its own.
enum class PasteListKind { Paste, Step };

class CPasteFootPrintList {
public:
    explicit CPasteFootPrintList(CFootPrintLibrary& library, PasteListKind kind = PasteListKind::Paste);
    PasteListKind Kind() const { return m_kind; }

    // The sort column and direction are shared by every list of one kind for the run; a fresh
    // start is column Footprint, ascending (both kinds).
    static int SortColumn(PasteListKind kind = PasteListKind::Paste);
    static bool SortDescending(PasteListKind kind = PasteListKind::Paste);
    static void ResetSort();
    // From the settings; a kind outside the columns leaves the sort as it was.
    static void SetSort(int column, bool descending, PasteListKind kind = PasteListKind::Paste);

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
    int ShowMode() const { return m_showMode; }
    // Whether a part of the design uses the device, for show modes 1 and 2; without one no device
    // counts as used.
    void SetDeviceUsage(std::function<bool(const CDevice&)> used) { m_deviceUsed = std::move(used); }
    // Recomputes whether some footprint is unused and some in use; unless both, the show mode
    // returns to 0.
    void UpdateUsageFlags();
    bool SomeUnused() const { return m_someUnused; }
    bool SomeUsed() const { return m_someUsed; }

    // The shape set the Pins cells, the sort and the filters read (its name; 0 none).
    void SetShapeSet(STRID shapeSet) { m_shapeSet = shapeSet; }
    STRID ShapeSet() const { return m_shapeSet; }
    // Only footprints with pins of which some lack a shape (the no-paste marker counts as one).
    void SetWithoutShapes(bool on) { m_withoutShapes = on; }
    bool WithoutShapes() const { return m_withoutShapes; }
    // Only footprints with a pin of that shape in the set (0: none).
    void SetShapeFilter(STRID shape) { m_shapeFilter = shape; }
    STRID ShapeFilter() const { return m_shapeFilter; }
    // The Step list's filters: only footprints without (with) a step record for the shape set,
    // their own or one of their devices'. Setting one switches the other off.
    void SetWithoutSteps(bool on);
    void SetWithSteps(bool on);
    bool WithoutSteps() const { return m_withoutSteps; }
    bool WithSteps() const { return m_withSteps; }
    bool HasSteps(const CFootPrint& footprint) const;
    // The step filters are offered while some but not all footprints of the library's list
    // (deleted ones counted) have steps.
    bool StepFiltersOffered() const;
    // The pins with a pad and no shape in the set a row's Pins cell counts: the pin count while
    // the table never had an assignment (-1 for a device row without a table of its own).
    int PinsWithoutShape(const PasteListRow& row) const;

    // Column widths from the list's client width (each kind's share, rounded), the display order
    // of the visible columns (kinds, left to right) and the menu's toggle: a shown column goes to
    // the end of the order, a hidden one leaves it.
    void SetClientWidth(int width);
    int ColumnWidth(int kind) const { return m_widths[static_cast<size_t>(kind)]; }
    void SetColumnWidth(int kind, int width);
    const std::vector<int>& DisplayOrder() const { return m_order; }
    void SetDisplayOrder(const std::vector<int>& kinds);
    void ToggleColumn(int kind);
    // "Paste FP Col Info": for each visible column in kind order its place in the display order
    // and its width, "%d %d "; reading cuts at blanks and commas, an empty or unreadable word
    // keeps the default (the column's own place, the width as it was).
    std::string ColumnInfoText() const;
    void ReadColumnInfo(const std::string& text);

    // Empties and fills the rows from the library, sorted; the device, when given, wins and its
    // footprint becomes current, else the footprint; with neither the first row's footprint.
    void Fill(CFootPrint* current = nullptr, CDevice* currentDevice = nullptr);
    CFootPrint* CurrentFootPrint() const { return m_current; }
    // A selection change: the row's footprint and device current, the rows as they are.
    void SetCurrent(CFootPrint* footprint, CDevice* device)
    {
        m_current = footprint;
        m_currentDevice = device;
    }
    CDevice* CurrentDevice() const { return m_currentDevice; }
    // The row of the footprint's own row (the device's row); -1 when not listed.
    int FindFootPrintRow(const CFootPrint* footprint) const;
    int FindDeviceRow(const CDevice* device) const;
    // After a filter change: the current row when it still passes, else the nearest one that does
    // (the last passing device of its footprint, else a device of the nearest passing footprint
    // before it; a footprint: the nearest passing one before it); else the first row.
    void FilterAgain();
    // Whether the footprint (device) passes the filters.
    bool Passes(const CFootPrint& footprint) const;
    bool PassesDevice(const CDevice& device) const;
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
    // "Delete Footprint...": its own question, then the row to show afterwards is the first
    // following row of another footprint, else the nearest preceding one.
    bool DeleteFootPrint(CFootPrint& footprint, bool shiftHeld = false);
    // "Delete Device...": a device that parts use needs a replacement (the first other device
    // without asking once the box is ticked and Shift is up, else the replacement dialog); devices
    // replaced by it before follow the new replacement; the last device left gives its shapes to
    // the footprint. False when nothing was deleted.
    bool DeleteDevice(CDevice& device, bool shiftHeld = false);
    // "Delete unused footprints": show mode 2 returns to 0, filled with nothing current.
    void DeleteUnused();
    // Set when a deleted footprint was in use (the window asks on OK).
    bool UsedFootPrintsDeleted() const { return m_usedDeleted; }

    // The list's pop-up menu on a row (-1: outside the rows) with those rows selected, and its
    // commands; entries of depth 1 belong to the submenu before them, id 0 is a separator.
    struct MenuEntry {
        int id = 0;
        std::string text;
        bool checked = false;
        int depth = 0;
    };
    // On the Step list, step filters that are not offered are switched off.
    std::vector<MenuEntry> ContextMenu(int row, const std::vector<size_t>& selectedRows);
    // True when the list changed.
    bool RunMenuCommand(int id, int row, const std::vector<size_t>& selectedRows, bool shiftHeld = false);
    // The header's menu: one entry per hideable column (40001-40005), checked when shown.
    std::vector<MenuEntry> ColumnMenu() const;
    void RunColumnMenu(int id);

    // A rename to a name another footprint (device) has is refused with the conflict text and
    // the old name stays; true when the name was taken.
    bool RenameFootPrint(CFootPrint& footprint, const std::string& text, std::string& conflict);
    bool RenameDevice(CDevice& device, const std::string& text, std::string& conflict);

private:
    bool Admits(const CFootPrint& footprint) const;
    bool DeviceUsed(const CDevice& device) const { return m_deviceUsed && m_deviceUsed(device); }
    bool AnyFootPrintLacksShapes() const;
    void Sort();

    CFootPrintLibrary& m_library;
    PasteListKind m_kind = PasteListKind::Paste;
    bool m_withoutSteps = false;
    bool m_withSteps = false;
    std::array<bool, kPasteColumnCount> m_hidden{};
    std::array<int, kPasteColumnCount> m_widths{};
    std::vector<int> m_order{kPasteColFootPrint, kPasteColDevice, kPasteColPins,
                             kPasteColCreated,   kPasteColModified, kPasteColPitch};
    int m_showMode = 0;
    std::function<bool(const CDevice&)> m_deviceUsed;
    bool m_someUnused = false;
    bool m_someUsed = false;
    STRID m_shapeSet = 0;
    bool m_withoutShapes = false;
    STRID m_shapeFilter = 0;
    CFootPrint* m_current = nullptr;
    CDevice* m_currentDevice = nullptr;
    bool m_usedDeleted = false;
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
