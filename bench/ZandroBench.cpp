// Union, sizing by +/-d and flattening of mixed polarity on generated layers, each run side by
// side with Clipper on the same input. Counters: ours_ms, clipper_ms, ratio (ours / Clipper),
// area_rel_diff (|ours - Clipper| / Clipper), edges, peak_MB (process peak resident size when
// our run ended: the input and ours; Clipper runs after it), clipper_peak_MB (the peak of a child
// process that holds the same input and runs Clipper alone). Where the bench was built with
// Clipper 2 (bench/CMakeLists.txt), the board-like and pads-and-traces cases run it too in the same
// process: clipper2_ms, clipper2_cpu_ms, clipper2_peak_MB, ratio2 (ours / Clipper 2); CLIPPER1=0
// leaves Clipper 1 out of those cases (its sweep of the merged pads and traces takes minutes).
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>
#if PRADELIX_HAVE_CLIPPER2
#include <clipper2/clipper.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/BoardLayer.h"
#include "bench/PeakRss.h"
#include "core/Exceptions.h"
#include "libs/polygon/ZandroEdgeIndex.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"
#include "platform/Heap.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

double PeakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// This process's peak resident size in MB.
double PeakFromStatusMB() { return double(BenchPeakRssKb()) / 1024.0; }

// Clipper's peak resident size: Clipper alone in a child process, which holds what this one
// holds now (the input of both libraries), as our peak holds it too. 0 when no child could run.
template <class Clip>
double ClipperPeakMB(Clip clipper)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0.0;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0.0;
    }
    if (pid == 0) {
        close(fds[0]);
        clipper();
        const double peak = PeakFromStatusMB();
        const bool written = write(fds[1], &peak, sizeof peak) == (ssize_t)sizeof peak;
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    double peak = 0.0;
    if (read(fds[0], &peak, sizeof peak) != (ssize_t)sizeof peak)
        peak = 0.0;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return peak;
}

// One generated layer: polygons in drawing order (straight edges only, so both libraries see
// exactly the same geometry), with their polarity.
struct Layer {
    std::vector<std::vector<CZandroPt>> polys;
    std::vector<bool> clear;
    long long edges = 0;
    void Add(std::vector<CZandroPt> p, bool isClear = false)
    {
        edges += (long long)p.size();
        polys.push_back(std::move(p));
        clear.push_back(isClear);
    }
};

// The points of a contour whose arcs were replaced by chords every 30 degrees.
std::vector<CZandroPt> Chorded(const CZandroPEdgeList* c)
{
    std::vector<CZandroPt> pts;
    if (!c)
        return pts;
    CZandroPEdgeList lines(c, 30.0);
    for (auto* n = lines.GetStart(); n; n = lines.GetNext(n))
        pts.push_back(n->Obj()->GetStart());
    return pts;
}

// Random round-ended traces (about 16 edges each once chorded) over a square area.
Layer Traces(long long edges)
{
    Layer l;
    std::mt19937 rng(1234);
    const int extent = (int)std::min<long long>(200000000LL, (long long)(std::sqrt((double)edges) * 40000.0));
    std::uniform_int_distribution<int> pos(0, extent), len(-60000, 60000);
    while (l.edges < edges) {
        const CZandroPt a(pos(rng), pos(rng));
        const CZandroPt b(a.x + len(rng), a.y + (rng() % 3 == 0 ? 0 : len(rng)));
        CZandroPoly t(a, b, 20000);
        l.Add(Chorded(t.GetOutline()));
    }
    return l;
}

// A grid of square pads, every other row offset so that neighbours overlap.
Layer Pads(long long edges)
{
    Layer l;
    const int n = (int)(edges / 4);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i) {
        const int x = (i % cols) * 100000 + ((i / cols) % 2) * 40000, y = (i / cols) * 60000;
        l.Add({{x, y}, {x + 70000, y}, {x + 70000, y + 70000}, {x, y + 70000}});
    }
    return l;
}

// A board outline (dark), clearances around the pads (clear), then the pads (dark).
Layer Board(long long edges)
{
    Layer l;
    const int n = (int)std::max<long long>(1, edges / 8);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    const int rows = (n + cols - 1) / cols;
    l.Add({{-200000, -200000},
           {cols * 100000 + 200000, -200000},
           {cols * 100000 + 200000, rows * 100000 + 200000},
           {-200000, rows * 100000 + 200000}});
    for (int i = 0; i < n; ++i) {
        const int x = (i % cols) * 100000, y = (i / cols) * 100000;
        l.Add({{x - 10000, y - 10000}, {x + 70000, y - 10000}, {x + 70000, y + 70000}, {x - 10000, y + 70000}}, true);
    }
    for (int i = 0; i < n; ++i) {
        const int x = (i % cols) * 100000, y = (i / cols) * 100000;
        l.Add({{x, y}, {x + 60000, y}, {x + 60000, y + 60000}, {x, y + 60000}});
    }
    return l;
}

// A regular 32-gon of radius r about (x, y), as pads come from a CAD export.
std::vector<CZandroPt> Gon32(int x, int y, int r)
{
    std::vector<CZandroPt> p;
    for (int k = 0; k < 32; ++k) {
        const double a = k * 2.0 * M_PI / 32.0;
        p.emplace_back(x + (int)std::lround(r * std::cos(a)), y + (int)std::lround(r * std::sin(a)));
    }
    return p;
}

