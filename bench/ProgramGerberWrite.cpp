// The Gerber file through the program's own chain: `<in> <out>` opens the file as the program
// opens a file named on its command line (the reader, then what the open does to the design), and
// writes its first layer with File > Export > Gerber's writer in RS-274-X, in the file's units and
// digits, as `out`. Prints one JSON line {"opened": 0|1, "written": 0|1, "items": n, "peak_kb": k}
// (the items of the layer read, the process's peak resident size at the end); the exit code is 0
// only when both are 1. bench/gerbv_compare.py checks the written file against the original with
// it, bench/gerber_process.py times it as a whole process.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "appsvc/AbortCheck.h"
#include "bench/PeakRss.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/ProgramRun.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <in.gbr> <out.gbr>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path in = std::filesystem::absolute(argv[1]);
    const std::filesystem::path out = std::filesystem::absolute(argv[2]);
    // As a batch run starts: no window, questions take their batch answers.
    SetHeadless(true);
    InstallProgramPorts();
    SetBatchConfirmsAbort(true);
    if (!InitializeProgram()) {
        std::printf("{\"opened\": 0, \"written\": 0}\n");
        return 1;
    }
    CLayerTable* design = GetLayerTable();
    const DocumentOpen opened = design ? OpenDocument(in.string(), *design) : DocumentOpen::Failed;
    CLayer* layer = design ? design->GetLayer(0) : nullptr;
    if (opened != DocumentOpen::Opened || !layer) {
        std::printf("{\"opened\": 0, \"written\": 0}\n");
        return 1;
    }
    tagFILEFORMAT format = EnvFormats().Output(kFormatKindGerber);
    format.dialect = kDialectRS274X;
    if (layer->importFormat) {
        format.metric = layer->importFormat->metric;
        format.integerDigits = std::clamp(layer->importFormat->integerDigits, 1, 6);
        format.decimalDigits = std::clamp(layer->importFormat->decimalDigits, 0, 6);
    }
    format.zeroSuppression = kZeroLeading;
    for (int n = 0; n < design->GetCount(); ++n)
        if (CLayer* l = design->GetLayer(n))
            l->exportMark = n == 0 ? 1 : 0;
    SetLayerExportFileName(layer->ID, out.filename().string());
    std::error_code ec;
    std::filesystem::remove(out, ec);
    const bool written =
        ExportGerberLayers(*design, format, out.parent_path().string()) && std::filesystem::exists(out, ec);
    const long long items = static_cast<long long>(layer->GetSlotCount());
    // The end of a job without a window, as the program's main has it.
    EndProgramRun(true);
    std::printf("{\"opened\": 1, \"written\": %d, \"items\": %lld, \"peak_kb\": %ld}\n", written ? 1 : 0, items,
                BenchPeakRssKb());
    return written ? 0 : 1;
}
