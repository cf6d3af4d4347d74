// Test coupons: the CITC coupon generated with 10^4 to 10^6 grid vias on a six-layer coupon
// design whose two inner connection layers carry planes (Google Benchmark fits the growth), and
// each drilled type's default coupon generated and exported as Gerber and NC files, and generated
// again after one edit as the coupon window does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/PropDCoupon.h"

namespace {

// Six signal layers, both masks, the thru-hole drill layer and the border, as the Setup Coupons
// window prepares them.
std::unique_ptr<CCouponDesign> MakeDesign()
{
    auto d = std::make_unique<CCouponDesign>();
    CLayerTable& t = d->Layers();
    t.Reset(0);
    t.InitAllLayers(false);
    const int types[] = {LT_TOP, LT_INNER, LT_PLANE_POS, LT_PLANE_POS, LT_INNER, LT_BOTTOM,
                         LT_MASK_TOP, LT_MASK_BOT, LT_NC, LT_BORDER};
    for (int n = 0; n < 10; ++n) {
        t.GetLayer(n)->SetType(types[n], false);
        t.GetLayer(n)->SetLyrName(("L" + std::to_string(n + 1)).c_str());
    }
    t.GetLayer(8)->SetNCToolTable(&d->Tools());
    d->thruDrillLayer = 8;
    d->borderLayer = 9;
    return d;
}

void BM_CitcGenerate(benchmark::State& state)
{
    ResetSession();
    auto d = MakeDesign();
    CCITCCoupon c(1, d.get());
    const int vias = static_cast<int>(state.range(0));
    c.Params().rows = vias >= 1000000 ? 500 : 100;
    c.Params().columns = vias / c.Params().rows;
    std::string message;
    if (!c.Check(message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    for (auto _ : state) {
        if (!c.Generate())
            state.SkipWithError("not generated");
        state.PauseTiming();
        c.ClearLayers();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CitcGenerate)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

template <class Make>
void RunDefault(benchmark::State& state, Make make, bool exportFiles)
{
    ResetSession();
    auto d = MakeDesign();
    std::unique_ptr<CCoupon> c(make(d.get()));
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("pradelix-coupon-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(out);
    for (auto _ : state) {
        const bool ok = exportFiles ? c->ExportGerberNC(out.string(), EnvFormats().Output(kFormatKindGerber),
                                                        EnvFormats().Output(kFormatKindDrill))
                                    : c->Generate();
        if (!ok)
            state.SkipWithError("failed");
        c->ClearLayers();
    }
    std::filesystem::remove_all(out);
}

void BM_DefaultGenerate(benchmark::State& state)
{
    switch (state.range(0)) {
    case 0: RunDefault(state, [](CCouponDesign* d) { return new CCITCCoupon(1, d); }, false); break;
    case 1: RunDefault(state, [](CCouponDesign* d) { return new CDCoupon(1, d, d->thruDrillLayer); }, false); break;
    default: RunDefault(state, [](CCouponDesign* d) { return new CPDCoupon(1, d); }, false); break;
    }
}
// 0 CITC, 1 D, 2 propagated D.
BENCHMARK(BM_DefaultGenerate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DefaultExport(benchmark::State& state)
{
    switch (state.range(0)) {
    case 0: RunDefault(state, [](CCouponDesign* d) { return new CCITCCoupon(1, d); }, true); break;
    case 1: RunDefault(state, [](CCouponDesign* d) { return new CDCoupon(1, d, d->thruDrillLayer); }, true); break;
    default: RunDefault(state, [](CCouponDesign* d) { return new CPDCoupon(1, d); }, true); break;
    }
}
BENCHMARK(BM_DefaultExport)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// What the coupon window does after one typed value: the coupon emptied and generated again.
// Each iteration makes one edit that changes the drawing (and undoes it on the next).
void BM_RegenerateAfterEdit(benchmark::State& state)
{
    ResetSession();
    auto d = MakeDesign();
    std::unique_ptr<CCoupon> c;
    std::function<void(bool)> edit;
    switch (state.range(0)) {
    case 0: {
        auto* citc = new CCITCCoupon(1, d.get());
        c.reset(citc);
        edit = [citc](bool odd) { citc->Params().columns = odd ? 26 : 25; };
        break;
    }
    case 1: {
        auto* dc = new CDCoupon(1, d.get(), d->thruDrillLayer);
        c.reset(dc);
        edit = [dc](bool odd) {
            for (SCouponLayerInfo& ref : dc->LayerRefs())
                if (!IsConnectUsage(ref.usage) || IsInnerConnectUsage(ref.usage)) {
                    SetLayerUsage(ref, 0, odd ? kUsagePlane : kUsageSignal);
                    break;
                }
        };
        break;
    }
    default: {
        auto* pd = new CPDCoupon(1, d.get());
        c.reset(pd);
        edit = [pd](bool odd) { pd->smoothing = odd ? 0 : 12700; };
        break;
    }
    }
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        edit(odd);
        c->ClearLayers();
        if (!c->Generate())
            state.SkipWithError("not generated");
    }
}
// 0 CITC, 1 D, 2 propagated D.
BENCHMARK(BM_RegenerateAfterEdit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
