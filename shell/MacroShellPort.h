#pragma once
// The shell's side of the macro language: the open design, saving and closing the program, the
// picks, and the desktop as far as the program has one without a window (no printers, images
// checked and logged, no screen to copy). The window's own provider may override the desktop.

#include "macro/MacroShell.h"

class CProgramMacroShell : public IMacroShell {
public:
    std::string DesignPath() override;
    bool SaveDesign() override;
    MacroSaveAs SaveDesignAs(const std::string& path) override;
    // Marks the program as closing (IsAppClosing); the program's main loop ends on it.
    void CloseApplication() override;
    void RefreshAfterRun() override;
    // With a drawing window, a design and the program's user input the pick is made there, the
    // macro waiting in the command wait loop: a left click (or a typed coordinate) per point,
    // Escape or a right click cancels, and the two clicks of a window closer than 500 ms count as
    // one. Otherwise the coordinates are typed into
    // the UI port's string dialog ("x, y" in the design's units, from the origin); a cancel, or a
    // headless run without a scripted answer, gives nothing.
    std::optional<TPt<int>> PickPoint(const std::string& prompt) override;
    std::optional<TRct<int>> PickWindow(const std::string& prompt) override;
    // No report printer is known: the list is empty.
    std::optional<std::vector<std::string>> PrinterNames() override;
    // Without a window the image is only checked (a readable PNG, JPEG, GIF, BMP or TIFF file)
    // and logged; no time is spent waiting.
    bool DisplayImage(const std::string& path, double seconds) override;
    // Without a window there is no screen to copy: logged, the clipboard is left as it is.
    bool CopyViewToClipboard() override;
    // The view's print command (1911) when the window has installed it; without the window nothing
    // is printed, with a warning in the log.
    bool PrintDesign() override;
    // The Merge Gerber and Import NC steps into the layer (shell/ImportCommands.h).
    bool ImportFile(int kind, const std::string& path, int layer) override;
    bool ImportIpc2581(const std::string& path, const std::string& step) override;
    bool ExportIpc356(tagNETLIST_SETTINGS& settings, int command) override;
    std::vector<std::string> Ipc2581Steps(const std::string& path) override;
    // The shell's export runs (shell/PlotCommands.h).
    bool ExportIpcD350(const std::string& path) override;
    int ImportApertureList(const std::string& path, int converter) override;
    bool ExportNcLayer(const CNcExportRequest& request, int layer) override;
    bool ExportIpc2581(const tagIPC2581MACROEXPORT& prepared) override;
    bool ExportBitmap() override;
    bool SpreadVisibleLayers() override;
    void RefreshHoleCharts() override;
    void Panelize(const TRct<int>& window) override;
    void FlattenPanel() override;
    void SetMergeDataMode(int mode) override;
    bool PlotHpgl() override;
    bool PlotPostScript() override;
    void NoteWriteFailed() override;
    bool LoadDrcRuleFile(const std::string& path) override;
    bool ExportGerberLayer(const std::string& path, int layer) override;
    bool ExportDpfLayer(const std::string& path, int layer) override;
    bool ExportDxf() override;
    int ShowUnusedLayers(bool show) override;
    bool SelectGroupCommand(int mode) override;
    bool WriteApertureReport() override;
    bool WriteToolUseReport(int reportType) override;
    bool ScaleLayers() override;
    bool UnsegmentArcs() override;
    bool ImportDxf() override;
    std::string ResolveOdbJob(const std::string& path, std::string& unpacked) override;
    std::vector<std::string> OdbSteps(const std::string& jobFolder) override;
    bool ImportOdb(const std::string& jobFolder, const std::string& step, int dataLevel, bool assignNets) override;
    void DeleteOdbFolder(const std::string& folder) override;
    void ZoomViewTo(const TRct<int>& window) override;
    void ChangeView(MacroViewAction action) override;
    void SaveViewSlot(int slot) override;
    void RecallViewSlot(int slot) override;
    bool AddViewTab(const tagMACVIEWTAB& tab) override;
    MacroOpen OpenDesign(const std::string& path) override;
    bool NewDesign(bool discard) override;
    std::vector<std::string> ViewTabNames() override;
    bool RemoveViewTab(const std::string& name) override;
    void RemoveAllViewTabs() override;
    bool SelectViewTab(const std::string& name) override;
    void SelectViewTabAt(int position) override;
    // The command's registered operation, run without the dispatcher's dialogs, with a design open;
    // true when it left an interactive command running.
    void ResetPasteReportSettings() override;
    std::string SetPasteReportSetting(bool print, const std::string& keyword, std::string_view args) override;
    bool RunPasteReport(bool print) override;
    void ResetClipSettings() override;
    bool SetClipShape(const std::string& text) override;
    void SetClipOutside(bool outside) override;
    void SetClipDiameter(int diameter) override;
    void ClearDestinationLayers() override;
    void AddDestinationLayer(int layer) override;
    void SetSlotSize(bool depth, int size) override;
    void SetChangeToolsTool(int tool) override;
    int HighlightByDcode() override;
    int ExpandCustoms() override;
    void SetMillCompensationSide(const std::string& text) override;
    void SaveTextSettings(const std::string& group) override;
    void SetRectangleCornerRadius(int radius) override;
    void SetEditSetting(MacroEditSetting setting, int value) override;
    void SetMoveDestination(int layer) override;
    int MoveDestinationLayer() override;
    bool StartInteractiveCommand(int command) override;
    // Points go to the command as typed points (exact, no grid snap), keys as key presses of their
    // upper-case character. Without entries the command is left to the user: the macro waits in
    // the command wait loop until it has ended; without a window and user input nobody can work
    // it and it ends at once.
    void FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries) override;

    // --- Dimensions and hole charts
    void SetDimensionDigits(int digits) override;
    void SetDimensionUnitText(bool metric, const std::string& text) override;
    bool OrdinateBaseSet() override;
    bool IsPanelDesign() override;
    tagMACHOLECHART HoleChartDefaults() override;
    std::optional<tagMACHOLECHARTPLACED> AddHoleChart(const tagMACHOLECHART& chart, int mode,
                                                      const TPt<int>& at) override;
    // ---- Settings recorder
    int ChangeToolsTool() override;
    int EditSetting(MacroEditSetting setting) override;
    bool ClipOutside() override;
    int ClipShape() override;
    int ClipDiameter() override;
    std::vector<int> DestinationLayers() override;
    int MillCompensationSide() override;

private:
    std::optional<std::vector<TPt<int>>> PickOnDrawing(const std::string& prompt, size_t wanted, bool& picked);

public:
    // RUNUID family.
    bool ClipToBorderPolygons(bool outside, int size, int borderLayer, int clipLayer, int minSize,
                              std::string& text) override;
};

// Whether the file starts like an image the program can show (PNG, JPEG, GIF, BMP or TIFF).
bool IsImageFile(const std::string& path);
