// The "Paste Layer Report" window as a model: the rows of one paste layer or of both (built by
// PasteReportRows) as list items with their cell texts, the sort, the cell colours, the row
// selection that highlights a row's pads, the quick conversion's refusals, the RTF save and the
// settings the window keeps. Kept free of the design database like the rows: the caller hands
// in the layers with their pads and what the report needs to know of apertures and devices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stencil/PitchRules.h"
#include "stencil/report/PasteReportRows.h"

enum class ReportAlign { Left, Right };
enum class ReportSortKind { Natural, Text, Number, None, Integer };

struct PasteReportColumn {
    const char* Title;
    double Share;  // of the list's client width when the window first opens
    int RtfWidth;  // characters in the saved file
    ReportAlign Align;
    ReportSortKind Sort;
};

inline constexpr int kPasteReportColumnCount = 15;
enum PasteReportColumnIndex {
    ColDCode = 0, ColShape, ColThickness, ColXSize, ColYSize, ColRadius, ColDevice, ColPins, ColPitch,
    ColVolume, ColAreaRatio, ColAspectRatio, ColPass, ColQty, ColNotes
};
extern const std::array<PasteReportColumn, kPasteReportColumnCount> kPasteReportColumns;

// What the report shows of a D-code's aperture.
struct ReportAperture {
    bool Defined = false;  // a defined user D-code; others give no row
    std::string Shape;
    int Width = 0;
    int Height = 0;
    int Radius = 0;  // corner rounding, 0 for none
    bool QuickConvertible = false;
};

// What the report shows of a row's device; Found false when the part or footprint vanished.
struct ReportDevice {
    bool Found = false;
    std::string Name;
    int PinCount = 0;
    std::string Notes;  // the footprint's text properties joined by CR LF
};

struct PasteReportLayer {
    std::string Name;
    bool Hidden = false;
    bool Accepted = true;  // the report's layer filter takes it
    std::vector<ReportPad>* Pads = nullptr;  // the layer's flashes; null for an empty layer
};

struct PasteReportDesign {
    std::vector<PasteReportLayer> Layers;
    int TopPaste = -1;
    int BottomPaste = -1;
    int CurrentLayer = 0;
    std::string FileName;  // the design file, without folder
    std::string UnitsName = "Inches";
    int Decimals = 4;
    std::function<ReportAperture(int dcode)> Aperture;
    std::function<ReportDevice(int device)> Device;
    // -1 / empty when the design has no step record of that id.
    std::function<int(int stepId)> StepThickness;
    std::function<std::string(int stepId)> StepThicknessText;
    PasteMetrics Metrics;
    PadWidthFn Width;
    // Footprint rows: the pins of the device's footprint (null when it vanished) and the width
    // of the row's aperture at its first pad measured towards a point.
    std::function<const std::vector<FootprintPin>*(int device)> FootprintPins;
    std::function<int(const PasteReportRow& row, int x, int y)> FootprintWidth;
    // Lengths as the cells show them and back; the design's coordinate format by default.
    std::function<std::string(int value)> FormatLength;
    std::function<int(std::string_view text)> ParseLength;

    bool HasPasteLayer() const { return TopPaste >= 0 || BottomPaste >= 0; }
    bool IsValidLayer(int layer) const { return layer >= 0 && layer < int(Layers.size()); }
};

// RTF text: `\`, `{` and `}` get a backslash, bytes above 127 become \'hh. The inverse takes
// back exactly what the escaping made.
std::string RtfEscape(std::string_view text);
std::string RtfUnescape(std::string_view text);

// Colours as COLORREF: red in the low byte, blue in the high one.
using ReportColor = std::uint32_t;
enum ReportColorIndex { ColorBase = 0, ColorSecondary = 1, ColorWarning = 2, ColorError = 3 };

struct PasteReportItem {
    PasteReportRow* Row = nullptr;
    std::array<std::string, kPasteReportColumnCount> Cells;
    int Quantity = 0;
    // The footprint's text properties, one note each; the printout numbers them.
    std::vector<std::string> Notes;
};

