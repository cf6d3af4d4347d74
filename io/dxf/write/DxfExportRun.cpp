// The DXF export run: the passes (one file, or one per layer), each file written into a temporary
// file beside the target and renamed over it only when every write succeeded, then the report.
#include "io/dxf/write/DxfExportRun.h"

#include <stdio.h>

#include <cstdio>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "io/dxf/write/DxfExport.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/dxf/DxfFile.h"
#include "model/DbItem.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kDxfRunCaption = "Export DXF";

// The file module's stream writes into the atomic file; a refused write (0 bytes taken, never a
// negative count) sets the stream's error.
ssize_t DxfAtomicWrite(void* cookie, const char* data, size_t size)
{
    // All or nothing: the stream hears either the full size or 0, never a part. WriteFile later
    // reads the cause of a refusal from target.Error().
    return static_cast<CAtomicFile*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : 0;
}

// Closing the stream leaves the atomic file open, because WriteFile still has to choose between
// Commit and Discard after it.
int DxfAtomicClose(void*) { return 0; }

// Never returns: the exception passes through WriteFile and Run to the catch in ExportDxfFile. An
// empty reason drops the line break too, and a long text is cut to the buffer.
[[noreturn]] void DxfWriteFailed(const std::string& path, const std::string& why)
{
    char reason[EXCEPTION_REASON_SIZE];
    std::snprintf(reason, sizeof reason, "Can't write to %s%s%s", path.c_str(), why.empty() ? "" : "\n",
                  why.c_str());
    throw CCommandAbortException(reason, "Error", MSGICON_STOP, LOG_ERROR);
}

void DxfRunMessage(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, kDxfRunCaption, text); }

}  // namespace

std::string DxfLayerFilePath(const std::string& outputFile, int layer)
{
    // A dot counts only inside the file name. For /a.b/board the last dot lies before nameStart,
    // so the whole path is the base and layer 0 gives /a.b/board1.dxf.
    const size_t slash = outputFile.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = outputFile.find_last_of('.');
    const std::string base =
        dot == std::string::npos || dot < nameStart ? outputFile : outputFile.substr(0, dot);
    return base + std::to_string(layer + 1) + ".dxf";
}

// Works on firstLayer to lastLayer, so both must be set first. A polygon counts twice: three lines
// and two polygons make 7. Run also uses the total to find out whether there is anything to
// export.
int64_t CDXFExport::CountItems()
{
    itemCounter = 0;
    itemTotal = 0;
    for (int n = firstLayer; n <= lastLayer; ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || !IsLayerExported(n) || !layer->HasStorage())
            continue;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CDbItem* item = LiveLayerItem(*layer, k);
            if (!item)
                continue;
            itemTotal += item->GetType() == ITEM_POLY ? 2 : 1;
        }
    }
    return itemTotal;
}

// Expects outputPath, firstLayer and lastLayer to be set. A target that can't be opened gives a
// message or log line and false; later failures throw instead.
bool CDXFExport::WriteFile(bool interactive)
{
    CAtomicFile target;
    if (!target.Open(ToDiskPath(outputPath))) {
        const std::string text = "Could not open '" + outputPath + "'";
        if (interactive)
            DxfRunMessage(text);
        else
            AddLogLine(text + ": " + target.Error(), LOG_ERROR);
        return false;
    }
    // The zeroed hooks for reading and seeking stay null, so the stream can only be written from
    // front to back.
    cookie_io_functions_t io{};
    io.write = DxfAtomicWrite;
    io.close = DxfAtomicClose;
    // The stream keeps a pointer to the local target, so it must be closed before this method is
    // left.
    std::FILE* stream = fopencookie(&target, "w", io);
    tagDXFFILE* opened = stream ? DxfOpenStream(stream, DXF_WRITE | DXF_ASCII) : nullptr;
    if (!opened) {
        if (stream)
            std::fclose(stream);
        target.Discard();
        DxfWriteFailed(outputPath, "Out of memory.");
    }
    try {
        // The order matters: block names are collected before they get handles, and both exist
        // before the tables, where WriteBlockRecordTable walks the two lists in step.
        BeginFile(opened, firstLayer, lastLayer);
        CountItems();  // the progress bar's total; a new file starts from none
        CollectUsedDCodes();
        CollectUsedTools();
        CollectBlockNames();
        AssignBlockHandles();
        WriteHeaderSection();
        WriteClassesSection();
        WriteTablesSection();
        WriteBlocksSection();
        WriteEntitiesSection();
        WriteObjectsSection();
    } catch (...) {
        // The result is ignored here, since the exception already under way is the one to report.
        EndFile();
        target.Discard();
        throw;
    }
    // A failed write may show up only when the stream ends, so the target is not replaced before
    // this check.
    if (!EndFile()) {
        target.Discard();
        DxfWriteFailed(outputPath, target.Error().empty() ? "Disk Full?" : target.Error());
    }
    if (!target.Commit())
        DxfWriteFailed(outputPath, target.Error());
    return true;
}

