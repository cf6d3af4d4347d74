// The part identification window without its widgets: which sides are processed on which layers
// (seven layer layerSlots, "Other" layers retyped to their role at OK), the two-pin checks, the
// tolerance and the switches, the refusals of OK, and the settings each mode keeps. The package
// selection window is a model of its own over the definition file's lines. The Qt views in
// assembly/identify/ui bind to these; a run without a window drives them directly.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/identify/PartIdentification.h"

class CLayerTable;
struct PackageDefFileLine;

enum class PartIdMode : int { Library = 0, Package = 1, Select = 2 };

// What the window's buttons open that lives above this library: the stencil generation options
// (told whether each side has a layer), a footprint library file merged into the design's (the
// file asked for, the design's parts deleted when its library is replaced), and the footprint
// selection over the design's library. Each is true when the user went through with it. Installed
// by the composition root; without it the buttons do nothing.
class IPartIdWindowServices {
public:
    virtual ~IPartIdWindowServices() = default;
    virtual bool ChoosePasteOptions(CLayerTable& design, bool topHasLayer, bool bottomHasLayer,
                                    tagPASTEGENERATION& options) = 0;
    virtual bool LoadFootprintLibrary(CLayerTable& design) = 0;
    virtual bool SelectFootprints(CLayerTable& design) = 0;
};
void InstallPartIdWindowServices(IPartIdWindowServices* services);

constexpr int kPartIdSlotCount = 7;
// Slots: 0 top electrical, 1 top modified (paste), 2 bottom electrical, 3 bottom modified, 4 top
// silkscreen, 5 bottom silkscreen, 6 thru-hole drill layer.
constexpr int kSlotTop = 0, kSlotTopPaste = 1, kSlotBottom = 2, kSlotBottomPaste = 3, kSlotSilkTop = 4,
              kSlotSilkBottom = 5, kSlotDrill = 6;

struct PartIdLayerSlot {
    std::string text = "None";  // the 1-based layer number, "None" or "New"
    int layer = -1;  // 0-based, -1 for none
    bool fixed = false;  // the layer already has the slot's role
    int roleType = 0;
};

// One mode's stored values (kept for the program's run).
struct PartIdModeRecord {
    int tolerance = 2540;
    bool toleranceRead = false;
    bool apiTop = true;
    bool apiBottom = true;
    bool findNonPartPads = false;
    bool generatePaste = false;
    bool noPrompts = false;
    bool run2Pin = false;
    bool checkSilk = false;
};

inline constexpr const char* kPartIdSection = "Part Identification";
// "Electrical": the first layer column's header, named in two refusals.
inline constexpr const char* kPartIdColumnLabel = "Electrical";

PartIdModeRecord& PartIdRecord(PartIdMode mode);
const char* PartIdModePrefix(PartIdMode mode);

class CPartIdDialogModel {
public:
    CPartIdDialogModel(PartIdMode mode, CLayerTable& design, std::vector<PackageDefFileLine>* packageLines = nullptr);

    // The opening steps: caption, the mode's record, layerSlots from the layers' types, sides.
    void Open();
    std::string Caption() const;
    PartIdMode Mode() const { return m_mode; }

    // --- what the window shows and edits
    bool top = false, bottom = false;
    bool twoPin = false, silk = false;
    bool reportPads = false, noPrompts = false;
    bool apiTop = true, apiBottom = true;  // Select mode
    bool generatePaste = false;  // Library mode
    std::string toleranceText;
    std::array<PartIdLayerSlot, kPartIdSlotCount> layerSlots;

    bool TwoPinForced() const { return m_forced2Pin; }
    bool SilkCheckEnabled() const { return twoPin; }
    bool SlotEnabled(int slot) const;
    bool SideBoxesShown() const { return m_mode != PartIdMode::Select; }
    bool DrillRowShown() const { return m_mode != PartIdMode::Library; }
    bool SelectPackagesShown() const { return m_mode == PartIdMode::Package; }
    bool LibraryButtonsShown() const { return m_mode == PartIdMode::Library; }
    bool AdditionalShown() const { return m_mode == PartIdMode::Select; }
    bool GeneratePasteEnabled() const { return m_mode == PartIdMode::Library; }
    // "Paste Options..." while generate paste is on; the paste slots read "New" then.
    bool PasteOptionsEnabled() const { return GeneratePasteEnabled() && generatePaste; }
    void SetGeneratePaste(bool on);
    // "Paste Options...": the stencil generation options for the sides that have a layer (an
    // electrical or a modified slot); once taken they are the run's, else OK loads the stored ones.
    bool ChoosePasteOptions();
    bool PasteOptionsChosen() const { return m_pasteChosen; }
    const tagPASTEGENERATION& PasteOptions() const { return m_pasteOptions; }
    // "Load Library...": a library file into the design's; every footprint is then selected.
    bool LoadLibrary();
    // "Select Footprints..." needs a footprint in the library.
    bool SelectFootprintsEnabled() const;
    bool SelectFootprints();
    // "Top Layer" / "Bottom Layer" of "Find Additional Part Instances On:" (Select mode).
    bool AdditionalTopEnabled() const { return top && layerSlots[kSlotTop].layer >= 0; }
    bool AdditionalBottomEnabled() const { return bottom && layerSlots[kSlotBottom].layer >= 0; }

