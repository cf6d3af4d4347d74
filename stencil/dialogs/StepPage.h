// The footprint window's Step page: its own list of footprints and devices (the Paste page's list
// with the step filters and a sort of its own), the page record the controls show, the shape-set
// and thickness boxes, the four clearance options with their availability rules, and Apply,
// Delete, "Set As Default", "Step Table", "Import Step" and OK. Headless; the Qt view shows the
// state and forwards the user's actions. The design's thickness table is written by OK only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "layers/StencilSteps.h"
#include "stencil/dialogs/PasteFootPrintList.h"

class CImportStepDlg;
class CLayerTable;

// The "Import Step Area" window the page's "Import Step" runs on its dialog model; true for OK.
// Installed by the composition root; none: Import Step does nothing.
class IImportStepWindow {
public:
    virtual ~IImportStepWindow() = default;
    virtual bool Run(CImportStepDlg& dialog) = 0;
};
void SetImportStepWindow(IImportStepWindow* window);

// The four clearance options: paste shapes, original pads, part outline, round corners.
enum StepOption : int {
    kStepOptPaste = 0,
    kStepOptPads = 1,
    kStepOptOutline = 2,
    kStepOptRound = 3,
    kStepOptionCount = 4,
};

// One check box with its value edit and text.
struct StepOptionControl {
    bool checked = false;
    bool enabled = false;
    bool editEnabled = false;
    std::string text;
};

// A box entry: its text and the name (shape set) or identifier (thickness) it stands for.
struct StepBoxEntry {
    std::string text;
    int data = 0;
};

class CStepPage {
public:
    // The page's copy of the design's thickness table is made here; deviceUsed tells whether a
    // part of the design uses a device (show modes 1 and 2).
    CStepPage(CLayerTable& design, CFootPrintLibrary& working,
              std::function<bool(const CDevice&)> deviceUsed = nullptr);

    // Set-up: reads "Show", "Sort Column", "Sort Direction", "No Step Only", "Step Only" and the
    // column texts of "Paste Page Settings", takes the widths from the list's client width, fills
    // the list and shows the device (wins) or footprint of those numbers (-1: none), else the
    // first row's.
    void Open(int clientWidth, int footprint = -1, int device = -1);
    CPasteFootPrintList& List() { return m_list; }
    const CPasteFootPrintList& List() const { return m_list; }
    // Fills the list again under the shape set the box comes to (the one of the settings, else
    // the first) with the device (wins) or footprint current, else the first row's.
    void FillList(CFootPrint* footprint = nullptr, CDevice* device = nullptr);
    // The page's Refresh: the list filled with nothing current and the device, when given.
    void Refresh(CDevice* device) { FillList(nullptr, device); }
    // Shown when found and listed: the footprint's row; the device's row, or its footprint's
    // while the Device column is hidden. False when not found.
    bool SelectFootPrintById(int number);
    bool SelectDeviceById(int number);
    // The list's selection changed to these rows: several rows select every pin with a pad of
    // each row's footprint and make the last row current (the page is busy then); the controls
    // follow.
    void SelectionChanged(const std::vector<size_t>& rows);
    bool IsBusy() const { return m_multiRow; }
    // The preview's pop-up menu: "Set Colors..." with a current footprint, else none.
    std::vector<std::pair<int, std::string>> ContextMenu() const;
    static std::string Title() { return "Step"; }
    // A rename in the list runs: OK only ends it.
    void SetRenaming(bool on) { m_renaming = on; }
    bool Renaming() const { return m_renaming; }

    // The step record of the current device (its own) or footprint for the current set; without
    // create a device falls back to its footprint's; with create the missing one is made on the
    // current object. Null without a current object or set.
    CStepData* GetStepRecord(bool create);

    // The current object; the controls loaded.
    void MakeFootPrintCurrent(CFootPrint* footprint);
    void MakeDeviceCurrent(CDevice* device);
    CFootPrint* CurrentFootPrint() const { return m_footprint; }
    CDevice* CurrentDevice() const { return m_device; }

