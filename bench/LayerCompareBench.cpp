// Layer compare of a real board's top copper against a copy shifted 0.001 inch, beside Clipper's
// exclusive-or of the same flattened polygons (arcs chorded to within one unit). The polygons
// Clipper gets are made before its clock starts; the compare makes its own from the items, as the
// command does.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/LayerCompare.h"
#include "analysis/drc/LayerCompareCore.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DesignLayers.h"

namespace {

// Both benchmarks share one board, which holds the same file twice, on layers 0 and 1, with layer
// 1 moved by this distance in x. The compare is given layer numbers only, so the board's table is
// made current first; the Clipper run turns both layers into polygon lists and then into paths
// ahead of its loop. Each benchmark skips itself if the board did not load, and otherwise clears
// the current table when it ends.
constexpr int kShift = 2540;  // 0.001 inch

// An unset or empty environment variable falls back to the path compiled in as a macro of the same
// name; the quoted name is a plain string and is not expanded.
std::string BoardPath()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return std::string(env && *env ? env : PRADELIX_SHARED_TESTDATA) +
        "/gerber/allegro-minnowboard-max/MinnowMax_lyr1_GAF.art";
}

struct Board {
    // Must stay ahead of the table, which is constructed with its address; members are destroyed
    // in reverse order, so the table goes first.
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    bool ok = false;
    bool Read(CLayer* layer, const std::string& path)
    {
        layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
        layer->SetFile(path.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
        CGerberReader reader;
        // The order matters: a source that did not open is null and must not be dereferenced.
        return source && reader.Read(*source, layer, nullptr, false, 0, path) == 1 && layer->HasStorage();
    }
    Board()
    {
        SetDefaultLayerCount(kMinDefaultLayers);
        table.Reset(0);
        table.InitAllLayers(false);
        SetDesignLayers(&LayerTableDesignLayers());
        const std::string path = BoardPath();
        // A failed first read skips the second, and the shift is applied only when both layers
        // hold the file.
        ok = Read(table.GetLayer(0), path) && Read(table.GetLayer(1), path);
        if (ok)
            table.GetLayer(1)->OffsetItems(TPt<int>(kShift, 0));
    }
};

// Built on the first call and never deleted, so both benchmarks use one load. A failed load is
// kept as well and is not tried again.
Board& TheBoard()
{
    static Board* const board = new Board;
    return *board;
}

// Outlines and voids go into one flat list with nothing to mark which is which; only the direction
// of their points tells them apart later.
ClipperLib::Paths ClipperPaths(const CZandroPolyList& list)
{
    ClipperLib::Paths paths;
    const auto add = [&](const CZandroPEdgeList* contour) {
        if (!contour)
            return;
        ClipperLib::Path path;
        for (const TPt<int>& p : ContourToChordPoints(*contour, TPt<int>(0, 0), 1))
            path.emplace_back(p.x, p.y);
        paths.push_back(std::move(path));
    };
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        add(n->Obj()->GetOutline());
        for (auto* v = n->Obj()->GetVoids().GetStart(); v; v = n->Obj()->GetVoids().GetNext(v))
            add(v->Obj());
    }
    return paths;
}

void BM_LayerCompare(benchmark::State& state)
{
    Board& b = TheBoard();
    if (!b.ok) {
        state.SkipWithError("no board");
        return;
    }
    SetCurrentLayerTable(&b.table);
    SetLayerCompare(&ProgramLayerCompare());
    GetDesignEnv().MacroRunning = 1;
    int found = 0;
    for (auto _ : state) {
        int ignored = 0;
        found = CompareLayerPair(0, 1, 0, ignored, 1000000, false, false, nullptr);
        // Results gather in a shared object, so they are emptied after each pass with the clock
        // stopped. The lists are held by plain pointers and must be deleted before the container
        // is cleared.
        state.PauseTiming();
        CAnalysisResults& r = AnalysisResults();
        for (CAnalysisErrorList* list : r.lists)
            delete list;
        r.lists.clear();
        r.total = 0;
        state.ResumeTiming();
    }
    state.counters["differences"] = found;
    SetLayerCompare(nullptr);
    SetCurrentLayerTable(nullptr);
}

void BM_ClipperXor(benchmark::State& state)
{
    Board& b = TheBoard();
    if (!b.ok) {
        state.SkipWithError("no board");
        return;
    }
    SetCurrentLayerTable(&b.table);
    const auto first = MakePolyList(*b.table.GetLayer(0), PolyListMode{}, true, 0);
    const auto second = MakePolyList(*b.table.GetLayer(1), PolyListMode{}, true, 0);
    const ClipperLib::Paths a = ClipperPaths(*first), c = ClipperPaths(*second);
    size_t out = 0;
    for (auto _ : state) {
        // A Clipper object keeps the paths added to it, so each pass starts with a new one, and
        // adding the paths is part of the measured time.
        ClipperLib::Clipper clipper;
        clipper.AddPaths(a, ClipperLib::ptSubject, true);
        clipper.AddPaths(c, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        // Under the non-zero rule two overlapping shapes wound the same way sum to 2 and stay
        // filled, where even-odd would cut a hole. A void empties its area only if wound against
        // its outline: 1 - 1 = 0.
        clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // Total counts the contours at every depth of the tree, holes included.
        out = static_cast<size_t>(tree.Total());
        benchmark::DoNotOptimize(out);
    }
    state.counters["contours"] = static_cast<double>(out);
    SetCurrentLayerTable(nullptr);
}

}  // namespace

BENCHMARK(BM_LayerCompare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClipperXor)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