// The pad grid of Pads() with 32-gons instead of squares: neighbours overlap.
Layer GonPads(long long edges)
{
    Layer l;
    const int n = (int)std::max<long long>(1, edges / 32);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i) {
        const int x = (i % cols) * 100000 + ((i / cols) % 2) * 40000, y = (i / cols) * 60000;
        l.Add(Gon32(x, y, 40000));
    }
    return l;
}

// A PCB-like layer: a board outline (dark), clearances around some pads (clear), then 32-gon
// pads, rectangles and round-ended traces (dark) in random places; about 14 edges per shape.
Layer Mixed(long long edges)
{
    Layer l;
    std::mt19937 rng(4321);
    const long long shapes = std::max<long long>(4, edges / 14);
    const int extent = (int)std::min<long long>(200000000LL, (long long)(std::sqrt((double)shapes) * 120000.0));
    std::uniform_int_distribution<int> pos(0, extent), len(-80000, 80000), size(10000, 60000);
    l.Add({{-100000, -100000},
           {extent + 100000, -100000},
           {extent + 100000, extent + 100000},
           {-100000, extent + 100000}});
    std::vector<CZandroPt> pads;
    for (long long i = 0; i < shapes / 8; ++i)
        pads.emplace_back(pos(rng), pos(rng));
    for (const CZandroPt& c : pads)
        l.Add(Gon32(c.x, c.y, 45000), true);
    for (const CZandroPt& c : pads)
        l.Add(Gon32(c.x, c.y, 30000));
    while (l.edges < edges) {
        const CZandroPt a(pos(rng), pos(rng));
        if (rng() % 2 == 0) {
            const int w = size(rng), h = size(rng);
            l.Add({{a.x, a.y}, {a.x + w, a.y}, {a.x + w, a.y + h}, {a.x, a.y + h}});
        } else {
            const CZandroPt b(a.x + len(rng), a.y + (rng() % 3 == 0 ? 0 : len(rng)));
            CZandroPoly t(a, b, 8000);
            l.Add(Chorded(t.GetOutline()));
        }
    }
    return l;
}

// Concentric rings (nested 64-gon disks) crossed by four long bars through their centre, as a
// moire target draws them: every long bar edge crosses every ring.
Layer RingsAndBars(long long edges)
{
    Layer l;
    const int rings = (int)std::max<long long>(1, (edges - 16) / 64);
    const int pitch = 2000, first = 10000;
    for (int i = 0; i < rings; ++i) {
        const int r = first + pitch * i;
        std::vector<CZandroPt> p;
        for (int k = 0; k < 64; ++k) {
            const double a = (k + 0.5) * 2.0 * M_PI / 64.0;
            p.emplace_back((int)std::lround(r * std::cos(a)), (int)std::lround(r * std::sin(a)));
        }
        l.Add(std::move(p));
    }
    const double reach = first + pitch * (double)rings + 50000.0, half = 2000.0;
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 4.0 + 0.01, c = std::cos(a), s = std::sin(a);
        auto at = [&](double along, double across) {
            return CZandroPt((int)std::lround(along * c - across * s), (int)std::lround(along * s + across * c));
        };
        l.Add({at(-reach, -half), at(reach, -half), at(reach, half), at(-reach, half)});
    }
    return l;
}

CZandroPolyList* ToZandro(const Layer& l)
{
    auto* list = new CZandroPolyList;
    for (size_t i = 0; i < l.polys.size(); ++i) {
        auto* p = new CZandroPoly(l.polys[i].data(), (int)l.polys[i].size());
        p->SetNeg(l.clear[i]);
        list->Add(p);
    }
    return list;
}

ClipperLib::Path ToPath(const std::vector<CZandroPt>& pts)
{
    ClipperLib::Path p;
    for (const CZandroPt& q : pts)
        p.emplace_back(q.x, q.y);
    return p;
}

// ZANDRO_DUMP_FILE: the (one) case's result written to that file, for comparing two builds'
// results by bench/zandro_compare: a line "o" or "v" (outline, void) and its vertices, arcs as
// chords of at most half a degree.
void DumpResult(const CZandroPolyList* list)
{
    const char* file = std::getenv("ZANDRO_DUMP_FILE");
    if (!file || !*file || !list)
        return;
    std::ofstream out(file);
    auto contour = [&](char kind, const CZandroPEdgeList* c) {
        CZandroPEdgeList lines(c, 0.5);
        out << kind;
        for (auto* n = lines.GetStart(); n; n = lines.GetNext(n))
            out << ' ' << n->Obj()->GetStart().x << ' ' << n->Obj()->GetStart().y;
        out << '\n';
    };
    for (auto* n = list->GetFirst(); n; n = list->GetNext(n)) {
        contour('o', n->Obj()->GetOutline());
        for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
            contour('v', n->Obj()->GetVoid(v));
    }
}

