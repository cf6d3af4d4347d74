// Paste mask generation and optimisation on generated top layers of 10^4 to 10^6 SMT pads (the
// pad grid of the analysis benches: 50 mil pads on a 0.1 inch pitch, each with an 8 mil trace).
// Timed apart: Generate of the whole side (one undersized flash per pad, association and the
// checks, repairs off), and Optimize of that side against the generated paste layer (pads
// collected again, association and the checks). The board is made outside the timing; Google
// Benchmark fits the growth.
#include <benchmark/benchmark.h>

#include <memory>

#include "apertures/Aperture.h"
#include "appsvc/DefaultRecords.h"
#include "bench/PadGridBoard.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "stencil/paste/PasteMask.h"

namespace {

CPasteMask PmbSettings()
{
    CPasteMask s;
    s.FixErrors = false;
    s.MaximumErrors = 100000000;
    return s;
}

struct PmbBoard {
    CUndoRecorder recorder;
    std::unique_ptr<PadGridBoard> board;
    explicit PmbBoard(int64_t pads)
    {
        SetUndoRecorder(&recorder);
        SetUndoEnabled(false);
        board = std::make_unique<PadGridBoard>(pads, false, true);
        // Without a thru-hole drill layer only SMT pads get paste.
        board->apertures.GetAperture(10)->SetType(ApTypeSMT);
        for (int n = 1; n < board->table.GetCount(); ++n)
            board->table.GetLayer(n)->Type = LT_UNDEFINED;
    }
    ~PmbBoard()
    {
        board.reset();
        SetUndoRecorder(nullptr);
    }
    CLayer& Top() { return *board->table.GetLayer(0); }
};

// phase 0: Generate of the side; 1: Optimize of the side over the generated paste layer.
void BM_PasteMask(benchmark::State& state)
{
    ResetSession();
    const bool optimize = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<PmbBoard>(state.range(0));
        CPasteMaskTool tool(PmbSettings(), &b->board->table);
        if (optimize) {
            tool.GeneratePasteMask(b->Top());
            tool.ReportErrors();
            tool.Reset();
        }
        state.ResumeTiming();
        if (optimize)
            tool.CheckPasteMask(b->Top());
        else
            tool.GeneratePasteMask(b->Top());
        state.PauseTiming();
        const CLayer* paste = b->board->table.FindLayerByType(LT_PASTE_TOP);
        if (!paste || paste->IsEmpty(true))
            state.SkipWithError("no paste layer");
        // The grid's own paste passes its check: an error would mean a fault, not a cost.
        if (tool.errorList)
            state.SkipWithError("the generated paste layer has errors");
        tool.ReportErrors();
        tool.Reset();
        b.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

void PmbSizes(benchmark::internal::Benchmark* b, int phase)
{
    for (int64_t n : {10000, 100000, 1000000})
        b->Args({n, phase});
}

BENCHMARK(BM_PasteMask)
    ->Name("PasteMask/Generate")
    ->Apply([](benchmark::internal::Benchmark* b) { PmbSizes(b, 0); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_PasteMask)
    ->Name("PasteMask/Optimize")
    ->Apply([](benchmark::internal::Benchmark* b) { PmbSizes(b, 1); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
