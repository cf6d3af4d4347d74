/*
 * Turns a finished NC export into macro blocks. RecordNcExport visits the layers in table order,
 * works out each NC layer's output path from the same options the export used, and lets the file's
 * time on disk decide whether it was written. The format block goes in once, ahead of the first
 * layer block.
 */
#include "shell/NcExportRecord.h"

#include <string>
#include <system_error>

#include "appsvc/Env.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kKeywordExportNc = 0xB051;

std::string YesNo(bool on) { return on ? "$$YES" : "$$NO"; }

}  // namespace

void RecordNcExport(CLayerTable& design, const tagNCEXPORTOPTIONS& options, std::filesystem::file_time_type started)
{
    if (!IsMacroRecordingActive())
        return;
    bool formatWritten = false;
    // Layer numbers count from 0 here and from 1 in the macro, so layer 0 is recorded as "1".
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!layer || !layer->IsNCLayer())
            continue;
        const std::string path = NcOutputPath(*layer, options);
        std::error_code ec;
        // A file left by an earlier run is older than `started` and is passed over. If the time
        // can't be read, `ec` is set and the layer is skipped too.
        if (!std::filesystem::exists(path, ec) || std::filesystem::last_write_time(path, ec) < started || ec)
            continue;
        // Written only once a layer qualifies, so an export that wrote no file records nothing at
        // all.
        if (!formatWritten)
            RecordMacroFormatBlock("Drill", EnvFormats().Output(kFormatKindDrill), "EXPORTFORMAT");
        formatWritten = true;
        // The interactive export orders nothing: the replay must not either.
        RecordMacroGoBlock(kKeywordExportNc, {{"OutFile", MacroQuoted(path), false},
                                              {"Layer", std::to_string(n + 1), false},
                                              {"Method", "-1", false},
                                              {"DrillData", YesNo(options.drillData), false},
                                              {"MillData", YesNo(options.millData), false},
                                              {"UseStepRepeat", YesNo(options.stepAndRepeat), false},
                                              {"SegmentArcs", YesNo(options.segmentArcs), false},
                                              {"OverrideToolPage", YesNo(options.overrideToolDiameter), false},
                                              {"RenumberTools", YesNo(options.renumberTools), false},
                                              {"StartTool", std::to_string(options.startNumber), false},
                                              {"ExportUnusedTools", YesNo(options.exportUnusedTools), false}});
    }
}
