// The footprint window's Step page around its step controls: the page record the controls show,
// the shape-set and thickness boxes, the four clearance options with their availability rules,
// and Apply, Delete, "Set As Default", "Step Table" and OK. Headless; the Qt view shows the state
// and forwards the user's actions. The design's thickness table is written by OK only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "layers/StencilSteps.h"

class CLayerTable;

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
    // The page's copy of the design's thickness table is made here.
    CStepPage(CLayerTable& design, CFootPrintLibrary& working);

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
    // OK: the design's thickness table takes the page's.
    void Ok();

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
