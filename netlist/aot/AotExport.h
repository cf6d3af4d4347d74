// The Lloyd Doyle AOT netlist export: one file per chosen copper layer with the layer's own nets
// (from its copper and the holes of the chosen drill layers), a header of machine settings and
// one line per termination.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/TRct.h"
#include "io/FormatOptions.h"
#include "io/FormatWriter.h"

class CLayer;
class CLayerTable;

struct tagAOTSETTINGS {
    int basic = 0;
    int toolHoleX = 0, toolHoleY = 0;
    int checkSum = 0;
    int series = 5;  // 3 to 6
    int camera = 1000;  // design units
    int trackWidth = 500000;
    int trackSpacing = 1000000;
    int byWindow = 0;
};

// What the export remembers while the program runs.
struct tagAOTSTATE {
    tagAOTSETTINGS settings;
    std::string folder;
    std::vector<int> exportLayers;
    std::vector<int> drillLayers;
    TRct<int> window = TRct<int>::Empty();
    bool settingsLoaded = false;  // the registry's settings taken on first use
};

tagAOTSTATE& AotState();
// Registry section "Lloyd Doyle AOT".
void LoadAotSettings(tagAOTSETTINGS& settings);
void SaveAotSettings(const tagAOTSETTINGS& settings);

// Logs "AOT Export: %s" and, unless a macro runs, shows the text in a box titled "AOT Export".
void AOTMessage(const std::string& text, LOGENTRYTYPE type);

// The file name stored on a layer made safe to join to a folder (no folder parts, no control
// characters; the case kept); "Layer%d.aot" when nothing is left.
std::string AotSafeFileName(CLayer& layer);

// Exports every layer of the state's export layers; the window limits the data when given.
// The number of files written.
int ExportAOTLayers(CLayerTable& table, const std::optional<TRct<int>>& window);
// The same into the folder ("" and "." the current one) with the state's layers and settings.
int ExportAOTLayers(const CLayerTable& table, const tagAOTSTATE& state, const std::string& folder,
                    const std::optional<TRct<int>>& window);

// The options of the writer "Lloyd Doyle AOT": the state the dialog or the macro block left (the
// layers, the drill layers, the settings) and the window; back, the number of files written. The
// request's path is the destination folder; none: the state's folder. Without options the
// state as it stands, without a window.
class CAotExportOptions final : public CFormatOptions {
public:
    explicit CAotExportOptions(const tagAOTSTATE& exportState) : state(exportState) {}
    const tagAOTSTATE& state;
    std::optional<TRct<int>> window;
    mutable int written = 0;
};
// The folder a request names for the state's folder ("." for the current one: a request
// names a path).
std::string AotRequestFolder(const tagAOTSTATE& state);
std::unique_ptr<IFormatWriter> MakeAotFormatWriter();

// The dialog "Export Lloyd Doyle AOT Netlist".
class CAotExportModel {
public:
    struct LayerRow {
        int layer = 0;
        std::string fileName;
        std::string layerName;
        bool checked = true;
    };
    struct DrillRow {
        int layer = 0;
        std::string layerName;
        std::string drilled;  // "All" or 1-based numbers joined by ", "
        bool checked = true;
    };

    explicit CAotExportModel(CLayerTable& table);

    std::vector<LayerRow> layers;
    std::vector<DrillRow> drills;
    tagAOTSETTINGS settings;
    std::string folder;
    std::string cameraText;  // microns, "%0.2f"

    // Sets the camera resolution from its text; false (text restored) for 0 or less.
    bool SetCameraText(const std::string& text);
    // The OK checks and, when they pass, the state and registry updated; false keeps the dialog.
    bool Ok();

private:
    CLayerTable& m_table;
};
