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
#include "bench/SteppedPasteBoard.h"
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

using benchboard::SteppedBoard;

// Both benchmarks build the same kind of board, write into one temporary folder and delete that
// folder when their loop ends. BenchFolder creates the folder if it is absent, so a benchmark can
// ask for it again after the other has removed it. The board is freed before the closing
// ResetSession, because its destructor clears the session's pointer to the board's layer table.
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
    // The board has two thicknesses, so the names are step0.gbr, cut0.gbr, step1.gbr and cut1.gbr
    // beside paste.gbr. The index keeps the names of one thickness apart from those of the other.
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
    // Items are flashes; the 100 step areas are not counted.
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
        // A new writer for every iteration, so its construction is timed together with the write.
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

// 10000, 100000 and 1000000 flashes, the same sizes as the plain export below, so that the two can
// be compared line by line.
BENCHMARK(BM_SteppedExport)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_PlainGerberExport)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
