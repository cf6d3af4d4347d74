// The IPC-2581 export on generated boards at constant density: n features from 10^4 to 10^6 on
// Top and Bottom (round pads on Top, rectangular ones on Bottom, of nets of four, every other pad
// with a trace to its neighbour, every tenth a drill, every eighth a filled square; a two-pin part
// on every other pair of top pads, associated), written in revision B, and beside it the program's reader on the same file (no peer
// writer is packaged for Debian 12). Google Benchmark fits the growth (BigO); the peak resident
// memory of the process is reported beside each run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartAssociation.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "libs/ipc2581/Mivvet.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "pxdb/Domain.h"

namespace {

struct Board {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
};

// n features: pads, traces, drills and squares in the proportions above.
std::unique_ptr<Board> GeneratedBoard(int64_t n)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    auto b = std::make_unique<Board>();
    b->apertures.SetAperture(10, new CApRound(15000));
    b->apertures.SetAperture(11, new CApRound(60000));
    b->apertures.SetAperture(12, new CApRectangle(60000, 40000));
    b->table.Reset(0);
    b->table.InitAllLayers(false);
    CLayer* top = b->table.GetLayer(0);
    CLayer* bottom = b->table.GetLayer(1);
    CLayer* nc = b->table.GetLayer(2);
    top->Type = LT_TOP;
    top->SetLyrName("Top");
    bottom->Type = LT_BOTTOM;
    bottom->SetLyrName("Bottom");
    nc->Type = LT_NC;
    nc->SetLyrName("Drill");
    nc->GetNCTool(1);
    nc->GetNCToolTable()->FindTool(1)->size = 30000;
    GetDesignEnv().MacroRunning = 1;
    const int pitch = 101600;
    CFootPrintLibrary& library = GetFootPrintLibrary(b->table);
    auto fp = std::make_unique<CFootPrint>(&library);
    fp->name = "R2";
    std::vector<CPin> pins(2);
    for (int i = 0; i < 2; ++i) {
        pins[static_cast<size_t>(i)].name = StringId(std::to_string(i + 1));
        pins[static_cast<size_t>(i)].location = TPt<int>(i * pitch, 0);
        pins[static_cast<size_t>(i)].aperture = 11;
    }
    fp->SetPins(std::move(pins));
    CFootPrint* footprint = library.AddFootPrint(std::move(fp));
    footprint->NewDevice("DEV_R2");
    // Per grid place: two pads, one trace, a tenth of a drill, an eighth of a square: about 3.2
    // features.
    const int64_t places = std::max<int64_t>(1, n * 1000 / 3225);
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(places))));
    for (int64_t i = 0; i < places; ++i) {
        const int x = static_cast<int>(i % columns) * pitch, y = static_cast<int>(i / columns) * pitch;
        const STRID net = StringId("NET" + std::to_string(i / 4));
        top->AddFlash({x, y}, 11, 0, net, 0, false);
        bottom->AddFlash({x, y}, 12, 0, net, 0, false);
        (i % 2 == 0 ? top : bottom)->AddDraw({x, y}, {x + pitch, y}, 10, 0, net, 0, false);
        if (i % 10 == 0)
            nc->AddDrill({x, y}, 1, 1, 0, 0, 0, false);
        if (i % 8 == 4) {
            CDbPoly square(x + 35000, y + 35000, x + 65000, y + 65000);
            top->AddItem(&square, 0, false, false);
        }
        if (i % 4 == 0 && i % columns + 1 < columns) {
            auto* part = new CPartBlock(&b->table);
            part->Id = static_cast<int32_t>(i / 4 + 1);
            part->RefDes = "R" + std::to_string(part->Id);
            part->FootPrintId = static_cast<uint32_t>(footprint->number);
            part->DeviceId = static_cast<uint32_t>(footprint->devices.front()->number);
            part->Unassociated = true;
            part->Location = TPt<int>(x, y);
            b->table.RegisterBlock(part);
        }
    }
    AssociateImportedParts(b->table);
    return b;
}

CIpc2581Options BenchOptions()
{
    CIpc2581Options o;
    o.metric = true;
    o.revision = IPC2581_REV_B;
    o.functionMode = IPC2581_MODE_FULL;
    o.sections.fill(true);
    return o;
}

std::string BenchPath(int64_t n)
{
    return (std::filesystem::temp_directory_path() / ("ipc2581_write_bench_" + std::to_string(n) + ".xml")).string();
}

void BM_Ipc2581Write(benchmark::State& state)
{
    auto b = GeneratedBoard(state.range(0));
    const std::string path = BenchPath(state.range(0));
    for (auto _ : state) {
        COffspringExporter exporter(BenchOptions());
        exporter.RunForDesign(path, &b->table);
    }
    state.counters["MB written"] = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak MB"] = double(BenchPeakRssKb()) / 1024.0;
    state.SetComplexityN(state.range(0));
    std::filesystem::remove(path);
}

// The program's reader on the file the writer made (its step built into a domain).
void BM_Ipc2581ReadBack(benchmark::State& state)
{
    const std::string path = BenchPath(state.range(0));
    {
        auto b = GeneratedBoard(state.range(0));
        COffspringExporter exporter(BenchOptions());
        exporter.RunForDesign(path, &b->table);
    }
    const std::string step = std::filesystem::path(path).stem().string();
    for (auto _ : state) {
        TList<pxdb::CPcbDomain*> domains;
        if (!ParseOffspringFile(domains, path.c_str(), step.c_str(), false, false, nullptr))
            state.SkipWithError("the reader refused the file");
        for (pxdb::CPcbDomain* d : domains)
            delete d;
    }
    state.counters["peak MB"] = double(BenchPeakRssKb()) / 1024.0;
    state.SetComplexityN(state.range(0));
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_Ipc2581Write)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_Ipc2581ReadBack)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
