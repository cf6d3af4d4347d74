// Drawn pads matched per net by their picture on generated layers of 10^3 to 10^5 pads, each pad
// two parallel draws of its own net, the pattern one of them: time, peak memory (the process's
// largest resident size, in megabytes) and the fitted growth.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "fab/DrawToFlash.h"
#include "fab/drawn/DpConvert.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DesignLayers.h"
#include "view/DrawnPadImageDraw.h"

namespace {

// A drawn pad covers 100000 by 40000, so neighbours in a row are 100000 apart and can't touch.
constexpr int kPadPitch = 200000;  // 2 mm

// The table is given the address of the aperture list, so the list must stay declared first.
struct PadDesign {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    explicit PadDesign(int64_t pads)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApSquare(25000));
        table.Reset(0);
        table.InitAllLayers(false);
        CLayer& l = *table.GetLayer(0);
        l.Type = LT_TOP;
        SetCurrentLayerTable(&table);
        // Rounded down and then one more, so the square grid holds every pad: 1000 pads give a
        // side of 32, or 1024 places.
        const int64_t side = static_cast<int64_t>(std::sqrt(static_cast<double>(pads))) + 1;
        for (int64_t c = 0; c < pads; ++c) {
            const int x = static_cast<int>((c % side) * kPadPitch), y = static_cast<int>((c / side) * kPadPitch);
            // Starts at 1, so no pad shares net 0 with the pattern's draws.
            const auto net = static_cast<uint64_t>(c + 1);
            // With the 25000 square pen this stroke covers y from 0 to 25000 and the next from
            // 15000 to 40000, so the two overlap and form one solid pad.
            l.AddDraw(TPt<int>(x + 12500, y + 12500), TPt<int>(x + 87500, y + 12500), 10, 0, net, 0, false);
            l.AddDraw(TPt<int>(x + 12500, y + 27500), TPt<int>(x + 87500, y + 27500), 10, 0, net, 0, false);
        }
        // The pattern repeats the strokes of the pad at the origin, with the same aperture, on a
        // layer of its own, so it isn't counted among the pads to find.
        auto pattern = std::make_shared<CLayer>(LF_TEMPORARY, &table, 0);
        pattern->Init(false);
        pattern->AddDraw(TPt<int>(12500, 12500), TPt<int>(87500, 12500), 10, 0, 0, 0, false);
        pattern->AddDraw(TPt<int>(12500, 27500), TPt<int>(87500, 27500), 10, 0, 0, 0, false);
        tagDPC& s = GetDesignEnv().DrawToFlash;
        // The settings are global to the environment, so they start from defaults before the
        // pattern is set.
        s = tagDPC();
        s.ReplaceRotated = 0;
        SetDrawToFlashPattern(s, pattern);
        CurrentSelectFilter().Reset();
    }
    ~PadDesign()
    {
        // Runs before the members are destroyed, so the global settings are cleared while the
        // table the pattern was made with still exists.
        GetDesignEnv().DrawToFlash = tagDPC();
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

void BM_NetMatch(benchmark::State& state)
{
    ResetSession();
    SetDrawnPadImage(&ViewDrawnPadImage());
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<PadDesign>(state.range(0));
        state.ResumeTiming();
        // Making the engine is timed along with the search; building and freeing the design are
        // not.
        CDpConvert engine(d->table, GetDesignEnv().DrawToFlash);
        engine.FindPads();
        found = engine.GetMatchCount();
        state.PauseTiming();
        // The count must be exact: one pad missed or one extra match marks the run as failed.
        if (found != state.range(0))
            state.SkipWithError("not every pad matched");
        d.reset();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a peak for the whole process and never falls, so a
    // size run after a larger one would show the larger one's peak.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SetDrawnPadImage(nullptr);
    ResetSession();
}

BENCHMARK(BM_NetMatch)
    ->Name("DrawnPads/NetMatch")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