// A hash of a result's bytes: every polygon's outline and voids, edge by edge, in their order, so
// that a change meant only for speed can be seen to give the same result. Its low 48 bits, which
// a counter's double keeps whole.
double ResultHash(const CZandroPolyList* list)
{
    if (!list)
        return 0.0;
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&](long long v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (std::uint64_t)((unsigned long long)v >> (8 * i)) & 0xffU;
            h *= 1099511628211ULL;
        }
    };
    auto contour = [&](const CZandroPEdgeList* c) {
        mix(c->NumEdges());
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPEdge* e = n->Obj();
            mix(e->GetStart().x), mix(e->GetStart().y), mix(e->GetEnd().x), mix(e->GetEnd().y);
            mix(e->IsArc() ? (e->IsCW() ? 2 : 1) : 0);
            if (e->IsArc())
                mix(e->GetCenter()->x), mix(e->GetCenter()->y);
        }
    };
    for (auto* n = list->GetFirst(); n; n = list->GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        mix(-1);
        if (p->GetOutline())
            contour(p->GetOutline());
        for (auto* v = p->GetVoids().GetStart(); v; v = p->GetVoids().GetNext(v))
            contour(v->Obj());
    }
    return (double)(h & ((1ULL << 48) - 1));
}

double PathsArea(const ClipperLib::Paths& ps)
{
    double a = 0.0;
    for (const auto& p : ps)
        a += ClipperLib::Area(p);
    return a;
}