    // The shape-set box: the given set, else the one of "Settings" / "Stencil Shape Set:", else
    // the first; then the thickness box for it.
    void FillShapeSets(STRID set = 0);
    // The thickness box: records of no set or of this one, in table order.
    void FillThicknesses(STRID set);
    void LoadStepControls();
    void UpdateOptionStates();

    // The page record the controls show.
    const CStepData& PageRecord() const { return m_record; }
    const std::vector<StepBoxEntry>& ShapeSetEntries() const { return m_setEntries; }
    int ShapeSetSelection() const { return m_setSelection; }
    const std::vector<StepBoxEntry>& ThicknessEntries() const { return m_thicknessEntries; }
    int ThicknessSelection() const { return m_thicknessSelection; }
    const StepOptionControl& Option(int option) const { return m_options[static_cast<size_t>(option)]; }
    // The 21 controls below the list: enabled with a current shape set.
    bool ControlsEnabled() const { return m_controlsEnabled; }
    bool ConformEnabled() const { return m_conformEnabled; }
    bool ConformChecked() const { return m_conformChecked; }
    bool PinStepsEnabled() const { return m_pinStepsEnabled; }
    bool PinStepsChecked() const { return m_pinStepsChecked; }
    bool ApplyEnabled() const { return m_applyEnabled; }
    bool DeleteEnabled() const { return m_deleteEnabled; }
    bool IsSelectAllAvailable() const { return m_pinStepsChecked; }

    // Control handlers.
    void CheckOption(int option, bool checked);
    void CheckConform(bool checked);
    void CheckPinSteps(bool checked);
    // A value edit losing the focus with the typed text: a value below one unit is refused with
    // "Value must be greater than 0." and the old value stays; the text then shows the value.
    void EditValue(int option, const std::string& text);
    void SelectShapeSet(int entry);
    void SelectThickness(int entry);
    // Apply: true when the generator made the area.
    bool Apply(bool shiftHeld = false);
    // Delete: true when a record was removed.
    bool Delete();
    void SetAsDefault();
    // "Step Table": the step thickness dialog on a copy of the page's table; true when it ended
    // with OK and the page took the result.
    bool RunStepTable();
    const std::vector<CST_Data>& Thicknesses() const { return m_thicknesses; }
    // "Import Step": the import dialog, then the chosen instance's polygons on the source layer
    // become the current record's step area in footprint coordinates, marked imported. True
    // when an area was stored.
    bool ImportStep();
    // OK: false while a rename runs (it only ends). Else the design's thickness table takes the
    // page's and the list's settings are written.
    bool Ok();

    // What the preview shows of the current footprint: its pad and paste items (Apply's input).
    std::function<std::vector<CPinItem>()> padItems;
    std::function<std::vector<CPinItem>()> pasteItems;
    // The window redraws its preview.
    std::function<void()> redraw;

private:
    void SaveControls();
    void UpdateButtons();
    bool HasPasteShape() const;
    void SelectAllPins();
    std::string ValueText(int option) const;
    int32_t& Value(CStepData& r, int option) const;

    CLayerTable& m_design;
    CFootPrintLibrary& m_library;
    CPasteFootPrintList m_list;
    bool m_opened = false;
    bool m_multiRow = false;
    bool m_renaming = false;
    CFootPrint* m_footprint = nullptr;
    CDevice* m_device = nullptr;
    CStepData m_record;
    std::vector<CST_Data> m_thicknesses;
    std::vector<StepBoxEntry> m_setEntries;
    int m_setSelection = -1;
    std::vector<StepBoxEntry> m_thicknessEntries;
    int m_thicknessSelection = -1;
    std::array<StepOptionControl, kStepOptionCount> m_options{};
    bool m_controlsEnabled = false;
    bool m_conformEnabled = false;
    bool m_conformChecked = false;
    bool m_pinStepsEnabled = false;
    bool m_pinStepsChecked = false;
    bool m_roundAvailable = true;
    std::string m_savedRadiusText;
    bool m_applyEnabled = false;
    bool m_deleteEnabled = false;
};
