// The step threads: sector merges and sizing give the same polygons, in the same order, on any
// number of threads as on one; failures come back as one thread would report them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LayerShapes.h"
#include "PolyDump.h"
#include "core/Exceptions.h"
#include "libs/polygon/ZandroEdgeIndex.h"
#include "libs/polygon/ZandroMem.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"
#include "support/SanitizerBuild.h"

namespace {

using namespace polylayers;

std::string DumpLayer(const CZandroPolyList& list) { return DumpPolygons(list); }

// Square pads on a grid, every other row offset so that neighbours overlap.
Layer ParallelPads(int n)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Square((i % cols) * 1000 + ((i / cols) % 2) * 400, (i / cols) * 600, 700)));
    return l;
}

// Many pads crowded into one corner and a few far away: the corner's sector is sectored again.
Layer Crowded()
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < 11000; ++i)
        l->Add(Poly(Square((i % 110) * 100, (i / 110) * 100, 70)));
    for (int k = 0; k < 4; ++k)
        l->Add(Poly(Square(1000000 * (k % 2), 1000000 + 1000000 * (k / 2), 70)));
    return l;
}

struct Results {
    std::string flat, grown, shrunk;
};

Results RunAt(const CZandroPolyList& layer, int threads, bool sized)
{
    ThreadLimit limit(threads);
    Results r;
    // A polygon's copy is dark: keep each one's polarity, so that clearances stay clear.
    CZandroPolyList flat;
    for (auto* n = layer.GetFirst(); n; n = layer.GetNext(n)) {
        auto* p = new CZandroPoly(*n->Obj());
        p->SetNeg(n->Obj()->IsNeg());
        flat.Add(p);
    }
    flat.FlattenBXData();
    r.flat = DumpLayer(flat);
    if (sized) {
        r.grown = DumpLayer(*Layer(layer.Size(-150, 6)));
        r.shrunk = DumpLayer(*Layer(layer.Size(100, 6)));
    }
    return r;
}

// Flattened (and sized) on one thread and on four: the same polygons in the same order. Under
// ThreadSanitizer the run on four threads goes alone (kThreadRunsOnly).
void ExpectSameOnFourThreads(const CZandroPolyList& layer, bool sized)
{
    const Results four = RunAt(layer, 4, sized);
    EXPECT_FALSE(four.flat.empty());
    if (sized) {
        EXPECT_FALSE(four.grown.empty());
        EXPECT_FALSE(four.shrunk.empty());
    }
    if (kThreadRunsOnly)
        return;
    const Results one = RunAt(layer, 1, sized);
    EXPECT_EQ(one.flat, four.flat);
    EXPECT_EQ(one.grown, four.grown);
    EXPECT_EQ(one.shrunk, four.shrunk);
}

TEST(ZandroThreads, PadsMergedBySectorsAsOnOneThread) { ExpectSameOnFourThreads(*ParallelPads(10500), false); }

TEST(ZandroThreads, BoardClearancesMergedBySectorsAsOnOneThread) { ExpectSameOnFourThreads(*Board(10200), false); }

// Its clearances many-edged enough to be united first, by pieces on the step threads.
TEST(ZandroThreads, MixedLayerFlattenedAsOnOneThread) { ExpectSameOnFourThreads(*MixedLayer(3, 6000, 10), false); }

// The board and what comes near its clearances in one graph, the lone pads in the clearances
// merged beside it on a thread of their own.
TEST(ZandroThreads, MixedLayerInOneGraphFlattenedAsOnOneThread)
{
    CZandroHolesInOneGraph oneGraph;
    ExpectSameOnFourThreads(*MixedLayer(3, 6000, 10), false);
}

// Rows of pads leading out of the clearances, each pad 100 from the next, so that the pads near
// the board's edges are found row by row over several rounds; pads alone in the clearances and
// in the copper, and the clearances cut out on their own.
TEST(ZandroThreads, RowsOfPadsOutOfTheClearancesFlattenedAsOnOneThread)
{
    Layer l(new CZandroPolyList);
    l->Add(Poly(Square(0, 0, 2100000)));
    for (int k = 0; k < 1200; ++k)
        l->Add(Poly(Square(20000 + (k % 40) * 50000, 20000 + (k / 40) * 60000, 20000), true));
    for (int k = 0; k < 1200; ++k) {
        const int x = 20000 + (k % 40) * 50000, y = 20000 + (k / 40) * 60000;
        for (int j = 0; j < 8; ++j)
            l->Add(Poly(Square(x + 19000 + j * 2100, y + 5000, 2000)));
        l->Add(Poly(Square(x + 4000, y + 14000, 2000)));
        l->Add(Poly(Square(x + 10000, y + 40000, 2000)));
    }
    ExpectSameOnFourThreads(*l, false);
}

