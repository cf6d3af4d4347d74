/*
 * Registers the export commands for IPC-D-350, HP-GL, PostScript and bitmap files and the layer
 * spread, and holds the runs that use stored settings without a dialog. The commands start from
 * PlotDesign, which yields null unless a design is open. Files are written by the format registry,
 * reached through WritePlot for the two plot kinds. The interactive commands ask first, then
 * record their macro line or block where they have one, then redraw the view where it may have
 * changed.
 */
#include "shell/PlotCommands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/ViewCoords.h"
#include "io/FormatRegistry.h"
#include "io/export/LayerSpread.h"
#include "io/export/image/BitmapLayout.h"
#include "io/FormatOptions.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "io/export/plot/PlotDialogs.h"
#include "io/export/ui/BitmapExport.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdExportHpgl = 1720;
constexpr int kCmdExportIpcD350 = 1730;
constexpr int kCmdExportPostScript = 1750;
constexpr int kCmdExportBitmap = 1759;
constexpr int kCmdLayerSpread = 2390;
constexpr int kMacroKeywordSpread = 0xB037;
constexpr int kMacroKeywordPlotHpgl = 0xB016;
constexpr int kMacroKeywordPlotPs = 0xB017;

CLayerTable* PlotDesign()
{
    CLayerTable* design = GetLayerTable();
    return design && IsDesignOpen() ? design : nullptr;
}

// The plot files through the program's writer of the kind. A plot without a file name is refused
// by the plot itself, in the words it has always used, not by the registry.
bool WritePlot(bool postScript, const CLayerTable& design, const WriteRequest& request)
{
    const char* name = postScript ? "PostScript" : "HPGL";
    // The registry's Export is used only with a file name; an empty one goes straight to the
    // writer. A kind with no registered writer gives false in that case.
    if (!request.path.empty())
        return FileFormats().Export(name, design, request);
    IFormatWriter* writer = FileFormats().FindWriter(name);
    return writer && writer->Write(design, request);
}

bool ShowPlotDialog(CPlotDialogModel& dialog, bool postScript)
{
    IWindowDialogs* dialogs = WindowDialogs();
    // A missing dialog host counts as a cancelled dialog.
    if (!dialogs)
        return false;
    return postScript ? dialogs->ShowExportPostScript(dialog) : dialogs->ShowExportHpgl(dialog);
}

// The film box in the view, then every cell as a hollow white rectangle on the picture.
class CViewSpreadPreview final : public ISpreadPreview {
public:
    void ShowSpreadCells(const std::vector<TRct<int>>& cells) override
    {
        // The view is fitted and redrawn before anything is outlined. The coordinates read below
        // must belong to the new scale, and the cells go straight onto the window's port, where a
        // later redraw would paint over them.
        SetViewToFilmBox();
        NewScale();
        AutoRedrawView(false);
        CDrawPort* port = ViewHost().WindowPort(CurrentViewWindow());
        if (!port)
            return;
        const tagVIEWCOORDS view = CurrentViewCoords();
        port->SetPen(DrawPen{0xFFFFFF, 1, false});
        // Hollow, so that the picture inside the cells stays visible.
        DrawBrush hollow;
        hollow.style = BrushHollow;
        port->SetBrush(hollow);
        // SetRop returns the mode it replaces, which is put back after the last cell.
        const int rop = port->SetRop(RopCopyPen);
        for (const TRct<int>& cell : cells) {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            DbToScreen(view, cell.x1, cell.y1, x1, y1, true, false);
            DbToScreen(view, cell.x2, cell.y2, x2, y2, true, false);
            // Design and screen axes may run in opposite directions, so the corners are sorted.
            // Screen points (10, 400) and (60, 300) give the rectangle 10, 300, 60, 400.
            port->Rectangle(CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
        }
        port->SetRop(rop);
    }
};

}  // namespace

ISpreadPreview& ViewSpreadPreview()
{
    // One object serves each caller; it holds no data, so sharing it carries nothing from one
    // preview to the next.
    static CViewSpreadPreview preview;
    return preview;
}

std::string ProposedIpcD350Name(const std::string& designPath, const std::string& extension)
{
    std::string folder, fileName;
    SplitFileName(designPath, &folder, &fileName);
    // Only the last dot counts: with the extension ipc, board.v2.pcb becomes board.v2.ipc, and a
    // plain board becomes board.ipc. The folder is split off and not used.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return fileName + "." + extension;
    return fileName.substr(0, dot + 1) + extension;
}

bool ExportIpcD350ToFile(const std::string& path)
{
    CLayerTable* design = PlotDesign();
    if (!design)
        return false;
    // No file name is refused as the file it cannot open, in the writer's words.
    if (path.empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open " + path);
        return false;
    }
    SetPrompt("Export IPC-D-350", ("exporting " + path).c_str());
    WriteRequest request;
    request.path = path;
    // The result is kept in a variable so that the prompt can be cleared after success and failure
    // alike.
    const bool ok = FileFormats().Export("IPC-D-350", *design, request);
    SetPrompt(nullptr, nullptr);
    return ok;
}

