// Over/undersize of the filled polygons of a real board beside Clipper's offset of the same
// outlines: the board's polygons laid out 1 to 64 times on a grid, each oversized by 0.1 mm on
// every edge; Google Benchmark fits the growth over the polygon count. The copies are made
// outside the timing; Clipper gets its paths (arcs chorded) made before its clock starts too.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "fab/PolyOverUnder.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"

namespace {

constexpr int kEdge = 10000;  // 0.1 mm
// Coordinates run at 100000 to the millimetre, so one step is 40 inches. The largest run has an 8
// by 8 grid, whose last column starts at 7 * 101600000 = 711200000, well inside an int. A grid of
// 23 or more columns would overflow: 22 * 101600000 is past 2147483647.
constexpr int kPitch = 40 * 2540000;  // the copies' grid, wider than the board

std::string BoardPath()
{
    // A variable that is set but empty counts as unset; the folder compiled in is used then.
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return std::string(env && *env ? env : PRADELIX_SHARED_TESTDATA) +
        "/gerber/gerbv-examples/Mentor-BoardStation/artwork_1.grb";
}

// The board read once; its filled polygons are the pattern of every copy.
struct Board {
    // Declared before the table, which keeps its address, so the list is built first and destroyed
    // last.
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    // Borrowed pointers into layer 0 of the table; they hold only while that layer keeps its
    // items.
    std::vector<CDbItem*> polygons;
    bool ok = false;
    Board()
    {
        SetDefaultLayerCount(kMinDefaultLayers);
        table.Reset(0);
        table.InitAllLayers(false);
        SetDesignLayers(&LayerTableDesignLayers());
        SetItemPolygons(&ProgramItemPolygons());
        CLayer* layer = table.GetLayer(0);
        const std::string path = BoardPath();
        layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
        layer->SetFile(path.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
        CGerberReader reader;
        // Leaving here keeps ok false, which both benchmarks test before they touch the polygons.
        if (!source || reader.Read(*source, layer, nullptr, false, 0, path) != 1 || !layer->HasStorage())
            return;
        // A slot may be missing or hold no live item. Clear polygons are left out, so the pattern
        // has only those that add copper.
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
            if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem() && s->item->IsRasterPoly() &&
                !s->item->IsClear())
                polygons.push_back(s->item);
        ok = !polygons.empty();
    }
};

Board& TheBoard()
{
    // Google Benchmark calls a benchmark function several times, so the file is read on the first
    // call only, and a failed read is remembered as well. The board is never deleted, so its
    // destructor does not run at exit among other globals.
    static Board* const board = new Board;
    return *board;
}

// Layer 1 holds the copies, laid out on a square grid.
std::vector<CDbItem*> LayCopies(Board& b, int copies)
{
    // Empties the layer of the previous call's copies first, so the pointers that call returned
    // are dead from here on.
    CLayer& work = *b.table.GetLayer(1);
    for (int64_t i = 0; work.HasStorage() && i < work.GetSlotCount(); ++i)
        if (CItemSlot* s = work.GetSlot(i); s && s->HasLiveItem())
            work.DeleteItem(s->item, false, false, false);
    std::vector<CDbItem*> out;
    int side = 1;
    // The smallest square that holds the copies: 16 gives side 4, and copy 5 then lands in column
    // 1, row 1.
    while (side * side < copies)
        ++side;
    for (int c = 0; c < copies; ++c)
        for (CDbItem* p : b.polygons) {
            std::unique_ptr<CDbItem> copy(p->Clone());
            copy->Offset(TPt<int>((c % side) * kPitch, (c / side) * kPitch));
            // The clone is freed at the end of this pass, so the list takes the item the layer
            // stored, not the clone. A copy the layer refuses is left out of the count too.
            if (work.AddItem(copy.get(), 0, false, false))
                out.push_back(work.GetLastItem());
        }
    return out;
}

ClipperLib::Paths ClipperPaths(const std::vector<CDbItem*>& items)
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
    for (CDbItem* item : items) {
        const std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(item, true);
        // An item that gives no polygon list adds no paths. Outlines and voids go into one flat
        // list, each as a closed path of its own.
        for (auto* n = list ? list->GetFirst() : nullptr; n; n = list->GetNext(n)) {
            add(n->Obj()->GetOutline());
            for (auto* v = n->Obj()->GetVoids().GetStart(); v; v = n->Obj()->GetVoids().GetNext(v))
                add(v->Obj());
        }
    }
    return paths;
}

void BM_PolyOversize(benchmark::State& state)
{
    Board& b = TheBoard();
    if (!b.ok) {
        state.SkipWithError("no board");
        return;
    }
    SetCurrentLayerTable(&b.table);
    GetDesignEnv().Undo = 0;
    SetUndoEnabled(false);
    PolyOverUnderSettings() = tagPOLYOVERUNDER();
    // The amount covers both edges together: 20000 widens a shape by 0.2 mm, which is the 0.1 mm
    // per edge that Clipper gets as its delta.
    PolyOverUnderSettings().amount = 2 * kEdge;
    size_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Laid again for every pass, as sizing works on the items themselves and a second pass
        // would otherwise start from grown polygons.
        const std::vector<CDbItem*> items = LayCopies(b, static_cast<int>(state.range(0)));
        count = items.size();
        state.ResumeTiming();
        int imploded = 0;
        for (CDbItem* item : items)
            imploded += SizePolygonItemByRecord(*item);
        benchmark::DoNotOptimize(imploded);
    }
    state.counters["polygons"] = static_cast<double>(count);
    // The fit runs over polygons, not copies: a board of 50 polygons at argument 16 counts as 800.
    state.SetComplexityN(static_cast<int64_t>(count));
    SetCurrentLayerTable(nullptr);
}

void BM_ClipperOffset(benchmark::State& state)
{
    Board& b = TheBoard();
    if (!b.ok) {
        state.SkipWithError("no board");
        return;
    }
    const std::vector<CDbItem*> items = LayCopies(b, static_cast<int>(state.range(0)));
    // Each polygon offset on its own, as the command sizes each item on its own.
    std::vector<ClipperLib::Paths> each;
    for (CDbItem* item : items)
        each.push_back(ClipperPaths({item}));
    // The paths are only read here, so unlike the oversize benchmark no pass has to restore its
    // input or pause the clock.
    for (auto _ : state) {
        size_t out = 0;
        for (const ClipperLib::Paths& paths : each) {
            // The miter limit of 2.0 has no effect with round joins. The arc tolerance of 1.0 is
            // one coordinate unit; at a delta of 10000 it gives about 222 steps to a full circle,
            // so a coarser value would make Clipper look faster.
            ClipperLib::ClipperOffset offset(2.0, 1.0);
            offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths grown;
            offset.Execute(grown, kEdge);
            out += grown.size();
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["polygons"] = static_cast<double>(items.size());
    state.SetComplexityN(static_cast<int64_t>(items.size()));
}

}  // namespace

// The arguments are 1, 4, 16 and 64, all squares, so every grid is full. Complexity without an
// argument lets the library pick the best fitting curve.
BENCHMARK(BM_PolyOversize)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ClipperOffset)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
