// The windows of the commands' dialogs: each shows its engine model and hands every change to it.
#pragma once

#include <QDialog>

#include <functional>

#include "shell/WindowDialogs.h"

class CExportDrillFormatDialog;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// File > Export > NC: the NC layers with their file names (checked ones are written), the folder,
// the data and tool options, and the output format's summary.
class CExportNCWindow final : public QDialog {
public:
    CExportNCWindow(CExportNCDlg& model, QWidget* parent);

    QTableWidget& Files() { return *m_files; }
    QCheckBox& DrillData() { return *m_drill; }
    QCheckBox& MillData() { return *m_mill; }
    QLineEdit& Folder() { return *m_folder; }
    QPushButton& ToggleAll() { return *m_toggle; }
    QPushButton& DataFormat() { return *m_dataFormat; }
    QLabel& Summary() { return *m_summary; }
    // "Data Format...": the format window over the model's format, by default shown modally.
    std::function<bool(CExportDrillFormatDialog&)> showFormat;

private:
    void FillFiles();
    void ShowOptions();

    CExportNCDlg& m_model;
    QTableWidget* m_files = nullptr;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_drill = nullptr;
    QCheckBox* m_mill = nullptr;
    QCheckBox* m_stepRepeat = nullptr;
    QCheckBox* m_segmentArcs = nullptr;
    QCheckBox* m_toolDiameter = nullptr;
    QCheckBox* m_park = nullptr;
    QCheckBox* m_renumber = nullptr;
    QSpinBox* m_start = nullptr;
    QCheckBox* m_unused = nullptr;
    QCheckBox* m_compensation = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_dataFormat = nullptr;
    QLabel* m_summary = nullptr;
    bool m_filling = false;
};

// The NC export format: dialect, digits, mode, zero suppression, modal, metric and character set.
// The Sieb & Meyer dialects disable the fields they fix.
class CExportDrillFormatWindow final : public QDialog {
public:
    CExportDrillFormatWindow(CExportDrillFormatDialog& model, QWidget* parent);

    QComboBox& Dialect() { return *m_dialect; }
    QComboBox& Digits() { return *m_digits; }
    QButtonGroup& Zeros() { return *m_zeros; }
    QCheckBox& Metric() { return *m_metric; }
    QPushButton& SetAsDefault() { return *m_default; }

private:
    void Show();

    CExportDrillFormatDialog& m_model;
    QComboBox* m_dialect = nullptr;
    QComboBox* m_digits = nullptr;
    QButtonGroup* m_mode = nullptr;
    QButtonGroup* m_zeros = nullptr;
    QButtonGroup* m_charset = nullptr;
    QCheckBox* m_modal = nullptr;
    QCheckBox* m_metric = nullptr;
    QPushButton* m_default = nullptr;
    bool m_filling = false;
};