bool ExportBitmapWithStoredSettings()
{
    CLayerTable* design = PlotDesign();
    if (!design)
        return false;
    // The bands moved the view's limits: fit it again, also after a macro's stop.
    struct RefitView {
        ~RefitView()
        {
            // Runs as the function is left, after the export has finished, since the object is
            // created before it. The scale is worked out first because the redraw uses it.
            NewScale();
            AutoRedraw();
        }
    } refit;
    const tagBITMAPSETTINGS settings = tagBITMAPSETTINGS::Load();
    // The request carries only the address of these options, so they must live until Export
    // returns.
    const TFormatOptions<tagBITMAPSETTINGS> options(settings);
    return FileFormats().Export("Bitmap", *design, WriteRequest{BitmapExportPath(settings), {}, &options, false});
}

bool PlotHpglWithStoredSettings()
{
    CLayerTable* design = PlotDesign();
    // The file name comes from the design's HPGL settings. It may be empty, in which case
    // WritePlot leaves the refusal to the writer.
    const std::string& path = GetDesignEnv().Plots[kPlotHpgl].OutFile;
    return design && WritePlot(false, *design, WriteRequest{path, {}, nullptr, false});
}

bool PlotPostScriptWithStoredSettings()
{
    CLayerTable* design = PlotDesign();
    const std::string& path = GetDesignEnv().Plots[kPlotPostScript].OutFile;
    return design && WritePlot(true, *design, WriteRequest{path, {}, nullptr, false});
}

void RegisterPlotCommands()
{
    RegisterCommandOperation(kCmdExportIpcD350, [](int) {
        if (!PlotDesign())
            return;
        // The whole extension list filters the file dialog, while its first entry alone completes
        // the proposed name.
        const std::string extensions = GetDesignEnv().Extensions.Lists[static_cast<size_t>(kExtIpc350)];
        const std::string extension = FirstListItem(extensions);
        const std::optional<std::string> path =
            RunFileDialog("Export IPC-D-350", ".", BuildFileFilter("IPC-D-350 Files", extensions),
                          ProposedIpcD350Name(GetDesignPath(), extension), extensions, kFileDialogSave);
        if (!path || IsRecordingOnly())
            return;
        // Recorded before the export runs, so the line is in the macro even when the file could
        // not be written.
        RecordMacroLine("EXPORTIPCD350", MacroQuoted(*path));
        ExportIpcD350ToFile(*path);
    });
    // The flag is captured by value because the command runs long after this loop has ended.
    for (const bool postScript : {false, true})
        RegisterCommandOperation(postScript ? kCmdExportPostScript : kCmdExportHpgl, [postScript](int) {
            CLayerTable* design = PlotDesign();
            if (!design)
                return;
            // On OK the design holds the settings the recorded block sets again.
            const auto show = [postScript](CPlotDialogModel& dialog) {
                const bool ok = ShowPlotDialog(dialog, postScript);
                // The block is recorded as soon as the dialog is accepted, whatever becomes of the
                // plot afterwards.
                if (ok && !IsRecordingOnly())
                    RecordMacroCommand(postScript ? kMacroKeywordPlotPs : kMacroKeywordPlotHpgl);
                return ok;
            };
            const auto write = [design, postScript](const WriteRequest& request) {
                return WritePlot(postScript, *design, request);
            };
            if (postScript)
                ExportPostScriptCommand(*design, show, IsRecordingOnly(), write);
            else
                ExportHpglCommand(
                    *design, show, IsRecordingOnly(),
                    [](CPlotSpreadModel& layout) {
                        // HP-GL alone gets this second dialog for the spread layout. With no
                        // dialog host the answer is Cancel.
                        IWindowDialogs* dialogs = WindowDialogs();
                        return dialogs ? dialogs->ShowPlotSpread(layout) : PlotSpreadEnd::Cancel;
                    },
                    write);
            // Redraws after a cancelled dialog as well as after a plot.
            AutoRedraw();
        });
    RegisterCommandOperation(kCmdLayerSpread, [](int) {
        CLayerTable* design = PlotDesign();
        IWindowDialogs* dialogs = WindowDialogs();
        if (!design || !dialogs)
            return;
        CLayerSpreadDialogModel settings(*design, GetDesignEnv().LayerSpread);
        if (!dialogs->ShowLayerSpread(settings) || IsRecordingOnly())
            return;
        // The spread needs two answers: the settings, then the layers. Cancelling the chooser or
        // choosing no layer ends the command before the design is changed.
        std::vector<std::string> chosen;
        if (!dialogs->ShowLayerSpreadChooser(SpreadChooserTexts(*design), chosen) || chosen.empty())
            return;
        // The recorded block spreads the visible layers with the same settings; every non-empty
        // layer's display settings are recorded before it.
        if (SpreadChosenLayers(*design, chosen, false)) {
            RecordLayerAttributes(kLayerShown | kLayerFlashColour | kLayerDrawColour, -1);
            RecordMacroCommand(kMacroKeywordSpread);
        }
        // Redraws even when the spread failed; only the recording depends on success.
        AutoRedraw();
    });
    RegisterCommandOperation(kCmdExportBitmap, [](int) {
        if (!PlotDesign())
            return;
        CExportBitmapModel dialog(tagBITMAPSETTINGS::Load());
        IWindowDialogs* dialogs = WindowDialogs();
        // OK has stored the settings the export reads.
        if (!dialogs || !dialogs->ShowExportBitmap(dialog) || IsRecordingOnly())
            return;
        ExportBitmapWithStoredSettings();
    });
}