TEST(ZandroThreads, CrowdedSectorSectoredAgainAsOnOneThread) { ExpectSameOnFourThreads(*Crowded(), false); }

// ParallelPads drawn over toothed boards (outlines of many long edges) with clearances: in them, beside
// them, across their edges and in the clearances; the boards that hold pads are looked for on
// several threads at once.
TEST(ZandroThreads, PadsOverToothedBoardsFlattenedAsOnOneThread)
{
    Layer l(new CZandroPolyList);
    for (int b = 0; b < 4; ++b) {
        std::vector<CZandroPt> teeth;
        for (int k = 0; k < 128; ++k) {
            const double a = k * 2.0 * M_PI / 128, r = k % 2 ? 75000.0 : 90000.0;
            teeth.emplace_back(200000 * b + (int)std::lround(r * std::cos(a)), (int)std::lround(r * std::sin(a)));
        }
        l->Add(Poly(teeth));
    }
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 9; ++k)
            l->Add(Poly(Square(200000 * b - 45000 + (k % 3) * 30000, -45000 + (k / 3) * 30000, 8000), true));
    for (int i = 0; i < 1200; ++i)
        l->Add(Poly(Square(-95000 + (i % 60) * 13000, -95000 + (i / 60) * 9500, 1500)));
    ExpectSameOnFourThreads(*l, false);
}

TEST(ZandroThreads, LayersSizedAsOnOneThread)
{
    {
        SCOPED_TRACE("pads");
        ExpectSameOnFourThreads(*ParallelPads(1500), true);
    }
    {
        SCOPED_TRACE("mixed layer");
        ExpectSameOnFourThreads(*MixedLayer(7, 1000), true);
    }
}

// Large enough that the offset contours are united by groups and tiles on the step threads.
TEST(ZandroThreads, LargeLayersSizedAsOnOneThread)
{
    {
        SCOPED_TRACE("pads");
        ExpectSameOnFourThreads(*ParallelPads(6000), true);
    }
    {
        SCOPED_TRACE("mixed layer");
        ExpectSameOnFourThreads(*MixedLayer(11, 3000), true);
    }
}

// Round-ended traces as chords, grown far enough that most are offset directly: each contour
// on its thread gives the same polygons as on one.
TEST(ZandroThreads, ChordedTracesGrownAsOnOneThread)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> pos(0, 3000000), len(-60000, 60000);
    for (int i = 0; i < 400; ++i) {
        const int ay = pos(rng), ax = pos(rng);
        const CZandroPt a(ax, ay);
        l->Add(Poly(ChordedTrace(a, {a.x + len(rng), a.y + (rng() % 3 == 0 ? 0 : len(rng))}, 40000)));
    }
    std::string one, four;
    {
        ThreadLimit limit(1);
        one = DumpLayer(*Layer(l->Size(-5000, 6)));
    }
    {
        ThreadLimit limit(4);
        four = DumpLayer(*Layer(l->Size(-5000, 6)));
    }
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, four);
}

TEST(ZandroThreads, LimitAndStepsInsideSteps)
{
    {
        ThreadLimit limit(1);
        EXPECT_EQ(ZandroThreadCount(), 1);
    }
    ThreadLimit limit(3);
    EXPECT_EQ(ZandroThreadCount(), 3);
    std::atomic<int> inner{0};
    ZandroParallelFor(6, [&](std::size_t) { inner += ZandroThreadCount(); });
    EXPECT_EQ(inner.load(), 6);  // a step inside a step stays on its thread
    ZandroSetThreadLimit(-2);
    EXPECT_EQ(ZandroThreadLimit(), 0);
}

