// The Paste page's edit shape and its parameter panel without a window: the shape the selected
// pins carry, stored into the working shape set and the library after every accepted change, and
// the rows, choosers and options the panel shows for each shape kind. The Qt view shows the
// controls held here and hands every user change back through the event operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/dialogs/PasteShapeSets.h"

class CDevice;
class CFootPrint;
class CFootPrintLibrary;
class CStencilShapeSet;
class CStencilShapeSetupDialog;
struct tagSHAPESETIMPORT;

// The "Custom Corners..." window on a shape kind and its corner mask: the new mask on OK, none on
// Cancel. Installed by the composition root; none: the button does nothing.
class IPasteCustomCornersWindow {
public:
    virtual ~IPasteCustomCornersWindow() = default;
    virtual std::optional<std::uint32_t> Run(int kind, std::uint32_t mask) = 0;
};
void SetPasteCustomCornersWindow(IPasteCustomCornersWindow* window);

// "Copy Shape Set": the set names and the new name starting as the working set's; the chosen
// source set's index and the new name on OK (the window refuses a name a set has, below), none on
// Cancel. Installed by the composition root; none: Cancel.
class IPasteCopyShapeSetWindow {
public:
    virtual ~IPasteCopyShapeSetWindow() = default;
    virtual std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>& names,
                                                           const std::string& initial) = 0;
};
void SetPasteCopyShapeSetWindow(IPasteCopyShapeSetWindow* window);
// The copy window's start: the item whose name is the text, else the first item and its name.
std::pair<int, std::string> CopyShapeSetStart(const std::vector<std::string>& names, const std::string& initial);
// Its OK: false with "Shape set \"%s\" already exists, the copied shape set name must be unique."
// when a set has the name.
bool AcceptCopyShapeSetName(const std::vector<std::string>& names, const std::string& name);

// "Stencil Shape Delete/Rename" on the screen over its model; true for OK (the window has called
// the model's Ok). Installed by the composition root; none: Cancel.
class IPasteShapeSetupWindow {
public:
    virtual ~IPasteShapeSetupWindow() = default;
    virtual bool Run(CStencilShapeSetupDialog& dialog) = 0;
};
void SetPasteShapeSetupWindow(IPasteShapeSetupWindow* window);

// Each set's and shape's used mark: a footprint or device of the library assigns the shape.
void MarkUsedShapeSets(CFootPrintLibrary& library);

// What the selected pins show: nothing, different shapes, all "no paste", or one shape (the edit
// shape is a copy of it).
enum class PasteShown { None, Multiple, NoPaste, One };

// Rows of the panel: 0-4 the dimensions of the same index, 5 the window-pane gap size.
enum : int { kPanelRows = 6, kPanelGapRow = 5 };

struct PastePanelRow {
    std::string label;
    bool labelEnabled = false;
    bool shown = true;  // false: label, edit and combo box hidden
    std::string text;
    bool editEnabled = false;
    bool comboShown = false;
    bool comboEnabled = false;
    int combo = 0;  // the mode: 0 "Size", 1 "Percent", 2 "Offset", 3 "Area" (row 0)
};
// The combo box items of a row.
std::vector<std::string> PanelComboItems(int row);

struct PastePanelOption {
    bool shown = false;
    bool enabled = false;
    bool checked = false;
};
enum PanelOption : int {
    kOptConform = 0,   // "Conform to Original"
    kOptComputeWidth,  // "Compute Width"
    kOptSquareDot,     // "Square Dot"
    kOptChamfer,       // "Chamfer Corners"
    kOptReverse,       // "Reverse Direction"
    kOptOddRows,       // "Odd Rows"
    kOptEvenRows,      // "Even Rows"
    kOptJustify,       // "Justify the Replacement Shape to:"
    kOptPane,          // "Window Pane the Replacement Shape"
    kOptDiagonal,      // "Diagonal Gap"
    kPanelOptions
};

// The kinds of the "Shape Type:" chooser in its order.
const std::vector<StencilShapeKind>& PanelKindOrder();