// The macro commands' report settings, one record shared by the commands that save and that
// print the report.
struct PasteReportMacroSettings {
    std::string FileName;  // for saving
    int Layer = -1;
    std::uint32_t ColumnMask = 0x7fff;  // bit i: column i, for saving
    double ThicknessInches = 0.005;
    double AreaRatioLimit = 0.66;
    double AspectRatioLimit = 1.50;
    bool IgnoreTwoPinParts = false;
    // Printing.
    std::string LogoFile;
    std::string Title = "Paste Layer Report";
    std::string Line1Label = "Design Name", Line1Text, Line2Label = "Design File", Line2Text;
    std::string OptionalLeft, OptionalRight;
    // By column, its print position; -1 not printed.
    std::array<int, kPasteReportColumnCount> ColumnPositions{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    std::vector<int> PrintLayers;  // 0-based
    bool LayersFirst = false;  // kept by Reset
    bool PrintInColor = true;
    bool PrintBackground = true;
    bool AddBorder = true;
    std::string FontName = "Arial";
    int FontPoints = 9;

    // What the block that opens a save or a print starts from: the defaults and the stored
    // settings; the report's column order back to 0..14.
    void Reset();
};
PasteReportMacroSettings& PasteReportMacro();

struct PasteReportPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class CPasteLayerReportDlg {
public:
    static constexpr int kTemplate = 5554;
    static constexpr const char* kSection = "Paste Layer Report";
    static constexpr const char* kTitle = "Paste Layer Report";
    static constexpr const char* kPlaceKey = "PasteLyrRptDlgPos";
    static constexpr const char* kNoRuleWarning = "Pitch rules are not defined for a stencil thickness of %s.";
    static constexpr const char* kNoSelection = "A DCode must be selected in the report.";
    static constexpr const char* kNoQuickConversion = "Unable to do quick conversion.";
    static constexpr int kDefaultMaxReportPitch = 127000;

    // rules: the pitch rules to start from; null reads the site's rule file when there is one.
    CPasteLayerReportDlg(PasteReportDesign& design, bool macro = false, const PitchRuleList* rules = nullptr);
    ~CPasteLayerReportDlg();
    CPasteLayerReportDlg(const CPasteLayerReportDlg&) = delete;
    CPasteLayerReportDlg& operator=(const CPasteLayerReportDlg&) = delete;

    // Settings read, the report layer settled, the columns set up at the list's client width,
    // the report filled and (unless a macro runs) the missing-rule warning given.
    void OnInitDialog(int listClientWidth);
    bool Initialised() const { return m_initialised; }
    // The stored window place, when one was read.
    const std::optional<PasteReportPlace>& StoredPlace() const { return m_storedPlace; }

    // Controls: the layer text ("All Paste" or the 1-based number), the limits and the thickness.
    std::string LayerText() const;
    std::string areaLimitText;
    std::string aspectLimitText;
    std::string thicknessText;
    bool ignoreTwoPinParts = false;
    // The limits and the thickness as the saved and printed report shows them: the values the
    // rows are checked against, in the report's own number forms, however their controls were
    // typed (the window and the macro commands give the same report).
    std::string AreaLimitReportText() const;
    std::string AspectLimitReportText() const;
    std::string ThicknessReportText() const;
    std::string QuantityTotalText() const { return m_quantityText; }
    std::string VolumeTotalText() const { return m_volumeText; }
    // A limit, the ignore flag or the thickness changed in its control: the controls are read and
    // the report refilled; the thickness also warns when it has no rule.
    void OnLimitsChanged();
    void OnThicknessChanged();
    // The layer pick: index + 1 of a layer, 0 for "all"; nothing changes for the report layer.
    void PickLayer(int pick);

    void FillReport();
    const std::vector<PasteReportItem>& Items() const { return m_items; }
    int ItemOfRow(const PasteReportRow* row) const;
    // "(1) first (2) second ..." for notes of several lines.
    static std::string NotesText(std::string_view notes);
    // The "All Paste" quantity cell from the top and bottom paste layers' counts.
    static std::string AllPasteQuantityText(int top, int bottom);

    // Sorting: by the column, descending flipped when it is already the sort column.
    void OnColumnClick(int column);
    void Sort();
    // <0, 0, >0 as item a goes before, with or after item b.
    int ComparePasteReportRows(const PasteReportItem& a, const PasteReportItem& b) const;
    void SetDefaultSortOrder() const;

    // Colour indexes of the row's cells, ColorBase for the row's own colour.
    std::array<int, kPasteReportColumnCount> GetRowCellColors(const PasteReportItem& item) const;
    // The colour a cell is drawn in.
    ReportColor CellColor(int item, int column) const;
    const std::array<ReportColor, 4>& Colors() const { return m_colors; }

    // The warning box when the report thickness has no rule; never while a macro runs.
    void WarnMissingPitchRules();

    // Selection: the report layer's highlights go and the row's markers come; zoomed to when
    // they do not already fill the view. A picked flash selects its row without zooming.
    void SelectRow(int item, bool zoom = true);
    bool SelectFlashRow(const ReportPad* flash);
    int SelectedItem() const { return m_selected; }
    const std::vector<ReportBox>& Markers() const { return m_markers; }
    // The view window after the last zoom; empty when the view was not moved.
    const ReportBox& ZoomWindow() const { return m_zoom; }
    ReportBox view;  // the current view, for the 40 percent test
    // Told when the markers changed (a selection, a refill, the close); the command draws them.
    std::function<void()> onMarkersChanged;
    // After Save wrote its file: the file and the columns written (bit i: column i).
    std::function<void(const std::string& path, std::uint32_t columns)> onSaved;
    bool LayerShown() const { return m_layerShown; }

