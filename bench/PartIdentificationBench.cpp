// Parts identified from the footprint library on a board of n placements of one three-pin
// footprint at four angles (3n pads, n from 1,000 to 10,000; once more with a paste pad on every
// pad), without prompts: time per run and
// the parts found, to show that the search through the flash index grows no faster than n log n.
// The two-pin case: n 0402 pads in pairs, upright and across, on a dense grid (n from 1,000 to
// 30,000), found greedily and by the three-phase run: the pairing asks the index for a window per
// pad, so it does not test n^2 pairs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"

namespace {

// The three pin distances differ (190000, about 228000 and about 255500), so a placement matches
// the footprint at one angle only, with one assignment of pads to pins.
const TPt<int> kPins[] = {{0, 0}, {190000, 0}, {60000, 220000}};
// No pin lies more than 220000 from its placement's origin along either axis, whatever the angle,
// so even two copies facing each other (440000) do not interleave at this pitch.
constexpr int kSpacing = 500000;

// The constructor points program-wide settings at this object's own members, so only one board may
// exist at a time, and it must be destroyed before the next is built.
struct Board {
    // Declared before the table, which holds its address, so that it is destroyed after it.
    CApertureList apertures{false};
    std::unique_ptr<CLayerTable> table;
    CPartGeometryProvider geometry;

    explicit Board(int placements, bool paste = false)
    {
        ResetSession();
        ResetPartIdCounter();
        SetDesignLayers(&LayerTableDesignLayers());
        table = std::make_unique<CLayerTable>(&apertures);
        table->Reset(0);
        table->InitAllLayers(false);
        SetCurrentLayerTable(table.get());
        SetPartGeometry(&geometry);
        SetPartCatalog(&FootPrintCatalog());
        apertures.SetShape(11, ApShapeRectangle, 60000, 70000, 0, 0);
        // Shape 11 turned by a quarter, for the pads of placements at 90 and 270 degrees.
        apertures.SetShape(12, ApShapeRectangle, 70000, 60000, 0, 0);
        CLayer* top = table->GetLayer(0);
        top->Type = LT_TOP;
        CLayer* pasteLayer = paste ? table->GetLayer(1) : nullptr;
        if (pasteLayer)
            pasteLayer->Type = LT_PASTE_TOP;
        CFootPrintLibrary& library = GetFootPrintLibrary(*table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "SOT23A";
        std::vector<CPin> pins(3);
        for (size_t i = 0; i < pins.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1));
            pins[i].location = kPins[i];
            pins[i].aperture = pins[i].placedAperture = 11;
        }
        fp->SetPins(std::move(pins));
        fp->selected = 1;
        library.AddFootPrint(std::move(fp));
        // Smallest square grid that holds all placements: 1000 gives side 32, since 31 * 31 is
        // only 961. The last row may stay partly empty.
        int side = 1;
        while (side * side < placements)
            ++side;
        for (int k = 0; k < placements; ++k) {
            // Angles are in thousandths of a degree and repeat every four placements: k = 6 gives
            // 180000.
            const int angle = (k % 4) * 90000;
            const CTransform place(TPt<int>((k % side) * kSpacing, (k / side) * kSpacing), angle, false, false);
            for (const TPt<int>& pin : kPins) {
                // Transform changes its argument in place, so it works on a copy of the constant
                // pin.
                TPt<int> p = pin;
                place.Transform(p);
                top->AddFlash(p, angle % 180000 == 0 ? 11 : 12, 0, 0, 0, false);
                if (pasteLayer)
                    pasteLayer->AddFlash(p, angle % 180000 == 0 ? 11 : 12, 0, 0, 0, false);
            }
        }
    }
    // The program-wide pointers to the geometry and the table are cleared before their targets go
    // away. The table is then freed explicitly, ahead of the session reset, instead of being left
    // to member destruction.
    ~Board()
    {
        SetPartCatalog(nullptr);
        SetPartGeometry(nullptr);
        SetCurrentLayerTable(nullptr);
        table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }
};

// Each iteration gets a new board, so a timed run starts with no parts identified. Building the
// board and its settings, and tearing the board down, happen while the timer is paused.
void IdentifyFromLibrary(benchmark::State& state, bool paste)
{
    const int n = static_cast<int>(state.range(0));
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<Board>(n, paste);
        CPartIdDlg settings;
        settings.doNotPrompt = true;
        // The board has flashes only on top-side layers, so there is nothing to look for on the
        // bottom.
        settings.bottomLayers = false;
        state.ResumeTiming();
        found = IdentifyPartsFromLibrary(*board->table, settings).found;
        state.PauseTiming();
        // Freed here by hand: left to the end of the scope, the board would be destroyed after
        // ResumeTiming and its teardown would count as identification time.
        board.reset();
        state.ResumeTiming();
    }
    // Each placement is one part, so this is to be read against n, a third of the pads counter.
    state.counters["found"] = found;
    state.counters["pads"] = 3.0 * n;
    state.SetComplexityN(n);
}

