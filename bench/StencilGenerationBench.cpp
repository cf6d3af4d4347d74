// Automatic stencil generation on generated boards of 10^3 to 10^5 two-pin parts, every pin
// copying its pad (an unmodified shape), the top side only, with a reference layer holding a
// loose flash under every tenth part. The board is made outside the timing; Google Benchmark fits
// the growth.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/parts/PartRecord.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/generation/StencilGeneration.h"

namespace {

// Installs itself in program-wide pointers, so only one may live at a time. The table is the last
// member and uses the apertures, which therefore outlive it.
struct SgbBoard {
    CUndoRecorder recorder;
    CApertureList apertures{true};
    std::unique_ptr<CLayerTable> table;
    explicit SgbBoard(int64_t parts)
    {
        SetUndoRecorder(&recorder);
        SetUndoEnabled(false);
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRectangle(60000, 30000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
        SetDesignApertureList(&apertures);
        table = std::make_unique<CLayerTable>(&apertures);
        table->Reset(0);
        table->InitAllLayers(false);
        SetCurrentLayerTable(table.get());
        table->GetLayer(0)->Type = LT_TOP;
        table->GetLayer(1)->Type = LT_BOTTOM;
        table->GetLayer(2)->Type = LT_PASTE_TOP;
        // The layer that BM_StencilGeneration names as TopSaveLayer; it takes the loose flashes
        // below.
        table->GetLayer(3)->Type = LT_UNDEFINED;
        CFootPrintLibrary& library = GetFootPrintLibrary(*table);
        auto set = std::make_unique<CStencilShapeSet>("SetA");
        auto keep = std::make_unique<CStencilShape>();
        keep->SetKindDefaults(kShapeOriginal, true, true, true);
        // Zeroed after the kind's defaults are set, so that these two values stand and the opening
        // keeps the size of the pad.
        keep->modifiers[kModHeight].percent = 0;
        keep->modifiers[kModWidth].percent = 0;
        keep->name = StringId("Keep");
        set->shapes.push_back(std::move(keep));
        library.shapeSets.push_back(std::move(set));
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "R0603";
        std::vector<CPin> pins(2);
        for (int k = 0; k < 2; ++k) {
            // The same offsets of 10000 to either side are used for the flashes of each part
            // below; the two must stay equal for pins and pads to coincide.
            pins[static_cast<std::size_t>(k)].location = TPt<int>(k == 0 ? -10000 : 10000, 0);
            pins[static_cast<std::size_t>(k)].aperture = pins[static_cast<std::size_t>(k)].placedAperture = 10;
        }
        fp->SetPins(std::move(pins));
        fp->NewDevice("RDEV");
        // The move leaves fp empty, so everything after this goes through the returned pointer,
        // including the number each part refers to.
        CFootPrint* footprint = library.AddFootPrint(std::move(fp));
        for (int k = 0; k < 2; ++k)
            SetFootPrintPinShape(*footprint, k, StringId("SetA"), StringId("Keep"));
        CLayer* top = table->GetLayer(0);
        CLayer* reference = table->GetLayer(3);
        const int columns = 300;
        for (int64_t i = 0; i < parts; ++i) {
            // Rows of 300 parts: part index 301 sits at (50000, 50000). With 100000 parts the last
            // row is 333, so y ends at 16650000, far from overflow.
            const int x = static_cast<int>(i % columns) * 50000, y = static_cast<int>(i / columns) * 50000;
            auto* part = new CPartBlock(table.get());
            // Ids start at 1, in step with the names: index 0 is id 1 and R1.
            part->Id = static_cast<int32_t>(i + 1);
            part->FootPrintId = static_cast<uint32_t>(footprint->number);
            part->RefDes = "R" + std::to_string(i + 1);
            part->Location = TPt<int>(x, y);
            std::vector<tagPARTPIN> records(2);
            for (int k = 0; k < 2; ++k) {
                top->AddFlash(TPt<int>(x + (k == 0 ? -10000 : 10000), y), 10, 0, 0, 0, false);
                // The last item is the flash just added, so the binding has to follow directly,
                // before another flash goes on the layer. Record k belongs to pin k of the
                // footprint.
                BindPinSlotAs(records[static_cast<std::size_t>(k)], *top->GetLastItem(), PIN_SLOT_TOP, part->Id);
            }
            part->SetPins(std::move(records));
            // Registered only once its footprint, location and pins are filled in.
            table->RegisterBlock(part);
            // This flash lies under pin 0 and no pin record is bound to it; 1000 parts give 100 of
            // them.
            if (i % 10 == 0)
                reference->AddFlash(TPt<int>(x - 10000, y), 10, 0, 0, 0, false);
        }
    }
    ~SgbBoard()
    {
        // The order matters: the current table pointer is cleared before the table goes, and the
        // table goes while the aperture list and undo recorder are still installed. Those pointers
        // are cleared before the members they point to are destroyed.
        SetCurrentLayerTable(nullptr);
        table.reset();
        SetDesignApertureList(nullptr);
        SetDesignLayers(nullptr);
        SetUndoRecorder(nullptr);
    }
};

void BM_StencilGeneration(benchmark::State& state)
{
    ResetSession();
    for (auto _ : state) {
        state.PauseTiming();
        // Built anew for every pass, since generation adds openings to the paste layer and a
        // reused board would start with those of the pass before.
        auto b = std::make_unique<SgbBoard>(state.range(0));
        tagPASTEGENERATION options;
        options.ShapeSet = StringId("SetA");
        options.PasteBot = false;
        options.TopSaveLayer = 3;
        state.ResumeTiming();
        GenerateStencils(*b->table, options);
        state.PauseTiming();
        if (LastStencilGeneration().errorParts != 0)
            state.SkipWithError("parts with errors");
        int64_t openings = 0;
        CLayer* paste = b->table->GetLayer(2);
        paste->ResetBrowser(false);
        for (CDbItem* item = paste->BrowseNext(); item; item = paste->BrowseNext())
            ++openings;
        // Two pins a part, so 1000 parts must give exactly 2000 openings. A pin left out or an
        // extra opening from a loose flash on the paste layer would fail the run instead of
        // yielding a misleading time.
        if (openings != 2 * state.range(0))
            state.SkipWithError("not one opening per pin");
        // Released by hand while the clock is paused; left to the end of the scope, the teardown
        // would fall after ResumeTiming and be measured.
        b.reset();
        ResetSession();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Runs 1000, 10000 and 100000 parts; the curve is fitted over parts, not pins.
BENCHMARK(BM_StencilGeneration)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
