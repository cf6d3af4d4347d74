// The footprint window's work on generated data. BM_PreviewRebuild rebuilds the preview of one
// footprint of 100 to 2,000 pins (a grid of pins, a quarter of them with a pad of their own so
// that the dimensions have many pad pairs to tell apart); BM_WindowOk opens the window on a
// library of 625 to 5,000 footprints of 20 pins and times OK, which moves the footprints into the
// design's library (the window's opening is outside the timing).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/StrokeFont.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/FootPrintPreview.h"

namespace {

// An empty design registered as the current one for one benchmark run. Both benchmarks build it
// first and take their footprint library from its table, so it is destroyed after the objects that
// refer to it.
class CBenchDesign {
public:
    CBenchDesign()
    {
        // The reset comes first, so that it can't undo the registrations that follow. The aperture
        // list is registered before the table is made over it.
        ResetSession();
        SetDesignLayers(&LayerTableDesignLayers());
        SetDesignApertureList(&m_list);
        m_table = std::make_unique<CLayerTable>(&m_list);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        LoadStrokeFont(std::string(PRADELIX_RESOURCE_DIR) + "/Stroke-Standard.fnt");
    }
    ~CBenchDesign()
    {
        SetCurrentLayerTable(nullptr);
        // The table goes while the aperture list is still registered and alive; only then is the
        // list withdrawn.
        m_table.reset();
        SetDesignApertureList(nullptr);
        SetDesignLayers(nullptr);
    }
    CBenchDesign(const CBenchDesign&) = delete;
    CBenchDesign& operator=(const CBenchDesign&) = delete;
    CLayerTable& Table() { return *m_table; }
    CApertureList& List() { return m_list; }

private:
    CApertureList m_list{true};
    std::unique_ptr<CLayerTable> m_table;
};

// Pins fill rows of 40 at a pitch of 50000: pin 85 is in column 5 of row 2, at (250000, 100000).
std::vector<CPin> GridPins(CApertureList& list, int count)
{
    const int common = list.FindOrAddHidden(CApRectangle(20000, 10000), true, false);
    std::vector<CPin> pins;
    for (int k = 0; k < count; ++k) {
        CPin pin;
        pin.location = TPt<int>((k % 40) * 50000, (k / 40) * 50000);
        // Every fourth pin gets a width of 20000 + k, so pin 4 is 20004 wide and pin 8 is 20008.
        // Pin 0 comes out at 20000, the common size. At 2,000 pins the widest is 21996, well under
        // the pitch, so neighbouring pads never touch.
        pin.aperture = pin.placedAperture =
            k % 4 == 0 ? list.FindOrAddHidden(CApRectangle(20000 + k, 10000), true, false) : common;
        pins.push_back(pin);
    }
    return pins;
}

// Answers the preview with the one footprint set in shown, whatever index is asked for. It doesn't
// own the footprint, which belongs to the library.
class CShowOne final : public IFootPrintPreviewOwner {
public:
    CFootPrint* GetCurrentFootPrint(int) override { return shown; }
    CFootPrint* shown = nullptr;
};

void BM_PreviewRebuild(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CBenchDesign design;
    CFootPrintLibrary& library = GetFootPrintLibrary(design.Table());
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins(GridPins(design.List(), n));
    CShowOne owner;
    // Set before the preview is constructed, so the owner never answers it with null.
    owner.shown = fp;
    CFootPrintPreview preview(owner, library, design.Table());
    size_t dimensions = 0;
    for (auto _ : state) {
        preview.Rebuild(true);
        dimensions = preview.Dimensions().size();
    }
    state.counters["dimensions"] = static_cast<double>(dimensions);
    state.SetComplexityN(n);
}
// Range takes its two ends and the powers of 2 between them, not doublings of 125: 125, 128, 256,
// 512, 1024 and 2000.
BENCHMARK(BM_PreviewRebuild)->RangeMultiplier(2)->Range(125, 2000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WindowOk(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CBenchDesign design;
    const int pad = design.List().FindOrAddHidden(CApRectangle(20000, 10000), true, false);
    CFootPrintLibrary& library = GetFootPrintLibrary(design.Table());
    for (int i = 0; i < n; ++i) {
        CFootPrint* fp = library.NewFootPrint();
        std::vector<CPin> pins;
        for (int k = 0; k < 20; ++k) {
            CPin pin;
            pin.location = TPt<int>(k * 50000, 0);
            pin.aperture = pin.placedAperture = pad;
            pins.push_back(pin);
        }
        fp->SetPins(std::move(pins));
        fp->Rename("FP" + std::to_string(i));
        // NewFootPrint has already put the footprint in the library, so its place has to be set
        // again after the rename.
        library.Resort(fp);
        fp->NewDevice("FP" + std::to_string(i) + "_DEV");
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a window of its own, opened on the library as the last OK left it.
        // Making, opening and destroying it are kept off the clock, which leaves Ok alone to be
        // timed.
        auto window = std::make_unique<CFootPrintLibraryWindow>(design.Table(), kFootPrintPage);
        window->Open();
        state.ResumeTiming();
        if (!window->Ok())
            state.SkipWithError("OK refused");
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    // Counted after the last OK rather than taken from n, so the report shows what the library
    // really holds then.
    state.counters["footprints"] = static_cast<double>(library.GetCount());
    state.SetComplexityN(n);
}
// The sizes are 625, 1024, 2048, 4096 and 5000, and the times are fitted to n log n only.
BENCHMARK(BM_WindowOk)->RangeMultiplier(2)->Range(625, 5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace

// Outside the unnamed namespace because it defines main, which must be a global function.
BENCHMARK_MAIN();
