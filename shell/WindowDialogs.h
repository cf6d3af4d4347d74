// The dialogs of commands whose models the engine holds and whose windows the program's window
// shows. Without a window (or before it exists) every such dialog counts as cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/export/plot/PlotSpread.h"

struct tagFORMATROW;

class CAddArrayDialog;
class CImportDXFDialog;
class CExportDXFDialog;
class CExport2581Dlg;
class CExportFatfDialog;
class CExportODBDialog;
class CImportWizardSheet;
class CSelectConverterBase;
class CNCToolTblDlg;
class COptimizeDialog;
class COrderItemsDialog;
struct tagNC_INFO;
class CMillTabDialog;
class CAddLayerDialog;
class CItemEditor;
class CPolarityDialog;
class CRotateDialog;
class CMirrorDialog;
class CCopyDialog;
class CMoveDialog;
class CChangeDrillToolsDialog;
class CEditPolyLineCornerDlg;
class CEditPolyLineAddSlotDlg;
class CScaleDialog;
class CSegmentArcsDialog;
class CTangentializeDlg;
class CTranscodeDialog;
class CDcodeScaleDialog;
class CExplodeCustomsDlg;
class CUnsegmentArcsDataDlg;
class CUnsegmentArcsDialog;
class CUnsegmentDlg;
class CCopperDialog;
class CDavaziDialog;
namespace barcode {
class CBarCodeDialog;
}
class CEPFindDlgModel;
class CCompo2LyrDlg;
class CConsolidateVectoredItemsDialog;
class CSnapToGoldDialog;
class CFixSilkScreenDialog;
class CTearDropDialog;
class CFillClosedPolylinesDialog;
class CCompositeSetupModel;
class CLayerSetupModel;
class CApertureSetupModel;
class CApReportModel;
class CPartReportModel;
class CFiducialReportModel;
class CLayerSelectModel;
class CSpecEntryProperties;
class CStackupEditorDlg;
class CImpedanceAssignment;
class CStackupEditorSetValueDlg;
class CStackupEditorNoteDlg;
class CStackupEditorNotesManagerDlg;
class CLayerSetSetupModel;
class CLtccSetupModel;
class CPanelizeDlg;
class CVCutTrimExtendDlg;
class CPanelSetupDlg;
class CPanelLyrMapDlg;
class CPromoteImageDataDlg;
class CPanelLyrSetDlg;
class CConfigurationSheet;
class CCoordEntryDlg;
class CExportBitmapModel;
class CFDupDlg;
class CDePolarizeDlg;
class CDrawToTextDlg;
class CD2TCharSetDefDlg;
class CD2TFontDefDlg;
class CD2TCharConfirmDlg;
class CD2TStrConfirmDlg;
class CSolderMaskDlg;
class CPasteOnDrillDlg;
class CPasteToMaskDlg;
class CPasteToPasteDlg;
class CPasteMaskDlg;
class CPasteLayerReportDlg;
struct PasteReportMacroSettings;
class CStencilGenerationDlg;
class CSelectFootPrintsModel;
class CAnalysisP2PDialog;
class CExportGerberModel;
class CGridModel;
class CExportNCDlg;
class CGerberImportFormatModel;
class CLayerSpreadDialogModel;
class CGerberToCustomModel;
class CGerberToDrillModel;
class CImportEdaDialogModel;
class CImportODBDialogModel;
class CImportODBXDialogModel;
class CNCCircleDlg;
class CNCMillCompDlg;
class CNCMillPathPropertiesDlg;
class CNCDrillPropertiesDlg;
class CNCToolReportDlg;
class CPanelReportDlg;
class CNCMillCircPropertiesDlg;
class CDrillToGerberDialog;
class CDrillMaskDialog;
class CDrillSeparateDialog;
class CNCDrilledTextDlg;
class CNCImportDlg;
class CImportHPGLDlg;
class CImportApListDlg;
class CImportIDFDialog;
class CNCImportToolsDlg;
class CPlotDialogModel;
class CPolyOverUnderDlg;
class CQueryExtentsDialog;
class CQueryNetDialog;
class CQueryPartDialog;
class CPartIdDialogModel;
class CPartIdUseSilkScreenDlg;
class CEPQueryDialog;
class CEPReportDialog;
class CQueryUserDataDialog;
class CSelectionPickModel;
class CTextDlg;
class CAddPolygonDlg;
class CJoinDialog;
class CCompareMultipleLayersDialog;
class CRasterToVectorDialog;
struct tagAP_POUR;
class CDimensionTextDlg;
class CDimensionOptionsDialog;
class CDimPropDialog;
class CConstructionLineDialog;
class CHoleChartDialog;
class CRedlineBalloonTextDlg;
class CNoteBalloonTextDlg;
class CRedlinePropertiesDialog;
class CToolingHoleDlg;
class CCreateBorderDlg;
class CVCutPropertiesDialog;
class CDrcDialogModel;
class CNetlistCompareDialog;
class CAssemblyAnalysisDlg;
class CTPFromExtNetsDialog;
class CTestSetupDialog;
class CTPAddDlg;
class CTPGenerateDlg;
class CFixtureSaveDialog;
class CExportDpfDialog;
class CStaggerDlg;
class CCouponWindow;
class CSignalLayerCountDlg;
class CIsolatedPadDialog;
class CStackedPadDialog;
class CPasteUndersizeDialog;