TEST(ZandroThreads, TheLowestFailingPieceIsReportedAndEveryPieceBeforeItRan)
{
    ThreadLimit limit(4);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<int>> ran(200);
        try {
            ZandroParallelFor(ran.size(), [&](std::size_t i) {
                ++ran[i];
                if (i == 37 || i == 41 || i == 150)
                    throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no failure came back";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "37");
        }
        for (std::size_t i = 0; i <= 37; ++i)
            EXPECT_EQ(ran[i].load(), 1) << i;
    }
}

TEST(ZandroThreads, StepsOneAfterAnotherKeepToTheLimitAndCarryTheCallersState)
{
    // Steps of growing and shrinking limits, each piece run once, on no more threads than the
    // limit, each seeing the caller's state of that step (a switch on in every other step).
    for (int threads : {2, 6, 3, 8, 1, 4, 5}) {
        ThreadLimit limit(threads);
        const bool on = threads % 2 == 1;
        std::unique_ptr<CZandroNoEdgeIndex> off(on ? new CZandroNoEdgeIndex : nullptr);
        std::vector<std::atomic<int>> ran(64);
        std::mutex lock;
        std::set<std::thread::id> ids;
        std::atomic<int> wrongState{0};
        ZandroParallelFor(ran.size(), [&](std::size_t i) {
            ++ran[i];
            if (CZandroNoEdgeIndex::Active() != on)
                ++wrongState;
            std::lock_guard<std::mutex> guard(lock);
            ids.insert(std::this_thread::get_id());
        });
        EXPECT_LE(ids.size(), (std::size_t)threads);
        EXPECT_EQ(wrongState.load(), 0) << threads;
        for (std::size_t i = 0; i < ran.size(); ++i)
            EXPECT_EQ(ran[i].load(), 1) << threads << " " << i;
    }
}

// What a step's pieces free goes back to the pool when the step ends, whichever thread freed it
// (the caller's among them): a thread of its own then takes every element the blocks hold
// before the pool grows.
TEST(ZandroThreads, ElementsFreedInAStepAreLeftToAnyThread)
{
    constexpr int kPerBlock = 256, kEach = 500;
    CZandroMemBlcks pool(64, kPerBlock);
    ThreadLimit limit(4);
    ZandroParallelFor(8, [&](std::size_t) {
        std::vector<void*> got;
        for (int i = 0; i < kEach; ++i)
            got.push_back(pool.Alloc());
        for (void* e : got)
            pool.Free(e);
    });
    const int blocks = pool.NumBlocks();
    std::set<void*> taken;
    std::thread([&] {
        for (int i = 0; i < blocks * kPerBlock; ++i)
            taken.insert(pool.Alloc());
    }).join();
    EXPECT_EQ(pool.NumBlocks(), blocks);
    EXPECT_EQ(taken.size(), std::size_t(blocks * kPerBlock));
}

// Runs late() in the last piece of a step of four once the other pieces are done, as the one
// large graph at the end of a step runs.
template <class Late>
void LateInAStep(const Late& late)
{
    std::atomic<int> done{0};
    ZandroParallelFor(4, [&](std::size_t k) {
        if (k != 3) {
            ++done;
            return;
        }
        while (done.load() < 3)
            std::this_thread::yield();
        late();
    });
}

TEST(ZandroThreads, LateWorkInAStepRunsOnTheThreadsDoneWithTheStep)
{
    ThreadLimit limit(4);
    EXPECT_EQ(ZandroSpareThreads(), 3);  // outside a step: the threads a step would add
    for (int round = 0; round < 10; ++round) {
        const bool on = round % 2 == 1;
        std::unique_ptr<CZandroNoEdgeIndex> off(on ? new CZandroNoEdgeIndex : nullptr);
        std::vector<std::atomic<int>> ran(48);
        std::mutex lock;
        std::set<std::thread::id> ids;
        std::atomic<int> wrong{0};
        LateInAStep([&] {
            ZandroParallelForSpare(ran.size(), [&](std::size_t i) {
                ++ran[i];
                if (CZandroNoEdgeIndex::Active() != on || ZandroThreadCount() != 1)
                    ++wrong;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    ids.insert(std::this_thread::get_id());
                }
                // The first piece waits (a while at most) for another thread to take a piece.
                for (int spin = 0; i == 0 && spin < 2000; ++spin) {
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        if (ids.size() > 1)
                            break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        });
        EXPECT_EQ(wrong.load(), 0) << round;
        for (std::size_t i = 0; i < ran.size(); ++i)
            EXPECT_EQ(ran[i].load(), 1) << round << " " << i;
        EXPECT_GT(ids.size(), 1u) << round;
        EXPECT_LE(ids.size(), 4u) << round;
    }
}

// Two pieces of a step, each with late work at once (two graphs at the end of a step): the
// threads done with the step take part in both, and every piece of each runs once.
TEST(ZandroThreads, LateWorkOfTwoPiecesAtOnceRunsOnTheThreadsDoneWithTheStep)
{
    ThreadLimit limit(6);
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> done{0}, posted{0};
        std::vector<std::atomic<int>> ran(2 * 48);
        std::mutex lock;
        std::set<std::thread::id> ids[2];
        std::thread::id poster[2];
        ZandroParallelFor(6, [&](std::size_t k) {
            if (k < 4) {
                ++done;
                return;
            }
            const std::size_t late = k - 4;
            while (done.load() < 4)
                std::this_thread::yield();
            poster[late] = std::this_thread::get_id();
            ++posted;
            ZandroParallelForSpare(48, [&](std::size_t i) {
                ++ran[late * 48 + i];
                {
                    std::lock_guard<std::mutex> guard(lock);
                    ids[late].insert(std::this_thread::get_id());
                }
                // The first piece of each waits (a while at most) until both are posted and
                // another thread than its poster's has taken a piece of it.
                for (int spin = 0; i == 0 && spin < 2000; ++spin) {
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        if (posted.load() == 2 && ids[late].size() > 1)
                            break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        });
        for (std::size_t i = 0; i < ran.size(); ++i)
            EXPECT_EQ(ran[i].load(), 1) << round << " " << i;
        // Whether the poster itself takes a piece depends on when it is scheduled: the threads
        // that come free may take them all first.
        for (int late = 0; late < 2; ++late)
            EXPECT_GT(ids[late].size(), 1u) << round << " " << late;
        EXPECT_NE(poster[0], poster[1]) << round;
    }
}

// Many short steps one after another, and many short late jobs, as a large graph's clean-up
// posts them: when each returns, every piece has run once and none runs after (the work and
// what it writes are gone then), whichever threads took seats and however late they leave.
TEST(ZandroThreads, StepsAndLateWorkAreDoneWhenTheyReturnAndNothingOfThemRunsAfter)
{
    ThreadLimit limit(4);
    for (const bool late : {false, true}) {
        std::atomic<int> after{0}, wrong{0};
        auto rounds = [&] {
            for (int round = 0; round < 400; ++round) {
                const std::size_t count = 1 + (std::size_t)(round % 9);
                auto ran = std::make_unique<std::vector<std::atomic<int>>>(count);
                std::atomic<bool> returned{false};
                const auto work = [&, slot = ran.get()](std::size_t i) {
                    if (returned.load())
                        ++after;
                    ++(*slot)[i];
                    if (round % 7 == 0)
                        std::this_thread::yield();
                };
                if (late)
                    ZandroParallelForSpare(count, work);
                else
                    ZandroParallelFor(count, work);
                returned.store(true);
                for (std::size_t i = 0; i < count; ++i)
                    if ((*ran)[i].load() != 1)
                        ++wrong;
            }
        };
        if (late)
            LateInAStep(rounds);
        else
            rounds();
        EXPECT_EQ(wrong.load(), 0) << late;
        EXPECT_EQ(after.load(), 0) << late;
    }
}

TEST(ZandroThreads, LateWorkFailsWithItsLowestFailingPieceAndStaysOnOneThreadAtTheLimitOfOne)
{
    for (int threads : {1, 4}) {
        ThreadLimit limit(threads);
        std::vector<std::atomic<int>> ran(100);
        std::string failure;
        int spare = -1;
        LateInAStep([&] {
            spare = ZandroSpareThreads();
            try {
                ZandroParallelForSpare(ran.size(), [&](std::size_t i) {
                    ++ran[i];
                    if (i == 23 || i == 61)
                        throw std::runtime_error(std::to_string(i));
                });
            } catch (const std::runtime_error& e) {
                failure = e.what();
            }
        });
        EXPECT_EQ(failure, "23") << threads;
        for (std::size_t i = 0; i <= 23; ++i)
            EXPECT_EQ(ran[i].load(), 1) << threads << " " << i;
        if (threads == 1)
            EXPECT_EQ(spare, 0);
        else
            EXPECT_LE(spare, 3);
    }
}

// Unions and flattenings of one large graph run last in a step, its clean-up on the threads done
// with the step: the same polygons as on one thread. The layers' graphs hold arcs within arcs
// at nodes (rings around pads), arcs split where the link walk starts their pieces, short
// edges between close corners and nodes across the node tree's parts.
TEST(ZandroThreads, OneLargeGraphLateInAStepAsOnOneThread)
{
    Layer rings(new CZandroPolyList);
    for (int i = 0; i < 900; ++i) {
        const int x = (i % 30) * 9000 + (i / 30 % 2) * 2000, y = (i / 30) * 8000;
        rings->Add(new CZandroPoly(CZandroPt(x, y), 4000 + (i % 7) * 300, 1500 + (i % 5) * 200));
        rings->Add(Poly(Square(x + 3900, y - 300, 600)));
    }
    // Circles of two half arcs from top to bottom, whose left-most points are no nodes (the
    // link walk splits them there), each crossed by a bar.
    Layer halves(new CZandroPolyList);
    for (int i = 0; i < 2500; ++i) {
        const int x = (i % 50) * 7000, y = (i / 50) * 7000 + (i % 3) * 500, r = 2500 + (i % 4) * 200;
        auto* c = new CZandroPEdgeList;
        const CZandroPt centre(x, y);
        c->Add1stEdge(CZandroPt(x, y + r), CZandroPt(x, y - r), true, false, &centre);
        c->AddLastEdge(true, false, &centre);
        halves->Add(new CZandroPoly(c, false));
        halves->Add(Poly({{x - 400, y - 300}, {x + 4500, y - 300}, {x + 4500, y + 300}, {x - 400, y + 300}}));
    }
    Layer pads = ParallelPads(4000);
    Layer mixed = MixedLayer(5, 2500);
    // Pairs of crossing squares apart from one another, lines only: a graph of many pieces,
    // whose link walk asks ahead part way through.
    Layer pairs(new CZandroPolyList);
    for (int i = 0; i < 1100; ++i) {
        const int x = (i % 40) * 3000, y = (i / 40) * 3000 + (i % 3) * 200;
        pairs->Add(Poly(Square(x, y, 700)));
        pairs->Add(Poly(Square(x + 400, y + 300 + (i % 5) * 20, 700)));
    }
    for (const CZandroPolyList* layer : {rings.get(), halves.get(), pads.get(), mixed.get(), pairs.get()}) {
        auto run = [&](int threads) {
            ThreadLimit limit(threads);
            std::string merged, flat;
            LateInAStep([&] {
                // All of a layer without clearances in one graph.
                if (layer != mixed.get()) {
                    std::vector<const CZandroPoly*> all;
                    for (auto* n = layer->GetFirst(); n; n = layer->GetNext(n))
                        all.push_back(n->Obj());
                    CZandroRect box = layer->BBox();
                    box.Expand(200);
                    merged = DumpLayer(*Layer(CZandroPolyList::MergeGraph(all.data(), all.size(), box, 8)));
                }
                CZandroPolyList copy;
                for (auto* n = layer->GetFirst(); n; n = layer->GetNext(n)) {
                    auto* p = new CZandroPoly(*n->Obj());
                    p->SetNeg(n->Obj()->IsNeg());
                    copy.Add(p);
                }
                copy.FlattenBXData();
                flat = DumpLayer(copy);
            });
            return merged + "|" + flat;
        };
        const std::string four = run(4);
        EXPECT_GT(four.size(), 10u);
        if (!kThreadRunsOnly) {
            EXPECT_EQ(run(1), four);
        }
    }
}

TEST(ZandroThreads, StepsStartedOnTwoThreadsAtOnceEachRunEveryPiece)
{
    ThreadLimit limit(4);
    std::atomic<int> wrong{0};
    auto steps = [&](int seed) {
        for (int round = 0; round < 50; ++round) {
            const std::size_t count = 1 + (std::size_t)((seed * 31 + round * 7) % 40);
            std::vector<std::atomic<int>> ran(count);
            ZandroParallelFor(count, [&](std::size_t i) { ++ran[i]; });
            for (auto& r : ran)
                if (r.load() != 1)
                    ++wrong;
        }
    };
    std::thread other(steps, 2);
    steps(1);
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
