// The options of the IPC-D-356 export (dialog 415, "Export IPC-D-356"): what the dialog shows and
// enables, what OK stores, the registry transfer of a settings record and the current export
// settings that macro sub-keywords change. The window comes through a port the composition root
// installs.
#pragma once

#include <string>

#include "io/FormatOptions.h"

class CLayerTable;
struct tagNETLIST_SETTINGS;

constexpr int kCmdExportIpc356 = 1740;
constexpr int kCmdExportIpc356A = 1745;
constexpr int kCmdFlyingProbeIpc356A = 2665;

// Registry transfer: "IPC Export Test Point" for the flying-probe record, "IPC Export" for the
// file-export record (whose four probe flags are always off).
void LoadIPCExportSettings(tagNETLIST_SETTINGS& settings, bool flyingProbe);
bool SaveIPCExportSettings(const tagNETLIST_SETTINGS& settings, bool flyingProbe);

// The record macro sub-keywords change; the file-export record when none is selected.
void SetCurrentExportSettings(tagNETLIST_SETTINGS& settings);
void ClearCurrentExportSettings();
tagNETLIST_SETTINGS& GetCurrentExportSettings();
bool HasCurrentExportSettings();

// The options of the writer "IPC-D-356": the record the window or the macro block filled and the
// revision it chose (0 and 1 IPC-D-356A, 2 IPC-D-356B); back, whether the question about clear
// conductor data was answered Cancel (nothing written, nothing to tell).
class CIpc356ExportOptions final : public CFormatOptions {
public:
    explicit CIpc356ExportOptions(const tagNETLIST_SETTINGS& record);
    const tagNETLIST_SETTINGS& settings;
    int revision = 1;
    mutable bool cancelled = false;
};

class CExport356ADialog {
public:
    static constexpr const char* kTitle = "Export IPC-D-356";
    static constexpr const char* kFillLabelA = "Vector Fill Polygons and Export with Conductor data - Size:";
    static constexpr const char* kFillLabelB = "Export Raster Polygons";

    // Construction and opening: the drill layer, the registry values, the enabled states.
    // In macro-editing mode the design does not limit the boxes.
    CExport356ADialog(CLayerTable& table, tagNETLIST_SETTINGS& settings, bool flyingProbe, bool macroEditing = false);

    // The fields as the dialog shows them.
    std::string path;
    std::string drillLayerText;  // 1-based number or "None"
    std::string fillSizeText, adjacencyDistanceText, toleranceText;
    bool metric = false, radians = false;
    bool unconnectedPads = false, midPoints = false, solderMask = false, innerLayers = false;
    bool probePoints = false, probeTop = false, probeBottom = false, probePointsOnly = false;
    bool conductors = false, fillPolygons = false, adjacency = false, componentInfo = false;
    int format = 1;

    // Enabled (and shown) states.
    bool drillLayerEnabled = true;
    bool solderMaskEnabled = true;
    bool probeGroupEnabled = false;
    bool probePointsEnabled = false, probeTopEnabled = false, probeBottomEnabled = false;
    bool probePointsOnlyEnabled = false;
    bool componentInfoEnabled = true;
    bool innerLayersEnabled = true, conductorsEnabled = true;
    bool fillEnabled = true, fillSizeEnabled = true, fillSizeShown = true;
    bool adjacencyEnabled = true, adjacencyDistanceEnabled = true;
    std::string fillLabel = kFillLabelA;

    // The format drop-down and the check boxes that other controls follow.
    void SetFormat(int value);
    void ClickConductors(bool on);
    void ClickFill(bool on);
    void ClickAdjacency(bool on);
    void ClickProbePoints(bool on);
    // The path of the "..." save dialog written into the edit (nothing when cancelled).
    void Browse();
    // Confirms the path (asking before an existing file is replaced), stores the fields in the
    // record and the registry; false (nothing stored) when no path came out of the question.
    bool Ok();

    bool FlyingProbe() const { return m_flyingProbe; }
    bool MacroEditing() const { return m_macroEditing; }

private:
    void DependentRules();
    CLayerTable& m_table;
    tagNETLIST_SETTINGS& m_settings;
    bool m_flyingProbe;
    bool m_macroEditing;
    bool m_mcm = false;
};

class IIpcExportDialogs {
public:
    virtual ~IIpcExportDialogs();
    // True when the dialog ended with OK (the view has called the model's Ok).
    virtual bool ShowExportOptions(CExport356ADialog& dialog) = 0;
};

// The installed window; without one the dialog takes what it opened with, as OK would.
IIpcExportDialogs& IpcExportDialogs();
void SetIpcExportDialogs(IIpcExportDialogs* dialogs);
