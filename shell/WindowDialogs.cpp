/*
 * Connects numbered shell commands to the dialogs of an optional main window. One process-wide
 * pointer names the installed IWindowDialogs; the base class bodies here are what a window gets
 * for a dialog it doesn't override, usually a plain false or no action.
 * RegisterWindowDialogCommands must run before the command numbers reach their handlers. A handler
 * then looks up the design and the window afresh at each call, builds a model on the design, lets
 * the window edit or show it, and redraws or records when the dialog was accepted. With no window
 * installed the pointer is null, so code using it has to test it first.
 */
#include "shell/WindowDialogs.h"
#include "io/odb/write/OdbExportRun.h"

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "assembly/parts/FiducialReport.h"
#include "assembly/parts/PartReport.h"
#include "core/Exceptions.h"
#include "shell/NcToolSetup.h"
#include "nc/tools/NCToolTable.h"
#include "layers/Layer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nc/NcLayerTransfer.h"
#include "nc/millpath/MillCompDialog.h"
#include "shell/CommandState.h"
#include "shell/FootPrintWindowCommand.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "shell/CompositeSetup.h"
#include "shell/LayerSetSetup.h"
#include "shell/LayerSetup.h"
#include "shell/LtccSetup.h"
#include "shell/ConfigurationSheet.h"
#include "shell/DrcCommand.h"
#include "shell/AssemblyAnalysisCommand.h"
#include "shell/NetlistCompareCommand.h"
#include "shell/StaggerCommand.h"
#include "shell/TestPointAnalysisCommand.h"
#include "shell/CompositeToLayerCommand.h"
#include "shell/DrawnTextCommand.h"
#include "shell/PasteCheckCommands.h"
#include "shell/PasteMaskCommands.h"
#include "shell/PasteLayerReportCommand.h"
#include "shell/StencilGenerationCommands.h"
#include "shell/SolderMaskCommands.h"
#include "shell/FindDuplicatesCommand.h"
#include "shell/GerberCommands.h"
#include "shell/PlotCommands.h"
#include "shell/DpfImportCommands.h"
#include "shell/DxfExportCommand.h"
#include "shell/OdbxExportCommand.h"
#include "shell/Ipc2581ExportCommand.h"
#include "shell/FatfExportCommand.h"
#include "shell/IdfImportCommands.h"
#include "shell/ImportCommands.h"
#include "shell/ShellOperations.h"
#include "layers/LayerTable.h"
#include "layers/StackupEditor.h"
#include "apertures/ApertureList.h"
#include "commands/edit/ApReport.h"
#include "commands/edit/ApertureSetup.h"
#include "io/FormatRegistry.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcExportDialog.h"
#include "shell/NcExportRecord.h"

namespace {

// Wiring: set by the composition root when the window exists.
constinit std::atomic<IWindowDialogs*> installed{nullptr};

}  // namespace

// Defined out of line so that destruction through an IWindowDialogs pointer has one body here.
// Nothing in these functions deletes the installed object: whoever installs it keeps ownership.
IWindowDialogs::~IWindowDialogs() = default;

// A window without these dialogs answers Cancel.
bool IWindowDialogs::ShowExportGerber(CExportGerberModel&) { return false; }
// Has a real default instead of a refusal: the identification runs straight from the values
// already in the dialog, with a callback that answers true whenever it is asked, so no question
// can stop it. The result is whatever RunPartIdDialog reports.
bool IWindowDialogs::ShowPartIdentification(CPartIdDialogModel& dialog)
{
    return RunPartIdDialog(dialog, [](CPartIdDialogModel&) { return true; }, 1);
}
bool IWindowDialogs::ShowSilkscreenPartId(CPartIdUseSilkScreenDlg& dialog)
{
    // Ok() does the work and hands back a text only when it refuses. An empty optional therefore
    // means success.
    const std::optional<std::string> refusal = dialog.Ok();
    if (refusal)
        ShowMessage(MSGICON_EXCLAMATION, "Warning", *refusal);
    // True exactly when there was no refusal: no text gives true, while a text is first shown as a
    // warning and then gives false, so the caller sees the same answer as for a cancelled dialog.
    return !refusal;
}
bool IWindowDialogs::ShowExportDpf(CExportDpfDialog&) { return false; }
bool IWindowDialogs::ShowExportDxf(CExportDXFDialog&) { return false; }
bool IWindowDialogs::ShowExportIpc2581(CExport2581Dlg&) { return false; }

