// Pin pattern and pin side classification, then pin ordering by names, of a library of n
// footprints (1,000 to 10,000; a mix of chips, SOTs, dual rows, quads and ball grids of up to 64
// pins), and the ordering of built pins by their pattern (walk, turn and naming), to show that the
// whole library's pass grows with the footprint count and no faster than n log n.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/TPt.h"

namespace {

std::vector<TPt<int>> Shape(int kind, int size)
{
    std::vector<TPt<int>> p;
    const int pitch = 12700;
    switch (kind) {
    case 0:  // chip
        p = {{0, 0}, {100000, 0}};
        break;
    case 1:  // SOT
        p = {{0, 0}, {0, 2 * pitch}, {4 * pitch, pitch}};
        break;
    case 2:  // dual row
        for (int k = 0; k < size; ++k)
            p.emplace_back(0, k * pitch);
        for (int k = size - 1; k >= 0; --k)
            p.emplace_back(20 * pitch, k * pitch);
        break;
    case 3:  // quad
        for (int k = 0; k < size; ++k)
            p.emplace_back(0, (k + 1) * pitch);
        for (int k = 0; k < size; ++k)
            p.emplace_back((k + 1) * pitch, 0);
        for (int k = 0; k < size; ++k)
            p.emplace_back((size + 1) * pitch, (k + 1) * pitch);
        for (int k = 0; k < size; ++k)
            p.emplace_back((k + 1) * pitch, (size + 1) * pitch);
        break;
    default:  // grid
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                p.emplace_back(c * pitch, r * pitch);
        break;
    }
    return p;
}

void Fill(CFootPrintLibrary& library, int dcode, int n)
{
    for (int i = 0; i < n; ++i) {
        CFootPrint* fp = library.NewFootPrint();
        std::vector<CPin> pins;
        for (const TPt<int>& at : Shape(i % 5, 4 + (i / 5) % 5)) {
            CPin pin;
            pin.location = at;
            pin.aperture = pin.placedAperture = dcode;
            pins.push_back(pin);
        }
        fp->SetPins(std::move(pins));
        fp->centroid = fp->GetPinCentreExtents().GetCenter();
    }
}

void BM_ClassifyAndOrderLibrary(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ResetSession();
    CApertureList list(true);
    SetDesignApertureList(&list);
    const int pad = list.FindOrAddHidden(CApRound(6000, ApTypeSMT), true, false);
    CFootPrintLibrary library(nullptr);
    Fill(library, pad, n);
    long long recognised = 0;
    for (auto _ : state) {
        recognised = 0;
        for (const auto& fp : library.footprints) {
            for (CPin& pin : fp->pins)
                pin.side = PIN_SIDE_UNKNOWN;  // classified afresh each time
            int rotation = 0;
            recognised += fp->GetOwnPinPattern(rotation) != 0;
            fp->ClassifyPinSides();
        }
        library.OrderAllPins();
        benchmark::DoNotOptimize(recognised);
    }
    state.counters["recognised"] = static_cast<double>(recognised);
    state.SetComplexityN(n);
    library.Clear();
    SetDesignApertureList(nullptr);
}

// The builders' ordering: pattern, turn, walk and names of every footprint, from its pins as built
// (restored, untimed, before each pass).
void BM_PatternOrderLibrary(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ResetSession();
    CApertureList list(true);
    SetDesignApertureList(&list);
    const int pad = list.FindOrAddHidden(CApRound(6000, ApTypeSMT), true, false);
    CFootPrintLibrary library(nullptr);
    Fill(library, pad, n);
    std::vector<std::vector<CPin>> built;
    for (const auto& fp : library.footprints)
        built.push_back(fp->pins);
    long long ordered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < built.size(); ++i)
            library.footprints[i]->SetPins(built[i]);
        state.ResumeTiming();
        ordered = 0;
        for (const auto& fp : library.footprints)
            ordered += fp->OrderPinsByPattern(true) ? 1 : 0;
        benchmark::DoNotOptimize(ordered);
    }
    state.counters["ordered"] = static_cast<double>(ordered);
    state.SetComplexityN(n);
    library.Clear();
    SetDesignApertureList(nullptr);
}

BENCHMARK(BM_PatternOrderLibrary)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK(BM_ClassifyAndOrderLibrary)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
