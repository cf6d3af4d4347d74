// "Export DXF": the DXF export's options dialog without the toolkit. The edits work on copies of
// the settings; OK checks them and stores them back, Cancel leaves the record as it was.
#pragma once

#include <string>

struct tagDXF_EXPORT;

class CExportDXFDialog {
public:
    static constexpr const char* kCaption = "Export DXF";
    enum PolygonMethod { MethodPolyline = 0, MethodHatch = 1, MethodVectorFill = 2 };

    explicit CExportDXFDialog(tagDXF_EXPORT& settings);

    // The controls' contents (the fill size in the design's display units).
    std::string outputFile, reportFile;
    bool batchMode = false, metric = false, endcaps = false, customEndcaps = false;
    bool roundPadsAsCircles = false, visibleLayersOnly = false;
    int polygonMethod = MethodPolyline;
    std::string fillSize;

    // The Size edit takes a value only with Vector Fill.
    bool FillSizeEnabled() const { return polygonMethod == MethodVectorFill; }
    // "Visible Layers Only" can be changed only while "Batch Mode" is clear.
    bool VisibleLayersEnabled() const { return m_visibleEnabled; }
    // A click on "Batch Mode": checked, it checks and greys out "Visible Layers Only"; cleared, the
    // box can be changed again and keeps its state.
    void ClickBatchMode(bool checked);
    void SetPolygonMethod(int method);

    // "..." of the output file: the "Export DXF" folder (the current one with "Track Design" on or
    // none stored), a save dialog; a chosen path becomes the output file. False when cancelled.
    bool BrowseOutput();
    // "..." of the report file.
    bool BrowseReport();

    // OK: ".dxf" added unless the name ends in it, the replace questions, the fill-size check,
    // then everything stored. False while the dialog must stay open.
    bool OnOK();

    // "board" gives "board.dxf"; "board.DXF" stays; "board.dx" gives "board.dx.dxf".
    static std::string WithDxfExtension(const std::string& path);

private:
    tagDXF_EXPORT& m_settings;
    bool m_visibleEnabled = true;
};
