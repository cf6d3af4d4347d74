// The paste report's grouping of loose pads (pads without a part, as on a Gerber-only job) into
// rows by pitch, on generated paste layers of 10^3 to 10^6 pads of one D-code: 0402-like pad
// pairs 1 mm apart in 3 mm cells, and a fine-pitch array in every tenth cell. The pads are made
// outside the timing; Google Benchmark fits the growth in pads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "stencil/report/PasteReportRows.h"

namespace {

std::vector<ReportPad> LoosePads(int64_t count)
{
    std::vector<ReportPad> pads;
    pads.reserve(static_cast<size_t>(count));
    const int cells = static_cast<int>(std::ceil(std::sqrt(double(count) / 2.0)));
    for (int c = 0; static_cast<int64_t>(pads.size()) < count; ++c) {
        const int x = (c % cells) * 762000, y = (c / cells) * 762000;
        auto add = [&](int px, int py) {
            ReportPad p;
            p.DCode = 10;
            p.X = px;
            p.Y = py;
            pads.push_back(p);
        };
        if (c % 10 == 9) {
            for (int k = 0; k < 8 && static_cast<int64_t>(pads.size()) < count; ++k)
                add(x + k * 127000, y);
        } else {
            add(x, y);
            if (static_cast<int64_t>(pads.size()) < count)
                add(x + 254000, y);
        }
    }
    return pads;
}

void BM_LoosePadRows(benchmark::State& state)
{
    const std::vector<ReportPad> made = LoosePads(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ReportPad> pads = made;
        PasteReportRows rows(1, 2540);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rows.BuildLayer(0, pads, 1270000, {}).size());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LoosePadRows)
    ->Name("PasteReportRows/LoosePads")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
