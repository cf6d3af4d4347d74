// The drill path optimiser against a reference: `file <drill file>` reads the program onto an NC
// layer and, for the file's order, X, Wander and Advanced at levels 1, 50 and 60 (fixed seed),
// prints one JSON line each with the travel (the larger of the axes, and Euclidean, in inches)
// and the time (and the extent of the hits as read); `reference` lines are nearest neighbour plus 2-opt per tool, written here for the
// comparison. `scale <n>` times Wander on n random hits of one tool.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/Anneal.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/NcOptimize.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Settings.h"

namespace {

// Coordinates are widened to long long, so the difference of two hits cannot overflow as it could
// in int.
struct Hit {
    long long x, y;
    int tool;
};

// Database units per inch; Measure and the extent line divide by it.
constexpr double kInchDb = 2540000.0;

// The Chebyshev figure fits a machine that drives both axes at once, where the longer axis sets
// the time of a move.
struct Travel {
    double chebyshev = 0, euclid = 0;
};

// Sums the moves between consecutive hits, including the move from one tool's last hit to the next
// tool's first. There is no leg from or back to a home position. A move of 3 inches in X and 4 in
// Y adds 4 to chebyshev and 5 to euclid. An empty path or a single hit gives zero.
Travel Measure(const std::vector<Hit>& path)
{
    Travel t;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const double dx = std::fabs(double(path[i].x - path[i - 1].x)), dy = std::fabs(double(path[i].y - path[i - 1].y));
        t.chebyshev += std::max(dx, dy);
        t.euclid += std::hypot(dx, dy);
    }
    t.chebyshev /= kInchDb;
    t.euclid /= kInchDb;
    return t;
}

// Takes the hits in slot order, which is the path being measured, both before and after an
// optimiser run. Empty slots, slots without a live item and items other than drills, such as
// routs, are passed over.
std::vector<Hit> Hits(CLayer& layer)
{
    std::vector<Hit> out;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CItemSlot* s = layer.GetSlot(k);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_DRILL)
            out.push_back({s->item->GetLocation().x, s->item->GetLocation().y, s->item->GetTool()});
    }
    return out;
}

// The reference: per tool (in the order tools first appear), nearest neighbour from the tool's
// first hit, then 2-opt on the open path until no exchange shortens it (Euclidean).
std::vector<Hit> Reference(const std::vector<Hit>& file)
{
    // Keeps the order of first appearance, which the map loses because it sorts by number: a file
    // using tools 3, 1, 3 yields groups 3, then 1.
    std::vector<int> tools;
    std::map<int, std::vector<Hit>> byTool;
    for (const Hit& h : file) {
        if (!byTool.count(h.tool))
            tools.push_back(h.tool);
        byTool[h.tool].push_back(h);
    }
    const auto d = [](const Hit& a, const Hit& b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); };
    std::vector<Hit> out;
    for (int tool : tools) {
        std::vector<Hit> pts = byTool[tool];
        const std::size_t n = pts.size();
        std::vector<char> used(n, 0);
        std::vector<Hit> path;
        path.reserve(n);
        // Index of the hit the path currently ends at. Index 0 exists, because a tool enters the
        // list only together with a hit.
        std::size_t at = 0;
        used[0] = 1;
        path.push_back(pts[0]);
        for (std::size_t k = 1; k < n; ++k) {
            // The value n means that no candidate has been found yet. The comparison of distances
            // is strict, so of two equally near hits the one earlier in the file wins. Every step
            // scans all hits of the tool, so the work grows with the square of their number.
            std::size_t best = n;
            double bd = 0;
            for (std::size_t j = 0; j < n; ++j)
                if (!used[j] && (best == n || d(pts[at], pts[j]) < bd))
                    best = j, bd = d(pts[at], pts[j]);
            used[best] = 1;
            path.push_back(pts[best]);
            at = best;
        }
        // Sweeps over all pairs until one whole sweep changes nothing. An exchange takes effect at
        // once, and the rest of the sweep works on the changed path.
        for (bool improved = true; improved;) {
            improved = false;
            // Written as i + 2 < n because n is unsigned: n - 2 would wrap round for a tool with a
            // single hit. Reversal starts at i + 1, so path[0] stays the tool's first hit.
            for (std::size_t i = 0; i + 2 < n; ++i)
                for (std::size_t j = i + 2; j < n; ++j) {
                    // Reverse path[i+1..j]: edges (i,i+1) and (j,j+1) become (i,j) and (i+1,j+1).
                    const double before = d(path[i], path[i + 1]) + (j + 1 < n ? d(path[j], path[j + 1]) : 0);
                    // When j is the last hit there is no edge behind it, and reversing the tail
                    // swaps only one edge. For hits at x = 0, 10, 5 with i = 0 and j = 2, before
                    // is 10 and after is 5, so the path becomes 0, 5, 10 and its length drops from
                    // 15 to 10.
                    const double after = d(path[i], path[j]) + (j + 1 < n ? d(path[i + 1], path[j + 1]) : 0);
                    // The small margin keeps rounding noise from counting as a gain; without it,
                    // exchanges of equal length could keep the sweeps going without end.
                    if (after < before - 1e-6) {
                        std::reverse(path.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                     path.begin() + static_cast<std::ptrdiff_t>(j + 1));
                        improved = true;
                    }
                }
        }
        out.insert(out.end(), path.begin(), path.end());
    }
    return out;
}

