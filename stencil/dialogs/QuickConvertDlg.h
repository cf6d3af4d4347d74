#pragma once
// "Stencil Quick Convert": how the opening that replaces a flash follows from the flash's
// aperture (sizes set absolutely, by percent or by an amount; corner radius; window-pane gaps or a
// dot grid) and where it goes. The model behind the window: the window shows these fields and
// calls these operations; tests drive them directly.
#include <memory>
#include <string>

#include "core/TRct.h"
#include "stencil/StencilShape.h"

class CAperture;
class CDrawPort;
class CDbItem;
class CLayer;
class CLayerTable;

class CQuickConvertDlg {
public:
    // Rows of the size section: height (or size, or area percentage), width, corner radius or
    // minimum dot space, and the pane gap.
    enum Row { kRowHeight = 0, kRowWidth = 1, kRowCorner = 2, kRowGap = 3 };

    CQuickConvertDlg(CLayerTable& design, const CDbItem& flash);
    ~CQuickConvertDlg();
    CQuickConvertDlg(const CQuickConvertDlg&) = delete;
    CQuickConvertDlg& operator=(const CQuickConvertDlg&) = delete;

    // Set by the caller before Open: the flash alone, on its own layer.
    bool itemMode = false;

    // The window opens: texts, rows, labels, the aperture list backed up and the first preview.
    void Open();
    // OK stores the settings; both close: the preview's layers go and every aperture the preview
    // made with them (the list comes back from its backup).
    void Ok();
    void Cancel();

    void LoadSettings();
    void SaveSettings() const;

    // ---- the size rows
    // The parameter of a row (height 0, width 1, corner 4 or dot space 2, gap 5).
    int ParameterOf(Row row) const;
    // The text a row's edit shows: the absolute size or the amount as a length, a percentage
    // "%0.3f"; in area mode the height row shows the area percentage.
    std::string RowText(Row row) const;
    // Leaving the edit: the text is read in the row's mode (a length in display units, a number for
    // percent); text that does not parse changes nothing.
    void SetRowText(Row row, const std::string& text);
    int RowMode(Row row) const;
    // A radio was clicked: the parameter converted to the new mode against its base size.
    void SetSizeMode(Row row, int mode);
    void SetUseAreaPercentage(bool on);

    // ---- pattern
    void SetWindowPane(bool on);
    void SetDotGrid(bool on);
    // Whole numbers of at least 1; anything else warns and keeps the old count (false).
    bool SetDotsPerColumn(const std::string& text);
    bool SetDotsPerRow(const std::string& text);
    void SetGaps(const std::string& horizontal, const std::string& vertical);
    // "Odd Rows" and "Even Rows" exclude each other.
    void SetStagger(bool oddRows, bool on);

    // ---- destination
    // 1-based as typed; one that is no layer of the design falls back to the flash's layer.
    void SetDestinationText(const std::string& text);
    // 0-based from the pick list; -1 (an empty choice) falls back to the flash's layer.
    void SetDestinationLayer(int layer);
    std::string DestinationText() const;
    void SetDeleteOriginal(bool on);
    void SetAnalysisInfo(bool on) { m_analysis = on; }
    void ToggleOverlay();

    // ---- what the window shows
    std::string Caption() const { return itemMode ? "Item Quick Convert" : "Stencil Quick Convert"; }
    const std::string& SourceShapeText() const { return m_sourceShapeText; }
    const std::string& SourceSizeText() const { return m_sourceSizeText; }
    const std::string& RowLabel(Row row) const { return m_labels[row]; }
    bool RowEnabled(Row row) const { return m_rowEnabled[row]; }
    bool HeightRadiosEnabled() const { return m_heightRadios; }
    bool SingleSize() const { return m_singleSize; }
    bool AreaMode() const;
    bool PaneControlsShown() const { return !m_dotGrid; }
    bool DotControlsShown() const { return m_dotGrid; }
    bool GapControlsEnabled() const { return !m_dotGrid && m_windowPane; }
    bool DestinationEnabled() const { return !itemMode; }
    bool DeleteOriginalEnabled() const { return m_deleteEnabled; }
    bool AnalysisEnabled() const { return !itemMode; }
    const std::string& AreaText() const { return m_areaText; }

    bool WindowPane() const { return m_windowPane; }
    bool DotGrid() const { return m_dotGrid; }
    int DotsPerColumn() const { return m_shape.rows; }
    int DotsPerRow() const { return m_shape.columns; }
    int HorizontalGaps() const { return m_shape.horizontalGaps; }
    int VerticalGaps() const { return m_shape.verticalGaps; }
    bool StaggerOdd() const { return m_shape.row1Stagger; }
    bool StaggerEven() const { return m_shape.row2Stagger; }
    bool Overlay() const { return m_overlay; }

    // ---- after OK
    const CStencilShape& Shape() const { return m_shape; }
    CStencilShape& Shape() { return m_shape; }
    int DestinationLayer() const { return m_destination; }
    bool DeleteOriginal() const { return m_deleteOriginal; }
    bool AnalysisInfo() const { return m_analysis; }
    int SourceLayer() const { return m_sourceLayer; }
    CLayerTable& Design() const { return m_design; }
    int SourceHeight() const { return m_sourceHeight; }
    int SourceWidth() const { return m_sourceWidth; }
    const CAperture* SourceAperture() const { return m_source.get(); }

    // ---- preview
    // Rebuilds the two preview layers (source green, result red, both at the origin) and the area
    // text; not re-entered while it runs.
    void Refresh();
    CLayer* SourcePreviewLayer() const { return m_sourcePreview.get(); }
    CLayer* ResultPreviewLayer() const { return m_resultPreview.get(); }
    // The D-code of the result, or -1 when the shape could not be built (then the preview shows the
    // error marker).
    int ResultDCode() const { return m_resultDCode; }
    bool ResultFailed() const { return m_resultFailed; }
    // The window the preview shows: both layers' extents grown by a twentieth of their width on
    // the left and right and of their height at the bottom and top.
    TRct<int> PreviewWindow() const;
    // Source, then result, over the preview window, in overlay mode when the toggle is on; the
    // view's own window and switches are given back. False before Open.
    bool PaintPreview(CDrawPort& dc) const;

private:
    void UpdateRows();
    void UpdateLabels();
    void UpdatePatternSection();
    void UpdateDestination();
    void UpdateAreaText();
    void CopyHeightToWidth();
    void Close();
    bool NearQuarterTurn() const;

    CLayerTable& m_design;
    int m_sourceLayer = -1;
    std::unique_ptr<CAperture> m_source;
    int m_sourceHeight = 0, m_sourceWidth = 0;
    CStencilShape m_shape;
    bool m_singleSize = false;
    bool m_windowPane = false, m_dotGrid = false;
    int m_destination = -1;
    bool m_deleteOriginal = true, m_deleteEnabled = true;
    bool m_analysis = true;
    bool m_overlay = false;
    std::string m_sourceShapeText, m_sourceSizeText, m_areaText;
    std::string m_labels[4];
    bool m_rowEnabled[4] = {true, true, true, true};
    bool m_heightRadios = true;
    bool m_open = false;
    bool m_refreshing = false;
    std::unique_ptr<CLayer> m_sourcePreview, m_resultPreview;
    int m_sourceDCode = -1, m_resultDCode = -1;
    bool m_resultFailed = false;
};