bool IWindowDialogs::ShowExportFatf(CExportFatfDialog&) { return false; }
// One of the few exports that still asks something without an override: the choice box edits the
// dialog object passed in, and its answer is returned unchanged.
bool IWindowDialogs::ShowExportOdb(CExportODBDialog& dialog) { return ShowOdbChoiceBox(dialog); }
bool IWindowDialogs::ShowExportHpgl(CPlotDialogModel&) { return false; }
bool IWindowDialogs::ShowExportPostScript(CPlotDialogModel&) { return false; }
bool IWindowDialogs::ShowExportBitmap(CExportBitmapModel&) { return false; }
// Answers with an enumerator instead of a bool, so an override has more ways to end than accept or
// refuse; Cancel is the value that matches false elsewhere.
PlotSpreadEnd IWindowDialogs::ShowPlotSpread(CPlotSpreadModel&) { return PlotSpreadEnd::Cancel; }
bool IWindowDialogs::ShowLayerSpread(CLayerSpreadDialogModel&) { return false; }
// The second list is the output. It is left as the caller passed it, so its contents mean nothing
// new when the answer is false.
bool IWindowDialogs::ShowLayerSpreadChooser(const std::vector<std::string>&, std::vector<std::string>&) { return false; }
bool IWindowDialogs::ShowGerberToCustom(CGerberToCustomModel&) { return false; }
bool IWindowDialogs::ShowGerberToNC(CGerberToDrillModel&) { return false; }
bool IWindowDialogs::ShowGerberImportFormat(CGerberImportFormatModel&) { return false; }
// The int reference is not written here; a caller must not read a choice from it after false.
bool IWindowDialogs::ShowFormatsDiffer(const std::vector<tagFORMATROW>&, int&) { return false; }
bool IWindowDialogs::ShowDrilledText(CNCDrilledTextDlg&) { return false; }
bool IWindowDialogs::ShowMillPathsFromTabs(CCreateMillPathsFromTabsDlg&) { return false; }
bool IWindowDialogs::ShowCreateMilling(CCreateMillingDialog&) { return false; }
bool IWindowDialogs::ShowNCImport(CNCImportDlg&) { return false; }
bool IWindowDialogs::ShowImportHpgl(CImportHPGLDlg&) { return false; }
bool IWindowDialogs::ShowExplodeCustoms(CExplodeCustomsDlg&) { return false; }
bool IWindowDialogs::ShowImportApList(CImportApListDlg&) { return false; }
bool IWindowDialogs::ShowImportIdf(CImportIDFDialog&) { return false; }
bool IWindowDialogs::ShowNCImportTools(CNCImportToolsDlg&) { return false; }
// The Open and Close pairs from here to the coupon window return nothing, so a caller can't learn
// from them whether a window appeared. With these defaults the object passed in is neither kept
// nor changed, and a Close without an earlier Open does nothing.
void IWindowDialogs::OpenQueryNet(CQueryNetDialog&) {}
void IWindowDialogs::CloseQueryNet() {}
void IWindowDialogs::OpenQueryUserData(CQueryUserDataDialog&) {}
void IWindowDialogs::CloseQueryUserData() {}
void IWindowDialogs::OpenQueryPart(CQueryPartDialog&) {}
void IWindowDialogs::CloseQueryPart() {}
void IWindowDialogs::OpenQueryPassive(CEPQueryDialog&) {}
void IWindowDialogs::CloseQueryPassive() {}
void IWindowDialogs::OpenCouponSetup(CCouponWindow&) {}
void IWindowDialogs::RaiseCouponSetup(CCouponWindow&) {}
void IWindowDialogs::CloseCouponSetup() {}
// False leaves the dialog object untouched, so no layer count has been chosen.
bool IWindowDialogs::AskSignalLayerCount(CSignalLayerCountDlg&) { return false; }
void IWindowDialogs::ShowPassiveReport(CEPReportDialog&) {}
void IWindowDialogs::ShowQueryExtents(CQueryExtentsDialog&) {}
// Without the window the first candidate, chosen at opening, stands.
bool IWindowDialogs::ShowSelectionPick(CSelectionPickModel&) { return true; }
// The setup dialogs take their model by reference. Refusing here changes nothing in the model, and
// ending or cancelling it stays the caller's job, as RunApertureSetup does.
bool IWindowDialogs::ShowCompositeSetup(CCompositeSetupModel&) { return false; }
bool IWindowDialogs::ShowLayerSetup(CLayerSetupModel&) { return false; }
bool IWindowDialogs::ShowApertureSetup(CApertureSetupModel&) { return false; }
// The report windows return nothing, because a report has no answer to act on. The model is filled
// by the caller beforehand, so dropping the call loses only the display.
void IWindowDialogs::ShowApertureReport(CApReportModel&) {}
void IWindowDialogs::ShowPartReport(CPartReportModel&) {}
void IWindowDialogs::ShowFiducialReport(CFiducialReportModel&) {}
bool IWindowDialogs::ShowLayerCompare(CCompareMultipleLayersDialog&) { return false; }
bool IWindowDialogs::ShowLayerSetSetup(CLayerSetSetupModel&) { return false; }
bool IWindowDialogs::ShowPanelize(CPanelizeDlg&) { return false; }
bool IWindowDialogs::ShowPanelSetup(CPanelSetupDlg&) { return false; }
bool IWindowDialogs::ShowImageLayerMap(CPanelLyrMapDlg&) { return false; }
bool IWindowDialogs::ShowPromoteImageData(CPromoteImageDataDlg&) { return false; }
bool IWindowDialogs::ShowPanelLayerSetSetup(CPanelLyrSetDlg&) { return false; }
// The flag is ignored, since these defaults never put up a panel setup window that could be
// enabled or disabled.
void IWindowDialogs::EnablePanelSetup(bool) {}
bool IWindowDialogs::ShowVCutTrimExtend(CVCutTrimExtendDlg&) { return false; }
bool IWindowDialogs::ShowLtccSetup(CLtccSetupModel&) { return false; }
bool IWindowDialogs::ShowLayerSelect(CLayerSelectModel&) { return false; }
bool IWindowDialogs::ShowSpecProperties(CSpecEntryProperties&) { return false; }
bool IWindowDialogs::ShowStackupEditor(CStackupEditorDlg&) { return false; }
bool IWindowDialogs::ShowSetValue(CStackupEditorSetValueDlg&) { return false; }
bool IWindowDialogs::ShowImpedanceAssignment(CImpedanceAssignment&) { return false; }
bool IWindowDialogs::ShowNoteDialog(CStackupEditorNoteDlg&) { return false; }
bool IWindowDialogs::ShowNotesManager(CStackupEditorNotesManagerDlg&) { return false; }
bool IWindowDialogs::ShowConfiguration(CConfigurationSheet&) { return false; }
bool IWindowDialogs::ShowImportWizard(CImportWizardSheet&) { return false; }
bool IWindowDialogs::ShowSelectConverter(CSelectConverterBase&) { return false; }
bool IWindowDialogs::ShowGrid(CGridModel&) { return false; }
bool IWindowDialogs::ShowCoordEntry(CCoordEntryDlg&) { return false; }
bool IWindowDialogs::ShowNCCircle(CNCCircleDlg&) { return false; }
// Applies the values the dialog already holds by calling OnOK directly. OnOK's own result, if it
// gives one, is not looked at: the answer is true in every case.
bool IWindowDialogs::ShowMillCompensation(CNCMillCompDlg& dialog)
{
    dialog.OnOK();
    return true;
}
// True without touching the dialog: the caller carries on as if the user had pressed OK with the
// properties unchanged. The drill and mill circle properties follow the same rule, so a caller
// must fill the dialog with valid values before asking.
bool IWindowDialogs::ShowMillPathProperties(CNCMillPathPropertiesDlg&) { return true; }
bool IWindowDialogs::ShowDrillProperties(CNCDrillPropertiesDlg&) { return true; }
void IWindowDialogs::ShowToolReport(CNCToolReportDlg&) {}
void IWindowDialogs::ShowPanelReport(CPanelReportDlg&) {}
bool IWindowDialogs::ShowMillCircleProperties(CNCMillCircPropertiesDlg&) { return true; }
// Unlike mill compensation, the answer here is OnOK's own, so a dialog that rejects its values
// makes the command stop. The drill mask and drill separate dialogs below work the same way.
bool IWindowDialogs::ShowNcToGerber(CDrillToGerberDialog& dialog) { return dialog.OnOK(); }
bool IWindowDialogs::ShowDrillMask(CDrillMaskDialog& dialog) { return dialog.OnOK(); }
bool IWindowDialogs::ShowDrillSeparate(CDrillSeparateDialog& dialog) { return dialog.OnOK(); }
bool IWindowDialogs::ShowToolingHole(CToolingHoleDlg&) { return false; }
bool IWindowDialogs::ShowCreateBorder(CCreateBorderDlg&) { return false; }
bool IWindowDialogs::ShowDrcDialog(CDrcDialogModel&) { return false; }
bool IWindowDialogs::ShowNetlistCompare(CNetlistCompareDialog&) { return false; }
bool IWindowDialogs::ShowAssemblyAnalysis(CAssemblyAnalysisDlg&) { return false; }
bool IWindowDialogs::ShowTestPointsFromExtNets(CTPFromExtNetsDialog&) { return false; }
bool IWindowDialogs::ShowTestSetup(CTestSetupDialog&) { return false; }
bool IWindowDialogs::ShowTestPointGenerate(CTPGenerateDlg&) { return false; }
bool IWindowDialogs::ShowFixtureSave(CFixtureSaveDialog&) { return false; }
bool IWindowDialogs::ShowStagger(CStaggerDlg&) { return false; }
bool IWindowDialogs::ShowAddTestPoints(CTPAddDlg&) { return false; }
bool IWindowDialogs::ShowAddLayer(CAddLayerDialog&) { return false; }
bool IWindowDialogs::ShowImportODB(CImportODBDialogModel&) { return false; }
bool IWindowDialogs::ShowImportDXF(CImportDXFDialog&) { return false; }
bool IWindowDialogs::ShowImportEda(CImportEdaDialogModel&) { return false; }
bool IWindowDialogs::ShowImportODBX(CImportODBXDialogModel&) { return false; }
bool IWindowDialogs::ShowText(CTextDlg&) { return false; }
// False tells the caller that no modeless window was opened. The matching Close functions are
// empty, so calling one after a failed open has no effect; the dimension and balloon dialogs keep
// the same pairing.
bool IWindowDialogs::OpenTextDialog(CTextDlg&) { return false; }
void IWindowDialogs::CloseTextDialogWindow() {}
bool IWindowDialogs::OpenDimensionDialog(CDimensionTextDlg&) { return false; }
void IWindowDialogs::CloseDimensionDialogWindow() {}
bool IWindowDialogs::ShowDimensionText(CDimensionTextDlg&) { return false; }
bool IWindowDialogs::ShowDimensionOptions(CDimensionOptionsDialog&) { return false; }
bool IWindowDialogs::ShowDimensionProperties(CDimPropDialog&) { return false; }
bool IWindowDialogs::OpenRedlineBalloonDialog(CRedlineBalloonTextDlg&) { return false; }
void IWindowDialogs::CloseRedlineBalloonDialogWindow() {}
bool IWindowDialogs::OpenNoteBalloonDialog(CNoteBalloonTextDlg&) { return false; }
void IWindowDialogs::CloseNoteBalloonDialogWindow() {}
bool IWindowDialogs::ShowNoteBalloon(CNoteBalloonTextDlg&) { return false; }
bool IWindowDialogs::ShowRedlineProperties(CRedlinePropertiesDialog&) { return false; }
bool IWindowDialogs::ShowVCutProperties(CVCutPropertiesDialog&) { return false; }
bool IWindowDialogs::ShowFindDuplicates(CFDupDlg&) { return false; }
bool IWindowDialogs::ShowCompositeToLayer(CDePolarizeDlg&) { return false; }
void IWindowDialogs::OpenDrawnTextSheet(CDrawToTextDlg&) {}
void IWindowDialogs::CloseDrawnTextSheet() {}
bool IWindowDialogs::ShowCharSetDefinition(CD2TCharSetDefDlg&) { return false; }
bool IWindowDialogs::ShowFontDefinition(CD2TFontDefDlg&) { return false; }
// The answer is a number, not a bool, and this default is not zero. A caller must compare it with
// the value it expects; testing it for truth would take this default for a yes.
int IWindowDialogs::ShowCharConfirmation(CD2TCharConfirmDlg&) { return 2; }
int IWindowDialogs::ShowStringValidation(CD2TStrConfirmDlg&) { return 2; }
bool IWindowDialogs::ShowSolderMask(CSolderMaskDlg&) { return false; }
bool IWindowDialogs::ShowPasteOnDrill(CPasteOnDrillDlg&) { return false; }
bool IWindowDialogs::ShowPasteToMask(CPasteToMaskDlg&) { return false; }
bool IWindowDialogs::ShowPasteToPaste(CPasteToPasteDlg&) { return false; }
bool IWindowDialogs::ShowPasteMask(CPasteMaskDlg&) { return false; }
bool IWindowDialogs::ShowStencilGeneration(CStencilGenerationDlg&) { return false; }
bool IWindowDialogs::ShowSelectFootPrints(CSelectFootPrintsModel&) { return false; }
// The callback is dropped without being called, so work that a caller puts into it does not happen
// unless a window overrides this.
void IWindowDialogs::ShowPasteLayerReport(CPasteLayerReportDlg&, std::function<void()>) {}
void IWindowDialogs::ClosePasteLayerReport() {}
// False means that nothing was printed; the dialog and the settings are both ignored.
bool IWindowDialogs::PrintPasteReportForMacro(CPasteLayerReportDlg&, const PasteReportMacroSettings&) { return false; }
bool IWindowDialogs::ShowPadToPad(CAnalysisP2PDialog&) { return false; }
// Shape sets are defined on the footprint window's Paste page.
void IWindowDialogs::OpenFootPrintLibraryDialog() { OpenFootPrintWindow(kPastePage, nullptr); }
bool IWindowDialogs::ShowRotate(CRotateDialog&) { return false; }
bool IWindowDialogs::ShowEditPolylineCorner(CEditPolyLineCornerDlg&) { return false; }
bool IWindowDialogs::ShowEditPolylineAddSlot(CEditPolyLineAddSlotDlg&) { return false; }
bool IWindowDialogs::ShowScale(CScaleDialog&) { return false; }
bool IWindowDialogs::ShowSegmentArcs(CSegmentArcsDialog&) { return false; }
bool IWindowDialogs::ShowTranscode(CTranscodeDialog&) { return false; }
bool IWindowDialogs::ShowDcodeScale(CDcodeScaleDialog&) { return false; }
bool IWindowDialogs::ShowPolarity(CPolarityDialog&) { return false; }
bool IWindowDialogs::ShowAddArray(CAddArrayDialog&) { return false; }