struct CCreateMillPathsFromTabsDlg;
class CCreateMillingDialog;

class IWindowDialogs {
public:
    virtual ~IWindowDialogs();
    // File > Export > NC: the dialog over the model; true for OK (the model then holds the choices).
    virtual bool ShowExportNC(CExportNCDlg& dialog) = 0;
    // File > Export > Gerber, Convert to Custom's name and Gerber to NC; each true for OK.
    virtual bool ShowExportGerber(CExportGerberModel& dialog);
    // File > Export > BARCO DPF; true for OK.
    virtual bool ShowExportDpf(CExportDpfDialog& dialog);
    // File > Export > DXF; true for OK (the dialog has stored its settings then).
    virtual bool ShowExportDxf(CExportDXFDialog& dialog);
    // File > Export > IPC-2581; true for OK (the dialog has stored its settings then).
    virtual bool ShowExportIpc2581(CExport2581Dlg& dialog);
    // Assembly > Export FATF; true for OK (the dialog has kept its options then).
    virtual bool ShowExportFatf(CExportFatfDialog& dialog);
    // File > Export > ODB++; true for OK (the model holds the choice). Without a window: a box
    // with the two choices and Cancel.
    virtual bool ShowExportOdb(CExportODBDialog& dialog);
    virtual bool ShowGerberToCustom(CGerberToCustomModel& dialog);
    virtual bool ShowGerberToNC(CGerberToDrillModel& dialog);
    // File > Export > HPGL, PostScript and Bitmap; each true for OK (the model then holds the
    // choices; the plot models have applied theirs to the design).
    virtual bool ShowExportHpgl(CPlotDialogModel& dialog);
    virtual bool ShowExportPostScript(CPlotDialogModel& dialog);
    virtual bool ShowExportBitmap(CExportBitmapModel& dialog);
    // HPGL's "Interactive" plot spread over its model (laid out already); Cancel without a window.
    virtual PlotSpreadEnd ShowPlotSpread(CPlotSpreadModel& layout);
    // Tools > Layer Spread: the settings (true for OK, the model has stored them) and the layer
    // chooser (true for OK with the chosen entries in list order).
    virtual bool ShowLayerSpread(CLayerSpreadDialogModel& dialog);
    virtual bool ShowLayerSpreadChooser(const std::vector<std::string>& entries, std::vector<std::string>& chosen);
    // The Gerber import's data format for a file, and the choice among differing sniffed formats
    // (row in and out); each true for OK or Continue.
    virtual bool ShowGerberImportFormat(CGerberImportFormatModel& dialog);
    virtual bool ShowFormatsDiffer(const std::vector<tagFORMATROW>& rows, int& row);
    // The drilled-text dialog of Add Drilled Text; true for OK (the model then holds the values).
    virtual bool ShowDrilledText(CNCDrilledTextDlg& dialog);
    // File > Import > NC's format dialog (true once its OK was accepted) and File > Import > NC
    // Tool List's dialog; each true for OK.
    virtual bool ShowNCImport(CNCImportDlg& dialog);
    // File > Import > Wizard's sheet over the started model, modally: true when it ended with
    // Finish. The window calls the model's Next, Back and Finish for the buttons.
    virtual bool ShowImportWizard(CImportWizardSheet& sheet);
    // "Select Converter" of an aperture-list or tool-list file; true for OK (the model's Ok ran).
    virtual bool ShowSelectConverter(CSelectConverterBase& dialog);
    // File > Import > HPGL's "HPGL Import"; true once its OK was accepted (the model stored it).
    virtual bool ShowImportHpgl(CImportHPGLDlg& dialog);
    // File > Import > Aperture List's "Import Aperture List"; true when OK read the list.
    virtual bool ShowImportApList(CImportApListDlg& dialog);
    // File > Import > IDF's "Import IDF"; true when it ended with OK (the model wrote the records).
    virtual bool ShowImportIdf(CImportIDFDialog& dialog);
    virtual bool ShowNCImportTools(CNCImportToolsDlg& dialog);
    // The modeless Query Net and Query User Data dialogs: shown beside the view over the model,
    // which lives until the matching close (the window then saves its position into the model).
    virtual void OpenQueryNet(CQueryNetDialog& dialog);
    virtual void CloseQueryNet();
    virtual void OpenQueryUserData(CQueryUserDataDialog& dialog);
    virtual void CloseQueryUserData();
    // The modeless Query Part dialog, the same way.
    virtual void OpenQueryPart(CQueryPartDialog& dialog);
    virtual void CloseQueryPart();
    // The modeless "Query Embedded Passive" dialog, the same way.
    virtual void OpenQueryPassive(CEPQueryDialog& dialog);
    virtual void CloseQueryPassive();
    // The modeless "Coupon Setup" window over the opened model, until CloseCouponSetup; Raise
    // brings the open one to the top.
    virtual void OpenCouponSetup(CCouponWindow& window);
    virtual void RaiseCouponSetup(CCouponWindow& window);
    virtual void CloseCouponSetup();
    // "Signal Layer Count" while the coupon design is prepared; true for OK (the count is in the model).
    virtual bool AskSignalLayerCount(CSignalLayerCountDlg& dialog);
    // The "Embedded Passive Report" list over the filled model, until Close.
    virtual void ShowPassiveReport(CEPReportDialog& dialog);
    // Query Extents' modal list.
    virtual void ShowQueryExtents(CQueryExtentsDialog& dialog);
    // "Choose Selection" among the candidates; true for OK (the model's picked index is the row).
    virtual bool ShowSelectionPick(CSelectionPickModel& dialog);
    // Setup > Composites; true for OK (the model then holds the composites).
    virtual bool ShowCompositeSetup(CCompositeSetupModel& dialog);
    // Setup > Layers; true when the model's OK went through (false: the caller cancels).
    virtual bool ShowLayerSetup(CLayerSetupModel& dialog);
    // Setup > Apertures; true when the model's OK went through (false: the caller cancels).
    virtual bool ShowApertureSetup(CApertureSetupModel& dialog);
    // Documentation > Reports > Apertures: the report over the generated model, until Close.
    virtual void ShowApertureReport(CApReportModel& dialog);
    // Assembly > Parts > BOM Report: the part report over its filled model.
    virtual void ShowPartReport(CPartReportModel& dialog);
    // Assembly > Fiducials > Report...: the fiducial report over its refreshed model, until Close.
    virtual void ShowFiducialReport(CFiducialReportModel& dialog);
    // "Select Layers"; true for OK.
    virtual bool ShowLayerSelect(CLayerSelectModel& dialog);
    // "Spec Properties"; true for OK (the model's Ok has then run).
    virtual bool ShowSpecProperties(CSpecEntryProperties& dialog);
    // "Stackup Setup" over the working copy; true once the model's OnOK closed it.
    virtual bool ShowStackupEditor(CStackupEditorDlg& dialog);
    // "Set Value"; true for OK (the model's OnOK has then run).
    virtual bool ShowSetValue(CStackupEditorSetValueDlg& dialog);
    // "Impedance Assignment for %s"; true for OK (the model's Ok has then run).
    virtual bool ShowImpedanceAssignment(CImpedanceAssignment& dialog);
    // The stack-up editor's note dialog; true for OK (the model's OnOK has then run).
    virtual bool ShowNoteDialog(CStackupEditorNoteDlg& dialog);
    // "Notes Manager: %s"; true once the model's OnOK closed it.
    virtual bool ShowNotesManager(CStackupEditorNotesManagerDlg& dialog);
    // "Layer Set Setup" over the opened model; true once its OK ran the model's Ok.
    virtual bool ShowLayerSetSetup(CLayerSetSetupModel& dialog);
    // "MCM / LTCC Setup" over the opened model; true once the model's Ok went through.
    virtual bool ShowLtccSetup(CLtccSetupModel& dialog);
    // "Panelize" over the opened dialog; true once its OK went through (the dialog's OnOK).
    virtual bool ShowPanelize(CPanelizeDlg& dialog);
    // "Advanced Panelization" over the set-up; true once its OK ran (the regeneration).
    virtual bool ShowPanelSetup(CPanelSetupDlg& dialog);
    // "Image Layer Map" over its opened model; true for OK (the model's OnOK has run).
    virtual bool ShowImageLayerMap(CPanelLyrMapDlg& dialog);
    // "Promote Image Data to Panel"; true once its OK took the checked rows (the model's OnOK).
    virtual bool ShowPromoteImageData(CPromoteImageDataDlg& dialog);
    // "Panel Layer Set Setup" over the opened model; true once its OK wrote the tree back.
    virtual bool ShowPanelLayerSetSetup(CPanelLyrSetDlg& dialog);
    // The "Advanced Panelization" window enabled or disabled while a page runs something long.
    virtual void EnablePanelSetup(bool on);
    // "VCut Extend" or "VCut Trim"; true once its OK went through (the dialog's OnOK).
    virtual bool ShowVCutTrimExtend(CVCutTrimExtendDlg& dialog);
    // The "Configuration" sheet at the model's page and the "Grid" dialog; each true for OK (the
    // sheet's page is then the one active at OK).
    virtual bool ShowConfiguration(CConfigurationSheet& sheet);
    virtual bool ShowGrid(CGridModel& dialog);
    // The coordinate entry box, opened over the initialised model; true for OK (the model has
    // then applied the typed point).
    virtual bool ShowCoordEntry(CCoordEntryDlg& dialog);
    // Add Circle's "NC Circle" dialog over the opened model; true for OK.
    virtual bool ShowNCCircle(CNCCircleDlg& dialog);
    // The NC edit dialogs over their opened models; true for an accepted OK. Without a view the
    // model's own values are taken as they were opened (and checked by its OK).
    virtual bool ShowMillCompensation(CNCMillCompDlg& dialog);
    // "Combined Mill Path Properties" over the base path's properties.
    virtual bool ShowMillPathProperties(CNCMillPathPropertiesDlg& dialog);
    // "Drill Properties" and "Mill Circle Properties" over their opened models; true once OK was
    // accepted (the record then holds the choices).
    virtual bool ShowDrillProperties(CNCDrillPropertiesDlg& dialog);
    // "NC Usage Report" over the initialised model, until "Close".
    virtual void ShowToolReport(CNCToolReportDlg& dialog);
    // "Panel Report" over the opened model, until it closes.
    virtual void ShowPanelReport(CPanelReportDlg& dialog);
    virtual bool ShowMillCircleProperties(CNCMillCircPropertiesDlg& dialog);
    virtual bool ShowNcToGerber(CDrillToGerberDialog& dialog);
    virtual bool ShowDrillMask(CDrillMaskDialog& dialog);
    virtual bool ShowDrillSeparate(CDrillSeparateDialog& dialog);
    // Tools > Panelize > Add Tooling Hole...'s dialog; true once its OK was accepted.
    virtual bool ShowToolingHole(CToolingHoleDlg& dialog);
    // Tools > Create Border...'s dialog; true once its OK was accepted.
    virtual bool ShowCreateBorder(CCreateBorderDlg& dialog);
    // The navigator's "Add Layer..." dialog; true once its OK was accepted.
    virtual bool ShowAddLayer(CAddLayerDialog& dialog);
    // File > Import > ODB++'s options dialog; true for OK (the model then holds the choices).
    virtual bool ShowImportODB(CImportODBDialogModel& dialog);
    // File > Import > DXF's options; true for OK (the model has then stored the settings).
    virtual bool ShowImportDXF(CImportDXFDialog& dialog);
    // The options of File > Import > PADS ASCII (and of the imports built on that dialog) and of
    // File > Import > ODB++(X); each true for OK (the model then holds the choices).
    virtual bool ShowImportEda(CImportEdaDialogModel& dialog);
    virtual bool ShowImportODBX(CImportODBXDialogModel& dialog);
    // Edit Text's modal text dialog (the modify form) over the opened model; true for OK.
    virtual bool ShowText(CTextDlg& dialog);
    // Add Text's modeless text dialog over the opened model, which lives until the matching close;
    // its Apply and Close go to ApplyTextDialog and CloseTextDialog (shell/TextCommands.h). False
    // when it cannot be shown.
    virtual bool OpenTextDialog(CTextDlg& dialog);
    virtual void CloseTextDialogWindow();
    // Add Dimension's modeless dialog over the opened model (its Apply and Close go to
    // ApplyDimensionDialog and CloseDimensionDialog, shell/DimensionCommands.h); false when it
    // cannot be shown. The modify form runs modally: true for OK.
    virtual bool OpenDimensionDialog(CDimensionTextDlg& dialog);
    virtual void CloseDimensionDialogWindow();
    virtual bool ShowDimensionText(CDimensionTextDlg& dialog);
    // "Options..." of Add Dimension and Documentation > Drawing > Dimensioning > Properties...;
    // true for OK (the model has stored the values).
    virtual bool ShowDimensionOptions(CDimensionOptionsDialog& dialog);
    virtual bool ShowDimensionProperties(CDimPropDialog& dialog);
    // The construction line's type and width; true for OK (the model has stored them).
    virtual bool ShowConstructionLine(CConstructionLineDialog& dialog);
    // "Add Hole Chart" / "Modify Hole Chart" over the model; true for OK (the model's Ok() gave
    // no warning and the chart took the fields).
    virtual bool ShowHoleChart(CHoleChartDialog& dialog);
    // The redline balloon's modeless text dialog (its Apply and Close go to
    // ApplyRedlineBalloonDialog and CloseRedlineBalloonDialog, shell/RedlineCommands.h), and the
    // "Redline Properties" dialog (true for OK).
    virtual bool OpenRedlineBalloonDialog(CRedlineBalloonTextDlg& dialog);
    virtual void CloseRedlineBalloonDialogWindow();
    virtual bool ShowRedlineProperties(CRedlinePropertiesDialog& dialog);
    // Add Note Balloon's modeless dialog over the opened model (its Apply and Close go to
    // ApplyNoteBalloonDialog and CloseNoteBalloonDialog, shell/NoteBalloonCommands.h); false when
    // it cannot be shown. Modify's modal form; true for OK.
    virtual bool OpenNoteBalloonDialog(CNoteBalloonTextDlg& dialog);
    virtual void CloseNoteBalloonDialogWindow();
    virtual bool ShowNoteBalloon(CNoteBalloonTextDlg& dialog);
    // The "V-Cut Properties" dialog over the model; true for OK (the model has stored the values).
    virtual bool ShowVCutProperties(CVCutPropertiesDialog& dialog);
    // Find Duplicates' layer dialog; true for OK (the model's text names the layers).
    virtual bool ShowFindDuplicates(CFDupDlg& dialog);
    // The modeless "Drawn Text Conversion" sheet over its model until CloseDrawnTextSheet; an
    // open one is raised.
    virtual void OpenDrawnTextSheet(CDrawToTextDlg& sheet);
    virtual void CloseDrawnTextSheet();
    // The sheet's modal dialogs; true for OK. The confirmations answer their end codes (2 when
    // no window shows them).
    virtual bool ShowCharSetDefinition(CD2TCharSetDefDlg& dialog);
    virtual bool ShowFontDefinition(CD2TFontDefDlg& dialog);
    virtual int ShowCharConfirmation(CD2TCharConfirmDlg& dialog);
    virtual int ShowStringValidation(CD2TStrConfirmDlg& dialog);
    // Convert > Composite to Layer...'s dialog; true for OK (the model has checked its fields).
    virtual bool ShowCompositeToLayer(CDePolarizeDlg& dialog);
    // Tools > Solder Mask > Generate... and Optimize...'s dialog; true for OK.
    virtual bool ShowSolderMask(CSolderMaskDlg& dialog);
    // Analysis > Paste On Drill..., Paste to Mask... and Paste to Paste...'s dialogs; true for OK
    // (the model has stored its settings).
    virtual bool ShowPasteOnDrill(CPasteOnDrillDlg& dialog);
    virtual bool ShowPasteToMask(CPasteToMaskDlg& dialog);
    virtual bool ShowPasteToPaste(CPasteToPasteDlg& dialog);
    // Tools > Paste Mask > Generate... and Optimize...'s dialog; true for OK (OnOK has run).
    virtual bool ShowPasteMask(CPasteMaskDlg& dialog);
    // Assembly > Stencils > Generate...'s dialog; true for OK (OnOK has run and stored it).
    virtual bool ShowStencilGeneration(CStencilGenerationDlg& dialog);
    // "Select Footprints..." of the part identification window: true for OK (the rows' marks
    // taken by the model's Ok).
    virtual bool ShowSelectFootPrints(CSelectFootPrintsModel& dialog);
    // Assembly > Stencils > Paste Layer Report: the report's window, modeless; onClose runs when
    // the user closes it. ClosePasteLayerReport takes it away (the report itself is the caller's).
    // Without a window nothing is shown.
    virtual void ShowPasteLayerReport(CPasteLayerReportDlg& report, std::function<void()> onClose);
    virtual void ClosePasteLayerReport();
    // PRINTPASTELAYERREPORT's GO: the report printed with the macro's settings, no dialog and no
    // box; true when it was. Without a window nothing is printed.
    virtual bool PrintPasteReportForMacro(CPasteLayerReportDlg& report, const PasteReportMacroSettings& settings);
    // Analysis > Pad to Pad...'s dialog; true for OK (OnOK has stored its settings).
    virtual bool ShowPadToPad(CAnalysisP2PDialog& dialog);
    // The footprint and shape library dialog, offered when stencils are to be generated without
    // shape sets: the footprint window in stencil mode on its Paste page.
    virtual void OpenFootPrintLibraryDialog();
    // Analysis > DRC / MRC...'s "Analysis Setup"; true when it closed with Run (the model has
    // stored the setup).
    virtual bool ShowDrcDialog(CDrcDialogModel& dialog);
    // Analysis > Netlist Compare...'s "External Netlist Comparison"; true when it closed with Run
    // (the model has stored the settings).
    virtual bool ShowNetlistCompare(CNetlistCompareDialog& dialog);
    // Assembly > Analysis > Device Spacing...'s "Device Spacing Analysis"; true when it closed with
    // Run (the model has written the set-up back).
    virtual bool ShowAssemblyAnalysis(CAssemblyAnalysisDlg& dialog);
    // Tools > Test Points > From External Nets...'s dialog; true for OK (the model has stored the
    // settings).
    virtual bool ShowTestPointsFromExtNets(CTPFromExtNetsDialog& dialog);
    // Tools > Test Points > Setup... and Generate...; true for OK (the model has stored them).
    virtual bool ShowTestSetup(CTestSetupDialog& dialog);
    virtual bool ShowTestPointGenerate(CTPGenerateDlg& dialog);
    // Tools > Test Points > Test Fixture > Save Files...'s "Test Fixture File Creation"; true for
    // OK (the model has stored both sides).
    virtual bool ShowFixtureSave(CFixtureSaveDialog& dialog);
    // Tools > Test Points > Stagger...'s "Stagger Test Points"; true for OK (the model has stored
    // the side shown).
    virtual bool ShowStagger(CStaggerDlg& dialog);
    // Tools > Test Points > Add...'s "Add Test Points"; true for OK (the model has stored them).
    virtual bool ShowAddTestPoints(CTPAddDlg& dialog);

