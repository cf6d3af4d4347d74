// The FATF export on generated boards at constant density: n pads from 10^4 to 10^6 on the top
// layer, two-pin parts on them (n / 2 parts), nets of ten pads (n / 10 nets), and every tenth part
// beside a via (a plated drill with pads on Top and Bottom). Preparation and every section are
// timed together, as Assembly > Export FATF runs them; Google Benchmark fits the growth (BigO) and
// the peak resident memory of the process is reported beside each run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartRecord.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "io/fatf/FatfExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/PartBlock.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netshared/NetList.h"

namespace {

const char* const kLibrary = "\t$FootPrint\n\t\tId\t3\n\t\tName\t\"R2\"\n\t\tCentroid\t0 0\n"
                             "\t\t$Pin\t\"1\"\n\t\t\tLocation\tffffe890 0\n\t\t\tDrillSize\t0\n"
                             "\t\t\tAperture\tRectangle\tfa0 fa0\tSMT\t0\tfa0 fa0\n\t\t\tMountType\tSURFACE\n\t\t$End\n"
                             "\t\t$Pin\t\"2\"\n\t\t\tLocation\t1770 0\n\t\t\tDrillSize\t0\n"
                             "\t\t\tAperture\tRectangle\tfa0 fa0\tSMT\t0\tfa0 fa0\n\t\t\tMountType\tSURFACE\n\t\t$End\n"
                             "\t\t$Device\n\t\t\tId\t5\n\t\t\tName\t\"R2_Device\"\n\t\t$End\n\t$End\n$End\n";

struct FatfBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
};

CPartGeometryProvider g_geometry;

std::unique_ptr<FatfBoard> GeneratedBoard(int64_t n)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    SetPartGeometry(&g_geometry);
    auto b = std::make_unique<FatfBoard>();
    SetDesignApertureList(&b->apertures);
    b->apertures.SetShape(10, ApShapeSquare, 4000, 4000, 0, 0);
    b->apertures.SetShape(11, ApShapeRound, 60000, 60000, 0, 0);
    b->table.Reset(0);
    b->table.InitAllLayers(false);
    CLayer* top = b->table.GetLayer(0);
    CLayer* bottom = b->table.GetLayer(1);
    CLayer* nc = b->table.GetLayer(2);
    top->Type = LT_TOP;
    bottom->Type = LT_BOTTOM;
    nc->Type = LT_NC;
    nc->GetNCTool(1);
    nc->GetNCToolTable()->FindTool(1)->size = 30000;
    SetCurrentLayerTable(&b->table);
    GetDesignEnv().MacroRunning = 1;
    CApTextFile file(kLibrary);
    ReadFootPrintLibrarySection(GetFootPrintLibrary(b->table), file);
    CFootPrint* fp = GetFootPrintLibrary(b->table).footprints.front().get();
    // Parts at 0.05 inch pitch in a square; the vias 0.02 inch above every tenth part.
    const int pitch = 127000;
    const int64_t parts = n / 2;
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(parts))));
    auto flash = [](CLayer* layer, int x, int y, STRID net) { layer->AddFlash({x, y}, 10, 0, net, 0, false); };
    // The parts placed unassociated and associated in one run, as after a CAD import: one flash
    // index for them all (a part built from its pads one at a time costs far more at 10^6 pads).
    std::vector<CPartBlock*> placed;
    placed.reserve(static_cast<size_t>(parts));
    for (int64_t i = 0; i < parts; ++i) {
        const int x = static_cast<int>(i % columns) * pitch, y = static_cast<int>(i / columns) * pitch;
        const STRID one = StringId("NET" + std::to_string((2 * i) / 10));
        const STRID two = StringId("NET" + std::to_string((2 * i + 1) / 10));
        flash(top, x - 6000, y, one);
        flash(top, x + 6000, y, two);
        auto* part = new CPartBlock(&b->table);
        part->Id = static_cast<int32_t>(i + 1);
        part->RefDes = "R" + std::to_string(i + 1);
        part->FootPrintId = static_cast<uint32_t>(fp->number);
        part->DeviceId = static_cast<uint32_t>(fp->devices.front()->number);
        part->Unassociated = true;
        part->Location = TPt<int>(x, y);
        b->table.RegisterBlock(part);
        placed.push_back(part);
        if (i % 10 == 0) {
            top->AddFlash({x, y + 50800}, 11, 0, one, 0, false);
            bottom->AddFlash({x, y + 50800}, 11, 0, one, 0, false);
            nc->AddDrill({x, y + 50800}, 1, 1, 0, 0, 0, false);
        }
    }
    AssociateImportedParts(b->table);
    for (CPartBlock* part : placed) {
        CDbInstance instance(part);
        b->table.AddInstanceItem(part, instance);
    }
    return b;
}

void BM_FatfExport(benchmark::State& state)
{
    auto b = GeneratedBoard(state.range(0));
    tagFATFOPTIONS options;
    options.drillLayer = 2;
    options.testPoints = 2;
    GetNets(b->table);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CFatfExporter exporter(b->table, options);
        std::string text;
        if (!exporter.Prepare() || !exporter.Write(text))
            state.SkipWithError("export failed");
        bytes = text.size();
    }
    state.counters["MB written"] = double(bytes) / 1e6;
    state.counters["peak MB"] = double(BenchPeakRssKb()) / 1024.0;
    state.SetComplexityN(state.range(0));
    // The net list is kept per table: a later board may take this one's address.
    ReleaseNets(b->table);
    SetCurrentLayerTable(nullptr);
    SetDesignApertureList(nullptr);
}

}  // namespace

BENCHMARK(BM_FatfExport)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