class CQtWindowDialogs final : public IWindowDialogs {
public:
    explicit CQtWindowDialogs(QWidget* parent) : m_parent(parent) {}
    bool ShowExportNC(CExportNCDlg& dialog) override;
    // The Gerber commands' windows (GerberWindows.cpp).
    bool ShowExportGerber(CExportGerberModel& dialog) override;
    bool ShowExportDpf(CExportDpfDialog& dialog) override;
    bool ShowExportDxf(CExportDXFDialog& dialog) override;
    // ExportIpc2581Window.cpp.
    bool ShowExportIpc2581(CExport2581Dlg& dialog) override;
    // "Export FATF" (ExportFatfWindow.cpp).
    bool ShowExportFatf(CExportFatfDialog& dialog) override;
    // "Export ODB++" (ExportOdbWindow.cpp).
    bool ShowExportOdb(CExportODBDialog& dialog) override;
    // "Export Bitmap" (ExportBitmapWindow.cpp).
    bool ShowExportBitmap(CExportBitmapModel& dialog) override;
    // "Export HPGL" and "Export PostScript" (PlotWindows.cpp).
    bool ShowExportHpgl(CPlotDialogModel& dialog) override;
    bool ShowExportPostScript(CPlotDialogModel& dialog) override;
    // HPGL's plot spread (PlotSpreadWindow.cpp).
    PlotSpreadEnd ShowPlotSpread(CPlotSpreadModel& layout) override;
    // Tools > Layer Spread's settings and chooser (LayerSpreadWindows.cpp).
    bool ShowLayerSpread(CLayerSpreadDialogModel& dialog) override;
    bool ShowLayerSpreadChooser(const std::vector<std::string>& entries, std::vector<std::string>& chosen) override;
    bool ShowGerberToCustom(CGerberToCustomModel& dialog) override;
    bool ShowGerberToNC(CGerberToDrillModel& dialog) override;
    bool ShowGerberImportFormat(CGerberImportFormatModel& dialog) override;
    bool ShowFormatsDiffer(const std::vector<tagFORMATROW>& rows, int& row) override;
    // The drilled-text dialog (DrilledTextWindow.cpp).
    bool ShowDrilledText(CNCDrilledTextDlg& dialog) override;
    // File > Import > NC and NC Tool List (NcImportWindow.cpp).
    bool ShowNCImport(CNCImportDlg& dialog) override;
    bool ShowNCImportTools(CNCImportToolsDlg& dialog) override;
    // File > Import > HPGL's pen dialog (ImportHpglWindow.cpp).
    bool ShowImportHpgl(CImportHPGLDlg& dialog) override;
    bool ShowImportWizard(CImportWizardSheet& sheet) override;
    bool ShowSelectConverter(CSelectConverterBase& dialog) override;
    // File > Import > Aperture List (ImportApListWindow.cpp).
    bool ShowImportApList(CImportApListDlg& dialog) override;
    // File > Import > IDF's "Import IDF" (ImportIdfWindow.cpp).
    bool ShowImportIdf(CImportIDFDialog& dialog) override;
    // The query dialogs and the choice among picked items (QueryWindows.cpp).
    void OpenQueryNet(CQueryNetDialog& dialog) override;
    void CloseQueryNet() override;
    void OpenQueryUserData(CQueryUserDataDialog& dialog) override;
    void CloseQueryUserData() override;
    void OpenQueryPart(CQueryPartDialog& dialog) override;
    void CloseQueryPart() override;
    void OpenQueryPassive(CEPQueryDialog& dialog) override;
    void CloseQueryPassive() override;
    void OpenCouponSetup(CCouponWindow& window) override;
    void RaiseCouponSetup(CCouponWindow& window) override;
    void CloseCouponSetup() override;
    bool AskSignalLayerCount(CSignalLayerCountDlg& dialog) override;
    QDialog* CouponSetup() const { return m_couponSetup; }
    void ShowPassiveReport(CEPReportDialog& dialog) override;
    void ShowQueryExtents(CQueryExtentsDialog& dialog) override;
    bool ShowSelectionPick(CSelectionPickModel& dialog) override;
    // Setup > Composites (CompositeSetupWindow.cpp).
    bool ShowCompositeSetup(CCompositeSetupModel& dialog) override;
    // Setup > Layers (LayerSetupWindow.cpp).
    bool ShowLayerSetup(CLayerSetupModel& dialog) override;
    bool ShowApertureSetup(CApertureSetupModel& dialog) override;
    // Documentation > Reports > Apertures (ApReportWindow.cpp).
    void ShowApertureReport(CApReportModel& dialog) override;
    // Assembly > Parts > BOM Report (PartReportWindow.cpp).
    void ShowPartReport(CPartReportModel& dialog) override;
    void ShowFiducialReport(CFiducialReportModel& dialog) override;
    // The NC tool usage report (NcToolReportWindow.cpp).
    void ShowToolReport(CNCToolReportDlg& dialog) override;
    // The panel report (PanelReportWindow.cpp).
    void ShowPanelReport(CPanelReportDlg& dialog) override;
    // "Select Layers" (LayerSelectWindow.cpp).
    bool ShowLayerSelect(CLayerSelectModel& dialog) override;
    bool ShowSpecProperties(CSpecEntryProperties& dialog) override;
    // "Stackup Setup", "Set Value" and "Impedance Assignment" (LayerSelectWindow.cpp).
    bool ShowStackupEditor(CStackupEditorDlg& dialog) override;
    bool ShowSetValue(CStackupEditorSetValueDlg& dialog) override;
    bool ShowImpedanceAssignment(CImpedanceAssignment& dialog) override;
    bool ShowNoteDialog(CStackupEditorNoteDlg& dialog) override;
    bool ShowNotesManager(CStackupEditorNotesManagerDlg& dialog) override;
    // "Layer Set Setup" (LayerSetSetupWindow.cpp) and "MCM / LTCC Setup" (LtccSetupWindow.cpp).
    bool ShowLayerSetSetup(CLayerSetSetupModel& dialog) override;
    bool ShowLtccSetup(CLtccSetupModel& dialog) override;
    // "Panelize" (PanelizeWindow.cpp).
    bool ShowPanelize(CPanelizeDlg& dialog) override;
    bool ShowPanelSetup(CPanelSetupDlg& dialog) override;
    bool ShowImageLayerMap(CPanelLyrMapDlg& dialog) override;
    bool ShowPromoteImageData(CPromoteImageDataDlg& dialog) override;
    // The set-up pages' "Panel Layer Set Setup" and the set-up's enabling (PanelSetupPageViews.cpp).
    bool ShowPanelLayerSetSetup(CPanelLyrSetDlg& dialog) override;
    void EnablePanelSetup(bool on) override;
    // "VCut Extend" and "VCut Trim" (VCutTrimExtendWindow.cpp).
    bool ShowVCutTrimExtend(CVCutTrimExtendDlg& dialog) override;
    // The Configuration sheet and the Grid dialog (ConfigurationWindow.cpp).
    bool ShowConfiguration(CConfigurationSheet& sheet) override;
    bool ShowGrid(CGridModel& dialog) override;
    // The coordinate entry box (CoordEntryWindow.cpp).
    bool ShowCoordEntry(CCoordEntryDlg& dialog) override;
    // Add Circle's NC Circle dialog (NcCircleWindow.cpp).
    bool ShowNCCircle(CNCCircleDlg& dialog) override;
    bool ShowMillCompensation(CNCMillCompDlg& dialog) override;
    // The NC item property dialogs (NcPropertiesWindow.cpp).
    bool ShowDrillProperties(CNCDrillPropertiesDlg& dialog) override;
    bool ShowMillCircleProperties(CNCMillCircPropertiesDlg& dialog) override;
    bool ShowMillPathProperties(CNCMillPathPropertiesDlg& dialog) override;
    bool ShowNcToGerber(CDrillToGerberDialog& dialog) override;
    bool ShowDrillMask(CDrillMaskDialog& dialog) override;
    bool ShowDrillSeparate(CDrillSeparateDialog& dialog) override;
    // Add Tooling Hole's dialog (ToolingHoleWindow.cpp).
    bool ShowToolingHole(CToolingHoleDlg& dialog) override;
    // Create Border's dialog (CreateBorderWindow.cpp).
    bool ShowCreateBorder(CCreateBorderDlg& dialog) override;
    // The Add New Layer dialog (AddLayerWindow.cpp).
    bool ShowAddLayer(CAddLayerDialog& dialog) override;
    // The Import ODB++ options (ImportOdbWindow.cpp).
    bool ShowImportODB(CImportODBDialogModel& dialog) override;
    // The Import DXF options (ImportDxfWindow.cpp).
    bool ShowImportDXF(CImportDXFDialog& dialog) override;
    // The Import PADS ASCII and Import ODB++(X) options (ImportEdaWindow.cpp).
    bool ShowImportEda(CImportEdaDialogModel& dialog) override;
    bool ShowImportODBX(CImportODBXDialogModel& dialog) override;
    // The text dialog of Add Text and Edit Text (TextWindow.cpp).
    bool ShowText(CTextDlg& dialog) override;
    bool OpenTextDialog(CTextDlg& dialog) override;
    void CloseTextDialogWindow() override;
    // The V-Cut Properties dialog (VCutPropertiesWindow.cpp).
    bool ShowVCutProperties(CVCutPropertiesDialog& dialog) override;
    // Find Duplicates' layer dialog (over the current design's layers).
    bool ShowFindDuplicates(CFDupDlg& dialog) override;
    bool ShowCompositeToLayer(CDePolarizeDlg& dialog) override;
    // The drawn-text sheet and its dialogs (DrawnTextWindow.cpp).
    void OpenDrawnTextSheet(CDrawToTextDlg& sheet) override;
    void CloseDrawnTextSheet() override;
    bool ShowCharSetDefinition(CD2TCharSetDefDlg& dialog) override;
    bool ShowFontDefinition(CD2TFontDefDlg& dialog) override;
    int ShowCharConfirmation(CD2TCharConfirmDlg& dialog) override;
    int ShowStringValidation(CD2TStrConfirmDlg& dialog) override;
    QDialog* DrawnTextSheet() const { return m_drawnText; }
    // Tools > Solder Mask's Generate and Optimize (SolderMaskWindow.cpp).
    bool ShowSolderMask(CSolderMaskDlg& dialog) override;
    // Analysis > Paste On Drill, Paste to Mask and Paste to Paste (PasteCheckWindows.cpp).
    bool ShowPasteOnDrill(CPasteOnDrillDlg& dialog) override;
    bool ShowPasteToMask(CPasteToMaskDlg& dialog) override;
    bool ShowPasteToPaste(CPasteToPasteDlg& dialog) override;
    // Tools > Paste Mask's Generate and Optimize (PasteMaskWindow.cpp).
    bool ShowPasteMask(CPasteMaskDlg& dialog) override;
    // Assembly > Stencils > Generate... and Analysis > Pad to Pad... (StencilGenerationWindow.cpp).
    bool ShowStencilGeneration(CStencilGenerationDlg& dialog) override;
    bool ShowPadToPad(CAnalysisP2PDialog& dialog) override;
    // Analysis > DRC / MRC...'s "Analysis Setup" (DrcDialogWindow.cpp).
    bool ShowDrcDialog(CDrcDialogModel& dialog) override;
    // Analysis > Netlist Compare...'s "External Netlist Comparison" (NetlistCompareWindow.cpp).
    bool ShowNetlistCompare(CNetlistCompareDialog& dialog) override;
    // "Device Spacing Analysis" (AssemblyAnalysisWindow.cpp).
    bool ShowAssemblyAnalysis(CAssemblyAnalysisDlg& dialog) override;
    bool ShowTestPointsFromExtNets(CTPFromExtNetsDialog& dialog) override;
    // Test Setup and Test Point Generation (TestPointSetupWindows.cpp).
    bool ShowTestSetup(CTestSetupDialog& dialog) override;
    bool ShowTestPointGenerate(CTPGenerateDlg& dialog) override;
    bool ShowAddTestPoints(CTPAddDlg& dialog) override;
    // Test Fixture File Creation (FixtureSaveWindow.cpp).
    bool ShowFixtureSave(CFixtureSaveDialog& dialog) override;
    // Stagger Test Points (StaggerWindow.cpp).
    bool ShowStagger(CStaggerDlg& dialog) override;
    // The dimension and redline balloon dialogs (DimensionWindows.cpp).
    bool OpenDimensionDialog(CDimensionTextDlg& dialog) override;
    void CloseDimensionDialogWindow() override;
    bool ShowDimensionText(CDimensionTextDlg& dialog) override;
    bool ShowDimensionOptions(CDimensionOptionsDialog& dialog) override;
    bool ShowDimensionProperties(CDimPropDialog& dialog) override;
    bool OpenRedlineBalloonDialog(CRedlineBalloonTextDlg& dialog) override;
    void CloseRedlineBalloonDialogWindow() override;
    bool ShowRedlineProperties(CRedlinePropertiesDialog& dialog) override;
    // The note balloon dialog, modeless and modal (NoteBalloonWindow.cpp).
    bool OpenNoteBalloonDialog(CNoteBalloonTextDlg& dialog) override;
    void CloseNoteBalloonDialogWindow() override;
    bool ShowNoteBalloon(CNoteBalloonTextDlg& dialog) override;
    // The edit commands' dialogs and the modeless Edit Item (EditWindows.cpp).
    bool ShowRotate(CRotateDialog& dialog) override;
    bool ShowScale(CScaleDialog& dialog) override;
    bool ShowSegmentArcs(CSegmentArcsDialog& dialog) override;
    bool ShowTranscode(CTranscodeDialog& dialog) override;
    bool ShowDcodeScale(CDcodeScaleDialog& dialog) override;
    bool ShowExplodeCustoms(CExplodeCustomsDlg& dialog) override;
    bool ShowPolarity(CPolarityDialog& dialog) override;
    bool ShowAddArray(CAddArrayDialog& dialog) override;
    // The transfer commands' dialogs (TransferWindows.cpp).
    bool ShowMirror(CMirrorDialog& dialog) override;
    bool ShowCopyDestinations(CCopyDialog& dialog) override;
    bool ShowMoveDestination(CMoveDialog& dialog) override;
    bool ShowChangeNCTool(CChangeDrillToolsDialog& dialog) override;
    // "NC Tool Setup" (NcToolSetupWindow.cpp).
    bool ShowNCToolSetup(CNCToolTblDlg& dialog) override;
    // The construction line's type and width (ConstructionLineWindow.cpp).
    bool ShowConstructionLine(CConstructionLineDialog& dialog) override;
    // "Add Hole Chart" and "Modify Hole Chart" (HoleChartWindow.cpp).
    bool ShowHoleChart(CHoleChartDialog& dialog) override;
    // The vertex editor's corner dialog (VertexWindows.cpp).
    bool ShowEditPolylineCorner(CEditPolyLineCornerDlg& dialog) override;
    bool ShowEditPolylineAddSlot(CEditPolyLineAddSlotDlg& dialog) override;
    bool OpenItemEditor(CItemEditor& editor) override;
    void RefreshItemEditor() override;
    void CloseItemEditor() override;
    // The unsegment and fillet parameter dialogs (UnsegmentWindows.cpp).
    bool ShowUnsegmentArcs(CUnsegmentArcsDialog& dialog) override;
    bool ShowUnsegmentArcsData(CUnsegmentArcsDataDlg& dialog) override;
    bool ShowUnsegment(CUnsegmentDlg& dialog) override;
    // CopperAreaWindow.cpp.
    bool ShowCopperArea(CCopperDialog& dialog) override;
    bool ShowDavazi(CDavaziDialog& dialog) override;
    // BarcodeWindow.cpp.
    bool ShowBarcode(barcode::CBarCodeDialog& dialog) override;
    // FindPassivesWindow.cpp.
    bool ShowFindEmbeddedPassives(CEPFindDlgModel& dialog) override;
    void ShowTextReport(const std::string& title, const std::vector<std::string>& lines) override;
    // LayerToPolygonsWindow.cpp.
    bool ShowLayerToPolygons(CCompo2LyrDlg& dialog) override;
    // CleanupWindows.cpp.
    bool ShowConsolidateVectoredItems(CConsolidateVectoredItemsDialog& dialog) override;
    bool ShowSnapToGold(CSnapToGoldDialog& dialog) override;
    bool ShowFixSilkScreen(CFixSilkScreenDialog& dialog) override;
    bool ShowTeardrops(CTearDropDialog& dialog) override;
    bool ShowFillClosedPolylines(CFillClosedPolylinesDialog& dialog) override;
    bool ShowTangentialize(CTangentializeDlg& dialog) override;
    // PadToolWindows.cpp.
    bool ShowIsolatedPads(CIsolatedPadDialog& dialog) override;
    bool ShowStackedPads(CStackedPadDialog& dialog) override;
    bool ShowPadUndersize(CPasteUndersizeDialog& dialog) override;
    // The polygon commands' dialogs (PolygonWindows.cpp).
    bool ShowPolyOverUnder(CPolyOverUnderDlg& dialog) override;
    // "Optimize NC Layer" with its "Advanced NC Optimization" (NcOptimizeWindow.cpp).
    bool ShowOptimizeNC(COptimizeDialog& dialog) override;
    // "Set NC Group Order" (NcOrderItemsWindow.cpp).
    bool ShowOrderNcItems(COrderItemsDialog& dialog, tagNC_INFO& settings) override;
    // "Mill Path Tab Setup" (MillTabWindow.cpp).
    bool ShowMillTabSetup(CMillTabDialog& dialog) override;
    // Add Polygon (AddPolygonWindow.cpp).
    bool ShowAddPolygon(CAddPolygonDlg& dialog, tagAP_POUR& settings) override;
    bool ShowRasterToVector(CRasterToVectorDialog& dialog, tagAP_POUR& settings) override;
    bool ShowJoin(CJoinDialog& dialog) override;
    // "Layer Compare" (LayerCompareWindows.cpp).
    bool ShowLayerCompare(CCompareMultipleLayersDialog& dialog) override;
    // "Part Identification" (PartIdWindows.cpp).
    bool ShowPartIdentification(CPartIdDialogModel& dialog) override;
    bool ShowSelectFootPrints(CSelectFootPrintsModel& dialog) override;
    bool ShowSilkscreenPartId(CPartIdUseSilkScreenDlg& dialog) override;
    // "Create Mill Path From" (CreateMillingWindow.cpp).
    bool ShowCreateMilling(CCreateMillingDialog& dialog) override;
    // "Create Mill Paths from Tabs" (MillFromTabsWindow.cpp).
    bool ShowMillPathsFromTabs(CCreateMillPathsFromTabsDlg& dialog) override;

    // "Paste Layer Report", modeless (PasteLayerReportWindow.cpp).
    void ShowPasteLayerReport(CPasteLayerReportDlg& report, std::function<void()> onClose) override;
    void ClosePasteLayerReport() override;
    bool PrintPasteReportForMacro(CPasteLayerReportDlg& report, const PasteReportMacroSettings& settings) override;

private:
    QWidget* m_parent;
    QWidget* m_pasteReport = nullptr;
    QDialog* m_queryNet = nullptr;
    QDialog* m_queryUserData = nullptr;
    QDialog* m_queryPart = nullptr;
    QDialog* m_queryPassive = nullptr;
    QDialog* m_couponSetup = nullptr;
    QDialog* m_drawnText = nullptr;
    QDialog* m_textDialog = nullptr;
    QDialog* m_dimensionDialog = nullptr;
    QDialog* m_balloonDialog = nullptr;
    QDialog* m_noteBalloonDialog = nullptr;
    QDialog* m_itemEditor = nullptr;
};