// The controls as the panel shows them.
struct PastePanelControls {
    std::array<PastePanelRow, kPanelRows> rows;
    bool setSizesByShown = false;
    // "Shape Type:": the chooser's item (-1 none), filled and enabled in the one-shape state.
    int kindItem = -1;
    bool kindFilled = false;
    bool kindEnabled = false;
    // "Aperture:" and "Rotate Aperture:" in place of row 0 for <Aperture>.
    bool apertureShown = false;
    std::vector<std::string> apertureItems;
    std::vector<int> apertureCodes;  // per item; -1 for the "<None>" slot
    int apertureSlot = 0;
    int apertureItem = 0;
    std::string rotateText;
    // "Dots per:" with "Col:" and "Row:", the stagger group.
    bool dotsShown = false;
    std::string columnsText;
    std::string rowsText;
    bool staggerShown = false;
    std::array<PastePanelOption, kPanelOptions> options;
    // The justification group.
    bool inner = false;
    std::string offsetCaption = "Offset:";
    std::string offsetText;
    bool justifyEnabled = false;  // the group's controls below the check box
    bool computeEnabled = false;
    // The window-pane group: edit 2978 after "Gap Count - Horizontal:" and edit 2977 after
    // "Vertical:" (crossed with the shape's counts), the angle in degrees.
    std::string gapAfterHorizontal;
    std::string gapAfterVertical;
    std::string angleText;
    bool paneEditsEnabled = false;
    bool customCornersShown = false;
    bool shapeChooserEnabled = false;
};

class CPasteShapePanel {
public:
    explicit CPasteShapePanel(CFootPrintLibrary& library);
    ~CPasteShapePanel();
    CPasteShapePanel(const CPasteShapePanel&) = delete;
    CPasteShapePanel& operator=(const CPasteShapePanel&) = delete;

    // The working set becomes a copy of the library's set of that name (0: the remembered set,
    // else the first); the shown state none.
    void SetWorkingSet(STRID name);
    CStencilShapeSet* WorkingSet() const { return m_working.get(); }
    CFootPrintLibrary& Library() const { return m_library; }
    STRID WorkingSetName() const;
    // "Shape Set:": "<New>" asks a name and adds an empty set, "<Copy>" copies a set with its
    // assignments, a set's name makes it current. True when the current set changed.
    bool ChooseShapeSetItem(const std::string& text);
    // Makes the library's set of that name current: the working set a copy, its name remembered
    // under "Settings"/"Stencil Shape Set:", then the page's hook.
    void MakeSetCurrent(STRID name);
    // Load > "Shape Set...": a shape-set file asked for and read into the library's sets; the set
    // it gave becomes current. False when cancelled or nothing was read (the reader says why).
    bool LoadShapeSet();
    // "Delete/Rename...": the set-up window on the library's sets; on OK the footprints' and
    // devices' assignments follow the new names and deletions, the sets take their new names and
    // the working set's (or else the first) set becomes current. True for OK.
    bool DeleteRename();
    // Save > "Shape Set...": the working set to a file asked for.
    bool SaveShapeSet();
    // Called after the current set changed (the page fills its list again), after every
    // assignment and parameter change (the part report is out of date), and before the sets are
    // replaced by a load or Delete/Rename (the part report closes).
    std::function<void()> setChanged;
    std::function<void()> reportOutOfDate;
    std::function<void()> closeReport;
    // After Load read a file into the library's sets: its path and how it was taken in.
    std::function<void(const std::string& path, const tagSHAPESETIMPORT& how)> shapeSetLoaded;

    // The footprint (and device, null for none) the page shows.
    void SetCurrent(CFootPrint* footprint, CDevice* device);
    CFootPrint* CurrentFootPrint() const { return m_footprint; }
    CDevice* CurrentDevice() const { return m_device; }