// ---- the transfer commands' dialogs ----
bool IWindowDialogs::ShowMirror(CMirrorDialog&) { return false; }
bool IWindowDialogs::ShowConstructionLine(CConstructionLineDialog&) { return false; }
bool IWindowDialogs::ShowHoleChart(CHoleChartDialog&) { return false; }
bool IWindowDialogs::ShowCopyDestinations(CCopyDialog&) { return false; }
bool IWindowDialogs::ShowMoveDestination(CMoveDialog&) { return false; }
bool IWindowDialogs::ShowChangeNCTool(CChangeDrillToolsDialog&) { return false; }
bool IWindowDialogs::ShowNCToolSetup(CNCToolTblDlg&) { return false; }
bool IWindowDialogs::ShowPolyOverUnder(CPolyOverUnderDlg&) { return false; }
bool IWindowDialogs::ShowOptimizeNC(COptimizeDialog&) { return false; }
// The second argument is an in-out record for an override to fill. Here it keeps the caller's
// values; the same holds for the tagAP_POUR arguments of the polygon and raster dialogs below.
bool IWindowDialogs::ShowOrderNcItems(COrderItemsDialog&, tagNC_INFO&) { return false; }
bool IWindowDialogs::ShowMillTabSetup(CMillTabDialog&) { return false; }
bool IWindowDialogs::ShowAddPolygon(CAddPolygonDlg&, tagAP_POUR&) { return false; }
bool IWindowDialogs::ShowRasterToVector(CRasterToVectorDialog&, tagAP_POUR&) { return false; }
bool IWindowDialogs::ShowJoin(CJoinDialog&) { return false; }
bool IWindowDialogs::ShowUnsegmentArcs(CUnsegmentArcsDialog&) { return false; }
bool IWindowDialogs::ShowUnsegmentArcsData(CUnsegmentArcsDataDlg&) { return false; }
bool IWindowDialogs::ShowUnsegment(CUnsegmentDlg&) { return false; }
bool IWindowDialogs::ShowCopperArea(CCopperDialog&) { return false; }
bool IWindowDialogs::ShowDavazi(CDavaziDialog&) { return false; }
bool IWindowDialogs::ShowBarcode(barcode::CBarCodeDialog&) { return false; }
bool IWindowDialogs::ShowFindEmbeddedPassives(CEPFindDlgModel&) { return false; }
// Title and lines are discarded, so a text report leaves no trace unless a window overrides this.
void IWindowDialogs::ShowTextReport(const std::string&, const std::vector<std::string>&) {}
bool IWindowDialogs::ShowLayerToPolygons(CCompo2LyrDlg&) { return false; }
bool IWindowDialogs::ShowConsolidateVectoredItems(CConsolidateVectoredItemsDialog&) { return false; }
bool IWindowDialogs::ShowSnapToGold(CSnapToGoldDialog&) { return false; }
bool IWindowDialogs::ShowFixSilkScreen(CFixSilkScreenDialog&) { return false; }
bool IWindowDialogs::ShowIsolatedPads(CIsolatedPadDialog&) { return false; }
bool IWindowDialogs::ShowStackedPads(CStackedPadDialog&) { return false; }
bool IWindowDialogs::ShowPadUndersize(CPasteUndersizeDialog&) { return false; }
bool IWindowDialogs::ShowTeardrops(CTearDropDialog&) { return false; }
bool IWindowDialogs::ShowFillClosedPolylines(CFillClosedPolylinesDialog&) { return false; }
bool IWindowDialogs::ShowTangentialize(CTangentializeDlg&) { return false; }
// False reports that no editor is open. Refresh and Close are then empty, so callers can send them
// without first keeping track of whether the editor exists.
bool IWindowDialogs::OpenItemEditor(CItemEditor&) { return false; }
void IWindowDialogs::RefreshItemEditor() {}
void IWindowDialogs::CloseItemEditor() {}

