// The IPC-D-356A export on generated boards at constant density: n pads from 10^4 to 10^6 on
// Top and Bottom, every pad with a trace to its neighbour of the same net (conductor records),
// every tenth pad a plated via, nets of four pads, without and with adjacency at 0.025 inch.
// Google Benchmark fits the growth (BigO); the peak resident memory of the process is reported
// beside each run. A real board too: the MinnowBoard's ten copper layers and through drills
// from the shared test data, its netlist generated once, then exported (skipped without the data).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/nc/NcImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/ipc356/IpcExport.h"
#include "netshared/NetList.h"
#include "io/gerber/BlockReader.h"
#include "view/NetlistBitmapDraw.h"

namespace {

struct ExportBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
};

std::unique_ptr<ExportBoard> GeneratedExportBoard(int64_t n)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    auto b = std::make_unique<ExportBoard>();
    b->apertures.SetAperture(10, new CApRound(15000));
    b->apertures.SetAperture(11, new CApRound(60000));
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
    // A grid of 0.04 inch pitch; the board's side grows with the square root of n.
    const int pitch = 101600;
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(n) / 2)));
    for (int64_t i = 0; i < n / 2; ++i) {
        const int x = static_cast<int>(i % columns) * pitch, y = static_cast<int>(i / columns) * pitch;
        const STRID net = StringId("NET" + std::to_string(i / 2));
        for (CLayer* layer : {top, bottom}) {
            layer->AddFlash({x, y}, 11, 0, net, 0, false);
            if (i % 2 == 0)
                layer->AddDraw({x, y}, {x + pitch, y}, 10, 0, net, 0, false);
        }
        if (i % 10 == 0)
            nc->AddDrill({x, y}, 1, 1, 0, 0, 0, false);
    }
    return b;
}

// The timed export, once per iteration; the size written and the peak memory go to the counters.
void TimedExports(benchmark::State& state, CLayerTable& table, tagNETLIST_SETTINGS& settings)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        ReleaseNets(table);
        auto exporter = MakeIpc356Exporter(table, settings);
        if (!exporter->Run())
            state.SkipWithError("export failed");
        bytes = exporter->Text().size();
    }
    state.counters["MB written"] = double(bytes) / 1e6;
    state.counters["peak MB"] = double(BenchPeakRssKb()) / 1024.0;
}

void BM_Ipc356AExport(benchmark::State& state)
{
    auto b = GeneratedExportBoard(state.range(0));
    tagNETLIST_SETTINGS settings;
    settings.DrillLayer = 2;
    settings.Ipc.IncludeComponentInfo = 0;
    settings.Ipc.IncludeSoldermaskInfo = 0;
    settings.Ipc.IncludeAdjacencyInfo = static_cast<int>(state.range(1));
    settings.OutFile = "/tmp/ipc356_export_bench.ipc";
    TimedExports(state, b->table, settings);
    state.SetComplexityN(state.range(0));
    SetCurrentLayerTable(nullptr);
}

}  // namespace

// Second argument: adjacency on (1) or off (0).
BENCHMARK(BM_Ipc356AExport)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_Ipc356AExport)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);

namespace {

std::filesystem::path SharedBoardFolder(const char* kind)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root(env && *env ? env : PRADELIX_SHARED_TESTDATA);
    return root / kind / "allegro-minnowboard-max";
}

// The board loaded and its nets generated; null when the data is absent or does not read.
std::unique_ptr<ExportBoard> MinnowBoard()
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    auto b = std::make_unique<ExportBoard>();
    b->table.Reset(0);
    b->table.InitAllLayers(false);
    SetCurrentLayerTable(&b->table);
    const int copper = 10;
    for (int i = 0; i < copper; ++i) {
        const std::string name = i == 0             ? "MinnowMax_lyr1_GAF.art"
                                 : i == copper - 1 ? "MinnowMax_lyr10_GAF.art"
                                                   : "MinnowMax_lyr" + std::to_string(i + 1) + ".art";
        const std::string path = (SharedBoardFolder("gerber") / name).string();
        CLayer* layer = b->table.GetLayer(i);
        layer->Type = i == 0 ? LT_TOP : i == copper - 1 ? LT_BOTTOM : LT_INNER;
        layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
        layer->SetFile(path.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
        CGerberReader reader;
        if (!source || reader.Read(*source, layer, nullptr, false, 0, path) != 1)
            return nullptr;
    }
    CLayer* nc = b->table.GetLayer(copper);
    nc->Type = LT_NC;
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
    format.dialect = kNcExcellon2;
    format.integerDigits = 3;
    format.decimalDigits = 5;
    format.zeroSuppression = kZeroLeading;
    format.metric = 0;
    const std::string drill = (SharedBoardFolder("drill") / "MinnowMax_RevA1_NCDRILL.drl").string();
    if (!std::filesystem::is_regular_file(drill) ||
        !ImportNCFile(drill, *nc, format, true, nullptr, true, false))
        return nullptr;
    tagNETLIST_SETTINGS& nl = GetDesignEnv().Netlists[0];
    nl.DrillLayer = copper;
    nl.Flags = 0x4000;
    GetDesignEnv().MacroRunning = 1;
    if (!RunNetlistGeneration(b->table, 2540))
        return nullptr;
    return b;
}

void BM_Ipc356AExportMinnowBoard(benchmark::State& state)
{
    auto b = MinnowBoard();
    if (!b) {
        state.SkipWithError("no shared test data, or the board did not read");
        SetCurrentLayerTable(nullptr);
        return;
    }
    tagNETLIST_SETTINGS settings = GetDesignEnv().Netlists[0];
    settings.Ipc = tagIPCEXPORTSETTINGS{};
    settings.Ipc.Format = 1;
    settings.Ipc.IncludeConductorInfo = 1;
    settings.Ipc.IncludeComponentInfo = 0;
    settings.Ipc.IncludeAdjacencyInfo = static_cast<int>(state.range(0));
    settings.OutFile = "/tmp/ipc356_export_bench_minnow.ipc";
    TimedExports(state, b->table, settings);
    int64_t items = 0;
    for (int i = 0; i < 11; ++i)
        items += b->table.GetLayer(i)->GetSlotCount();
    state.counters["items"] = double(items);
    GetDesignEnv().MacroRunning = 0;
    SetCurrentLayerTable(nullptr);
}

}  // namespace

// Argument: adjacency on (1) or off (0).
BENCHMARK(BM_Ipc356AExportMinnowBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
