// The Paste page's list on generated libraries of 1,000 to 10,000 footprints of 20 pins with
// three devices each, every footprint's pins given one of 50 shapes of a set: BM_PasteListFill
// fills the list (Pins cells' counts included), BM_PasteListSort sorts it by Pins, BM_ShapeChooser
// rebuilds the shape chooser, which recounts the use of every shape over the whole library.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PasteFootPrintList.h"
#include "stencil/dialogs/PasteShapeSets.h"

namespace {

constexpr int kShapes = 50;

std::unique_ptr<CFootPrintLibrary> MakeLibrary(int footprints)
{
    auto library = std::make_unique<CFootPrintLibrary>();
    auto set = std::make_unique<CStencilShapeSet>(std::string("Bench"));
    for (int s = 0; s < kShapes; ++s) {
        auto shape = std::make_unique<CStencilShape>();
        shape->name = StringId("Shape_" + std::to_string(s + 1));
        shape->SetKindDefaults(kShapeRectangle, true, true, true);
        set->shapes.push_back(std::move(shape));
    }
    library->shapeSets.push_back(std::move(set));
    const STRID setId = StringId("Bench");
    for (int f = 0; f < footprints; ++f) {
        auto fp = std::make_unique<CFootPrint>(library.get());
        std::vector<CPin> pins(20);
        for (int p = 0; p < 20; ++p) {
            pins[static_cast<size_t>(p)].location = TPt<int>(p * (40000 + f % 7 * 5000), 0);
            pins[static_cast<size_t>(p)].aperture = 10;
        }
        fp->SetPins(std::move(pins));
        fp->name = "FP_" + std::to_string(f);
        for (int d = 0; d < 3; ++d)
            fp->NewDevice("FP_" + std::to_string(f) + "_D" + std::to_string(d));
        // Most pins carry a shape; every third footprint leaves two pins without one.
        const STRID shape = StringId("Shape_" + std::to_string(f % kShapes + 1));
        for (int p = 0; p < (f % 3 == 0 ? 18 : 20); ++p)
            SetFootPrintPinShape(*fp, p, setId, shape);
        library->footprints.push_back(std::move(fp));
    }
    return library;
}

void BM_PasteListFill(benchmark::State& state)
{
    const auto library = MakeLibrary(static_cast<int>(state.range(0)));
    CPasteFootPrintList::ResetSort();
    CPasteFootPrintList list(*library);
    list.SetShapeSet(StringId("Bench"));
    for (auto _ : state) {
        list.Fill();
        benchmark::DoNotOptimize(list.Rows().data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_PasteListSort(benchmark::State& state)
{
    const auto library = MakeLibrary(static_cast<int>(state.range(0)));
    CPasteFootPrintList list(*library);
    list.SetShapeSet(StringId("Bench"));
    list.Fill();
    for (auto _ : state) {
        // Pins ascending each time: a click on another column first.
        CPasteFootPrintList::ResetSort();
        list.ClickHeader(kPasteColPins);
        benchmark::DoNotOptimize(list.Rows().data());
    }
    CPasteFootPrintList::ResetSort();
    state.SetComplexityN(state.range(0));
}

void BM_ShapeChooser(benchmark::State& state)
{
    const auto library = MakeLibrary(static_cast<int>(state.range(0)));
    const CStencilShapeSet* set = library->shapeSets.front().get();
    for (auto _ : state) {
        const ShapeChooser chooser = BuildShapeChooser(*library, set, StringId("Shape_1"));
        benchmark::DoNotOptimize(chooser.items.data());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PasteListFill)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_PasteListSort)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_ShapeChooser)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK_MAIN();
