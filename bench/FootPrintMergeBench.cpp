// Merging one generated footprint library into another of the same size (625 to 5,000 footprints,
// 20 to 60 pins each: 2 x 10^5 pins a library at 5,000). Every footprint is a dual row whose pin
// pitch takes one of four values and whose row gap is its own, so that some thirty footprints
// share each pin count and first-pin vector at 5,000. Of the incoming library a half are the
// target's footprints under their names, a quarter the target's under other names and a quarter
// new. BM_MergeLibraries times the merge (the copies it works on are made outside the timing);
// BM_ScanForMatches times the library's own scan for each incoming footprint, the way the merge
// looked for matches before it had its index. BM_MergeRows times the merge window's rows of the
// two libraries (1,000 to 10,000 footprints): the comparison copy, the matching and every row's
// difference.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "core/Session.h"
#include "core/TPt.h"

namespace {

constexpr int kPitch = 12700;

// Footprint shape i: its pins and its row gap.
std::vector<CPin> DualRow(int shape, int dcode)
{
    const int count = 20 + 2 * (shape % 21);  // 20 to 60
    const int pitch = kPitch * (1 + (shape / 21) % 4);
    const int gap = 200000 + 100 * shape;
    std::vector<CPin> pins;
    for (int k = 0; k < count; ++k) {
        CPin pin;
        pin.location = k < count / 2 ? TPt<int>(0, k * pitch) : TPt<int>(gap, (count - 1 - k) * pitch);
        pin.aperture = pin.placedAperture = dcode;
        pins.push_back(pin);
    }
    return pins;
}

void AddFootPrint(CFootPrintLibrary& library, const std::string& name, int shape, int dcode)
{
    auto fp = std::make_unique<CFootPrint>(&library);
    fp->name = name;
    fp->SetPins(DualRow(shape, dcode));
    CFootPrint* added = library.AddFootPrint(std::move(fp));
    added->NewDevice(name + "_DEV", "PN" + name);
}

struct Libraries {
    CFootPrintLibrary target;
    CFootPrintLibrary incoming;
    long pins = 0;
};

void Fill(Libraries& libs, int n, int dcode);

// The two libraries over a design aperture list of their own, for one benchmark run.
class CBenchLibraries : public Libraries {
public:
    explicit CBenchLibraries(int n)
    {
        ResetSession();
        SetDesignApertureList(&m_list);
        Fill(*this, n, m_list.FindOrAddHidden(CApRectangle(6000, 20000), true, false));
    }
    ~CBenchLibraries()
    {
        target.Clear();
        incoming.Clear();
        SetDesignApertureList(nullptr);
    }
    CBenchLibraries(const CBenchLibraries&) = delete;
    CBenchLibraries& operator=(const CBenchLibraries&) = delete;

private:
    CApertureList m_list{true};
};

void Fill(Libraries& libs, int n, int dcode)
{
    for (int i = 0; i < n; ++i)
        AddFootPrint(libs.target, "FP" + std::to_string(i), i, dcode);
    for (int i = 0; i < n; ++i) {
        if (i % 4 < 2)
            AddFootPrint(libs.incoming, "FP" + std::to_string(i), i, dcode);
        else if (i % 4 == 2)
            AddFootPrint(libs.incoming, "PKG" + std::to_string(i), i, dcode);
        else
            AddFootPrint(libs.incoming, "NEW" + std::to_string(i), n + i, dcode);
    }
    for (const auto& fp : libs.incoming.footprints)
        libs.pins += fp->GetPinCount();
}

void BM_MergeLibraries(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CBenchLibraries libs(n);
    size_t after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<CFootPrintLibrary>(libs.target);
        auto incoming = std::make_unique<CFootPrintLibrary>(libs.incoming);
        state.ResumeTiming();
        std::string error;
        target->ClearMergedFlags();
        if (!MergeFootPrintLibrary(*target, *incoming, true, DEVICE_OVERWRITE_EXISTING, error))
            state.SkipWithError(error.c_str());
        after = target->GetCount();
        state.PauseTiming();
        target.reset();
        incoming.reset();
        state.ResumeTiming();
    }
    state.counters["pins"] = static_cast<double>(libs.pins);
    state.counters["footprints_after"] = static_cast<double>(after);
    state.SetComplexityN(n);
}

void BM_ScanForMatches(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CBenchLibraries libs(n);
    long matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const auto& fp : libs.incoming.footprints)
            matched += libs.target.FindMatchingFootPrint(*fp, false) != nullptr;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = static_cast<double>(matched);
    state.SetComplexityN(n);
}

void BM_MergeRows(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CBenchLibraries libs(n);
    CFootPrintMergeSession session(libs.target);
    std::size_t rows = 0;
    for (auto _ : state) {
        session.Import(libs.incoming);
        rows = session.Records().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetComplexityN(n);
}

BENCHMARK(BM_MergeRows)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MergeLibraries)
    ->Arg(625)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_ScanForMatches)
    ->Arg(625)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

}  // namespace

BENCHMARK_MAIN();