void Print(const char* file, const char* method, std::size_t hits, const Travel& t, double ms)
{
    std::printf("{\"file\": \"%s\", \"method\": \"%s\", \"hits\": %zu, \"chebyshev_in\": %.3f, \"euclid_in\": %.3f, "
                "\"ms\": %.1f}\n",
                file, method, hits, t.chebyshev, t.euclid, ms);
    // Flushed per line, so finished results are visible while a slow method is still running.
    std::fflush(stdout);
}

// One fresh layer table with layer 0 set as the NC layer. The aperture list comes first because
// the table holds its address.
struct Design {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    Design()
    {
        table.Reset(0);
        table.InitAllLayers(false);
        table.GetLayer(0)->Type = LT_NC;
    }
};

// Must run before a Design is made, since it installs the layer, tool and rout services and sets
// the default layer count that the table is built under.
void Setup()
{
    static CNcToolLibrary library;
    SetNcTools(&library);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetDesignLayers(&LayerTableDesignLayers());
    SetDefaultLayerCount(kMinDefaultLayers);
    AppSettings().PutInt("Drill", "Anneal Seed", 0);
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Imports the file again for each method, because OptimizeNCLayer reorders the layer in place and
// the next method must start from the file's own order. The import is outside the measured time.
int File(const char* path)
{
    Setup();
    struct Method {
        const char* name;
        int sort;
        int level;
    };
    // A negative sort marks the row that runs no optimiser and also yields the extent and
    // reference lines. A level of 0 leaves the annealing settings at their defaults.
    const Method methods[] = {{"file", -1, 0},    {"X", kNcSortX, 0},          {"Wander", kNcSortWander, 0},
                              {"Advanced-1", kNcSortAdvanced, 1}, {"Advanced-50", kNcSortAdvanced, 50},
                              {"Advanced-60", kNcSortAdvanced, 60}};
    std::vector<Hit> fileOrder;
    for (const Method& m : methods) {
        Design design;
        CLayer* layer = design.table.GetLayer(0);
        tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
        format.dialect = kNcExcellon2;
        ImportNCFile(path, *layer, format, true, nullptr, true, false);
        if (m.sort < 0) {
            fileOrder = Hits(*layer);
            long long x0 = LLONG_MAX, y0 = LLONG_MAX, x1 = LLONG_MIN, y1 = LLONG_MIN;
            for (const Hit& h : fileOrder)
                x0 = std::min(x0, h.x), y0 = std::min(y0, h.y), x1 = std::max(x1, h.x), y1 = std::max(y1, h.y);
            // Without hits the bounds would still hold their extreme start values, and subtracting
            // them would overflow.
            if (!fileOrder.empty())
                std::printf("{\"file\": \"%s\", \"extent_in\": [%.3f, %.3f]}\n", path, (x1 - x0) / kInchDb,
                            (y1 - y0) / kInchDb);
            Print(path, m.name, fileOrder.size(), Measure(fileOrder), 0);
            const auto t0 = std::chrono::steady_clock::now();
            const std::vector<Hit> ref = Reference(fileOrder);
            const auto t1 = std::chrono::steady_clock::now();
            Print(path, "reference", ref.size(), Measure(ref), Ms(t0, t1));
            continue;
        }
        tagNC_INFO settings;
        settings.SortType = static_cast<std::int16_t>(m.sort);
        settings.InitialSort = 1;
        // Only the Advanced rows get here; LevelToSchedule turns the row's level into the change
        // rate and the level duration.
        if (m.level > 0) {
            settings.Anneal.StartLevel = 100;
            LevelToSchedule(m.level, settings.Anneal.ChangeRate, settings.Anneal.LevelDuration);
        }
        const auto t0 = std::chrono::steady_clock::now();
        OptimizeNCLayer(*layer, settings);
        const auto t1 = std::chrono::steady_clock::now();
        // Read back after the clock has stopped. The printed count can be compared with that of
        // the file line to see that no hit was lost.
        const std::vector<Hit> got = Hits(*layer);
        Print(path, m.name, got.size(), Measure(got), Ms(t0, t1));
    }
    return 0;
}

// Times the optimiser alone: the layer is filled before the first clock reading and measured after
// the second. The generator's seed is fixed, so repeated runs of one build see the same hits.
int Scale(long n)
{
    Setup();
    Design design;
    CLayer* layer = design.table.GetLayer(0);
    layer->GetNCToolTable()->AddSimpleTool(1, 1, 1000, 0, 0);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pos(0, 60000000);  // about 24 inches square
    for (long i = 0; i < n; ++i) {
        CDbDrill hit(TPt<int>(pos(rng), pos(rng)), 1, 999);
        layer->AddItem(&hit, SLOT_INDEXED, false, false);
    }
    tagNC_INFO settings;
    settings.SortType = kNcSortWander;
    const auto t0 = std::chrono::steady_clock::now();
    OptimizeNCLayer(*layer, settings);
    const auto t1 = std::chrono::steady_clock::now();
    const std::vector<Hit> got = Hits(*layer);
    Print("generated", "Wander", got.size(), Measure(got), Ms(t0, t1));
    return 0;
}

}  // namespace

// A wrong call returns 2.
int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "file")
        return File(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "scale")
        return Scale(std::atol(argv[2]));
    std::fprintf(stderr, "usage: %s file <drill file> | scale <hits>\n", argv[0]);
    return 2;
}