// Replaces the pointer without deleting the earlier object; null takes the window out again. The
// release store pairs with the acquire load in WindowDialogs, so a thread that sees the pointer
// also sees everything written to the object before it was installed. The object must outlive its
// installation.
void SetWindowDialogs(IWindowDialogs* dialogs) { installed.store(dialogs, std::memory_order_release); }

// Null while no window is installed. Callers fetch it once into a local and test that copy, so the
// test and the use refer to the same pointer.
IWindowDialogs* WindowDialogs() { return installed.load(std::memory_order_acquire); }

// Edits the design's aperture list through a model and returns true only when the window accepted.
// No design, no list, no window and a refused dialog all give false, and none of them redraws.
bool RunApertureSetup(int dcode)
{
    // The list is reached only through a design that exists; the conditional turns a missing
    // design into a null list, so one test covers both cases.
    CLayerTable* design = GetLayerTable();
    CApertureList* list = design ? design->GetApertureList() : nullptr;
    if (!list)
        return false;
    // The model works on the design's own list by reference, so the list has to stay alive until
    // the model is gone.
    CApertureSetupModel model(*list, dcode);
    IWindowDialogs* dialogs = WindowDialogs();
    // The order matters: the window is tested before it is used, and a missing window takes the
    // same path as a refused dialog, which still closes the model properly.
    if (!dialogs || !dialogs->ShowApertureSetup(model)) {
        // A dialog may already have ended the model itself before returning false. Cancel is
        // called only if it hasn't, so the model is never ended twice; with no window it is always
        // up to this test to end it.
        if (!model.Ended())
            model.Cancel();
        return false;
    }
    // Reached only after acceptance, when apertures may look different on screen.
    AutoRedraw();
    return true;
}