    PasteShown Shown() const { return m_shown; }
    CStencilShape& EditShape() { return m_edit; }
    const CStencilShape& EditShape() const { return m_edit; }
    bool Shared() const { return m_shared; }
    void SetInitialising(bool on) { m_initialising = on; }
    void SetListUpdating(bool on) { m_listUpdating = on; }
    // Times the part report window was marked out of date.
    int ReportOutOfDateCount() const { return m_reportOutOfDate; }
    const ShapeChooser& Chooser() const { return m_chooser; }

    // The footprint or device shown: its pins carrying a shape in the working set selected (none:
    // its surface-mount pins, and those of unknown mount without through-hole pins), the shown
    // state from them.
    void ShowFootPrint(CFootPrint* footprint, CDevice* device);
    void RebuildShapeChooser();
    // The shown state from the selected pins of the current footprint; the controls follow.
    void OnPinSelectionChanged();
    // One shape chosen for the selected pins (the chooser's shape item): the edit shape a copy of
    // the set's shape, the pins given it, the shared flag from its use count.
    bool ChooseShape(STRID name);
    // An item of the "Selected Pins Shape Name:" chooser: "<None>", "<New>", "<No Paste>", a shape,
    // "<Multiple>" (set back). True when the pins' shape changed.
    bool ChooseShapeItem(int item);
    // Stores the edit shape into the working set and the working set into the library, then
    // gives it to the selected pins; with refresh the edit shape is read back.
    void StoreShape(bool refresh);
    // The working set into the library's set of its name (the page's OK).
    void CommitWorkingSet();
    // The selected pins get the shown choice (footprint or device, single-row).
    void AssignShape(bool force);
    // Footprints drop their cached paste apertures of the shape in the working set.
    void ShapeChanged(STRID shape);
    // The shape a "<New>" made in the none or multiple state starts as: <Original> with the
    // defaults of "Paste Page Settings"; the menu entry writes them from the edit shape.
    static void LoadShapeDefaults(CStencilShape& shape);
    void SaveShapeDefaults() const;
    // The page's right-click menu: its one entry's text (identifier 40000).
    static std::string DefaultsMenuText();

    // The data exchange into the controls and back from them.
    void MoveToControls();
    void TakeFromControls();
    const PastePanelControls& Controls() const { return m_c; }
    PastePanelControls& MutableControls() { return m_c; }

    // The user's changes. Edits give the typed text; a text equal to the shown one does nothing.
    void EditRow(int row, const std::string& text);
    void EditColumns(const std::string& text);
    void EditRows(const std::string& text);
    void EditJustifyOffset(const std::string& text);
    void EditGapAfterHorizontal(const std::string& text);
    void EditGapAfterVertical(const std::string& text);
    void EditGapAngle(const std::string& text);
    void EditRotateAperture(const std::string& text);
    void ChooseKind(StencilShapeKind kind);
    void ChooseAperture(int item);
    void ChooseMode(int row, int item);
    void SetOption(int option, bool checked);
    void SetInner(bool inner);
    void ToggleOffsetButton();
    void CustomCorners();
    // The common handler of a parameter change: taken, stored, and for a shared shape the
    // warning (forced: even without a difference).
    void ParameterChanged(bool force);

private:
    void LayoutPanel(StencilShapeKind kind);
    void TakePanel(StencilShapeKind kind);
    void FillApertureChooser();
    void ShowApertureSlot();
    void ShowJustification();
    void ShowWindowPane();
    void TakeJustification(bool wasOn);
    void TakeWindowPane(bool wasOn);
    std::string ModeText(int dimension, int mode) const;
    void StrikeRow(int row, const std::string& before);
    void WarnShared(const CStencilShape& before, bool force);
    void MarkReport();

    CFootPrintLibrary& m_library;
    std::unique_ptr<CStencilShapeSet> m_working;
    CStencilShape m_edit;
    CFootPrint* m_footprint = nullptr;
    CDevice* m_device = nullptr;
    PasteShown m_shown = PasteShown::None;
    bool m_shared = false;
    bool m_initialising = false;
    bool m_listUpdating = false;
    int m_reportOutOfDate = 0;
    ShapeChooser m_chooser;
    PastePanelControls m_c;
    int m_strikeRow = -1;
    int m_strikes = 0;
};