// 0402: pads 0.5 x 0.46 mm, pins 1.0 mm apart; pairs 1.6 mm apart in x, 1.4 mm in y.
struct TwoPinBoard {
    CApertureList apertures{false};
    std::unique_ptr<CLayerTable> table;
    CPartGeometryProvider geometry;

    // Takes the number of pads, not of placements as Board does. Two pads make a placement, so an
    // odd last pad is dropped.
    explicit TwoPinBoard(int pads)
    {
        ResetSession();
        ResetPartIdCounter();
        SetDesignLayers(&LayerTableDesignLayers());
        table = std::make_unique<CLayerTable>(&apertures);
        table->Reset(0);
        table->InitAllLayers(false);
        SetCurrentLayerTable(table.get());
        SetPartGeometry(&geometry);
        SetPartCatalog(&FootPrintCatalog());
        apertures.SetShape(21, ApShapeRectangle, 50000, 46000, 0, 0);
        apertures.SetShape(22, ApShapeRectangle, 46000, 50000, 0, 0);
        CLayer* top = table->GetLayer(0);
        top->Type = LT_TOP;
        CFootPrintLibrary& library = GetFootPrintLibrary(*table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "R0402";
        std::vector<CPin> pins(2);
        for (size_t i = 0; i < pins.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1));
            // Pin 1 at the origin and pin 2 at 100000, the same distance that separates the two
            // flashes of a pair below.
            pins[i].location = TPt<int>(static_cast<int>(i) * 100000, 0);
            pins[i].aperture = pins[i].placedAperture = 21;
        }
        fp->SetPins(std::move(pins));
        fp->selected = 1;
        library.AddFootPrint(std::move(fp));
        const int placements = pads / 2;
        // For 1000 pads there are 500 placements and side becomes 23 (22 * 22 = 484 is too small).
        int side = 1;
        while (side * side < placements)
            ++side;
        for (int k = 0; k < placements; ++k) {
            // Rows alternate between pairs lying along x and upright pairs. In a lying row the
            // pads sit at x = 0, 100000, 160000, 260000, so a pad's nearest neighbour can belong
            // to the next pair, 60000 away, while its partner is 100000 away: distance alone does
            // not settle the pairing. With side 23, k = 23 starts row 1 and puts an upright pair
            // at (0, 140000) and (0, 240000).
            const TPt<int> at((k % side) * 160000, (k / side) * 140000);
            const bool upright = (k / side) % 2 == 1;
            const TPt<int> other = upright ? TPt<int>(at.x, at.y + 100000) : TPt<int>(at.x + 100000, at.y);
            // The turned shape keeps the 50000 side of the pad along the line between the two
            // pins.
            top->AddFlash(at, upright ? 22 : 21, 0, 0, 0, false);
            top->AddFlash(other, upright ? 22 : 21, 0, 0, 0, false);
        }
    }
    // Same order as in Board: pointers cleared first, then the table freed, then the session
    // reset.
    ~TwoPinBoard()
    {
        SetPartCatalog(nullptr);
        SetPartGeometry(nullptr);
        SetCurrentLayerTable(nullptr);
        table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }
};

// The first argument is the number of pads, the second selects the greedy search (0) or the
// three-phase one (1). Both work on identical boards, so their times and found counts can be
// compared directly; a full result is n / 2 parts.
void BM_IdentifyTwoPin(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool threePhase = state.range(1) != 0;
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<TwoPinBoard>(n);
        CPartIdDlg settings;
        settings.doNotPrompt = true;
        settings.bottomLayers = false;
        settings.twoPinCheck = threePhase;
        state.ResumeTiming();
        found = IdentifyPartsFromLibrary(*board->table, settings).found;
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["found"] = found;
    state.counters["pads"] = n;
    state.SetComplexityN(n);
}
void BM_IdentifyFromLibrary(benchmark::State& state) { IdentifyFromLibrary(state, false); }
// The same board with a paste pad on every copper pad: each new part's device fit then looks for
// a reference part of its device.
void BM_IdentifyFromLibraryWithPaste(benchmark::State& state) { IdentifyFromLibrary(state, true); }

}  // namespace

// Eight runs, four sizes in both modes. A Complexity call here would fit a single curve through
// the two modes together.
BENCHMARK(BM_IdentifyTwoPin)
    ->ArgsProduct({{1000, 3000, 10000, 30000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One iteration per size: the paused setup does not count towards the library's minimum time, so
// without a fixed number it could rebuild large boards many times over.
BENCHMARK(BM_IdentifyFromLibrary)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);

BENCHMARK(BM_IdentifyFromLibraryWithPaste)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