// Needs both a design and a window. Without a window the report isn't generated at all, in
// contrast to the part and fiducial reports, which do their work first and test the window last.
void RunApertureReport()
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !dialogs)
        return;
    CApReportModel model(*design);
    // Must come before the window opens, which shows the model as it stands.
    model.Generate();
    dialogs->ShowApertureReport(model);
}

// The list is filled before the window opens: a design without parts (or none that passes) says so
// in a note, and the window shows the empty list.
void RunPartReport()
{
    // Only the design is required here; the window is tested at the end, so the note below appears
    // even when no window can show the list.
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design)
        return;
    CPartReportModel model(*design);
    // Fill returns an empty text when there is nothing to tell. A note doesn't end the function:
    // after it is shown, the window still opens.
    if (const std::string note = model.Fill(); !note.empty())
        ShowMessage(0, "Note", note);
    if (dialogs)
        dialogs->ShowPartReport(model);
}

// The report is written and read back before the window opens; its notes come from the model.
void RunFiducialReport()
{
    // A missing design ends the function before any report is written; a missing window doesn't,
    // it only skips the display.
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design)
        return;
    CFiducialReportModel model(*design);
    // Runs whether or not a window exists, so the report is produced in both cases.
    model.Refresh();
    if (dialogs)
        dialogs->ShowFiducialReport(model);
}

