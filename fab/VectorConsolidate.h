// Consolidate Vectored Items: on chosen layers, draws, arcs and unfilled polylines whose ends meet
// within a tolerance are joined into polylines; each layer logs how much its item count fell.
// The dialog also asks the tolerance and the D-code option for Fill Closed Polylines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;

struct tagCONSOLIDATEVECTORED {
    std::string layers = "0 All With Data";
    int tolerance = 1270;  // database units: 12.7 micrometres
    bool combine = true;  // join items of different D-codes
};

// The settings of this program run (a session value: a new session starts from the defaults).
tagCONSOLIDATEVECTORED& ConsolidateSettings();

// The layers (0-based, table order) the range text names, among layers with data of every type
// but NC and External Net. A text that starts with the number 0 ("0 All With Data") names all of
// them.
std::vector<int> ConsolidateLayerList(const CLayerTable& table, std::string_view text);

struct tagCONSOLIDATERUN {
    int layers = 0;  // layers processed
    double average = 0.0;  // mean reduction in percent
    std::string summary;  // "Average data item reduction in %d layers processed: %0.lf%%."
};

// The layers of the list in table order (the work layer and NC layers skipped), each joined with
// the tolerance and the D-code option, all in one undo frame "Reduce Vector Count"; the log gets
// "L%d:%s item count reduced by %.0lf%%." per layer and the timed begin and end lines, and the
// summary is shown in a note outside macro runs.
tagCONSOLIDATERUN ConsolidateVectoredItems(CLayerTable& table, const std::vector<int>& layers, int tolerance,
                                           bool combine);
// One layer joined and its log line written; the reduction in percent.
double ConsolidateLayerVectors(CLayerTable& table, int layer, int tolerance, bool combine);

// The "Consolidate Vectored Items" dialog over the settings.
class CConsolidateVectoredItemsDialog {
public:
    // With a layer text (the caller's), the setting takes it and the layer field is fixed.
    CConsolidateVectoredItemsDialog(CLayerTable& table, std::optional<std::string> fixedLayers = std::nullopt);
    // The fields from the settings.
    void Open();
    // The layers the pick button offers checked, and the layers picked there written back.
    std::vector<int> PickSelection() const;
    void LayersPicked(const std::vector<int>& layers);
    // OK: the settings take the fields (the tolerance a length in display units).
    void Accept();

    std::string layers;
    std::string tolerance;
    bool combine = true;
    bool layersEnabled = true;

    CLayerTable& Table() const { return m_table; }

private:
    CLayerTable& m_table;
};
