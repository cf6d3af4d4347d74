// Solder mask generation and optimisation on generated top layers of 10^4 to 10^6 pads (the pad
// grid of the analysis benches: 50 mil pads on a 0.1 inch pitch, each with an 8 mil trace on a net
// of its own). Timed apart: Generate of the whole side (openings, association and checks, fixes
// off), the association alone over the generated mask, and the checks alone after it. The board
// is made outside the timing; Google Benchmark fits the growth.
#include <benchmark/benchmark.h>

#include <memory>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "bench/PadGridBoard.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "fab/mask/SolderMaskGenerator.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"

namespace {

CSolderMask SmbSettings()
{
    CSolderMask s;
    s.FixErrors = false;
    s.MaximumErrors = 100000000;
    return s;
}

struct SmbBoard {
    CUndoRecorder recorder;
    std::unique_ptr<PadGridBoard> board;
    explicit SmbBoard(int64_t pads)
    {
        SetUndoRecorder(&recorder);
        SetUndoEnabled(false);
        board = std::make_unique<PadGridBoard>(pads, false, true);
        for (int n = 1; n < board->table.GetCount(); ++n)
            board->table.GetLayer(n)->Type = LT_UNDEFINED;
    }
    ~SmbBoard()
    {
        board.reset();
        SetUndoRecorder(nullptr);
    }
    CLayer& Top() { return *board->table.GetLayer(0); }
};

// phase 0: Generate of the side; 1: the association over the generated mask; 2: the checks.
void BM_SolderMask(benchmark::State& state)
{
    ResetSession();
    const int phase = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<SmbBoard>(state.range(0));
        CSolderMaskGenerator generator(SmbSettings(), &b->board->table);
        generator.generate = true;
        if (phase != 0) {
            generator.GenerateSide(b->Top());
            generator.ReportErrors();
            generator.Reset();
            generator.electricalLayer = &b->Top();
            generator.maskLayer = b->board->table.FindLayerByType(LT_MASK_TOP);
            generator.CollectElectricalPads();
            generator.CollectMaskPads();
            if (phase == 2)
                generator.AssociateOpenings();
        }
        state.ResumeTiming();
        if (phase == 0)
            generator.GenerateSide(b->Top());
        else if (phase == 1)
            generator.AssociateOpenings();
        else
            generator.RunChecks();
        state.PauseTiming();
        if (!b->board->table.FindLayerByType(LT_MASK_TOP))
            state.SkipWithError("no mask layer");
        generator.ReportErrors();
        generator.Reset();
        b.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

void SmbSizes(benchmark::internal::Benchmark* b, int phase)
{
    for (int64_t n : {10000, 100000, 1000000})
        b->Args({n, phase});
}

BENCHMARK(BM_SolderMask)
    ->Name("SolderMask/Generate")
    ->Apply([](benchmark::internal::Benchmark* b) { SmbSizes(b, 0); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SolderMask)
    ->Name("SolderMask/Associate")
    ->Apply([](benchmark::internal::Benchmark* b) { SmbSizes(b, 1); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SolderMask)
    ->Name("SolderMask/Checks")
    ->Apply([](benchmark::internal::Benchmark* b) { SmbSizes(b, 2); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
