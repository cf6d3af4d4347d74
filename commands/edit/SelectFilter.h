// What the user sees of a select filter while a command waits for a pick: the select modes, the
// rules that restrict a filter to what the command allows, the captions and counts, and the
// headless models of the docking filter bar (a tree of six groups) and of the modal filter dialog.
// The Qt views only show these models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Browse.h"

class CLayerTable;

// Select-mode bits of a filter's mode word; one is chosen at a time.
enum : uint32_t {
    kSelectItem = 1,
    kSelectWindow = 2,
    kSelectWindowXing = 4,
    kSelectGroup = 8,
    kSelectLayer = 16,
    kSelectNet = 32,
    kSelectUserData = 64,
    kSelectIndex = 128,  // macros only; never shown
};
// A browser made from a filter reads these bits as its own.
static_assert(uint32_t{kSelectWindowXing} == uint32_t{FILTER_MODE_CROSSING} &&
              uint32_t{kSelectIndex} == uint32_t{FILTER_MODE_PICK_REFERENCE});

// The shown modes in their order, with their names ("Item" ... "UserData").
struct tagSELECTMODENAME {
    uint32_t bit;
    const char* name;
};
const std::vector<tagSELECTMODENAME>& ShownSelectModes();

// The mode word limited to the allowed modes: Window wins over Window +Xing, Group goes while the
// select group is empty, and with nothing left the lowest allowed mode is taken. Returns the
// allowed modes left (without Group when it was taken away).
uint32_t RestrictModes(CSelectFilter& filter, uint32_t allowed, uint32_t selectedCount);
// Clears every type flag the command does not allow (a flag array indexed by type code).
void RestrictItemTypes(CSelectFilter& filter, const std::vector<int>& allowed);

// "Select Filter(<caption>)", or "Select Filter" without a caption.
std::string SelectFilterBarCaption(std::string_view caption);
// "Selection Filters (<caption>)".
std::string SelectFilterDialogCaption(std::string_view caption);
// The caption up to its first "-", trimmed on the right, then " - <n> items".
std::string CountedCaption(std::string_view caption, int n);
// The command text up to its first "(", then "(<n>)" when n is above 0.
std::string CountedPromptCommand(std::string_view command, int n);

// One row of a group: its text, its value (mode bit, type code or layer number) and its tick.
struct tagFILTERROW {
    std::string text;
    int value = 0;
    bool ticked = false;
    int image = -1;  // the layer-type icon of a layer row; 23 Dark, 24 Clear
};

// The rows a filter shows for a command: modes, types, layers, the D-code and tool texts and the
// two polarities. Shared by the bar and the dialog.
struct tagFILTERROWS {
    std::vector<tagFILTERROW> modes;
    std::vector<tagFILTERROW> types;
    std::vector<tagFILTERROW> layers;
    std::string dcodeText = "All";
    std::string toolText = "All";
    bool dark = true;
    bool clear = true;
};

// The docking bar's model. Bound to a filter by Setup each time a command shows the filter;
// the command restarts with the filter the bar applies.
class CSelectFilterBarModel {
public:
    void Setup(CSelectFilter* filter, std::string_view caption, uint32_t allowedModes,
               const std::vector<int>& allowedTypes, uint32_t layerMask);
    // Rebuilds the rows from the filter and the design; true when layers not listed before were
    // listed (ticked: the caller applies at once). A running macro lists layers as they are.
    bool Refresh(CLayerTable* design, bool macroRunning, uint32_t selectedCount);
    // The rows into the filter.
    void Read() const;

    // Clicks; each answers whether the filter changed (the caller applies it).
    bool ClickMode(size_t row);
    bool ClickType(size_t row);
    bool ClickLayer(size_t row);
    bool ClickPolarity(bool dark);
    // "All On" / "All Off" on the types, layers (not single-layer) or polarity.
    enum class Group { Types, Layers, Polarity };
    bool SetAll(Group group, bool on);
    // A finished edit of the D-code or tool text (empty text changes nothing).
    bool EditDcodeText(std::string_view text);
    bool EditToolText(std::string_view text);

    // The count of picked items in the caption.
    void ShowSelectedCount(int n);
    // No command waits: the caption goes back to "Select Filter" and the tree is disabled; with no
    // design open the groups are emptied and collapsed.
    void Idle(bool designOpen);
    void Enable(bool enable) { m_enabled = enable; }