    // The edit commands' dialogs over their opened models; each true for OK (the model has then
    // stored the values; Transcode's once its D-code was accepted).
    virtual bool ShowRotate(CRotateDialog& dialog);
    // The vertex editor's fillet and chamfer size: true for Yes (the model took the values).
    virtual bool ShowEditPolylineCorner(CEditPolyLineCornerDlg& dialog);
    // Add Slot's width, depth and corners: true for OK (the model stored them).
    virtual bool ShowEditPolylineAddSlot(CEditPolyLineAddSlotDlg& dialog);
    virtual bool ShowScale(CScaleDialog& dialog);
    virtual bool ShowSegmentArcs(CSegmentArcsDialog& dialog);
    virtual bool ShowTranscode(CTranscodeDialog& dialog);
    // Edit > D-Code > Scale's "Scale D-Code"; true for OK (the settings stored).
    virtual bool ShowDcodeScale(CDcodeScaleDialog& dialog);
    // Edit > D-Code > Explode Customs' "Explode Custom D-Codes"; true for OK (the filter written).
    virtual bool ShowExplodeCustoms(CExplodeCustomsDlg& dialog);
    virtual bool ShowPolarity(CPolarityDialog& dialog);
    virtual bool ShowAddArray(CAddArrayDialog& dialog);

