#include "shell/Ports.h"
#include "shell/WindowDialogs.h"
#include "platform/UiPort.h"

#include <mutex>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/MaskFix.h"
#include "analysis/PasteFix.h"
#include "analysis/TestPointFix.h"
#include "analysis/assembly/AssemblyErrors.h"
#include "analysis/dff/DffChecks.h"
#include "analysis/dff/DffFixes.h"
#include "analysis/drc/DataRun.h"
#include "analysis/drc/DftParts.h"
#include "analysis/drc/DftRun.h"
#include "analysis/drc/DrcFixes.h"
#include "analysis/drc/DrcRun.h"
#include "analysis/drc/LayerCompareCore.h"
#include "analysis/passives/PassiveChecks.h"
#include "analysis/passives/PassiveFixes.h"
#include "analysis/passives/PassiveGeometry.h"
#include "analysis/passives/PassiveHighlights.h"
#include "apertures/ApListFile.h"
#include "apertures/ApServices.h"
#include "apertures/IntrinsicMatcher.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "appsvc/ToolbarLayout.h"
#include "assembly/bom/PartCompare.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/devices/DeviceInfoDlg.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLoadConflict.h"
#include "assembly/footprints/FootPrintStencilImport.h"
#include "assembly/identify/FootprintInfoDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/PartInfoDialog.h"
#include "assembly/parts/FiducialRecords.h"
#include "assembly/parts/PartLinksProvider.h"
#include "commands/add/AlignLayer.h"
#include "commands/edit/ApReport.h"
#include "commands/edit/CustomApLibrary.h"
#include "commands/edit/CustomApPicker.h"
#include "commands/edit/CustomExplode.h"
#include "commands/edit/LineList.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoDialog.h"
#include "commands/edit/UndoItems.h"
#include "docgraphics/DocGraphicsSections.h"
#include "fab/PolyItemConvert.h"
#include "fab/drawn/AutoDrawToFlashDialog.h"
#include "fab/drawn/CharDefs.h"
#include "fab/drawn/DpConvertDialog.h"
#include "fab/mask/MaskFixes.h"
#include "io/FormatRegistry.h"
#include "io/bom/BomImport.h"
#include "io/bom/CentroidImport.h"
#include "io/cam350/Cam350Import.h"
#include "io/convert/ApListConverter.h"
#include "io/convert/ApUseReport.h"
#include "io/export/LayerSpread.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/PanelImages.h"
#include "io/import/cad/StepChooser.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/native/Cam350Port.h"
#include "io/native/DesignFile.h"
#include "io/native/ImageDesigns.h"
#include "io/native/NativeFormat.h"
#include "io/native/PanelImagePort.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcPatternLibrary.h"
#include "io/nc/NcPatterns.h"
#include "io/odb/read/OdbImport.h"
#include "io/odbx/read/OdbxImport.h"
#include "io/pads/PadsImport.h"
#include "layers/ApertureItems.h"
#include "layers/AppDesignTables.h"
#include "layers/DesignDrillTools.h"
#include "layers/EmbeddedPassives.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/NavigatorUpdates.h"
#include "layers/PartCatalog.h"
#include "layers/SelectToolTable.h"
#include "layers/SpecEntryProperties.h"
#include "layers/StackupEditor.h"
#include "layers/ToolMapDialog.h"
#include "libs/ipc2581/Mivvet.h"
#include "macro/MacroDeveloper.h"
#include "macro/MacroForms.h"
#include "macro/MacroLibrary.h"
#include "model/DesignLayers.h"
#include "model/ItemDrawing.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/Netlist.h"
#include "model/ViewState.h"
#include "nc/DrillData.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillConvert.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/NetlistCheck.h"
#include "netlist/external/DftTestPointSource.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareRun.h"
#include "netlist/external/NlcErrors.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "netlist/testpoints/TestPointAnalysis.h"
#include "netshared/NetList.h"
#include "netshared/Redline.h"
#include "panel/PanelFlatten.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelLyrMapDlg.h"
#include "panel/PanelSetupWindows.h"
#include "parts/PartDraw.h"
#include "parts/PartHighlight.h"
#include "parts/PartShapes.h"
#include "platform/freetype/FreeTypeGlyphs.h"
#include "shell/AddArcCommand.h"
#include "shell/AddChainCommand.h"
#include "shell/AddCircleCommand.h"
#include "shell/AddPointCommands.h"
#include "shell/AddRectangleCommand.h"
#include "shell/AddSlotCommand.h"
#include "shell/AddTestPointCommand.h"
#include "shell/AddVertexCommand.h"
#include "shell/AdvancedPanelCommands.h"
#include "shell/AlignLayerCommand.h"
#include "shell/AnalysisViewPort.h"
#include "shell/AssemblyAnalysisSection.h"
#include "shell/AutoDrawnPadsCommand.h"
#include "shell/BarcodeCommand.h"
#include "shell/BomImportCommand.h"
#include "shell/CadImportCommands.h"
#include "shell/CandidateChoicePort.h"
#include "shell/ChangeToolCommand.h"
#include "shell/CleanupCommands.h"
#include "shell/ClipCommand.h"
#include "shell/CommandState.h"
#include "shell/ConstructionLineCommands.h"
#include "shell/ConstructionLineSection.h"
#include "shell/ConvertDrawnPadsCommand.h"
#include "shell/CoordEntryCommand.h"
#include "shell/CopperAreaCommand.h"
#include "shell/CouponCommands.h"
#include "shell/CreateBorderCommand.h"
#include "shell/CreateMillPathCommand.h"
#include "shell/CrossProbeCommands.h"
#include "shell/CrossProbeSection.h"
#include "shell/DavaziCommand.h"
#include "shell/DeletePartsCommand.h"
#include "shell/DesignCompareCommand.h"
#include "shell/DftPartBodiesPort.h"
#include "shell/DimensionCommands.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/DrilledTextCommand.h"
#include "shell/DxfImportCommand.h"
#include "shell/EditCommands.h"
#include "shell/EditItemCommand.h"
#include "shell/EmbeddedPassiveCommands.h"
#include "shell/EraseCommands.h"
#include "shell/FixSilkScreenCommand.h"
#include "shell/FootPrintMergeCommand.h"
#include "shell/FootPrintWindowCommand.h"
#include "shell/GenCADExportCommand.h"
#include "shell/HighlightCommand.h"
#include "shell/HoleChartCommands.h"
#include "shell/Ipc356ExportCommand.h"
#include "shell/LayerCompareCommand.h"
#include "shell/LayerToPolygonsCommand.h"
#include "shell/MacroCommandsPort.h"
#include "shell/MacroShellPort.h"
#include "shell/ManualStencilConvertCommand.h"
#include "shell/MeasureCommands.h"
#include "shell/MergeCommand.h"
#include "shell/MergeDataCommand.h"
#include "shell/MillFromTabsCommand.h"
#include "shell/MillTabCommands.h"
#include "shell/MirrorCommand.h"
#include "shell/NcEditCommands.h"
#include "shell/NcGroupOrderCommand.h"
#include "shell/NcOpMsgCommands.h"
#include "shell/NcOptimizeCommand.h"
#include "shell/NcPropertyCommands.h"
#include "shell/NcToolReportDialog.h"
#include "shell/NetlistCommands.h"
#include "shell/NoteBalloonCommands.h"
#include "shell/FormatRegistration.h"
#include "shell/OdbExportCommand.h"
#include "shell/PackageIdentificationCommand.h"
#include "shell/PadToolsCommands.h"
#include "shell/PanelReportCommand.h"
#include "shell/PanelizeCommand.h"
#include "shell/PartAssociationCommand.h"
#include "shell/PartIdServices.h"
#include "shell/PartIdentificationCommand.h"
#include "shell/PartInfoPreviewPort.h"
#include "shell/PartsFromCentroidsCommand.h"
#include "shell/PassiveQueryCommands.h"
#include "shell/PlotCommands.h"
#include "shell/PolygonCommands.h"
#include "shell/QueryItemCommand.h"
#include "shell/QueryNetCommand.h"
#include "shell/QueryPartCommand.h"
#include "shell/QuickConvertCommand.h"
#include "shell/RedlineCommands.h"
#include "shell/SelectFilterBar.h"
#include "shell/SelectFootprintCommand.h"
#include "shell/SelectGroupCommands.h"
#include "shell/SetupNCTabsCommand.h"
#include "shell/ShellCommandsPort.h"
#include "shell/ShellOperations.h"
#include "shell/StencilStepCommands.h"
#include "shell/TeardropCommand.h"
#include "shell/TextCommands.h"
#include "shell/TransferCommands.h"
#include "shell/VertexEditCommand.h"
#include "shell/ViewCommands.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/dialogs/AutoStencilConvert.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/PastePinInfo.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PreviewDialogs.h"
#include "stencil/dialogs/QuickConvert.h"
#include "stencil/dialogs/StencilShapesDialog.h"
#include "stencil/dialogs/StepPage.h"
#include "stencil/generation/NonPartPads.h"
#include "stencil/paste/PasteMaskFixes.h"
#include "stencil/paste/StencilKindNames.h"
#include "stencil/steps/PartStepDialog.h"
#include "stencil/steps/StepMarks.h"
#include "stencil/steps/StepOutlines.h"
#include "stencil/steps/SteppedStencilWriter.h"
#include "view/BlockDraw.h"
#include "view/CopperAreaDraw.h"
#include "view/DbPainterDraw.h"
#include "view/DrawnPadImageDraw.h"
#include "view/Highlights.h"
#include "view/ItemDraw.h"
#include "view/NetlistBitmapDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewTabs.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