    const tagFILTERROWS& Rows() const { return m_rows; }
    const std::string& Caption() const { return m_caption; }
    bool Enabled() const { return m_enabled; }
    bool Expanded() const { return m_expanded; }
    uint32_t AllowedModes() const { return m_allowedModes; }
    CSelectFilter* Filter() const { return m_filter; }

private:
    CSelectFilter* m_filter = nullptr;
    std::string m_caption = "Select Filter";
    uint32_t m_allowedModes = 0;
    std::vector<int> m_allowedTypes;
    uint32_t m_layerMask = 0;
    tagFILTERROWS m_rows;
    std::vector<int> m_listedLayers;
    bool m_enabled = false;
    bool m_expanded = false;
};

// The modal dialog's model, opened over a filter; OK applies, Cancel (Escape, the close box, a
// headless Cancel) leaves the filter as it was.
class CSelectFilterDialogModel {
public:
    CSelectFilterDialogModel(CSelectFilter& filter, std::string_view caption, uint32_t allowedModes,
                             const std::vector<int>& allowedTypes, uint32_t layerMask, CLayerTable* design,
                             uint32_t selectedCount);

    const std::string& Caption() const { return m_caption; }
    const tagFILTERROWS& Rows() const { return m_rows; }
    size_t ChosenMode() const { return m_chosenMode; }
    bool TypesHeaderTicked() const { return m_typesAll; }
    bool LayersHeaderTicked() const { return m_layersAll; }
    bool OkEnabled() const { return m_okEnabled; }

    void ClickMode(size_t row);
    void ToggleType(size_t row);
    void ToggleLayer(size_t row);
    void ToggleTypesHeader();
    void ToggleLayersHeader();
    void SetAllTypes(bool on);
    void SetAllLayers(bool on);
    void SetDcodeText(std::string_view text);
    void SetToolText(std::string_view text);

    // Applies the rows and stores the window's position ("Settings", "SelectFilterPos").
    void Ok(int left, int top);
    // Puts the filter back as it was when the dialog opened.
    void Cancel();

private:
    CSelectFilter& m_filter;
    CSelectFilter m_before;
    std::string m_caption;
    tagFILTERROWS m_rows;
    size_t m_chosenMode = 0;
    bool m_typesAll = true;
    bool m_layersAll = true;
    bool m_okEnabled = false;
};

// A stored dialog position "%d %d": both numbers, bounded, or nothing.
std::optional<std::pair<int, int>> ParseDialogPosition(std::string_view text);
std::string FormatDialogPosition(int left, int top);
// The stored position of the filter dialog ("Settings", "SelectFilterPos"), when valid.
std::optional<std::pair<int, int>> StoredSelectFilterPosition();

// ---- showing the filter for a command --------------------------------------------------------

// The Qt side of the filter: the modal dialog (true on OK) and the docking bar. Without one the
// dialog answers Cancel and the bar stays as a model.
class ISelectFilterViews {
public:
    virtual ~ISelectFilterViews();
    virtual bool RunDialog(CSelectFilterDialogModel& dialog) = 0;
    // The bar shows (or hides) the program's bar model; Refresh shows its rows again.
    virtual void ShowBar(bool show) = 0;
    virtual void RefreshBar() = 0;
    // Commands that must not be disturbed disable the bar while they run.
    virtual void EnableBar(bool enable) = 0;
    virtual bool BarVisible() const = 0;
};
// Without a window the bar is the model alone, shown while the user's flag says so.
class CNullSelectFilterViews : public ISelectFilterViews {
public:
    bool RunDialog(CSelectFilterDialogModel&) override { return false; }
    void ShowBar(bool) override {}
    void RefreshBar() override {}
    void EnableBar(bool) override {}
    bool BarVisible() const override;
};
// Null uninstalls.
void SetSelectFilterViews(ISelectFilterViews* views);
ISelectFilterViews& SelectFilterViews();

// The program's one bar, bound to the filter of the command that waits.
CSelectFilterBarModel& SelectFilterBar();

// Prepares the filter for a command and shows it: with singleLayer exactly one layer is ticked;
// modal shows the dialog with the selected count taken as 1 (Group is offered), else binds and
// shows the bar. False when the dialog was cancelled (the filter is as it was; the command ends).
bool ShowSelectFilter(CSelectFilter& filter, std::string_view caption, uint32_t allowedModes,
                      const std::vector<int>& allowedTypes, uint32_t layerMask, bool modal, bool singleLayer);
// The count of items the waiting command has picked, in the bar's caption and the prompt line's
// command text ("(n)" when above 0).
void ShowSelectedCount(int n);