    // The transfer commands' dialogs (mirror, copy, move, change NC tool) over their opened models;
    // each true for OK (the model has then stored the values).
    virtual bool ShowMirror(CMirrorDialog& dialog);
    // "Copy Destination Layers" and Move's "Move" (destination layer).
    virtual bool ShowCopyDestinations(CCopyDialog& dialog);
    virtual bool ShowMoveDestination(CMoveDialog& dialog);
    // "Change NC Tool": true for OK once the model took the tool.
    virtual bool ShowChangeNCTool(CChangeDrillToolsDialog& dialog);
    // "NC Tool Setup" over its initialised model; true when it ended with OK.
    virtual bool ShowNCToolSetup(CNCToolTblDlg& dialog);
    // The unsegment and fillet parameter dialogs over their opened models; each true for OK.
    virtual bool ShowUnsegmentArcs(CUnsegmentArcsDialog& dialog);
    virtual bool ShowUnsegmentArcsData(CUnsegmentArcsDataDlg& dialog);
    // Tools > NC > Create Mill Paths from Tabs: true for OK (the model holds the two layers).
    virtual bool ShowMillPathsFromTabs(CCreateMillPathsFromTabsDlg& dialog);
    // Tools > NC > Create Mill Path From: true once the model's Ok took the settings.
    virtual bool ShowCreateMilling(CCreateMillingDialog& dialog);
    virtual bool ShowUnsegment(CUnsegmentDlg& dialog);
    // "Copper Area" over its opened model: true for OK once the model took the fields.
    virtual bool ShowCopperArea(CCopperDialog& dialog);
    // "Davazi" over its opened model: true for OK once the model took the fields.
    virtual bool ShowDavazi(CDavaziDialog& dialog);
    // "Define Barcode" over its opened model: true for OK once the model's Accept ran.
    virtual bool ShowBarcode(barcode::CBarCodeDialog& dialog);
    // "Find Embedded Passives".
    virtual bool ShowFindEmbeddedPassives(CEPFindDlgModel& dialog);
    // A finished text report in the report window under its title.
    virtual void ShowTextReport(const std::string& title, const std::vector<std::string>& lines);
    // "Layer to Polygons": true once the model accepted the two layers.
    virtual bool ShowLayerToPolygons(CCompo2LyrDlg& dialog);
    // The clean-up commands' dialogs over their opened models; each true for OK once the model
    // took the fields ("Consolidate Vectored Items", "Snap Pads", "Fixup SilkScreen", "Fill
    // Closed Polylines").
    virtual bool ShowConsolidateVectoredItems(CConsolidateVectoredItemsDialog& dialog);
    virtual bool ShowSnapToGold(CSnapToGoldDialog& dialog);
    virtual bool ShowFixSilkScreen(CFixSilkScreenDialog& dialog);
    // The pad tools' dialogs over their opened models ("Isolated Pad Removal", "Stacked Pad
    // Removal" or "Find Stacked Pads", "Pad Undersize/Round Corners"); each true once the
    // model's Accept took the fields.
    virtual bool ShowIsolatedPads(CIsolatedPadDialog& dialog);
    virtual bool ShowStackedPads(CStackedPadDialog& dialog);
    virtual bool ShowPadUndersize(CPasteUndersizeDialog& dialog);
    // "Teardrops" over its opened model: true once the model's Accept took the fields.
    virtual bool ShowTeardrops(CTearDropDialog& dialog);
    virtual bool ShowFillClosedPolylines(CFillClosedPolylinesDialog& dialog);
    virtual bool ShowTangentialize(CTangentializeDlg& dialog);
    // The polygon commands' dialogs over their opened models; each true for OK.
    virtual bool ShowPolyOverUnder(CPolyOverUnderDlg& dialog);
    // "Optimize NC Layer": true once OK was accepted (the model's OnOK stored the settings).
    virtual bool ShowOptimizeNC(COptimizeDialog& dialog);
    // "Set NC Group Order": true once the model's OnOK stored the settings.
    virtual bool ShowOrderNcItems(COrderItemsDialog& dialog, tagNC_INFO& settings);
    // "Mill Path Tab Setup": true once the model's OnOK replaced the design's definitions.
    virtual bool ShowMillTabSetup(CMillTabDialog& dialog);
    // Add Polygon's dialog: true once OK was accepted (the model's OnOK wrote the settings).
    virtual bool ShowAddPolygon(CAddPolygonDlg& dialog, tagAP_POUR& settings);
    // Raster to Vector's dialog: true once OK was accepted (the record written).
    virtual bool ShowRasterToVector(CRasterToVectorDialog& dialog, tagAP_POUR& settings);
    // The Join dialog; true for OK.
    virtual bool ShowJoin(CJoinDialog& dialog);
    // The "Layer Compare" list dialog; true for Run (the model has kept its entries and options).
    virtual bool ShowLayerCompare(CCompareMultipleLayersDialog& dialog);
    // Assembly > Parts > Identify Using > Package Definitions: the "Part Identification" window
    // over the model (its "Select Packages" over the model's definition lines), until its OK passes
    // or Cancel; true for OK. Without a window: the model's OK as it stands.
    virtual bool ShowPartIdentification(CPartIdDialogModel& dialog);
    // Assembly > Parts > Identify Using > SilkScreen Layer: "Part Identification (SilkScreen
    // Layer)" until its OK passes or Cancel; true for OK. Without a window: the model's OK as it
    // stands (a refusal shown as the warning).
    virtual bool ShowSilkscreenPartId(CPartIdUseSilkScreenDlg& dialog);
    // The modeless "Edit Item" dialog over the editor, shown until the matching close; Refresh
    // shows the editor's fields anew. False when it cannot be shown.
    virtual bool OpenItemEditor(CItemEditor& editor);
    virtual void RefreshItemEditor();
    virtual void CloseItemEditor();
};

// Null uninstalls.
void SetWindowDialogs(IWindowDialogs* dialogs);
// The installed dialogs; null when there are none.
IWindowDialogs* WindowDialogs();

// The commands that open these dialogs (with the Gerber commands), registered once by the
// composition root.
void RegisterWindowDialogCommands();
// Command "SetupApertures" (2200): the window opened at the D-code (0: nothing selected), Cancel
// without a window; after OK the drawing is redrawn. True for OK.
bool RunApertureSetup(int dcode);
// Command "DocReportApertures" (1210): the aperture report of all layers in the window; nothing
// without one.
void RunApertureReport();
// Assembly > Parts > BOM Report (command 3195).
void RunPartReport();
