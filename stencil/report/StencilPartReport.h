// "Stencil Footprint/Device Report" without the toolkit: for each footprint of the library the
// devices that use it and, per device, its pins grouped by the stencil opening the chosen shape
// set gives them, with size, shape, paste volume, area and aspect ratios against their limits and
// the design's D-codes of the pads; the remembered row followed across refills, the settings, and
// the report as a text file of fixed-width columns (saved in one step, printed by the program).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/StringTable.h"
#include "stencil/report/PasteReportRows.h"

class CDevice;
class CFootPrint;
class CFootPrintLibrary;
class CLayerTable;
class CPartBlock;
class CStencilShapeSet;

inline constexpr int kStencilPartColumns = 11;
enum StencilPartColumn : int {
    SpcFootprint,
    SpcDevice,
    SpcPin,
    SpcSize,
    SpcShape,
    SpcVolume,
    SpcAreaRatio,
    SpcAspectRatio,
    SpcPass,
    SpcDCodes,
    SpcCreated,
};

// A list row: the device and footprint numbers whole (numbers past 16 bits stay apart), the cells.
struct StencilPartItem {
    int Device = -1;
    int Footprint = -1;
    std::array<std::string, kStencilPartColumns> Cells;
};

// Pins grouped by equal openings: the runs' text ("1-4, 6-8") and the pins in order.
struct StencilPinGroup {
    std::vector<int> Pins;
    std::string Text;
    std::vector<int> DCodes;  // ascending, each once
};
// Runs of pin indices as text: a run of one pin its name, a longer one "first-last".
std::string PinRunsText(const std::vector<int>& pins, const std::function<std::string(int pin)>& name);

// The part standing for the device: the first whose every pin has a pad on its side's paste
// layer, else the one with the most; null without parts of the device.
const CPartBlock* RepresentativePart(const CLayerTable* design, const CFootPrint& footprint, const CDevice& device);

// The text file's lines: each chosen column at its width (title cut to it, right-aligned columns
// to the right), a blank between columns, trailing blanks cut.
std::string StencilPartTextLine(const std::array<std::string, kStencilPartColumns>& cells,
                                const std::vector<int>& order, const std::vector<bool>& chosen,
                                const std::array<int, kStencilPartColumns>& widths);
// The process-wide text widths of the columns (characters).
std::array<int, kStencilPartColumns>& StencilPartTextWidths();

class CStencilPartReportDlg {
public:
    static constexpr const char* kSection = "Stencil Part Report";
    static constexpr const char* kTitle = "Stencil Footprint/Device Report";
    using ChooseColumnsFn = std::function<bool(const std::string& caption, std::vector<bool>& ticks)>;
    using ChooseFileFn = std::function<std::string(const std::string& folder, const std::string& name)>;
    using PrintTextFn = std::function<bool(const std::string& text)>;

    // Modal until the window says otherwise; the aperture report's layer becomes all layers.
    CStencilPartReportDlg(CFootPrintLibrary& library, CLayerTable* design, STRID shapeSet);

    // The settings, the shape sets, the column widths of a list this wide and the rows.
    void OnInitDialog(int listWidth);
    void FillPartReport();

    const std::vector<StencilPartItem>& Items() const { return m_items; }
    const std::vector<std::string>& ShapeSetNames() const { return m_setNames; }
    int ShapeSetIndex() const;
    STRID ShapeSetName() const { return m_shapeSetName; }
    const CStencilShapeSet* ShapeSet() const { return m_shapeSet; }
    int SelectedItem() const { return m_selected; }

    std::string areaLimitText = "0.66";
    std::string aspectLimitText = "1.50";
    std::string thicknessText;
    bool showUnused = false;
    bool modal = true;
    int decimals = 4;
    // Widths of the columns on screen (pixels) and their display order.
    std::array<int, kStencilPartColumns> columnWidths{};
    std::vector<int> columnOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Where the window opens; false when no place was kept.
    bool SavedPlacement(int& left, int& top, int& width, int& height) const;

    double AreaLimit() const { return m_areaLimit; }
    double AspectLimit() const { return m_aspectLimit; }
    // The limits from their texts.
    void ReadControls();
    // A limit, the thickness or "Show Unused" changed.
    void OnSettingsChanged();
    // A shape set chosen in the list.
    void OnShapeSetChange(int index);
    // The library page's shape set; applied at the next activation.
    void SetShapeSet(STRID name);
    // The library page changed assignments or shapes: the rows are filled again at the next
    // activation.
    void MarkOutOfDate() { m_refill = true; }
    // The window activated: pending shape set and refill applied, the remembered row selected.
    // True when the rows changed.
    bool OnActivate();
    // A row selected: remembered, and while modeless the library window asked to show its
    // footprint and device when it shows others.
    void Select(int item);
    // A row activated: while modeless the library window shows its footprint and device.
    void Activate(int item);
    // The library window: show a footprint and device (numbers), and what it shows now.
    std::function<void(int footprint, int device)> showInLibrary;
    std::function<std::pair<int, int>()> libraryCurrent;
    // Red (255) for ratios under their limits and "No", black (0) otherwise.
    unsigned CellColor(int item, int column) const;

    // The text of the report with the chosen columns (widths from the screen, in characters).
    std::string BuildReportText(const std::vector<bool>& chosen);
    // "Save...": the columns chosen, the file written in one step; false when cancelled or failed.
    bool OnSave(const ChooseColumnsFn& choose, const ChooseFileFn& file);
    // "Print": the columns chosen, the text printed by the program; false when cancelled; a print
    // that cannot start says so.
    bool OnPrint(const ChooseColumnsFn& choose, const PrintTextFn& print);
    // "Close", Escape: the window's state and the settings written.
    void OnClose(int left, int top, int width, int height);

private:
    bool ChooseColumns(const std::string& caption, const ChooseColumnsFn& choose, std::vector<bool>& chosen);
    void AddFootprintRows(CFootPrint& footprint);
    void FillGroupRow(StencilPartItem& item, CFootPrint& footprint, const CDevice& device,
                      const StencilPinGroup& group);
    bool FootprintUsed(const CFootPrint& footprint) const;
    bool DeviceUsed(const CFootPrint& footprint, const CDevice& device) const;
    void SelectRemembered();

    CFootPrintLibrary& m_library;
    CLayerTable* m_design;
    STRID m_shapeSetName = 0;
    const CStencilShapeSet* m_shapeSet = nullptr;
    std::vector<std::string> m_setNames;
    std::vector<STRID> m_setIds;
    std::vector<StencilPartItem> m_items;
    bool m_setChanged = false;
    bool m_refill = false;
    int m_rememberedFootprint = -1;
    int m_rememberedDevice = -1;
    int m_selected = -1;
    double m_areaLimit = kDefaultAreaRatioLimit;
    double m_aspectLimit = kDefaultAspectRatioLimit;
    PasteMetrics m_metrics;
};

// The report's window as the program shows it: modal (true when it closed) or modeless (shown
// and left open; the shape set then follows SetShapeSet). Without a window nothing is shown.
class IStencilPartReportWindow {
public:
    virtual ~IStencilPartReportWindow();
    virtual bool ShowStencilPartReport(CStencilPartReportDlg& dialog, bool modal) = 0;
    // A modeless window over the dialog closed before the dialog goes.
    virtual void CloseStencilPartReport(CStencilPartReportDlg& /*dialog*/) {}
};
void SetStencilPartReportWindow(IStencilPartReportWindow* window);
bool RunStencilPartReport(CStencilPartReportDlg& dialog, bool modal);
void CloseStencilPartReport(CStencilPartReportDlg& dialog);

