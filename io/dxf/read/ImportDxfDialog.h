// "Import DXF": the options dialog without the toolkit. It works on a copy of the settings and a
// working layer map; OK validates and stores both back, Cancel drops them.
#pragma once

#include <string>
#include <vector>

#include "appsvc/DxfLayerMap.h"
#include "appsvc/Env.h"
#include "io/dxf/read/DxfQuickScan.h"

// The design facts the dialog shows and checks against.
struct DxfDialogDesign {
    int layerCount = 0;
    int currentLayer = 0;       // from 0
    int definedApertures = 0;   // among D10-D9999
};

class CImportDXFDialog {
public:
    enum PolylineMode { PolyAll = 0, PolyNone = 1, PolyLessThan = 2 };
    static constexpr const char* kTitle = "Import DXF";

    // On a given record (the wizard's): the source list comes from its layer map.
    CImportDXFDialog(tagDXFIMPORT& settings, const DxfDialogDesign& design);
    // On the environment's record: the file is rescanned when the dialog opens.
    CImportDXFDialog(tagDXFIMPORT& settings, const DxfDialogDesign& design, bool interactive);

    void Open();

    // Fields as the edits hold them.
    std::string inputPath, reportPath, fontFolder;
    std::string scaleText, lineWidthText, textWidthText, flashLimitText, polyWidthText;
    bool mapByColour = false, placeAtOrigin = false, clearMerge = false, createApertures = false;
    bool fillPolygons = false, metric = false, advancedSmoothing = false;

    // A changed input path (messages off while typing, on after browsing).
    bool Rescan(bool messages);
    void SetInputPath(const std::string& path, bool browsed);
    void SetMetric(bool on);
    void SetAdvancedSmoothing(bool on);
    void SetPolylineMode(int mode);
    int GetPolylineMode() const { return m_polyMode; }
    bool PolyWidthEnabled() const { return m_polyMode == PolyLessThan; }
    bool SettingsEnabled() const { return advancedSmoothing; }
    bool MapBlocksEnabled() const { return m_mapBlocks; }
    bool MappingControlsEnabled() const { return !mapByColour; }

    void ClearMap();
    void MapAllToCurrent();
    void SetMapByColour(bool on);
    // After the sequential-mapping settings dialog; false when there is nothing to map.
    bool MapSequentially(int firstLayer, bool includeLayer0);
    // The smoothing settings dialog's six values on its OK.
    void StoreSmoothing(int joinTolerance, int arcMinPoints, int arcDeviation, double filletMin, double filletMax,
                        int filletRadius);

    tagDXFLAYERMAP& WorkingMap() { return m_map; }
    const tagDXFLAYERMAP& WorkingMap() const { return m_map; }
    bool MapAllFlag() const { return m_mapAll; }
    double AutoScale() const { return m_autoScale; }
    const DxfExtents& Extents() const { return m_extents; }
    const tagDXFIMPORT& Settings() const { return m_settings; }
    // The record itself: "Map DXF Blocks" stores its map there on its own OK.
    tagDXFIMPORT& SettingsRecord() { return m_settings; }

    // False, with a warning box, while the dialog must stay open.
    bool Ok();
    void Cancel();

private:
    void Load();
    void ShowOrigin();
    std::string UserText(double inches) const;
    bool ReadInches(const std::string& text, double& inches) const;

    tagDXFIMPORT& m_settings;
    DxfDialogDesign m_design;
    bool m_interactive = false;
    tagDXFLAYERMAP m_map;
    DxfExtents m_extents;
    double m_autoScale = 1.0;
    // Proposed by the scan, stored by OK only.
    double m_originX = 0, m_originY = 0;
    bool m_mapAll = false;
    bool m_mapBlocks = false;
    int m_polyMode = PolyAll;
};

// Names of the file's blocks, in file order (empty when it does not open).
std::vector<std::string> DxfBlockNames(const std::string& path);
// A block named like a D-code: longer than 5 characters, "D", a digit, and an "X" somewhere.
bool IsDcodeBlockName(const std::string& name);