class CNcPatternItemsPort : public INcPatternItems {
public:
    bool AddPatternItems(CLayer& layer, const CNCToolTable& table, int tool, const TPt<int>& at, int plating) override
    {
        return ::AddPatternItems(layer, table, tool, at, plating);
    }
};

// The tool list's "<Load from file...>" picks its pattern with the edit commands' custom-aperture
// chooser.
class CNcPatternLibraryPort final : public INcPatternLibrary {
public:
    int LoadPattern(CApertureList& list) override { return LoadNcPatternFromLibrary(list); }
};

}  // namespace

namespace {

// The registration fix's layer move: the add commands' Align Layer from item to base item.
// "Select Layers" in the window the program has; without one it ends as Cancel.
class CWindowLayerSelect final : public ILayerSelectWindow {
public:
    bool ShowLayerSelect(CLayerSelectModel& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowLayerSelect(dialog);
    }
};

// The advanced panel set-up's small windows in the window the program has; without one: Cancel.
class CWindowPanelSetupWindows final : public IPanelSetupWindows {
public:
    bool ShowPanelLayerSetSetup(CPanelLyrSetDlg& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowPanelLayerSetSetup(dialog);
    }
    void EnableSetupWindow(bool on) override
    {
        if (IWindowDialogs* dialogs = WindowDialogs())
            dialogs->EnablePanelSetup(on);
    }
};

// "Spec Properties" in the window the program has; without one it ends as Cancel.
// The stack-up editor and its dialogs in the window the program has; without one: Cancel.
class CWindowStackupEditor final : public IStackupEditorWindow, public IImpedanceAssignmentWindow, public INoteWindows {
public:
    bool ShowNoteDialog(CStackupEditorNoteDlg& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowNoteDialog(dialog);
    }
    bool ShowNotesManager(CStackupEditorNotesManagerDlg& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowNotesManager(dialog);
    }
    bool ShowStackupEditor(CStackupEditorDlg& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowStackupEditor(dialog);
    }
    bool ShowSetValue(CStackupEditorSetValueDlg& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowSetValue(dialog);
    }
    bool ShowImpedanceAssignment(CImpedanceAssignment& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowImpedanceAssignment(dialog);
    }
};

// "Image Layer Map" in the window the program has; without one it ends as Cancel.
class CWindowImageLayerMap final : public IImageLayerMapWindow {
public:
    bool ShowImageLayerMap(CPanelLyrMapDlg& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowImageLayerMap(dialog);
    }
};

class CWindowSpecProperties final : public ISpecPropertiesWindow {
public:
    bool ShowSpecProperties(CSpecEntryProperties& dialog) override
    {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowSpecProperties(dialog);
    }
};

// The aperture report dialog's report: the use report in its dialog form.
class CProgramApUseReportWriter final : public IApUseReportWriter {
public:
    int WriteUseReport(CLayerTable& design, std::string& path) override
    {
        CApertureList* list = design.GetApertureList();
        return list ? WriteApertureUseReport(design, *list, GetDesignEnv(), &path, false) : 0;
    }
};

// The to-copper check of a "Passive Add" layer asks for a netlist in step with the layers; a
// running macro is not asked.
class CProgramPassiveNetlist final : public IPassiveNetlist {
public:
    bool EnsureNetlist(CLayerTable& design) override
    {
        return ::EnsureNetlist(design, 0, true, GetDesignEnv().MacroRunning ? 0 : -1, false);
    }
};

class CProgramLayerAlign final : public ILayerAlign {
public:
    bool AlignLayer(const CDbItem& base, CLayer& layer, const CDbItem& item) override
    {
        return AlignLayerToBase(base, base.GetLocation(), layer, item, item.GetLocation()) == AlignResult::Moved;
    }
};

}  // namespace

