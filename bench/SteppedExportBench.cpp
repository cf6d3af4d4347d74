// The stepped stencil export of generated top paste layers of 10^4 to 10^6 flashes under 100 step
// areas (paste, step and cut files), beside the plain Gerber export of the same layer: the ratio
// is the cost of picking the files. The layer is made outside the timing; Google Benchmark fits
// the growth in flashes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "stencil/steps/SteppedStencilWriter.h"

namespace {

constexpr int kPitch = 127000;  // 50 mil

struct SteppedBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    SteppedBoard(int64_t flashes, int areas)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(63500));
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* paste = table.GetLayer(0);
        paste->Type = LT_PASTE_TOP;
        const int side = static_cast<int>(std::ceil(std::sqrt(double(flashes))));
        std::vector<tagRUNITEM> run;
        run.reserve(static_cast<size_t>(flashes));
        for (int64_t c = 0; c < flashes; ++c) {
            tagRUNITEM pad;
            pad.type = ITEM_FLASH;
            pad.start = pad.end = TPt<int>(static_cast<int>(c % side) * kPitch, static_cast<int>(c / side) * kPitch);
            pad.dcode = 10;
            run.push_back(pad);
        }
        paste->AddRun(run.data(), run.size());
        // Areas on a grid of cells, each half its cell's width and height; two thicknesses.
        table.stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
        const int cellsPerSide = static_cast<int>(std::ceil(std::sqrt(double(areas))));
        const int64_t width = int64_t(side) * kPitch;
        const int cell = static_cast<int>(width / cellsPerSide);
        for (int a = 0; a < areas; ++a) {
            const int x = (a % cellsPerSide) * cell + cell / 4, y = (a / cellsPerSide) * cell + cell / 4;
            CDbPoly poly(x, y, x + cell / 2, y + cell / 2);
            poly.SetRaster(true);
            poly.SetStepIndex(table.stepThicknesses[static_cast<size_t>(a % 2)].Id);
            paste->AddItem(&poly, 0, false, false);
        }
        paste->GetExtents(true);
    }
    ~SteppedBoard()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

std::string BenchFolder()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "px_stepped_export_bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

void BM_SteppedExport(benchmark::State& state)
{
    ResetSession();
    auto board = std::make_unique<SteppedBoard>(state.range(0), 100);
    board->table.GetLayer(0)->exportMark = 1;
    board->table.stepExport.SeparateCut = 1;
    board->table.stepExport.TopCutFileName = "paste.gbr";
    for (std::size_t i = 0; i < board->table.stepThicknesses.size(); ++i) {
        CST_Data& s = board->table.stepThicknesses[i];
        s.ExportBottomStep = s.ExportBottomCut = false;
        s.TopStepName = "step" + std::to_string(i) + ".gbr";
        s.TopCutName = "cut" + std::to_string(i) + ".gbr";
    }
    const std::string folder = BenchFolder();
    for (auto _ : state) {
        std::string failed;
        benchmark::DoNotOptimize(ExportSteppedStencilFiles(board->table, folder, failed));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    board.reset();
    std::filesystem::remove_all(folder);
    ResetSession();
}

void BM_PlainGerberExport(benchmark::State& state)
{
    ResetSession();
    auto board = std::make_unique<SteppedBoard>(state.range(0), 100);
    const std::string path = BenchFolder() + "/plain.gbr";
    for (auto _ : state) {
        CGerberWriter writer(EnvFormats().Output(kFormatKindGerber));
        benchmark::DoNotOptimize(writer.WriteGerberLayer(board->table, 0, path));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    board.reset();
    std::filesystem::remove_all(BenchFolder());
    ResetSession();
}

}  // namespace

BENCHMARK(BM_SteppedExport)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_PlainGerberExport)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
