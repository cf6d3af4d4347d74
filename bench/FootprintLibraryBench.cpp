// The footprint library section read and written on generated libraries of 10^4 to 10^6 pins:
// footprints of 100 pins on a grid, 32 pad sizes, every second pin turned by 90 degrees and every
// fourth mirrored (their placed pads found or added among the hidden D-codes), one device and an
// assembly outline each. BM_ReadFootPrintLibrary reads the section into a new library and aperture
// list; BM_WriteFootPrintLibrary writes a library read once. The complexity fits report how the
// times grow with the pin count.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "stencil/StencilText.h"

namespace {

constexpr long kPinsPerFootPrint = 100;

// The section body (after its "$FootPrintLibrary" line).
std::string Section(long pins)
{
    std::string out;
    const long footprints = pins / kPinsPerFootPrint;
    for (long f = 0; f < footprints; ++f) {
        out += "\t$FootPrint\n\t\tId\t" + std::to_string(f + 1) + "\n\t\tName\t\"FP" + std::to_string(f) +
            "\"\n\t\tCreated\t0 0\n\t\tTolerance\t9ec\n\t\tCentroid\t0 0\n\t\tInsertLoc\t0 0\n\t\tRefDesLoc\t0 0\n"
            "\t\tOffsetOutline\t0\n";
        for (long p = 0; p < kPinsPerFootPrint; ++p) {
            const int size = 20000 + static_cast<int>((f + p) % 32) * 1000;
            out += "\t\t$Pin\t\"" + std::to_string(p + 1) + "\"\n\t\t\tLocation\t" +
                PointToHexText(TPt<int>(static_cast<int>(p % 10) * 100000, static_cast<int>(p / 10) * 100000)) + "\n";
            if (p % 2)
                out += std::string("\t\t\tTransform\t0 0 90000 ") + (p % 4 == 1 ? "1" : "0") + "\n";
            out += "\t\t\tDrillSize\t0\n\t\t\tAperture\tApFormat1\tRectangle\t" + IntToHexText(size) + "\t" +
                IntToHexText(size / 2) + "\tSMT\t0\tN\tScratch\t" + IntToHexText(size) + " " + IntToHexText(size / 2) +
                " 1 0 0\n\t\t\tMountType\tSURFACE\n\t\t$End\n";
        }
        out += "\t\t$AssemblyDrawing\n\t\t\tOutline\t5\n\t\t\t\t0 0 N\n\t\t\t\t100000 0 N\n\t\t\t\t100000 100000 N\n"
               "\t\t\t\t0 100000 N\n\t\t\t\t0 0 N\n\t\t$End\n\t\t$SilkScreen\n\t\t$End\n\t\t$Device\n\t\t\tId\t" +
            std::to_string(f + 1) + "\n\t\t\tName\t\"FP" + std::to_string(f) +
            "_Device\"\n\t\t\tRefDesPrefix\t\"U\"\n\t\t\tColor\t5\n\t\t$End\n\t$End\n";
    }
    return out + "$End\n";
}

void BM_ReadFootPrintLibrary(benchmark::State& state)
{
    const std::string text = Section(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ResetSession();
        auto apertures = std::make_unique<CApertureList>();
        SetDesignApertureList(apertures.get());
        auto library = std::make_unique<CFootPrintLibrary>();
        CApTextFile file(text);
        state.ResumeTiming();
        const tagFPREADRESULT read = ReadFootPrintLibrarySection(*library, file);
        if (!read.ok)
            state.SkipWithError(read.why.c_str());
        state.PauseTiming();
        library.reset();
        SetDesignApertureList(nullptr);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadFootPrintLibrary)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_WriteFootPrintLibrary(benchmark::State& state)
{
    ResetSession();
    auto apertures = std::make_unique<CApertureList>();
    SetDesignApertureList(apertures.get());
    CFootPrintLibrary library;
    CApTextFile file(Section(state.range(0)));
    if (!ReadFootPrintLibrarySection(library, file).ok) {
        state.SkipWithError("the generated section does not read");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        WriteFootPrintLibrary(library, out, false);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes);
    SetDesignApertureList(nullptr);
}
BENCHMARK(BM_WriteFootPrintLibrary)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
