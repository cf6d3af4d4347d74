#pragma once
// The composition root: the one place that installs the ports lower libraries declare, once,
// at start-up. The program calls it before it opens a design; tests that need the program's
// real wiring call it too. Installed ports are wiring: a session reset leaves them alone.

// Installs every port that has a provider. Calling it again changes nothing.
void InstallProgramPorts();

#include <string>
#include <vector>

class CFootPrintMergeSession;
struct CStepExportSettings;
class IViewHost;
class ILogListControl;
class IStatusBar;
class IWindowSide;
class IUiPort;
class IWindowDialogs;
class IMacroShell;
class IViewTabFrame;
class IFrameToolbars;
class ILineListEditorView;
class INetlistDialogs;
class IBomImportDialogs;
class ICentroidImportDialogs;
class IPartCompareDialogs;
class ICentroidDataWindow;
class IIpcExportDialogs;
class ISelectFilterViews;
class ICustomApPickerView;
class ISelectToolTableView;
class IToolMapDialog;
class IStepChoiceWindow;
class IUserInput;
class INavigatorUpdates;
class IFootPrintLibraryWindowView;
class IPasteSetByPitchWindow;
class IImportStepWindow;
class IPasteGapWindows;
class IPasteCustomCornersWindow;
class IPasteCopyShapeSetWindow;
class IPasteShapeSetupWindow;
class IPreviewDialogsView;
class IFootPrintLoadConflictWindow;
class IQuickConvertWindow;
class IStencilShapesWindow;
class IAutoStencilConvertWindow;
class IDpConvertWindow;
class IAutoDrawToFlashWindow;
class IDeviceInfoWindow;
class IDeviceChoiceWindows;
class IPartInfoWindow;
class ICrossProbeWindow;
class IFootprintInfoWindow;
class IMacroDebugPause;
class IMacroFormPort;
class CLayerTable;
struct CPartStepDialogModel;
class CShapeSetConflictDialog;
class CNewStencilShapeDialog;
struct CST_Data;
struct CStepAreaSettings;
struct CStepOutlineSettings;
// The ports the program's window provides, installed when the window exists: the drawing windows'
// host, the log view, the status bar, the window side and, when someone can answer them, its
// dialogs and its side of the macro language (picks in its loop, printers, image popup, clipboard).
// Null members uninstall (the window is going; without dialogs the headless port answers, without
// the macro side the shell's own answers; without the line-list editor the headless one).
struct CWindowPorts {
    IViewHost* viewHost = nullptr;
    ILogListControl* logView = nullptr;
    IStatusBar* statusBar = nullptr;
    IWindowSide* windowSide = nullptr;
    IUiPort* dialogs = nullptr;
    IWindowDialogs* commandDialogs = nullptr;  // the commands' own dialogs (File > Export > NC ...)
    IMacroShell* macroShell = nullptr;
    IViewTabFrame* viewTabFrame = nullptr;  // makes the tabs of a loaded view-tab file
    IFrameToolbars* frameToolbars = nullptr;  // the tool bars Import Settings moves
    ILineListEditorView* lineListEditor = nullptr;
    ISelectFilterViews* selectFilterViews = nullptr;  // the select filter dialog
    ICustomApPickerView* customApPicker = nullptr;  // "Select Custom Aperture"
    ISelectToolTableView* selectToolTable = nullptr;  // "Select Tool Table"
    IToolMapDialog* toolMap = nullptr;  // "NC Tool Mapping"
    INetlistDialogs* netlistDialogs = nullptr;  // generation, save, net types, AOT export
    IBomImportDialogs* bomImportDialogs = nullptr;  // "Import BOM File" and "Import BOM Results"
    ICentroidImportDialogs* centroidImportDialogs = nullptr;  // "Use Centroid File"
    IPartCompareDialogs* partCompareDialogs = nullptr;  // "BOM Comparison", "Centroid Comparison"
    ICentroidDataWindow* centroidDataWindow = nullptr;  // "Part Centroid Information"
    IIpcExportDialogs* ipcExportDialogs = nullptr;  // IPC-D-356 export options
    IStepChoiceWindow* stepChoice = nullptr;  // "Choose Step" of the ODB++ and IPC-2581 imports
    IUserInput* userInput = nullptr;  // the window's input queue for the local message loops
    INavigatorUpdates* navigator = nullptr;  // the navigator bar's update operations
    IFootPrintLibraryWindowView* footprintLibrary = nullptr;  // "Footprint Library"
    IPasteSetByPitchWindow* pasteSetByPitch = nullptr;  // the Paste page's "Set Paste Shape by Pitch"
    IImportStepWindow* importStep = nullptr;  // the Step page's "Import Step Area"
    IPasteGapWindows* pasteGapWindows = nullptr;  // the Paste page's fixed gap and "Compute Justification"
    IPasteCustomCornersWindow* pasteCustomCorners = nullptr;  // the Paste page's "Custom Corners..."
    IPasteCopyShapeSetWindow* pasteCopyShapeSet = nullptr;  // the Paste page's "Copy Shape Set"
    IPasteShapeSetupWindow* pasteShapeSetup = nullptr;  // the Paste page's "Stencil Shape Delete/Rename"
    IPreviewDialogsView* previewDialogs = nullptr;  // "Color Settings" and "FootPrint Notes"
    IFootPrintLoadConflictWindow* footprintLoadConflict = nullptr;  // "Footprint Library Load Conflict Resolution"
    IQuickConvertWindow* quickConvert = nullptr;  // "Stencil Quick Convert"
    IStencilShapesWindow* stencilShapes = nullptr;  // "Stencil Shapes Setup" as the manual conversion's picker
    IAutoStencilConvertWindow* autoStencilConvert = nullptr;  // "Automatic Stencil Conversion"
    IDpConvertWindow* dpConvert = nullptr;  // "Convert Drawn Pads"
    IAutoDrawToFlashWindow* autoDrawToFlash = nullptr;  // "Automatic Drawn Pad Conversion"
    IDeviceInfoWindow* deviceInfo = nullptr;  // "Device Information"
    IDeviceChoiceWindows* deviceChoices = nullptr;  // "Select Device" and "Device Replacement"
    IPartInfoWindow* partInfo = nullptr;  // "Part Information"
    ICrossProbeWindow* crossProbe = nullptr;  // the cross-probe poll's timer and "Map CAD to CAM Layers"
    IFootprintInfoWindow* footprintInfo = nullptr;  // "Footprint Information"
    IMacroDebugPause* macroDebugPause = nullptr;  // the macro developer's wait at a line in step mode
    IMacroFormPort* macroForms = nullptr;  // the forms macros show (headless: scripted answers)
    bool (*partStepDialog)(CPartStepDialogModel&, const CLayerTable&) = nullptr;  // "Part Step Generation"
    bool (*stepTableDialog)(std::vector<CST_Data>&) = nullptr;  // "Stencil Step Thickness Setup"
    bool (*stepAreaSettingsDialog)(CStepAreaSettings&) = nullptr;  // "Step Area Definition"
    bool (*stepOutlineDialog)(CStepOutlineSettings&) = nullptr;  // "Step Outlines"
    bool (*shapeSetConflictDialog)(CShapeSetConflictDialog&) = nullptr;  // "Stencil Shape Set Name Conflict"
    bool (*newStencilShapeDialog)(CNewStencilShapeDialog&) = nullptr;  // "New Stencil Shape"
    // "Export Stencil Gerber Files": copies of the export settings and steps, and the folder.
    bool (*steppedStencilExportDialog)(CStepExportSettings&, std::vector<CST_Data>&, std::string&) = nullptr;
    bool (*footprintMerge)(CFootPrintMergeSession&) = nullptr;  // "Footprint Library Merge"
};
void InstallWindowPorts(const CWindowPorts& ports);