    void SetTwoPin(bool on);
    void SetSilk(bool on);
    // A slot's pick list: the layers offered (-1 is the "None" or "New" row, last).
    std::vector<int> PickChoices(int slot) const;
    // The pick list's choice (-1: none); duplicates of it in other layerSlots go to none.
    void PickSlot(int slot, int layer);
    // A layer typed into a slot, checked as the edit loses the focus: the refusal text, if any (the
    // slot is then none).
    std::optional<std::string> TypeSlot(int slot, std::string_view text);

    // OK: the refusal text, or nothing when the values were taken (Other layers retyped, the mode's
    // record and settings written, the run settings set). An empty text refuses without a message:
    // Cancel at the silkscreen question.
    std::optional<std::string> Ok();
    // The silkscreen layers holding clear data that OK found with the silk check on: 0 none, 1 top,
    // 2 bottom, 3 both (valid after OK got that far).
    int SilkFlattenCase() const { return m_flattenCase; }
    // The run settings the window leaves (valid after an accepted OK).
    const CPartIdDlg& RunSettings() const { return m_run; }
    // The definition lines the "Select Packages" window works on (Package mode), else null.
    std::vector<PackageDefFileLine>* PackageLines() const { return m_lines; }
    CLayerTable& Design() const { return m_design; }
    // The drill layer of slot 6 (-1: none).
    int DrillLayer() const { return layerSlots[kSlotDrill].layer; }

    // Slot services, public for the view's edits.
    void SetSlotLayer(int slot, int layer);
    int ParseSlotText(std::string_view text) const;

private:
    void InitSlot(int slot);
    void ClearDuplicates(int slot);
    bool LayerHasData(int layer) const;

    PartIdMode m_mode;
    CLayerTable& m_design;
    std::vector<PackageDefFileLine>* m_lines;
    bool m_forced2Pin = false;
    int m_flattenCase = 0;
    bool m_pasteChosen = false;
    tagPASTEGENERATION m_pasteOptions = NoPasteOptions();
    static tagPASTEGENERATION NoPasteOptions();
    CPartIdDlg m_run;
};

// The silkscreen question of OK for a flatten case (0-3): case 0 passes; else "Flatten", "Ignore"
// or "Cancel" with "Display this dialog only if shift key is pressed.", both remembered for the
// run (while the box is ticked and Shift is up the remembered button answers). Flatten flattens
// the top silk layer (cases 1, 3) and the bottom one (2, 3). False for Cancel.
bool CheckPartIdSilkClearData(CLayerTable& design, int flattenCase, int topSilk, int bottomSilk);

// The layer's whole image (clear items cut out of dark ones) in place of its items, as polygon
// items, in one undo step "Flatten silkscreen". False (the layer as it was) for an invalid layer
// or an image that could not be built.
bool FlattenPartIdLayer(CLayerTable& design, int layer);

// The thru-hole drill layer a window opens with: the active layer when it is an NC layer, else the
// design's first NC layer, else -1. A macro run without the window takes the same.
int DefaultPartIdDrillLayer(const CLayerTable& design);

// Drives the window headless until it passes: each round the answer function may change the model
// (as the user would) and says whether OK (true) or Cancel (false) is pressed; a refusal is shown
// as the "Warning" box and the window stays. After `rounds` refusals the window ends as Cancel.
bool RunPartIdDialog(CPartIdDialogModel& model, const std::function<bool(CPartIdDialogModel&)>& answer,
                     int rounds = 8);

// The package selection window: one row per valid line of the file, checked when selected.
class CSelectPackageDefsModel {
public:
    explicit CSelectPackageDefsModel(std::vector<PackageDefFileLine>& lines);
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // Column 0 the name, 1 "<configuration> (<name>)", 2-10 the fields after it.
    std::string Text(int row, int column) const;
    bool Checked(int row) const { return m_checked[static_cast<size_t>(row)]; }
    void Toggle(int row) { m_checked[static_cast<size_t>(row)] = !m_checked[static_cast<size_t>(row)]; }
    // "Un-Select All" while a row is checked, else "Select All"; pressing it does what it says.
    std::string ButtonText() const;
    void PressButton();
    // A header click: natural order of the column's texts; the same column again reverses first.
    void SortBy(int column);
    // OK: the refusal "At least one package must be selected.", or nothing with the lines' selected
    // flags set and the window's place and columns stored.
    std::optional<std::string> Ok(const std::array<int, 4>& placement = {0, 0, 0, 0},
                                  const std::vector<int>& widths = {});
    // The stored place ("PackDefSelDlgPos") when it holds at least two numbers.
    static std::optional<std::array<int, 4>> StoredPlacement();

private:
    std::vector<PackageDefFileLine>& m_lines;
    std::vector<int> m_rows;  // line indexes
    std::vector<bool> m_checked;
    int m_sortColumn = -1;
    bool m_ascending = true;
};