// The first group of calls registers commands whose handlers live with their features; the
// numbered ones below are the handlers kept here. Those capture nothing and look up the design
// when they run, so registering before a design is loaded is fine and a later design change needs
// no new registration.
void RegisterWindowDialogCommands()
{
    RegisterGerberCommands();
    RegisterDxfExportCommand();
    RegisterOdbxExportCommand();
    RegisterIpc2581ExportCommand();
    RegisterFatfExportCommand();
    RegisterImportCommands();
    RegisterDpfImportCommands();
    RegisterIdfImportCommands();
    RegisterPlotCommands();
    RegisterConfigurationCommands();
    RegisterFindDuplicatesCommand();
    RegisterCompositeToLayerCommand();
    RegisterDrawnTextCommand();
    RegisterSolderMaskCommands();
    RegisterPasteCheckCommands();
    RegisterPasteMaskCommands();
    RegisterStencilGenerationCommands();
    RegisterPasteLayerReportCommand();
    RegisterDrcCommand();
    RegisterNetlistCompareCommands();
    RegisterAssemblyAnalysisCommand();
    RegisterStaggerCommand();
    RegisterTestPointAnalysisCommand();
    // NC export in three stages: note the start time, let FileExportNC ask and write through the
    // two callbacks, then record the result if it succeeded.
    RegisterCommandOperation(1691, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        // The file system's clock may lag this one a little: a file written after this counts.
        const auto started = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
        // The first callback asks the user, the second writes the chosen layers. The design
        // pointer is fetched once at the start and shared by the writing and the recording, so
        // both concern the same design.
        const bool written = FileExportNC(
            *design,
            [](CExportNCDlg& dialog) {
                // With no window the answer is false, the same as a cancelled dialog.
                IWindowDialogs* dialogs = WindowDialogs();
                return dialogs && dialogs->ShowExportNC(dialog);
            },
            [design](const CNcExportRequest& nc, const std::vector<int>& layers) {
                // An empty folder becomes ".", the current directory; a folder such as "out" is
                // passed on as it is. The request only points at the options in nc, so it must not
                // be used after this callback returns.
                WriteRequest request;
                request.path = nc.options.folder.empty() ? std::string(".") : nc.options.folder;
                request.layers = layers;
                request.options = &nc;
                request.interactive = true;
                // The format is found by this text, so it has to match the registered name
                // exactly. The writer's result becomes the callback's own.
                return FileFormats().Export("NC (Drill/Mill)", *design, request);
            });
        // A cancelled or failed export leaves no record.
        if (written) {
            // The options as the export used them: the stored ones in the folder the window chose.
            tagNCEXPORTOPTIONS used = LoadNCExportOptions();
            // Only the local copy gets the folder; the stored options are not written back here.
            used.folder = NcExportFolder();
            // The start time lies two seconds early: an export begun at 10:00:05 passes 10:00:03,
            // so a file stamped 10:00:04 by a lagging clock still counts as its own.
            RecordNcExport(*design, used, started);
        }
    });
    // Setup > NC Tools: the active NC layer's table, else the design's first.
    RegisterCommandOperation(2222, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        // Stays null if neither the active layer nor the design supplies a table, and is then
        // passed on as null.
        CNCToolTable* table = nullptr;
        // The layer pointer is tested before its type, because the active number need not name an
        // existing layer. An NC layer that returns no table leaves the variable null, which lets
        // the next step try the design's tables.
        if (CLayer* active = design->GetLayer(GetDesignEnv().ActiveLayer); active && active->IsNCLayer())
            table = active->GetNCToolTable();
        // The emptiness test must come before front(), which is undefined on an empty container.
        if (!table && !design->ToolTables().empty())
            table = design->ToolTables().front()->Self();
        // The current tool is handed over along with the table, even when the table is the
        // design's first and not the active layer's. A refused setup causes no redraw.
        if (SetupNCTools(table, GetDesignEnv().CurrentTool))
            AutoRedraw();
    });
    // The pointer test guards the dereference; IsDesignOpen is a separate condition, and both must
    // hold. The handlers below that take a design by reference follow the same pattern.
    RegisterCommandOperation(2210, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            RunCompositeSetup(*design);
    });
    // Here the operation's argument counts: it is forwarded as the D-code the setup starts from,
    // while the other handlers ignore theirs. The returned bool is dropped, as RunApertureSetup
    // has already redrawn or cancelled.
    RegisterCommandOperation(2200, [](int dcode) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            RunApertureSetup(dcode);
    });
    // Tests only that a design is open, because RunApertureReport looks up the design itself and
    // returns when there is none. The part and fiducial report handlers rely on the same inner
    // check.
    RegisterCommandOperation(1210, [](int) {
        if (IsDesignOpen())
            RunApertureReport();
    });
    RegisterCommandOperation(3195, [](int) {
        if (IsDesignOpen())
            RunPartReport();
    });
    RegisterCommandOperation(3155, [](int) {
        if (IsDesignOpen())
            RunFiducialReport();
    });
    RegisterCommandOperation(2230, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            RunLayerSetup(*design);
    });
    // SetupStackup takes no design, so there is no pointer to fetch or test here, only the open
    // state.
    RegisterCommandOperation(2548, [](int) {
        if (IsDesignOpen())
            SetupStackup();
    });
    RegisterCommandOperation(2215, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            OpenLayerSetSetup(*design);
    });
    // Differs from 2215 only in the function it opens; the two numbers must stay apart, each with
    // its own handler.
    RegisterCommandOperation(2216, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            OpenDrillLayerSetSetup(*design);
    });
    RegisterCommandOperation(2245, [](int) {
        CLayerTable* design = GetLayerTable();
        if (design && IsDesignOpen())
            OpenLTCCSetup(*design);
    });
}