ClipperLib::Paths ClipperUnion(const ClipperLib::Paths& in)
{
    ClipperLib::Clipper c;
    c.AddPaths(in, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

#if PRADELIX_HAVE_CLIPPER2
// The same contours for Clipper 2, and its union and round offset as its README calls them, the
// offset with Clipper 1's miter limit and arc tolerance.
Clipper2Lib::Paths64 ToPaths64(const ClipperLib::Paths& in)
{
    Clipper2Lib::Paths64 out;
    out.reserve(in.size());
    for (const ClipperLib::Path& p : in) {
        Clipper2Lib::Path64& q = out.emplace_back();
        q.reserve(p.size());
        for (const ClipperLib::IntPoint& v : p)
            q.emplace_back(v.X, v.Y);
    }
    return out;
}

Clipper2Lib::Paths64 Clipper2Union(const Clipper2Lib::Paths64& in)
{
    return Clipper2Lib::Union(in, Clipper2Lib::FillRule::NonZero);
}

Clipper2Lib::Paths64 Clipper2Offset(const Clipper2Lib::Paths64& in, double delta)
{
    return Clipper2Lib::InflatePaths(in, delta, Clipper2Lib::JoinType::Round, Clipper2Lib::EndType::Polygon, 2.0,
                                     10.0);
}
#define PX_CLIPPER2(...) , __VA_ARGS__
#else
#define PX_CLIPPER2(...)
#endif

// Tree depth for a layer: 6 up to 4x10^4 edges, one level more for every fourfold growth
// beyond (deeper levels are still made where edges crowd).
int DepthFor(long long edges)
{
    int depth = 6;
    for (long long e = 10000; e * 4 <= edges && depth < 10; e *= 4)
        ++depth;
    return depth;
}

Layer MakeLayer(int kind, long long edges)
{
    switch (kind) {
    case 0:
        return Traces(edges);
    case 1:
        return Pads(edges);
    case 2:
        return Board(edges);
    case 3:
        return GonPads(edges);
    case 5:
        return RingsAndBars(edges);
    default:
        return Mixed(edges);
    }
}

ClipperLib::Paths ToPaths(const Layer& l)
{
    ClipperLib::Paths paths;
    for (const auto& p : l.polys)
        paths.push_back(ToPath(p));
    return paths;
}

// A before-and-after switch of the environment: set, and neither empty nor "0".
bool EnvSwitch(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && *v != '0';
}

// Times our operation, then Clipper's, on the same layer, and reports both with the areas of
// their results. ours() gives our result (null when empty), clipper() Clipper's paths.
// clipper2(), where given, gives Clipper 2's paths of the same operation; CLIPPER1=0 then leaves
// Clipper 1 out and the areas are compared with Clipper 2's.
template <class Ours, class Clip, class Clip2 = std::nullptr_t>
void RunCase(benchmark::State& state, const Layer& l, Ours ours, Clip clipper, Clip2 clipper2 = nullptr)
{
    try {
        double tOurs = 0, tClip = 0, aOurs = 0, aClip = 0, peak = 0, clipPeak = 0, hash = 0, cOurs = 0, cClip = 0;
        double tClip2 = 0, cClip2 = 0, aClip2 = 0, clip2Peak = 0;
        constexpr bool hasClip2 = !std::is_same_v<Clip2, std::nullptr_t>;
        const char* clip1Env = std::getenv("CLIPPER1");
        const bool clip1 = !hasClip2 || !(clip1Env && std::strcmp(clip1Env, "0") == 0);
        // ZANDRO_NO_EDGE_INDEX=1: the intersection step reads the tree nodes' lists as before
        // the edge index, for before-and-after figures from one build.
        const bool indexOff = EnvSwitch("ZANDRO_NO_EDGE_INDEX");
        // ZANDRO_WHOLE_SECTOR_MERGE=1: flattening merges by sectors and all their output again in
        // one graph, and clear polygons go through the graphs sector by sector, as before.
        const bool wholeOn = EnvSwitch("ZANDRO_WHOLE_SECTOR_MERGE");
        // ZANDRO_ONE_GRAPH=1: a union is made in one graph, without tiles.
        const bool tilesOff = EnvSwitch("ZANDRO_ONE_GRAPH");
        // ZANDRO_GRAPH_LONE=1: lone plain outlines go through graphs too, and clear polygons
        // fewer than a sector holds are subtracted without being united first, as before.
        const bool loneOff = EnvSwitch("ZANDRO_GRAPH_LONE");
        // ZANDRO_GRAPH_OFFSET=1: every contour of a sizing is offset through a graph of its edges'
        // swept regions, none directly nor by its offset curve.
        const bool directOff = EnvSwitch("ZANDRO_GRAPH_OFFSET");
        // ZANDRO_ONE_BORDER_GRAPH=1: a union by tiles merges its tiles' borders in one graph, also
        // where they span many tiles, instead of by blocks.
        const bool blocksOff = EnvSwitch("ZANDRO_ONE_BORDER_GRAPH");
        // ZANDRO_HOLES_ONE_GRAPH=1: a dark run is merged with the board whose holes it comes near
        // in one graph, as before.
        const bool holesOne = EnvSwitch("ZANDRO_HOLES_ONE_GRAPH");
        // THREADS: the library's step threads (0: one per core); one when unset.
        const char* threads = std::getenv("THREADS");
        ZandroSetThreadLimit(threads && *threads ? std::atoi(threads) : 1);
        for (auto _ : state) {
            if (clip1)
                clipPeak = ClipperPeakMB(clipper);
            if constexpr (hasClip2)
                clip2Peak = ClipperPeakMB(clipper2);
            const double c0 = ProcessCpuMs();
            auto t0 = Clock::now();
            std::unique_ptr<CZandroPolyList> mine;
            {
                std::unique_ptr<CZandroNoEdgeIndex> off(indexOff ? new CZandroNoEdgeIndex : nullptr);
                std::unique_ptr<CZandroWholeSectorMerge> slow(wholeOn ? new CZandroWholeSectorMerge : nullptr);
                std::unique_ptr<CZandroOneGraphUnion> whole(tilesOff ? new CZandroOneGraphUnion : nullptr);
                std::unique_ptr<CZandroGraphLoneOutlines> lone(loneOff ? new CZandroGraphLoneOutlines : nullptr);
                std::unique_ptr<CZandroGraphOffset> graph(directOff ? new CZandroGraphOffset : nullptr);
                std::unique_ptr<CZandroOneBorderGraph> border(blocksOff ? new CZandroOneBorderGraph : nullptr);
                std::unique_ptr<CZandroHolesInOneGraph> oneHoles(holesOne ? new CZandroHolesInOneGraph : nullptr);
                mine = ours();
            }
            auto t1 = Clock::now();
            const double c1 = ProcessCpuMs();
            peak = PeakMB();
            ClipperLib::Paths theirs;
            if (clip1)
                theirs = clipper();
            auto t2 = Clock::now();
            const double c2 = ProcessCpuMs();
#if PRADELIX_HAVE_CLIPPER2
            Clipper2Lib::Paths64 theirs2;
            if constexpr (hasClip2)
                theirs2 = clipper2();
#endif
            auto t3 = Clock::now();
            const double c3 = ProcessCpuMs();
            aClip = PathsArea(theirs);
#if PRADELIX_HAVE_CLIPPER2
            aClip2 = 0.0;
            for (const auto& p : theirs2)
                aClip2 += Clipper2Lib::Area(p);
#endif
            cOurs = c1 - c0;
            cClip = c2 - c1;
            cClip2 = c3 - c2;
            tOurs = Ms(t0, t1);
            tClip = Ms(t1, t2);
            tClip2 = Ms(t2, t3);
            state.SetIterationTime((tOurs + tClip + tClip2) / 1000.0);
            aOurs = mine ? mine->Area() : 0.0;
            hash = ResultHash(mine.get());
            DumpResult(mine.get());
        }
        state.counters["edges"] = (double)l.edges;
        state.counters["shapes"] = (double)l.polys.size();
        state.counters["depth"] = DepthFor(l.edges);
        state.counters["ours_ms"] = tOurs;
        state.counters["clipper_ms"] = tClip;
        // Processor time of all threads: on a loaded machine it moves less than the wall time.
        state.counters["ours_cpu_ms"] = cOurs;
        state.counters["clipper_cpu_ms"] = cClip;
        state.counters["ratio"] = tClip > 0.0 ? tOurs / tClip : 0.0;
        if (!clip1)
            aClip = aClip2;
        const double diff = aClip != 0.0 ? std::fabs(aOurs - aClip) / std::fabs(aClip) : std::fabs(aOurs);
        if constexpr (hasClip2) {
            state.counters["clipper2_ms"] = tClip2;
            state.counters["clipper2_cpu_ms"] = cClip2;
            state.counters["clipper2_peak_MB"] = clip2Peak;
            state.counters["ratio2"] = tClip2 > 0.0 ? tOurs / tClip2 : 0.0;
            state.counters["area2_rel_diff"] =
                aClip2 != 0.0 ? std::fabs(aOurs - aClip2) / std::fabs(aClip2) : std::fabs(aOurs);
        }
        state.counters["area_rel_diff"] = diff;
        state.counters["peak_MB"] = peak;
        state.counters["clipper_peak_MB"] = clipPeak;
        state.counters["hash"] = hash;
        state.counters["threads"] = ZandroThreadCount();
        if (diff > 2e-3)
            state.SkipWithError("areas differ from Clipper's");
        if constexpr (hasClip2)
            if (state.counters["area2_rel_diff"] > 2e-3)
                state.SkipWithError("areas differ from Clipper 2's");
    } catch (const CZandroException& e) {
        state.SkipWithError(e.GetReason());
    }
}

void BM_Union(benchmark::State& state)
{
    const Layer l = MakeLayer((int)state.range(0), state.range(1));
    std::unique_ptr<CZandroPolyList> in(ToZandro(l));
    const ClipperLib::Paths paths = ToPaths(l);
    RunCase(
        state, l, [&] { return std::unique_ptr<CZandroPolyList>(in->Merge(DepthFor(l.edges))); },
        [&] { return ClipperUnion(paths); });
}

void BM_Size(benchmark::State& state)
{
    const Layer l = MakeLayer((int)state.range(0), state.range(1));
    const int d = (int)state.range(2);  // positive shrinks, negative grows
    std::unique_ptr<CZandroPolyList> in(ToZandro(l));
    const ClipperLib::Paths paths = ToPaths(l);
    RunCase(
        state, l, [&] { return std::unique_ptr<CZandroPolyList>(in->Size(d, DepthFor(l.edges))); },
        [&] {
            // Every polygon offset by itself, then the union: the same meaning as ours.
            ClipperLib::Paths each;
            for (const auto& p : paths) {
                ClipperLib::ClipperOffset off(2.0, 10.0);
                off.AddPath(p, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
                ClipperLib::Paths one;
                off.Execute(one, -(double)d);
                each.insert(each.end(), one.begin(), one.end());
            }
            return ClipperUnion(each);
        });
}

void BM_Flatten(benchmark::State& state)
{
    const Layer l = MakeLayer((int)state.range(0), state.range(1));
    std::unique_ptr<CZandroPolyList> in(ToZandro(l));  // one iteration: flattened in place
    RunCase(
        state, l,
        [&] {
            in->FlattenBXData();
            return std::move(in);
        },
        [&] {
            // Each run of one polarity applied to the result so far.
            ClipperLib::Paths acc, run;
            bool runClear = l.clear.empty() ? false : l.clear[0];
            auto apply = [&]() {
                if (run.empty())
                    return;
                ClipperLib::Clipper c;
                c.AddPaths(acc, ClipperLib::ptSubject, true);
                c.AddPaths(run, runClear ? ClipperLib::ptClip : ClipperLib::ptSubject, true);
                ClipperLib::Paths out;
                c.Execute(runClear ? ClipperLib::ctDifference : ClipperLib::ctUnion, out, ClipperLib::pftNonZero,
                          ClipperLib::pftNonZero);
                acc.swap(out);
                run.clear();
            };
            for (size_t i = 0; i < l.polys.size(); ++i) {
                if (l.clear[i] != runClear) {
                    apply();
                    runClear = l.clear[i];
                }
                run.push_back(ToPath(l.polys[i]));
            }
            apply();
            return acc;
        });
}

// Layers already merged, for the offset of a finished layer: a polygon list as ours holds it and
// the same contours (outlines counter-clockwise, voids clockwise) for Clipper.
struct MergedLayer {
    std::unique_ptr<CZandroPolyList> polys;
    ClipperLib::Paths paths;
    long long shapes = 0, edges = 0;
};

std::vector<CZandroPt> Reversed(std::vector<CZandroPt> p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

// A plane over the board: its outline with a round clearance (a 32-gon void) about every pad of
// a 1 mm grid, and the pad (a 32-gon) inside each clearance.
MergedLayer PlaneWithClearances(long long shapes)
{
    MergedLayer m;
    m.polys = std::make_unique<CZandroPolyList>();
    const long long pads = std::max<long long>(1, (shapes - 1) / 2);
    const int cols = (int)std::ceil(std::sqrt((double)pads));
    const int rows = (int)((pads + cols - 1) / cols);
    const std::vector<CZandroPt> outline{
        {-100000, -100000}, {cols * 100000, -100000}, {cols * 100000, rows * 100000}, {-100000, rows * 100000}};
    auto* plane = new CZandroPoly(outline.data(), (int)outline.size());
    m.paths.push_back(ToPath(outline));
    std::vector<CZandroPoly*> inside;
    for (long long i = 0; i < pads; ++i) {
        const int x = (int)(i % cols) * 100000, y = (int)(i / cols) * 100000;
        const std::vector<CZandroPt> hole = Reversed(Gon32(x, y, 40000));
        CZandroPoly v(hole.data(), (int)hole.size());
        plane->AddVoid(v.ReleaseOutline());
        m.paths.push_back(ToPath(hole));
        const std::vector<CZandroPt> pad = Gon32(x, y, 25000);
        inside.push_back(new CZandroPoly(pad.data(), (int)pad.size()));
        m.paths.push_back(ToPath(pad));
        m.edges += 64;
    }
    m.polys->Add(plane);
    for (CZandroPoly* p : inside)
        m.polys->Add(p);
    m.shapes = 1 + 2 * pads;
    m.edges += 4;
    return m;
}

// A grid of 32-gon pads at a 1 mm pitch over the board and as many round-ended traces in
// random places and directions, up to three pitches long: most of it joins into one polygon
// whose outline winds through the whole board around many voids.
Layer PadsAndTraces(long long shapes)
{
    Layer l;
    std::mt19937 rng(2468);
    const int pitch = 100000;
    const long long pads = std::max<long long>(1, shapes / 2);
    const int cols = (int)std::ceil(std::sqrt((double)pads));
    const int rows = (int)((pads + cols - 1) / cols);
    for (long long i = 0; i < pads; ++i)
        l.Add(Gon32((int)(i % cols) * pitch, (int)(i / cols) * pitch, 35000));
    std::uniform_int_distribution<int> px(0, (cols - 1) * pitch), py(0, std::max(0, rows - 1) * pitch),
        reach(-3 * pitch, 3 * pitch);
    for (long long t = pads; t < shapes; ++t) {
        const CZandroPt a(px(rng), py(rng));
        const CZandroPt b(a.x + reach(rng), a.y + reach(rng));
        CZandroPoly trace(a, b, 25000);
        l.Add(Chorded(trace.GetOutline()));
    }
    return l;
}

// The layer above merged.
MergedLayer MergedPadsAndTraces(long long shapes)
{
    const Layer l = PadsAndTraces(shapes);
    MergedLayer m;
    std::unique_ptr<CZandroPolyList> in(ToZandro(l));
    m.polys.reset(in->Merge(DepthFor(l.edges)));
#if PRADELIX_HAVE_CLIPPER2
    // The peers' input, untimed: Clipper 2's union gives the same contours (outlines counter-
    // clockwise, voids clockwise) in seconds where Clipper 1's sweep takes minutes.
    for (const Clipper2Lib::Path64& p : Clipper2Union(ToPaths64(ToPaths(l)))) {
        ClipperLib::Path& q = m.paths.emplace_back();
        q.reserve(p.size());
        for (const Clipper2Lib::Point64& v : p)
            q.emplace_back(v.x, v.y);
    }
#else
    m.paths = ClipperUnion(ToPaths(l));
#endif
    m.shapes = (long long)l.polys.size();
    m.edges = l.edges;
    return m;
}

// The offset of a merged layer: ours sizes the polygon list; Clipper offsets the same contours in
// one go (its offset unites them). Counters as RunCase's; edges are the input's before merging.
void BM_OffsetMerged(benchmark::State& state)
{
    const int kind = (int)state.range(0);
    MergedLayer m = kind == 0 ? PlaneWithClearances(state.range(1)) : MergedPadsAndTraces(state.range(1));
    const int d = (int)state.range(2);  // positive shrinks, negative grows
    Layer l;  // only its counts are reported
    l.edges = m.edges;
    l.polys.resize((std::size_t)m.shapes);
    const int depth = DepthFor(m.edges);
#if PRADELIX_HAVE_CLIPPER2
    const Clipper2Lib::Paths64 paths2 = ToPaths64(m.paths);
#endif
    RunCase(
        state, l, [&] { return std::unique_ptr<CZandroPolyList>(m.polys->Size(d, depth)); },
        [&] {
            ClipperLib::ClipperOffset off(2.0, 10.0);
            off.AddPaths(m.paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths out;
            off.Execute(out, -(double)d);
            return out;
        } PX_CLIPPER2([&] { return Clipper2Offset(paths2, -(double)d); }));
}

// A board-like layer (bench/BoardLayer.h) in the form both libraries take: what = 0 its pads
// and traces; 1 those and the board's pour, one polygon with a void for each clearance, which
// covers every tile; 2 the board outline dark, the clearances clear, then pads and traces dark,
// for flattening.
struct BoardCase {
    Layer layer;  // as drawn (what 2), else the pads and traces: the counters, Clipper's input
    std::unique_ptr<CZandroPolyList> list;
    ClipperLib::Paths paths;
};

std::vector<CZandroPt> ToPts(const boardlayer::Contour& c)
{
    std::vector<CZandroPt> pts;
    pts.reserve(c.size());
    for (const boardlayer::Point& q : c)
        pts.emplace_back(q.x, q.y);
    return pts;
}

BoardCase MakeBoardCase(int what, long long shapes)
{
    const boardlayer::Layer b = boardlayer::Make(shapes);
    BoardCase c;
    if (what == 2) {
        c.layer.Add(ToPts(b.outline));
        for (const auto& k : b.clearances)
            c.layer.Add(ToPts(k), true);
    }
    for (const auto& p : b.pads)
        c.layer.Add(ToPts(p));
    for (const auto& t : b.traces)
        c.layer.Add(ToPts(t));
    c.list.reset(ToZandro(c.layer));
    c.paths = ToPaths(c.layer);
    if (what == 1) {
        std::vector<CZandroPt> o = ToPts(b.outline);
        auto* pour = new CZandroPoly(o.data(), (int)o.size());
        c.paths.push_back(ToPath(o));
        for (const auto& k : b.clearances) {
            std::vector<CZandroPt> v = ToPts(k);
            std::reverse(v.begin(), v.end());
            pour->AddVoid(new CZandroPEdgeList(v.data(), (int)v.size()));
            c.paths.push_back(ToPath(v));
            c.layer.edges += (long long)v.size();
        }
        c.layer.edges += (long long)o.size();
        c.list->Add(pour);
    }
    return c;
}

void BM_BoardUnion(benchmark::State& state)
{
    const BoardCase c = MakeBoardCase((int)state.range(0), state.range(1));
#if PRADELIX_HAVE_CLIPPER2
    const Clipper2Lib::Paths64 paths2 = ToPaths64(c.paths);
#endif
    RunCase(
        state, c.layer, [&] { return std::unique_ptr<CZandroPolyList>(c.list->Merge(DepthFor(c.layer.edges))); },
        [&] { return ClipperUnion(c.paths); } PX_CLIPPER2([&] { return Clipper2Union(paths2); }));
}

// The union of the merged layer's pads and traces (the second layer of the offset).
void BM_PadsTracesUnion(benchmark::State& state)
{
    const Layer l = PadsAndTraces(state.range(0));
    std::unique_ptr<CZandroPolyList> in(ToZandro(l));
    const ClipperLib::Paths paths = ToPaths(l);
#if PRADELIX_HAVE_CLIPPER2
    const Clipper2Lib::Paths64 paths2 = ToPaths64(paths);
#endif
    RunCase(
        state, l, [&] { return std::unique_ptr<CZandroPolyList>(in->Merge(DepthFor(l.edges))); },
        [&] { return ClipperUnion(paths); } PX_CLIPPER2([&] { return Clipper2Union(paths2); }));
}

void BM_BoardFlatten(benchmark::State& state)
{
    BoardCase c = MakeBoardCase(2, state.range(0));
    const Layer& l = c.layer;
    RunCase(
        state, l,
        [&] {
            c.list->FlattenBXData();
            return std::move(c.list);
        },
        [&] {
            // The outline less the clearances, then the pads and traces added.
            ClipperLib::Clipper cut;
            cut.AddPath(c.paths.front(), ClipperLib::ptSubject, true);
            const std::size_t holes = (std::size_t)(std::count(l.clear.begin(), l.clear.end(), true));
            cut.AddPaths(ClipperLib::Paths(c.paths.begin() + 1, c.paths.begin() + 1 + (std::ptrdiff_t)holes),
                         ClipperLib::ptClip, true);
            ClipperLib::Paths pour;
            cut.Execute(ClipperLib::ctDifference, pour, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            ClipperLib::Clipper add;
            add.AddPaths(pour, ClipperLib::ptSubject, true);
            add.AddPaths(ClipperLib::Paths(c.paths.begin() + 1 + (std::ptrdiff_t)holes, c.paths.end()),
                         ClipperLib::ptSubject, true);
            ClipperLib::Paths out;
            add.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            return out;
        });
}

// The pads and traces merged (by Clipper, so that neither library's union is timed), then that
// layer grown by d: both offset the same outlines and voids.
void BM_BoardGrow(benchmark::State& state)
{
    const BoardCase c = MakeBoardCase(0, state.range(0));
    const int d = (int)state.range(1);
    const ClipperLib::Paths merged = ClipperUnion(c.paths);
    Layer l;
    for (const auto& path : merged) {
        std::vector<CZandroPt> pts;
        for (const auto& q : path)
            pts.emplace_back((int)q.X, (int)q.Y);
        l.edges += (long long)pts.size();
        l.polys.push_back(std::move(pts));
        l.clear.push_back(false);
    }
    // The outlines with their voids (Clipper's holes run clockwise), each void in the outline
    // that holds it as one graph gives them.
    std::unique_ptr<CZandroPolyList> in;
    {
        ClipperLib::Clipper tree;
        tree.AddPaths(merged, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree pt;
        tree.Execute(ClipperLib::ctUnion, pt, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        in = std::make_unique<CZandroPolyList>();
        std::vector<const ClipperLib::PolyNode*> todo;
        for (const ClipperLib::PolyNode* n : pt.Childs)
            todo.push_back(n);
        auto pts = [](const ClipperLib::Path& path) {
            std::vector<CZandroPt> v;
            for (const auto& q : path)
                v.emplace_back((int)q.X, (int)q.Y);
            return v;
        };
        while (!todo.empty()) {
            const ClipperLib::PolyNode* n = todo.back();
            todo.pop_back();
            std::vector<CZandroPt> o = pts(n->Contour);
            auto* p = new CZandroPoly(o.data(), (int)o.size());
            for (const ClipperLib::PolyNode* h : n->Childs) {
                std::vector<CZandroPt> v = pts(h->Contour);
                p->AddVoid(new CZandroPEdgeList(v.data(), (int)v.size()));
                for (const ClipperLib::PolyNode* island : h->Childs)
                    todo.push_back(island);
            }
            in->Add(p);
        }
    }
#if PRADELIX_HAVE_CLIPPER2
    const Clipper2Lib::Paths64 merged2 = ToPaths64(merged);
#endif
    RunCase(
        state, l, [&] { return std::unique_ptr<CZandroPolyList>(in->Size(-d, DepthFor(l.edges))); },
        [&] {
            ClipperLib::ClipperOffset off(2.0, 10.0);
            off.AddPaths(merged, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths out;
            off.Execute(out, (double)d);
            return out;
        } PX_CLIPPER2([&] { return Clipper2Offset(merged2, (double)d); }));
}

// One region of n vertices: kind 0 a circle (a regular n-gon), kind 1 a star whose vertices
// alternate between two radii (every other vertex a reflex one), as CAD writes a star-shaped pour
// or a hand-made fiducial; kind 2 the spokes of a wheel (thin wedges from near the hub to the rim,
// three vertices each); kind 3 a comb (long teeth on a bar, four vertices each).
std::vector<CZandroPt> RegionPoints(int kind, int64_t n)
{
    std::vector<CZandroPt> pts;
    pts.reserve(static_cast<size_t>(n));
    constexpr double kR = 1e8;  // 1 m in 10 nm: room for 10^6 distinct vertices
    auto polar = [&](double r, double a) {
        pts.emplace_back((int)std::lround(r * std::cos(a)), (int)std::lround(r * std::sin(a)));
    };
    if (kind <= 1) {
        for (int64_t i = 0; i < n; ++i)
            polar(kind == 1 && (i % 2) ? kR * 0.6 : kR, 2 * M_PI * double(i) / double(n));
    } else if (kind == 2) {
        const int64_t spokes = n / 3;
        for (int64_t i = 0; i < spokes; ++i) {
            const double a = 2 * M_PI * double(i) / double(spokes), w = M_PI / double(spokes) / 4.0;
            polar(kR * 0.005, a);
            polar(kR, a - w);
            polar(kR, a + w);
        }
    } else {
        const int64_t teeth = n / 4;
        const int pitch = (int)(2 * kR / double(teeth)), length = (int)kR;
        pts.emplace_back(0, 0);
        pts.emplace_back((int)(teeth * pitch), 0);
        for (int64_t i = teeth - 1; i >= 0; --i) {
            const int x = (int)(i * pitch);
            pts.emplace_back(x + pitch / 2, length);
            pts.emplace_back(x + pitch / 2, length + pitch);
            pts.emplace_back(x, length + pitch);
            pts.emplace_back(x, length);
        }
    }
    return pts;
}

// The region of n vertices flattened alone; the result's hash as a counter.
void BM_FlattenRegion(benchmark::State& state)
{
    const std::vector<CZandroPt> pts = RegionPoints((int)state.range(0), state.range(1));
    double hash = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<CZandroPolyList>();
        list->Add(new CZandroPoly(pts.data(), (int)pts.size()));
        state.ResumeTiming();
        list->FlattenBXData();
        benchmark::DoNotOptimize(list.get());
        state.PauseTiming();
        hash = ResultHash(list.get());
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(1));
    state.counters["hash"] = hash;
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
}

// The region cut to the quarter of the plane up and right of its centre (an intersection with
// a square over that quarter): the loops of the graph are taken from nodes that hold thousands
// of the region's edges, in the order they were listed.
void BM_ClipRegion(benchmark::State& state)
{
    const std::vector<CZandroPt> pts = RegionPoints((int)state.range(0), state.range(1));
    CZandroPolyList region;
    region.Add(new CZandroPoly(pts.data(), (int)pts.size()));
    const CZandroPoly quarter(CZandroRect(0, 0, 200000000, 200000000));
    double hash = 0.0;
    for (auto _ : state) {
        std::unique_ptr<CZandroPolyList> cut(region.Intersection(&quarter, DepthFor(state.range(1))));
        benchmark::DoNotOptimize(cut.get());
        state.PauseTiming();
        hash = ResultHash(cut.get());
        cut.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(1));
    state.counters["hash"] = hash;
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
}

// kind: 0 traces, 1 pads, 2 board with pads, 3 pads as 32-gons, 4 mixed PCB-like layer, 5 rings
// crossed by bars; edges 10^3 .. 10^6. Large runs
// do one iteration.
void Sizes(benchmark::internal::Benchmark* b, std::vector<int> kinds, std::vector<int64_t> extra,
           long long top = 1000000)
{
    for (int kind : kinds)
        for (long long e : {1000LL, 10000LL, 100000LL, 1000000LL}) {
            if (e > top)
                continue;
            std::vector<int64_t> args{kind, (int64_t)e};
            args.insert(args.end(), extra.begin(), extra.end());
            b->Args(args);
        }
}
}  // namespace

BENCHMARK(BM_Union)->Apply([](auto* b) {
                       Sizes(b, {0, 1, 3, 5}, {});
                   }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_Size)
    ->Apply([](auto* b) {
        Sizes(b, {0, 1, 3}, {-5000});
        Sizes(b, {0, 1, 3}, {5000});
    }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flatten)
    ->Apply([](auto* b) {
        Sizes(b, {0, 1, 2, 3, 4}, {});
        b->Args({4, 1400000});  // about 10^5 shapes
    }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);

BENCHMARK(BM_FlattenRegion)
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 10000, 100000, 1000000}})
    ->Args({1, 3000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The circle and the star, and the star at 3 x 10^6 vertices.
BENCHMARK(BM_ClipRegion)
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->Args({1, 3000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// kind: 0 a plane with clearances, 1 merged pads and traces; 10^4 .. 2x10^5 shapes; grown by
// 50 um.
BENCHMARK(BM_OffsetMerged)
    ->Apply([](auto* b) {
        for (int kind : {0, 1})
            for (long long n : {10000LL, 50000LL, 100000LL, 200000LL})
                b->Args({kind, n, -5000});
    }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);
// Board-like layers of 10^4 to 2 x 10^5 shapes.
constexpr long long kBoardShapes[] = {10000, 20000, 50000, 100000, 200000};
BENCHMARK(BM_BoardUnion)
    ->Apply([](auto* b) {
        for (int what : {0, 1})
            for (long long n : kBoardShapes)
                b->Args({what, n});
    }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_PadsTracesUnion)
    ->Apply([](auto* b) {
        for (long long n : kBoardShapes)
            b->Args({n});
    }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFlatten)
    ->Apply([](auto* b) {
        for (long long n : kBoardShapes)
            b->Args({n});
    }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardGrow)
    ->Apply([](auto* b) {
        for (long long n : kBoardShapes)
            b->Args({n, 5000});
    }) -> UseManualTime() -> Iterations(1) -> Unit(benchmark::kMillisecond);

// Heaps as the program keeps them.
int main(int argc, char** argv)
{
    KeepHeapsGrown();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