// In per-layer mode a layer without items gets no file. The first file that can't be opened ends
// the run without a report, while files already committed for earlier layers stay.
bool CDXFExport::Run(bool interactive)
{
    reportPath = settings.ReportFile;
    oneFilePerLayer = settings.OneFilePerLayer != 0;
    visibleLayersOnly = settings.VisibleLayersOnly != 0;
    const int count = design.GetCount();
    if (oneFilePerLayer) {
        for (int n = 0; n < count; ++n) {
            firstLayer = lastLayer = n;
            outputPath = DxfLayerFilePath(settings.OutputFile, n);
            if (CountItems() == 0)
                continue;
            if (!WriteFile(interactive))
                return false;
        }
    } else {
        firstLayer = 0;
        // A design without layers gives -1 here; the loops over the range then do nothing and the
        // count of 0 leads to the message.
        lastLayer = count - 1;
        outputPath = settings.OutputFile;
        if (CountItems() == 0) {
            DxfRunMessage("No items to export.");
            return true;
        }
        if (!WriteFile(interactive))
            return false;
    }
    const bool reported = WriteReport();
    // WriteReport also returns true when no report is wanted, hence the separate test of the path.
    // A running macro is not held up by the question.
    if (reported && !reportPath.empty() && GetDesignEnv().MacroRunning == 0 &&
        ShowMessage(MsgYesNo | MsgIconQuestion, kDxfRunCaption, "View Export DXF Report?") == IdYes)
        ViewTextFile(kDxfRunCaption, reportPath, false);
    SetPrompt(nullptr, nullptr);
    return reported;
}

std::string CDXFExport::ReportText() const
{
    const std::string dashes(79, '-');
    std::string text = dashes + "\n";
    text += "  Pradelix(tm) Export DXF Info\n";
    text += "  " + GetDesignEnv().DesignName + ":" + outputPath + " - " +
        FormatCurrentTime("%a %b %e %H:%M:%S %Y") + "\n";
    text += dashes + "\n";
    // Counts of zero leave no line in the report.
    auto line = [&text](const char* label, long value) {
        if (value == 0)
            return;
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s%ld\n", label, value);
        text += buffer;
    };
    line("Number of layers:         ", counts.layers);
    line("Number of flash inserts:  ", counts.flashInserts);
    line("Number of lines:          ", counts.lines);
    line("Number of arcs:           ", counts.arcs);
    line("Number of polygons:       ", counts.polygons);
    line("Number of blocks:         ", counts.blocks);
    return text;
}

bool CDXFExport::WriteReport()
{
    // No report path means no report is wanted, which counts as success.
    if (reportPath.empty())
        return true;
    std::string error;
    if (!WriteFileAtomically(ToDiskPath(reportPath), ReportText(), &error)) {
        DxfRunMessage("Could not open '" + reportPath + "'");
        AddLogLine("Export DXF: the report " + reportPath + " was not written: " + error, LOG_ERROR);
        return false;
    }
    return true;
}

// An exception leaves result false and makes clean false, so success needs a run that both
// finished and returned true.
bool ExportDxfFile(const CLayerTable& design, const tagDXF_EXPORT& settings, bool interactive)
{
    bool result = false;
    const bool clean = RunWithStandardCatch(kDxfRunCaption, [&] {
        CDXFExport run(design, settings);
        result = run.Run(interactive);
    });
    if (!clean) {
        // The entities' progress bar and busy state end with the run, whatever stopped it.
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    return clean && result;
}