    bool QuickConvertEnabled() const;
    // The quick conversion of the selected row's first pad on a layer; gives whether it succeeded,
    // whether the source layer changed and the layer the result landed on.
    struct QuickConversion {
        bool Succeeded = false;
        bool ChangedSource = false;
        int ResultLayer = -1;
    };
    // The pad: the first of the row on the layer, by its index in the layer's pads. The function
    // may load the design's pads anew; the report drops its rows before and refills after.
    using QuickConvertFn = std::function<QuickConversion(int layer, std::size_t padIndex, const ReportPad& pad)>;
    void OnQuickConvert(const QuickConvertFn& convert);
    QuickConvertFn quickConvert;  // what the window's button runs; the command sets it

    // The RTF text of the report with the chosen columns (bit i: column i), in the column order.
    std::string BuildReportRtf(std::uint32_t columns) const;
    // "Save": the column chooser (columns 0-13, ticks from "PrintCol_" keys; false: cancelled),
    // then the file the save dialog names (empty: cancelled), written whole or not at all.
    using ChooseColumnsFn = std::function<bool(std::vector<bool>& ticks)>;
    using ChooseFileFn = std::function<std::string(const std::string& suggestedName)>;
    bool OnSave(const ChooseColumnsFn& choose, const ChooseFileFn& file);
    // The macro save: the settings' file with the masked columns; no box or dialog.
    bool SaveReportFile(const PasteReportMacroSettings& settings);
    void ApplyPasteReportMacroSettings(const PasteReportMacroSettings& settings);
    std::function<std::string()> now;  // the date line's text; ctime without its line break

    // Settings written; the window's place, the list's column widths by column.
    void StoreWindowState(const PasteReportPlace& place, const std::array<int, kPasteReportColumnCount>& widths);
    const std::array<int, kPasteReportColumnCount>& ColumnWidths() const { return m_widths; }
    // Closing: highlights gone, the settings stored unless the window stored them already (the
    // place only when one is given), the rows freed and the pads' links cleared.
    void Close(const std::optional<PasteReportPlace>& place = std::nullopt);
    bool IsClosed() const { return m_rows == nullptr; }

    const PasteReportDesign& Design() const { return m_design; }
    const PitchRuleList& Rules() const { return m_rules; }
    PitchRuleList& Rules() { return m_rules; }
    int MaxReportPitch() const { return m_maxPitch; }
    double AreaRatioLimit() const { return m_areaLimit; }
    double AspectRatioLimit() const { return m_aspectLimit; }

private:
    void ReadControls();
    void SettleLayer();
    void AddReportRow(PasteReportRow* row, double& volume, long long& quantity);
    int Thickness(const PasteReportRow& row) const;
    bool PitchApplies(const PasteReportRow& row) const;
    void Unhighlight();
    void ClearLinks();
    std::string RtfLine(const std::array<std::string, kPasteReportColumnCount>& cells, std::uint32_t columns,
                        const std::array<int, kPasteReportColumnCount>* colors, int rowColor) const;

    PasteReportDesign& m_design;
    bool m_macro;
    PitchRuleList m_rules;
    std::unique_ptr<PasteReportRows> m_rows;
    std::vector<PasteReportItem> m_items;
    std::array<int, kPasteReportColumnCount> m_widths{};
    std::array<ReportColor, 4> m_colors{};
    std::optional<PasteReportPlace> m_storedPlace;
    double m_areaLimit = 0.66;
    double m_aspectLimit = 1.50;
    int m_maxPitch = kDefaultMaxReportPitch;
    std::string m_quantityText;
    std::string m_volumeText;
    int m_selected = -1;
    std::vector<ReportBox> m_markers;
    ReportBox m_zoom;
    bool m_layerShown = false;
    bool m_stored = false;
    bool m_initialised = false;
};

// The process-wide report state that outlives the window.
struct PasteReportState {
    int Layer = -1;
    int Thickness = 12700;
    int SortColumn = 0;
    bool SortDescending = false;
    std::array<int, kPasteReportColumnCount> ColumnOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
};
PasteReportState& PasteReportSession();

// The saved column order: the named columns (1-based, each once) first, the rest ascending.
// False, the order unchanged, for more than 15 numbers, one out of range or one named twice.
bool SetPasteReportColumnOrder(const std::vector<int>& columns);