namespace {

// The native save reaches the panel image files of the import that made its design.
class CImportedPanelImages final : public IPanelImages {
public:
    bool ConfirmReplace(unsigned set, const std::string& designPath) override
    {
        return !IsPending(set) || ConfirmPanelImageReplace(designPath);
    }
    void Move(unsigned set, const std::string& designPath) override
    {
        if (IsPending(set))
            MovePanelImages(designPath);
    }

private:
    static bool IsPending(unsigned set) { return PanelImageRecord().pending && PanelImageRecord().set == set; }
};

// A design's view tabs follow its file: loaded after it is read, written after it is saved.
class CDesignViewTabFiles final : public IDesignViewTabs {
public:
    void DesignOpened(std::uint32_t designId) override { AutoLoadViewTabs(designId, GetLayerTable()); }
    void DesignSaved(std::uint32_t designId) override
    {
        SaveViewTabFile(designId, kMainViewTabName, kLogViewTabName, GetLayerTable());
    }
};

CProgramMacroShell& ProgramMacroShell()
{
    static CProgramMacroShell shell;
    return shell;
}

// The fiducial records' view: the fit test with a margin of 40, the zoom and the redraw.
class CProgramFiducialView final : public IFiducialView {
public:
    bool FillsView(const TRct<int>& box) override { return RectFillsView(box, 40); }
    void ZoomTo(const TRct<int>& box) override { ZoomToRect(box); }
    void Redraw() override { RedrawView(false); }
    void LayersShownChanged() override { RedrawView(false); }
};

void InstallAll()
{
    // Application services: the layer table answers for the design's tables; Ctrl-C is Escape.
    static CAppDesignTables appDesignTables;
    SetDesignTables(&appDesignTables);
    AddNewDesignListener(&appDesignTables);
    InstallCtrlCAsEscape();
    // Part identification ends with the non-part pad search, which lives in the stencil library.
    InstallUnidentifiedPadsReport(
        [](CLayerTable& design, bool top, bool bottom) { ReportUnidentifiedPads(design, top, bottom); });
    // ... and with paste generation when asked; its window's buttons open windows of other libraries.
    InstallPartIdServices();

    // Character sets compare their drawings as the edit commands explode custom flashes.
    SetCharGraphicExploder([](CLayer& layer, const CCustomAp& definition) {
        return AddCustomGraphic(layer, definition, TPt<int>(0, 0), 0, false, false);
    });
    static CProgramFiducialView fiducialView;
    SetFiducialView(&fiducialView);

    static CWindowLayerSelect layerSelect;
    SetLayerSelectWindow(&layerSelect);
    static CWindowSpecProperties specProperties;
    SetSpecPropertiesWindow(&specProperties);
    static CWindowStackupEditor stackupEditor;
    SetStackupEditorWindow(&stackupEditor);
    SetImpedanceAssignmentWindow(&stackupEditor);
    SetNoteWindows(&stackupEditor);

    // Colours by name and index come from the program's colour table (color.rgb).
    SetColorTable(&ProgramColorTablePort());

    // Items, stores and the browser reach their layers through the layer table.
    SetDesignLayers(&LayerTableDesignLayers());

    // Item changes record into the undo stack; a new design starts an empty history.
    static CUndoRecorder undoRecorder;
    SetUndoRecorder(&undoRecorder);
    // An analysis fix records on an undo stack of its own error.
    SetAnalysisFixUndo(&AnalysisFixUndo());
    AddNewDesignListener(&undoRecorder);

    // The aperture list walks the current design's items; custom apertures take their NC tool
    // sizes from its drill tool table.
    static CDesignApertureItems apertureItems;
    apsvc::SetCurrentItemSource(&apertureItems);
    static CDesignDrillTools drillTools;
    SetDrillTools(&drillTools);

    // A new design takes the user's saved Gerber and drill formats into the environment's
    // descriptors, which the Gerber code owns.
    SetFormatSettings(&ProgramFormatSettings());
    // The per-command settings sections load with the options and save at the end of the run.
    SetCommandSettings(&ProgramCommandSettings());

    // The layer table's tool tables are made by the NC tool library.
    static CNcToolLibrary ncTools;
    SetNcTools(&ncTools);

    // NC items: the NC library keeps the mill items' routs and answers for the NC item kinds.
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    // Exploding a pattern tool's drill lays out the pattern's items, which the NC program
    // library reads.
    static CNcPatternItemsPort patternItems;
    SetNcPatternItems(&patternItems);
    static CNcPatternLibraryPort patternLibrary;
    SetNcPatternLibrary(&patternLibrary);

    // Polygon items go through the polygon library and back (clean-up, region merging, item
    // distances, the board outline); custom apertures are made of polygons by the same library.
    SetItemPolygons(&ProgramItemPolygons());
    SetAperturePolygons(&ProgramAperturePolygons());
    // Customs that only draw a standard shape become that shape after open, merge and import.
    static CIntrinsicRecogniser shapeRecogniser;
    SetShapeRecogniser(&shapeRecogniser);

    // A stencil information file's match rules become footprints of the design's library.
    static CFootPrintStencilImport stencilImport;
    SetStencilImportPort(&stencilImport);

    // Foreign aperture lists are read through the converter engine.
    static CApListConverter apListConverter;
    SetApertureListConverter(&apListConverter);

    // Analysis errors show themselves through the view's window and its highlight table, and
    // leave the netlist results when their layer is deleted.
    SetAnalysisView(&ProgramAnalysisView());
    SetHighlights(&ViewHighlights());
    static CProgramCandidateChoice candidateChoice;
    SetCandidateChoice(&candidateChoice);
    static CProgramRubberBandHost rubberBandHost;
    SetRubberBandHost(&rubberBandHost);
    AddNewDesignListener(&HighlightsNewDesignListener());
    AddLayerTableListener(&AnalysisLayerListener());
    // The panel's layer sets follow their layers through renumbering.
    AddLayerTableListener(&PanelLayerSetRenumbering());
    AddNewDesignListener(&AnalysisNewDesignListener());
    // An analysis pass's drill data is read from the NC layers; its design-rule checks are the
    // DRC library's.
    SetPassDrillDataSource(&NcPassDrillDataSource());
    SetDrcRun(&ProgramDrcRun());
    SetDftRun(&ProgramDftRun());
    // TP/Component measures against the part bodies, which the parts subsystem places.
    SetDftPartBodies(&ProgramDftPartBodies());
    SetDrcFix(&ProgramDrcFix());
    // The solder-mask errors' fixes rebuild openings with rows and apertures.
    SetMaskFix(&ProgramMaskFixes());
    // The paste-mask errors' repairs rebuild openings with rows and apertures.
    SetPasteFix(&ProgramPasteMaskFixes());
    // The stencil conversion records name their shape kinds as the stencil library does.
    SetStencilKindNames(&ProgramStencilKindNames());
    // A Missing Test Point fix places its test points with the test-point library.
    SetTestPointFix(&ProgramTestPointFix());
    // Layer and design compare take the difference of two layers in the polygon library.
    SetLayerCompare(&ProgramLayerCompare());
    // The fabrication checks' runs, and their layer polygons dropped at the end of every run; their
    // fixes, the registration fix moving a layer with the add commands' Align Layer.
    RegisterDffCheckRuns();
    // The data-information checks, with the plated drills marked on their pads while they run.
    RegisterDataCheckRuns();
    SetDataRunSteps(&ProgramDataRunSteps());
    AddAnalysisRunEndListener(&DffRunEndListener());
    SetDffFix(&ProgramDffFix());
    // The embedded-passive checks' runs, the netlist their to-copper check asks for, their fixes.
    RegisterPassiveCheckRuns();
    static CProgramPassiveNetlist passiveNetlist;
    SetPassiveNetlist(&passiveNetlist);
    SetEPFix(&PassiveFixes());
    // Embedded passives linked without a designator take the run's next number.
    static CPassiveDesignatorCounter passiveDesignators;
    SetPassiveDesignators(&passiveDesignators);
    // The netlist compare's errors read and write their own data.
    RegisterNetlistCompareErrors();
    RegisterAssemblyErrors();
    RegisterNetlistCompareCheckRuns();
    SetNetlistCompareSource(&ProgramNetlistCompareSource());
    static CProgramApUseReportWriter apUseReportWriter;
    SetApUseReportWriter(&apUseReportWriter);
    static CProgramLayerAlign layerAlign;
    SetLayerAlign(&layerAlign);
    // The layer spread shows its cells on the drawing view before it copies.
    SetSpreadPreview(&ViewSpreadPreview());

    // Items draw themselves through the view; item scans narrow the view's draw limits.
    SetItemDrawing(&ViewItemDrawing());
    // Parts: their box and their drawing in the view and on printed pages.
    static CPartGeometryProvider partGeometry;
    SetPartGeometry(&partGeometry);
    // Edits release the parts whose pads they change and associate them again after moves.
    static CPartLinksProvider partLinks;
    SetPartLinks(&partLinks);
    static CPartDrawing partDrawing;
    SetBlockDrawing(&partDrawing);
    // Analysis errors name footprints and their pins through the design's footprint library.
    SetPartCatalog(&PartsCatalog());
    SetPartInfoPreview(&ProgramPartInfoPreview());
    SetViewState(&ViewDrawLimits());
    static CDesignViewTabFiles viewTabFiles;
    SetDesignViewTabs(&viewTabFiles);
    // A panel import's step files go beside the panel design at its first save.
    static CImportedPanelImages panelImages;
    SetPanelImages(&panelImages);
    static CNativeImageDesigns imageDesigns;
    SetImageDesigns(&imageDesigns);
    // Flatten Panel: each panel block's image data becomes panel items.
    static CPanelFlattener panelFlattener;
    SetPanelFlatten(&panelFlattener);
    static CWindowImageLayerMap imageLayerMap;
    SetImageLayerMapWindow(&imageLayerMap);
    // The set-up pages' layer set window and the set-up's enabling.
    static CWindowPanelSetupWindows panelSetupWindows;
    SetPanelSetupWindows(&panelSetupWindows);
    static CCam350Files cam350Files;
    SetCam350Files(&cam350Files);
    // The file a panelised CAM350 load chose opens after it.
    struct CCam350OpenAfter final : ICam350Opening {
        void OpenAfterLoad(const std::string& path) override { SetFileToOpen(path); }
    };
    static CCam350OpenAfter cam350Opening;
    SetCam350Opening(&cam350Opening);
    // The design file's construction-line records are the construction-line commands' own.
    static CConstructionLineSection constructionLines;
    SetConstructionLineSection(&constructionLines);
    AddNewDesignListener(&constructionLines);
    // The device-spacing set-up of the design file is the assembly check's own.
    static CAssemblyAnalysisSection assemblyAnalysis;
    SetAssemblyAnalysisSection(&assemblyAnalysis);
    AddNewDesignListener(&assemblyAnalysis);
    // The cross-probe layer map of the design file is the cross-probe link's own.
    static CCrossProbeSection crossProbe;
    SetCrossProbeSection(&crossProbe);
    AddNewDesignListener(&crossProbe);
    SetCrossProbeView(&ProgramCrossProbeView());
    // Hole charts (and, in time, note balloons): their sections and the layers' questions.
    static CDocGraphicsSections docGraphics;
    SetDocGraphicsSections(&docGraphics);
    SetHoleCharts(&docGraphics);
    AddNewDesignListener(&docGraphics);
    // The drawing window's input: the view's own handler unless a command installed one; its keys
    // go to the hot keys, its zoom and pan are the view operations of the dispatcher.
    SetViewCommandHost(&ProgramViewCommands());
    SetDefaultViewInputHandler(ProgramDrawingInput);
    RegisterViewZoomOperations();
    // Imported CAD data (the board database) draws on the same viewports.
    pxdb::SetDbPainter(&ProgramDbPainter());

    // Outline (TrueType) text takes its glyphs from the installed fonts.
    static CFreeTypeGlyphs glyphs;
    SetGlyphOutlines(&glyphs);

    RegisterFileFormats();

    // The shell answers for command names and the interactive command; the commands that exist
    // today are registered with the dispatcher.
    static CProgramShellCommands shellCommands;
    SetShellCommands(&shellCommands);
    RegisterShellCommandOperations();
    RegisterCrossProbeCommands();
    RegisterCommandOperation(1670, [](int) {
        ExportApertureList([](const std::string& path) {
            const CLayerTable* design = GetLayerTable();
            WriteRequest request;
            request.path = path;
            request.interactive = true;
            return design && FileFormats().Export("Aperture List", *design, request);
        });
    });
    // File New, Close, Save, Save As and Export Brindlex Design act on the document.
    RegisterDocumentCommands();
    RegisterMergeCommands();
    // File > Import of CAD databases; their designs open through the document.
    SetImportedDesignHost(&ProgramImportedDesignHost());
    SetImportView(&ProgramImportView());
    // The IPC-2581 reader asks which step of several to read through the program's chooser.
    SetMivvetStepChooser(ChooseIpc2581Step);
    RegisterCadImportCommands();
    RegisterOdbExportCommand();
    RegisterDxfImportCommand();
    RegisterWindowDialogCommands();
    // Query > Measure and Add Drilled Text: interactive commands of the drawing window.
    RegisterMeasureCommands();
    RegisterDrilledTextCommand();
    RegisterCoordEntryCommands();
    RegisterAddRectangleCommand();
    RegisterAddCircleCommands();
    RegisterAddArcCommands();
    RegisterAddPointCommands();
    RegisterAddVertexCommand();
    RegisterAlignLayerCommand();
    RegisterAddTestPointCommand();
    RegisterLayerCompareCommand();
    RegisterPanelizeCommand();
    RegisterCreateBorderCommand();
    RegisterAdvancedPanelCommands();
    RegisterMergeDataCommand();
    // Design compare starts a second instance of this program on the other design.
    SetInstanceStart(&ProgramInstanceStart());
    RegisterDesignCompareCommand();
    RegisterEraseCommands();
    RegisterDeletePartsCommand();
    InstallDimensionPorts();
    RegisterRedlineCommands();
    // Rotate, scale, segment arcs, transcode, polarity, origin, array, delete vertex and segment.
    RegisterEditCommands();
    // Mirror, copy, move, clip, change NC tool and the construction lines.
    RegisterMirrorCommand();
    RegisterClipCommand();
    RegisterCopperAreaCommand();
    RegisterDavaziCommand();
    RegisterBarcodeCommand();
    RegisterFootPrintWindowCommand();
    RegisterFootPrintMergeCommand();
    RegisterLayerToPolygonsCommand();
    RegisterCleanupCommands();
    RegisterFixSilkScreenCommand();
    RegisterTeardropCommand();
    RegisterPadToolsCommands();
    RegisterStencilStepCommands();
    RegisterConstructionLineCommands();
    RegisterHoleChartCommands();
    RegisterCouponCommands();
    RegisterNoteBalloonCommands();
    RegisterTransferCommands();
    RegisterChangeToolCommand();
    RegisterQuickConvertCommand();
    RegisterManualStencilConvertCommand();
    RegisterConvertDrawnPadsCommand();
    RegisterAutoDrawnPadsCommand();
    RegisterNcEditCommands();
    RegisterNcPropertyCommands();
    RegisterEmbeddedPassiveCommands();
    RegisterNcToolReportCommands();
    RegisterPanelReportCommand();
    // The polygon commands.
    RegisterPolygonCommands();
    RegisterOptimizeNCCommand();
    RegisterNcGroupOrderCommand();
    RegisterEditItemCommand();
    RegisterVertexEditCommand();
    RegisterEditAddSlotCommand();
    RegisterMillPathsFromTabsCommand();
    RegisterSetupNCTabsCommand();
    RegisterMillTabCommands();
    RegisterMillTabEditCommands();
    RegisterNcOpMsgCommands();
    RegisterCreateMillPathCommand();
    RegisterAddChainCommands();
    RegisterTextCommands();
    // Redline text is the text command's block on a shadow layer.
    SetRedlineTextBlocks(&ProgramRedlineTextBlocks());
    RegisterNetlistCommands();
    RegisterIpc356ExportCommands();
    RegisterGenCADExportCommands();
    // Netlist generation labels each layer's copper in a bitmap that the view's drawing paints.
    SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
    // Copper area counts the lit pixels of the same solid drawing.
    SetCopperAreaDraw(&ViewCopperAreaDraw());
    SetDrawnPadImage(&ViewDrawnPadImage());
    AddLayerTableListener(&RedlineDCodeReleaser());
    // Items and layers ask the external nets for their filter and release them with the design.
    SetNetlist(&ExternalNetsProvider());
    // The test-point errors find their points and nets again by id.
    SetDftTestPoints(&ProgramDftTestPoints());
    // The select group and the selection filters.
    SetSelectionCommands(&ProgramSelectionCommands());
    RegisterSelectGroupCommands();
    RegisterHighlightCommand();
    RegisterQueryItemCommand();
    RegisterQueryNetCommands();
    RegisterQueryPartCommands();
    RegisterPassiveQueryCommands();
    // A cleared passive layer takes its highlight-list entries with it.
    SetEmbeddedPassives(&PassiveHighlightEntries());
    RegisterPartAssociationCommands();
    RegisterBomImportCommands();
    RegisterPartIdentificationCommands();
    RegisterSelectFootprintCommand();
    RegisterPackageIdentificationCommand();
    RegisterSelectFilterBarCommand();

    // The macro language: the store behind start-up, the Run Macro dialog, the user menu and the
    // hot keys; the shell answers its questions about the design and closes the program on EXITAPP.
    static CMacroLibrary macroLibrary;
    SetMacroLibrary(&macroLibrary);
    SetMacroShell(&ProgramMacroShell());
    // FOOTPRINTID takes its window's pads through the select filter Select Footprint sets up.
    SetMacroSelectFilter(&SelectFootprintMacroFilter());
    // Design services (Purge) record their commands through the shell's macro recorder.
    static CProgramMacroCommands macroCommands;
    SetMacroCommands(&macroCommands);

    // Undo and Redo: the dialogs of the Edit menu, and the hot keys U, Shift+U and Ctrl+U.
    RegisterCommandOperation(1640, [](int) {
        if (RunUndoDialog(false))
            AutoRedraw();
    });
    RegisterCommandOperation(1565, [](int) {
        if (RunUndoDialog(true))
            AutoRedraw();
    });
    RegisterHotKeyOperation(44, [] {
        UndoLast(true);
        return 1;
    });
    RegisterHotKeyOperation(30, [] {
        RedoNext(true);
        return 1;
    });
    RegisterHotKeyOperation(45, [] {
        UndoAll();
        return 1;
    });
}

}  // namespace

