// The native design file: any text read into a design, written, read into a second design and
// written again gives the same text. Every layer of a design read is also written as BARCO DPF
// in memory and read back by the DPF import, and the design's blocks and entities as DXF in memory
// in each of the three polygon modes.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "io/dpf/write/DpfExport.h"
#include "io/dxf/write/DxfExport.h"
#include "io/export/plot/HpglWriter.h"
#include "io/dpf/read/DpfImport.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"

namespace {

// Each non-empty layer goes through its own in-memory sink and into a new one-off design, so
// nothing read back from one layer can mix with the next or reach the table under test. The result
// is not compared: the import only has to end without a crash.
void ExportEveryLayerAsDpf(CLayerTable& table)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || layer->IsEmpty(true))
            continue;
        CStringPlotSink sink;
        try {
            CDpfWriter writer(sink, table, "fuzz.dpf", 0);
            // Any result but 1 leaves no complete text to import, so the layer is passed over. An
            // aborted command is treated the same way, and the remaining layers still get their
            // turn.
            if (writer.WriteLayer(n, true) != 1)
                continue;
        } catch (const CCommandAbortException&) {
            continue;
        }
        CApertureList apertures(true);
        CLayerTable back(&apertures);
        back.Reset(0);
        back.InitAllLayers(false);
        DpfSettings settings;
        CDpfImport run(back, *back.GetLayer(0), settings);
        (void)run.Read(sink.Text(), false);
    }
}

void ExportDesignAsDxf(CLayerTable& table)
{
    // Every mode starts with a stream and settings of its own. End caps are on for polyline and
    // vector fill and off for hatch, so both values are run.
    for (const int mode : {kDxfPolyline, kDxfHatch, kDxfVectorFill}) {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* stream = open_memstream(&buffer, &size);
        if (!stream)
            return;
        tagDXFFILE* file = DxfOpenStream(stream, DXF_WRITE | DXF_ASCII);
        if (!file) {
            // The stream is still owned here when the DXF file cannot be made from it. It is
            // closed before the free because fclose brings the buffer pointer up to date.
            std::fclose(stream);
            std::free(buffer);
            return;
        }
        tagDXF_EXPORT settings;
        settings.PolygonMode = mode;
        settings.EndCaps = mode != kDxfHatch;
        try {
            CDXFExport run(table, settings);
            // The sections in the run's order (the run itself writes to disk).
            run.BeginFile(file, 0, table.GetCount() - 1);
            // Counts, used D-codes, tools and block names are gathered before the first section is
            // written.
            run.CountItems();
            run.CollectUsedDCodes();
            run.CollectUsedTools();
            run.CollectBlockNames();
            run.AssignBlockHandles();
            run.WriteHeaderSection();
            run.WriteClassesSection();
            run.WriteTablesSection();
            run.WriteBlocksSection();
            run.WriteEntitiesSection();
            run.WriteObjectsSection();
            run.EndFile();
        } catch (const CZandroException&) {
        } catch (const CMallocException&) {
        } catch (const CCommandAbortException&) {
        }
        // open_memstream allocates the buffer but leaves freeing it to the caller, also after a
        // caught exception.
        std::free(buffer);
    }
}

std::string ReadAndWrite(const std::string& text, bool exportDpf)
{
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    std::string out;
    {
        CDesignFileContext ctx(&table);
        if (ReadDesignText(ctx, text) == 1) {
            // The text is taken before the exports run, so nothing they do to the table can show
            // up in the comparison. A refused read leaves it empty, which the caller takes as
            // nothing to compare.
            out = DesignFileText(ctx);
            if (exportDpf) {
                ExportEveryLayerAsDpf(table);
                ExportDesignAsDxf(table);
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5));
    // Static because SetNcTools is not undone at the end, unlike SetClock.
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);
    const std::string written = ReadAndWrite(std::string(pxfuzz::AsText(data, size)), true);
    if (!written.empty()) {
        // The exports are left out here, as the first pass already ran them on this design.
        const std::string rewritten = ReadAndWrite(written, false);
        pxfuzz::Require(rewritten == written, "design file differs after a rewrite", written, rewritten);
    }
    SetClock(nullptr);
    return 0;
}
