// The ODB++ job writer on generated boards at constant density: n features from 10^4 to 10^6 on
// Top and Bottom (pads and traces), nets of ten features (10^3 to 10^5 nets), a two-pin part on
// every twentieth feature's pads (500 to 50,000 parts, their components and packages), then the
// ODB++ reader on the job just written, timed beside it. Google Benchmark fits the growth (BigO); the
// peak resident memory of the process is reported beside each run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "bench/PeakRss.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "io/odb/write/OdbExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/Quenby.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"

namespace {

// GeneratedBoard builds a board in memory, which BM_OdbExport writes as a job in each timed
// iteration. BM_OdbReadWritten builds its own board, writes it once before timing starts and then
// times parsing that job from disk, so neither benchmark needs the other to have run. Both use the
// one temporary folder that Folder makes on its first call and the same job name, so each export
// goes to the same place.
struct Board {
    CApertureList apertures{true};
    // The table is built with a pointer to the apertures, so they must be declared first; they
    // then also outlive it on destruction.
    CLayerTable table{&apertures};
};

std::unique_ptr<Board> GeneratedBoard(int64_t n)
{
    SetDesignLayers(&LayerTableDesignLayers());
    auto b = std::make_unique<Board>();
    b->apertures.SetAperture(10, new CApRound(15000));
    b->apertures.SetAperture(11, new CApRound(60000));
    b->table.Reset(0);
    b->table.InitAllLayers(false);
    CLayer* layers[2] = {b->table.GetLayer(0), b->table.GetLayer(1)};
    layers[0]->SetLyrName("Top");
    layers[0]->Type = LT_TOP;
    layers[1]->SetLyrName("Bottom");
    layers[1]->Type = LT_BOTTOM;
    // A two-pin footprint whose pins stand on a pad and the pad two places on.
    auto fp = std::make_unique<CFootPrint>(&GetFootPrintLibrary(b->table));
    fp->name = "R2";
    std::vector<CPin> pins(2);
    for (int k = 0; k < 2; ++k) {
        pins[static_cast<size_t>(k)].name = StringId(std::to_string(k + 1));
        pins[static_cast<size_t>(k)].location = TPt<int>(k * 200000, 0);
        pins[static_cast<size_t>(k)].aperture = 11;
    }
    fp->SetPins(std::move(pins));
    // The move leaves fp empty, so the parts below take the footprint's number through the
    // returned pointer.
    CFootPrint* footprint = GetFootPrintLibrary(b->table).AddFootPrint(std::move(fp));
    const int side = static_cast<int>(std::sqrt(static_cast<double>(n))) + 1;
    // Places fill row by row. With n = 10000 a row holds 101 places, so i = 205 stands in column 3
    // of row 2, is odd and becomes a trace on Bottom, in net N20.
    for (int64_t i = 0; i < n; ++i) {
        CLayer* layer = layers[i & 1];
        const TPt<int> at(static_cast<int>(i % side) * 100000, static_cast<int>(i / side) * 100000);
        const STRID net = StringId("N" + std::to_string(i / 10));
        // For i = 20 this makes part 2, R2, at angle 180000; for i = 40 part 3, R3, at angle 0.
        if (i % 20 == 0) {
            auto* part = new CPartBlock(&b->table);
            part->Id = static_cast<int32_t>(i / 20 + 1);
            part->RefDes = "R" + std::to_string(part->Id);
            part->FootPrintId = static_cast<uint32_t>(footprint->number);
            part->Location = at;
            part->SetAngle(static_cast<int32_t>(i / 20 % 2) * 180000);
            b->table.RegisterBlock(part);
        }
        // The layer is chosen by the same parity, so the pads all land on Top and the traces all
        // on Bottom.
        if (i % 2 == 0)
            layer->AddFlash(at, 11, 0, net, 0, false);
        else
            layer->AddDraw(at, TPt<int>(at.x + 50000, at.y), 10, 0, net, 0, false);
    }
    return b;
}

// The jobs' folder, removed when the program ends.
std::string Folder()
{
    // A function-local static, so the folder is made once. Removal takes an error code because an
    // exception thrown from a destructor at exit would end the program.
    static const struct Made {
        std::string path = MakeTempFolder(TempFolder(), "odbexport-bench-");
        ~Made()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

void BM_OdbExport(benchmark::State& state)
{
    auto b = GeneratedBoard(state.range(0));
    CODBExportOptions options;
    options.jobName = "bench";
    options.eda = true;
    options.saveTime = 1700000000;
    for (auto _ : state) {
        CODBExporter x(options);
        try {
            x.ExportJob(b->table, Folder());
        } catch (const CCommandAbortException& e) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError(e.GetReason());
            break;
        }
    }
    state.SetComplexityN(state.range(0));
    state.counters["peak MB"] = double(BenchPeakRssKb()) / 1024.0;
}

// Stand-alone callbacks for the reader: this one reports success and leaves the list as it is, the
// next creates no graphic, so neither adds work to the timing.
bool KeepOrder(TList<pxdb::CPolygon*>&, bool) { return true; }
pxdb::CGraphic* NoGraphic(int, int, const double*, bool, bool) { return nullptr; }

void BM_OdbReadWritten(benchmark::State& state)
{
    {
        // The inner scope destroys the board and the exporter before the read loop, which needs
        // just the files.
        auto b = GeneratedBoard(state.range(0));
        CODBExportOptions options;
        options.jobName = "bench";
        options.eda = true;
        CODBExporter x(options);
        x.ExportJob(b->table, Folder());
    }
    SetPolyOrderCallback(KeepOrder);
    SetCreateGraphicCallback(NoGraphic);
    const std::string job = JoinPath(Folder(), "bench");
    for (auto _ : state) {
        quenby::COdbManager manager(job, true, true);
        quenby::COdbMatrixParser matrix(&manager, true);
        matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true);
        manager.matrix = &matrix;
        bool componentFiles = false;
        // Sets componentFiles, which ReadSteps is then given, so the matrix has to be read first.
        matrix.ReadMatrix(componentFiles);
        TList<pxdb::CPcbDomain*> domains;
        matrix.ReadSteps(domains, job, false, &componentFiles, StringId("bench"));
        // The list holds plain pointers, so the domains are deleted here, within the timed part;
        // otherwise they would pile up over the iterations.
        for (auto it = domains.GetFirst(); it; ++it)
            delete *it;
    }
    state.SetComplexityN(state.range(0));
    state.counters["peak MB"] = double(BenchPeakRssKb()) / 1024.0;
}

}  // namespace

// Runs 10^4, 10^5 and 10^6 features. The fit is against n log n, with n taken from SetComplexityN,
// rather than a curve chosen by the library.
BENCHMARK(BM_OdbExport)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_OdbReadWritten)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
