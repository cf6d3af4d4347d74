// Whole-layer conversion against Clipper: `gen <file> <pads>` writes a generated RS-274-X layer of
// round and rectangular pads (the last tenth clear), `run <file>` reads a layer and converts it band
// by band (MakePolyList), then has Clipper unite the same item outlines in the same order (dark
// runs united, clear runs subtracted), arcs chorded alike on both sides. One JSON line: items,
// runs (of one polarity), ours_ms, clipper_ms, ratio (ours / Clipper), area_rel_diff, peak_mb_ours (process peak when
// our conversion ended) and peak_mb (after Clipper too).
#include <polyclipping/clipper.hpp>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "bench/PeakRss.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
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
#include "platform/Heap.h"

namespace {

using Clock = std::chrono::steady_clock;
// Arcs become chords every this many degrees on both sides.
constexpr double kChordDegrees = 5.0;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double PeakMB() { return double(BenchPeakRssKb()) / 1024.0; }

int Generate(const char* path, long pads)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    std::mt19937 rng(11);
    // 2.5 format in inches over 10 x 10 inches.
    std::uniform_int_distribution<int> pos(0, 1000000);
    std::fputs("G04 generated pads*\n%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.050*%\n%ADD11R,0.060X0.040*%\n", f);
    bool clear = false;
    for (long i = 0; i < pads; ++i) {
        const bool nowClear = i >= pads - pads / 10;
        if (nowClear != clear) {
            std::fputs(nowClear ? "%LPC*%\n" : "%LPD*%\n", f);
            clear = nowClear;
        }
        std::fprintf(f, "D%d*\nX%dY%dD03*\n", i % 2 ? 11 : 10, pos(rng), pos(rng));
    }
    std::fputs("M02*\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}

ClipperLib::Path Chorded(const CZandroPEdgeList* contour)
{
    ClipperLib::Path path;
    if (!contour || contour->IsEmpty())
        return path;
    CZandroPEdgeList lines(contour, kChordDegrees);
    for (auto* n = lines.GetStart(); n; n = lines.GetNext(n))
        path.emplace_back(n->Obj()->GetStart().x, n->Obj()->GetStart().y);
    return path;
}

void AddPaths(const CZandroPolyList& list, ClipperLib::Paths& out)
{
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        out.push_back(Chorded(p->GetOutline()));
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            out.push_back(Chorded(p->GetVoid(v)));
    }
}

double PathsArea(const ClipperLib::Paths& paths)
{
    double a = 0;
    for (const auto& p : paths)
        a += ClipperLib::Area(p);
    return std::fabs(a);
}

int Run(const char* path)
{
    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    // What the program installs: items find their layer table and apertures, polygon items
    // their round trip.
    SetDesignLayers(&LayerTableDesignLayers());
    SetItemPolygons(&ProgramItemPolygons());
    CLayer* layer = design.GetLayer(0);
    layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    layer->SetFile(path);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return 1;
    CGerberReader reader;
    if (reader.Read(*source, layer, nullptr, false, 0, path) != 1 || !layer->HasStorage())
        return 1;

    // Ours: the whole layer band by band.
    const auto t0 = Clock::now();
    std::unique_ptr<CZandroPolyList> ours = MakePolyList(*layer, PolyListMode{}, true, 0);
    const auto t1 = Clock::now();
    const double peakOurs = PeakMB();

    // The same item outlines for Clipper, made before its clock starts.
    struct Run {
        bool clear;
        ClipperLib::Paths paths;
    };
    std::vector<Run> runs;
    long long items = 0;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        ++items;
        const bool clear = (slot->item->GetFlags() & IF_CLEAR) != 0;
        std::unique_ptr<CZandroPolyList> l = MakeItemPolyList(slot->item);
        if (runs.empty() || runs.back().clear != clear)
            runs.push_back({clear, {}});
        AddPaths(*l, runs.back().paths);
    }
    const auto t2 = Clock::now();
    ClipperLib::Paths result;
    for (const Run& r : runs) {
        ClipperLib::Clipper c;
        c.AddPaths(result, ClipperLib::ptSubject, true);
        c.AddPaths(r.paths, ClipperLib::ptClip, true);
        ClipperLib::Paths next;
        c.Execute(r.clear ? ClipperLib::ctDifference : ClipperLib::ctUnion, next, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
        result.swap(next);
    }
    const auto t3 = Clock::now();

    ClipperLib::Paths oursChorded;
    if (ours)
        AddPaths(*ours, oursChorded);
    const double oursArea = PathsArea(oursChorded), clipperArea = PathsArea(result);
    const double oursMs = Ms(t0, t1), clipperMs = Ms(t2, t3);
    std::printf(
        "{\"file\": \"%s\", \"items\": %lld, \"runs\": %zu, \"ours_ms\": %.1f, \"clipper_ms\": %.1f, \"ratio\": %.2f, "
        "\"area_rel_diff\": %.2e, \"peak_mb_ours\": %.1f, \"peak_mb\": %.1f}\n",
        path, items, runs.size(), oursMs, clipperMs, clipperMs > 0 ? oursMs / clipperMs : 0.0,
        clipperArea > 0 ? std::fabs(oursArea - clipperArea) / clipperArea : 0.0, peakOurs, PeakMB());
    SetItemPolygons(nullptr);
    SetDesignLayers(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    if (argc >= 4 && std::string(argv[1]) == "gen")
        return Generate(argv[2], std::atol(argv[3]));
    if (argc >= 3 && std::string(argv[1]) == "run")
        return Run(argv[2]);
    std::fprintf(stderr, "usage: %s gen <file> <pads> | run <file>\n", argv[0]);
    return 2;
}