void InstallProgramPorts()
{
    static std::once_flag once;
    std::call_once(once, InstallAll);
}

void InstallWindowPorts(const CWindowPorts& ports)
{
    SetViewHost(ports.viewHost);
    SetStatusBar(ports.statusBar);
    SetWindowSide(ports.windowSide);
    SetUiPort(ports.dialogs);
    SetWindowDialogs(ports.commandDialogs);
    SetMacroShell(ports.macroShell ? ports.macroShell : &ProgramMacroShell());
    SetViewTabFrame(ports.viewTabFrame);
    SetFrameToolbars(ports.frameToolbars);
    SetLineListEditorView(ports.lineListEditor);
    SetSelectFilterViews(ports.selectFilterViews);
    SetCustomApPickerView(ports.customApPicker);
    SetSelectToolTableView(ports.selectToolTable);
    SetToolMapDialog(ports.toolMap);
    SetNetlistDialogs(ports.netlistDialogs);
    SetBomImportDialogs(ports.bomImportDialogs);
    SetCentroidImportDialogs(ports.centroidImportDialogs);
    SetPartCompareDialogs(ports.partCompareDialogs);
    SetCentroidDataWindow(ports.centroidDataWindow);
    SetIpcExportDialogs(ports.ipcExportDialogs);
    SetStepChoiceWindow(ports.stepChoice);
    SetUserInput(ports.userInput);
    SetNavigatorUpdates(ports.navigator);
    SetFootPrintLibraryWindowView(ports.footprintLibrary);
    SetPasteSetByPitchWindow(ports.pasteSetByPitch);
    SetImportStepWindow(ports.importStep);
    SetPasteGapWindows(ports.pasteGapWindows);
    SetPasteCustomCornersWindow(ports.pasteCustomCorners);
    SetPasteCopyShapeSetWindow(ports.pasteCopyShapeSet);
    SetPasteShapeSetupWindow(ports.pasteShapeSetup);
    SetPreviewDialogsView(ports.previewDialogs);
    SetFootPrintLoadConflictWindow(ports.footprintLoadConflict);
    SetQuickConvertWindow(ports.quickConvert);
    SetStencilShapesWindow(ports.stencilShapes);
    SetAutoStencilConvertWindow(ports.autoStencilConvert);
    SetDpConvertWindow(ports.dpConvert);
    SetAutoDrawToFlashWindow(ports.autoDrawToFlash);
    SetDeviceInfoWindow(ports.deviceInfo);
    SetDeviceChoiceWindows(ports.deviceChoices);
    SetPartInfoWindow(ports.partInfo);
    SetCrossProbeWindow(ports.crossProbe);
    SetFootprintInfoWindow(ports.footprintInfo);
    InstallMacroDebugPause(ports.macroDebugPause);
    InstallMacroFormPort(ports.macroForms);
    SetPartStepDialog(ports.partStepDialog);
    SetShapeSetConflictWindow(ports.shapeSetConflictDialog);
    SetNewStencilShapeWindow(ports.newStencilShapeDialog);
    if (ports.stepTableDialog)
        SetStepTableDialog(ports.stepTableDialog);
    if (ports.stepAreaSettingsDialog)
        SetStepAreaSettingsDialog(ports.stepAreaSettingsDialog);
    if (ports.stepOutlineDialog)
        SetStepOutlineDialog(ports.stepOutlineDialog);
    if (ports.steppedStencilExportDialog)
        SetSteppedStencilExportDialog(ports.steppedStencilExportDialog);
    SetFootPrintMergeDialog(ports.footprintMerge);
    SetFootPrintWindowMergeRunner(ports.footprintMerge);
    if (ports.logView)
        AttachLogView(ports.logView);
    else
        DetachLogView();
}
