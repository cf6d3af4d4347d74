// The impedance coupon: generation of a new (default, every slot empty) coupon on 4 to 16 signal
// layers, and of a full one (both bands' 24 pad columns taken by single-ended traces over their
// reference planes, with labels), and the Gerber and NC export of each. Google Benchmark fits
// the growth over the signal layers; and a full coupon generated again after one edit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchGerber.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ImpedanceElement.h"

namespace {

// The ports an NC layer and the layer table need, installed for one benchmark.
struct Wiring {
    CNcToolLibrary tools;
    Wiring()
    {
        ResetSession();
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&tools);
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
    }
    ~Wiring()
    {
        SetMillRouts(nullptr);
        SetNcItems(nullptr);
        SetNcTools(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
    }
};

// n signal layers L1 (Top) .. Ln (Bottom), then silk, masks, drill and border.
std::unique_ptr<CCouponDesign> MakeDesign(int signals)
{
    auto design = std::make_unique<CCouponDesign>();
    CLayerTable& t = design->Layers();
    t.Reset(0);
    if (t.GetCount() < signals + 5)
        t.Grow(signals + 5);
    t.InitAllLayers(false);
    for (int i = 0; i < signals; ++i) {
        CLayer* l = t.GetLayer(i);
        l->Type = i == 0 ? LT_TOP : (i == signals - 1 ? LT_BOTTOM : LT_INNER);
        l->SetLyrName(("L" + std::to_string(i + 1)).c_str());
    }
    const int extra[] = {LT_SILK_TOP, LT_MASK_TOP, LT_MASK_BOT, LT_NC, LT_BORDER};
    const char* names[] = {"TopSilk", "TopMask", "BottomMask", "ThruDrill", "CouponBorder"};
    for (int k = 0; k < 5; ++k) {
        CLayer* l = t.GetLayer(signals + k);
        l->Type = extra[k];
        l->SetLyrName(names[k]);
    }
    t.GetLayer(signals + 3)->SetNCToolTable(&design->Tools());
    design->thruDrillLayer = signals + 3;
    design->borderLayer = signals + 4;
    return design;
}

// Single-ended traces on every other layer, both bands, up to the 24 columns of a band.
void Fill(CZCoupon& z)
{
    int columns = 0;
    for (int k = 0; k < z.GetSignalLayerCount() && columns < 24; k += 2, columns += 2) {
        z.ChangeElementKind(2 * k, kZElementSingleEnded);
        z.ChangeElementKind(2 * k + 1, kZElementSingleEnded);
    }
}

void BM_Generate(benchmark::State& state, bool full)
{
    Wiring wiring;
    auto design = MakeDesign(static_cast<int>(state.range(0)));
    CZCoupon z(1, design.get());
    if (full)
        Fill(z);
    for (auto _ : state)
        benchmark::DoNotOptimize(z.Generate());
    int items = 0;
    for (int n = 0; n < design->Layers().GetCount(); ++n)
        items += design->Layers().GetLayer(n)->CountItems(false, ITEM_LIST_END);
    state.counters["items"] = items;
    state.SetComplexityN(state.range(0));
}

void BM_Export(benchmark::State& state, bool full)
{
    Wiring wiring;
    auto design = MakeDesign(static_cast<int>(state.range(0)));
    CZCoupon z(1, design.get());
    if (full)
        Fill(z);
    BenchFolder folder("zcoupon_bench");
    const tagFILEFORMAT gerber = BenchGerberFormat();
    tagFILEFORMAT nc = EnvFormats().Output(kFormatKindDrill);
    for (auto _ : state)
        benchmark::DoNotOptimize(z.ExportGerberNC(folder.path, gerber, nc));
    state.SetComplexityN(state.range(0));
}

// What the coupon window does after one edit of a full coupon (a trace's radius corners switched):
// the coupon emptied and generated again.
void BM_RegenerateAfterEdit(benchmark::State& state)
{
    Wiring wiring;
    auto design = MakeDesign(static_cast<int>(state.range(0)));
    CZCoupon z(1, design.get());
    Fill(z);
    CZCouponBaseElement* e = z.GetElement(0);
    for (auto _ : state) {
        e->SetRadiusCorners(!e->GetRadiusCorners());
        z.ClearLayers();
        benchmark::DoNotOptimize(z.Generate());
    }
    state.SetComplexityN(state.range(0));
}

void BM_GenerateDefault(benchmark::State& state) { BM_Generate(state, false); }
void BM_GenerateFull(benchmark::State& state) { BM_Generate(state, true); }
void BM_ExportDefault(benchmark::State& state) { BM_Export(state, false); }
void BM_ExportFull(benchmark::State& state) { BM_Export(state, true); }

}  // namespace

BENCHMARK(BM_GenerateDefault)->RangeMultiplier(2)->Range(4, 16)->Complexity();
BENCHMARK(BM_GenerateFull)->RangeMultiplier(2)->Range(4, 16)->Complexity();
BENCHMARK(BM_ExportDefault)->RangeMultiplier(2)->Range(4, 16)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFull)->RangeMultiplier(2)->Range(4, 16)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegenerateAfterEdit)->RangeMultiplier(2)->Range(4, 16)->Complexity();
BENCHMARK_MAIN();
