/*
 * Writes one plot file through an atomic file and repeats a layer's plot over its panel images.
 * WritePlotFile opens the file, hands the caller's callback a sink whose text goes straight to
 * that file, and commits once the callback returns. Busy state, prompt, progress and abort check
 * are shared program state, so each path has to undo what it began.
 */
#include "io/export/plot/PlotFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "appsvc/Env.h"
#include "layers/LayerDesignExtents.h"

#include "appsvc/AbortCheck.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "core/Exceptions.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

bool CAtomicPlotSink::Put(std::string_view text) { return m_file.Write(text); }

bool WritePlotFile(const std::string& outFile, const char* prompt, PlotOpenFailure openFailure,
                   const std::function<void(IPlotSink& sink, ProgressHandle progress)>& write)
{
    CAtomicFile file;
    char cannotOpen[EXCEPTION_REASON_SIZE];
    std::snprintf(cannotOpen, sizeof cannotOpen, "Can't open %s", outFile.c_str());
    BeginAbortCheck(true);
    // The log line is told before anything shows that a plot began.
    const bool opened = file.Open(ToDiskPath(outFile));
    // Only the abort check has begun here, so it is all this early return has to end.
    if (!opened && openFailure == PlotOpenFailure::LogLine) {
        ReportError(cannotOpen, -3);
        EndAbortCheck();
        return false;
    }
    const ProgressHandle progress = BeginProgress("");
    SetPrompt(prompt, "working...");
    SetBusy(true, false);
    const bool written = RunWithStandardCatch("Plottting", [&] {
        // With the warning box chosen, the open failure is thrown inside the standard catch, so it
        // is reported there and the common cleanup below still runs.
        if (!opened)
            throw CCommandAbortException(cannotOpen, "Warning", MSGICON_EXCLAMATION, 1);
        CAtomicPlotSink sink(file);
        write(sink, progress);
        // Commit comes last inside the catch, so a throw from the callback skips it and the
        // discard below drops the partial output.
        if (!file.Commit()) {
            char reason[EXCEPTION_REASON_SIZE];
            std::snprintf(reason, sizeof reason, "Can't write to %s\nDisk Full?", outFile.c_str());
            throw CCommandAbortException(reason, "Error", MSGICON_STOP, 3);
        }
    });
    if (!written)
        file.Discard();
    EndProgress(progress);
    EndAbortCheck();
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return written;
}

void PlotEveryPanelImage(const CLayer& layer, TPt<int>& origin, const std::function<void()>& plotImage)
{
    const tagPANEL* panel = GetLayerVirtualPanel(layer);
    if (!panel || panel->Rows < 1 || panel->Columns < 1) {
        plotImage();
        return;
    }
    const TPt<int> saved = origin;
    const auto shifted = [](int base, int count, int step) {
        // The product is computed in 64 bits and clamped, so a large step count cannot wrap the
        // int coordinate. With base 100, count 3 and step 50 the origin becomes 250.
        return static_cast<int>(std::clamp<long long>(base + 1LL * count * step, INT_MIN, INT_MAX));
    };
    const int rows = std::min(panel->Rows, 1000), columns = std::min(panel->Columns, 1000);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            origin = TPt<int>(shifted(saved.x, j, panel->ImageOffsetX), shifted(saved.y, i, panel->ImageOffsetY));
            plotImage();
        }
    origin = saved;
}
