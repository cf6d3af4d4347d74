#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroList.h"
#include "libs/polygon/ZandroMem.h"
#include "libs/polygon/ZandroPt.h"

TEST(ZandroPool, SizeRounding)
{
    EXPECT_EQ(CZandroMemBlcks(10, 4).GetElemSize(), 12u);
    EXPECT_EQ(CZandroMemBlcks(8, 4).GetElemSize(), 8u);
}

TEST(ZandroPool, BlockGrowthAndReuseOrder)
{
    CZandroMemBlcks pool(16, 4);
    EXPECT_EQ(pool.NumBlocks(), 0);
    std::vector<char*> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(static_cast<char*>(pool.Alloc()));
    EXPECT_EQ(pool.NumBlocks(), 1);
    // The first element handed out has the highest address; then descending.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(got[i - 1] - got[i], 16);
    void* fifth = pool.Alloc();
    EXPECT_EQ(pool.NumBlocks(), 2);
    pool.Free(got[2]);
    EXPECT_EQ(pool.Alloc(), got[2]);  // last in, first out
    pool.Free(fifth);
    pool.FreeBlocks();
    EXPECT_EQ(pool.NumBlocks(), 0);
    pool.Alloc();
    EXPECT_EQ(pool.NumBlocks(), 1);
    CZandroMemBlcks empty(8, 2);
    empty.FreeBlocks();
    EXPECT_EQ(empty.NumBlocks(), 0);

    // A freed element goes out before the block's elements not handed out yet.
    CZandroMemBlcks mixed(16, 4);
    char* a = static_cast<char*>(mixed.Alloc());
    char* b = static_cast<char*>(mixed.Alloc());
    mixed.Free(a);
    EXPECT_EQ(mixed.Alloc(), a);
    EXPECT_EQ(static_cast<char*>(mixed.Alloc()), b - 16);
    EXPECT_EQ(static_cast<char*>(mixed.Alloc()), b - 32);
    EXPECT_EQ(mixed.NumBlocks(), 1);
    mixed.Alloc();
    EXPECT_EQ(mixed.NumBlocks(), 2);
}

TEST(ZandroPool, ACacheLeftOverByFreeBlocksIsNotUsedAgain)
{
    // The thread's free list still holds a when a's block goes back to the heap: neither a Free
    // nor an Alloc after that may link to a or hand it out.
    CZandroMemBlcks pool(16, 4);
    void* a = pool.Alloc();
    pool.Alloc();
    pool.Free(a);
    pool.FreeBlocks();
    alignas(8) char spare[16];
    pool.Free(spare);
    EXPECT_EQ(pool.Alloc(), spare);
    pool.Alloc();  // from a new block
    EXPECT_EQ(pool.NumBlocks(), 1);
}

TEST(ZandroPool, ClassPoolGrowsAndReuses)
{
    std::vector<CZandroPt*> pts;
    for (int i = 0; i < 10001; ++i)
        pts.push_back(new CZandroPt(i, i));
    EXPECT_GE(CZandroPt::m_Memory.NumBlocks(), 2);
    CZandroPt* gone = pts.back();
    pts.pop_back();
    delete gone;
    CZandroPt* again = new CZandroPt(1, 2);
    EXPECT_EQ(again, gone);
    pts.push_back(again);
    for (CZandroPt* p : pts)
        delete p;
}

// Threads that take and return elements of one pool at the same time never hold the same
// element at once, what each writes into its elements stays there, and returned elements are
// taken again before the pool grows. The class pools behind points and list nodes likewise.
TEST(ZandroPool, ThreadsShareAPool)
{
    constexpr int kThreads = 4, kRounds = 50, kHeld = 300, kPerBlock = 64;
    CZandroMemBlcks pool(2 * sizeof(int), kPerBlock);
    std::vector<std::vector<int*>> kept(kThreads);
    std::atomic<int> damaged{0}, wrongLists{0};
    auto work = [&](int id) {
        for (int round = 0; round <= kRounds; ++round) {
            std::vector<int*> mine;
            for (int i = 0; i < kHeld; ++i) {
                int* e = static_cast<int*>(pool.Alloc());
                e[0] = id;
                e[1] = round * kHeld + i;
                mine.push_back(e);
            }
            TZandroList<CZandroPt*> list;
            for (int i = 0; i < 100; ++i)
                list.Add(new CZandroPt(id, i));
            int i = 0;
            for (auto* n = list.GetStart(); n; n = list.GetNext(n), ++i)
                if (n->Obj()->x != id || n->Obj()->y != i)
                    ++wrongLists;
            if (i != 100)
                ++wrongLists;
            list.DeleteAll();
            // Another thread handed one of these elements would have written over the tag.
            for (int k = 0; k < kHeld; ++k)
                if (mine[k][0] != id || mine[k][1] != round * kHeld + k)
                    ++damaged;
            if (round == kRounds) {
                kept[id] = std::move(mine);
            } else {
                for (int* e : mine)
                    pool.Free(e);
            }
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back(work, t);
    for (auto& w : workers)
        w.join();

    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(wrongLists.load(), 0);
    std::set<int*> distinct;
    for (const auto& v : kept)
        distinct.insert(v.begin(), v.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads * kHeld));
    // Never more elements out at once than the threads held together.
    EXPECT_LE(pool.NumBlocks(), (kThreads * kHeld + kPerBlock - 1) / kPerBlock);
}

namespace {
constinit CZandroLastingPool g_Lasting(10, 64);
}  // namespace

// A pool made at compile time takes its cache slot when threads first use it, several at once:
// none hands out an element another holds, what the ended threads handed back is taken again
// before the pool grows, and its blocks go back as any pool's do.
TEST(ZandroPool, ALastingPoolTakesItsSlotOnFirstUse)
{
    constexpr int kThreads = 4, kHeld = 200;
    CZandroMemBlcks& pool = g_Lasting.Get();
    EXPECT_EQ(pool.GetElemSize(), 12u);
    EXPECT_EQ(pool.NumBlocks(), 0);
    std::vector<std::vector<void*>> got(kThreads);
    std::atomic<int> started{0}, holding{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            ++started;
            while (started.load() < kThreads) {
            }
            for (int i = 0; i < kHeld; ++i)
                got[(std::size_t)t].push_back(pool.Alloc());
            ++holding;
            while (holding.load() < kThreads) {
            }
            for (void* e : got[(std::size_t)t])
                pool.Free(e);
        });
    for (auto& w : workers)
        w.join();
    std::set<void*> all;
    for (const auto& v : got)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), std::size_t(kThreads * kHeld));
    const int blocks = pool.NumBlocks();
    std::thread([&] {
        for (int i = 0; i < kThreads * kHeld; ++i)
            pool.Alloc();
    }).join();
    EXPECT_EQ(pool.NumBlocks(), blocks);
    pool.FreeBlocks();
    EXPECT_EQ(pool.NumBlocks(), 0);
}

namespace {
// Takes count elements on a thread of its own and frees them there, the thread handing its
// caches back first when asked; returns the elements.
std::set<void*> TakenAndFreedOnAThread(CZandroMemBlcks& pool, int count, bool handBack)
{
    std::set<void*> freed;
    std::thread([&] {
        std::vector<void*> got;
        for (int i = 0; i < count; ++i)
            got.push_back(pool.Alloc());
        for (void* e : got)
            pool.Free(e);
        freed.insert(got.begin(), got.end());
        if (handBack)
            CZandroMemBlcks::ReturnThreadCaches();
    }).join();
    return freed;
}
}  // namespace

// A thread that ends hands what it freed back: another thread takes those elements before the
// pool grows, and none of them twice.
TEST(ZandroPool, AnEndedThreadsElementsAreTakenAgain)
{
    constexpr int kPerBlock = 64, kCount = 1000;
    CZandroMemBlcks pool(16, kPerBlock);
    const std::set<void*> freedThere = TakenAndFreedOnAThread(pool, kCount, true);
    const int blocks = pool.NumBlocks();
    std::set<void*> takenHere;
    for (int i = 0; i < kCount; ++i)
        takenHere.insert(pool.Alloc());
    EXPECT_EQ(pool.NumBlocks(), blocks);
    EXPECT_EQ(takenHere.size(), size_t(kCount));
    for (void* e : takenHere)
        EXPECT_EQ(freedThere.count(e), 1u);
    // Handed back after the pool returned its blocks: nothing stale comes out again.
    std::thread([&] {
        void* e = pool.Alloc();
        pool.Free(e);
        pool.FreeBlocks();
        CZandroMemBlcks::ReturnThreadCaches();
    }).join();
    EXPECT_EQ(pool.NumBlocks(), 0);
    pool.Alloc();
    EXPECT_EQ(pool.NumBlocks(), 1);
}

// A thread that ends without handing its caches back still leaves its freed elements to the
// others.
TEST(ZandroPool, ElementsFreedByAThreadThatEndsAreTakenAgain)
{
    constexpr int kPerBlock = 64, kCount = 300;
    CZandroMemBlcks pool(16, kPerBlock);
    const std::set<void*> freedThere = TakenAndFreedOnAThread(pool, kCount, false);
    const int blocks = pool.NumBlocks();
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(freedThere.count(pool.Alloc()), 1u);
    EXPECT_EQ(pool.NumBlocks(), blocks);
}

// FreeBlocks on one thread empties the caches of another thread that lives on: that thread's
// next element comes from a new block, not from its old free list or run.
TEST(ZandroPool, FreeBlocksEmptiesTheCachesOfOtherThreads)
{
    CZandroMemBlcks pool(16, 8);
    std::promise<void> filled, freed;
    std::thread other([&] {
        void* a = pool.Alloc();
        pool.Alloc();
        pool.Free(a);
        filled.set_value();
        freed.get_future().wait();
        pool.Alloc();
        EXPECT_EQ(pool.NumBlocks(), 1);
        alignas(8) char spare[16];
        pool.Free(spare);
        EXPECT_EQ(pool.Alloc(), spare);
    });
    filled.get_future().wait();
    pool.FreeBlocks();
    EXPECT_EQ(pool.NumBlocks(), 0);
    freed.set_value();
    other.join();
}

namespace {
using PtList = TZandroList<CZandroPt*>;
std::vector<int> Xs(const PtList& l)
{
    std::vector<int> v;
    for (auto* n = l.GetStart(); n; n = l.GetNext(n))
        v.push_back(n->Obj()->x);
    return v;
}
PtList* MakeList(std::initializer_list<int> xs)
{
    auto* l = new PtList;
    for (int x : xs)
        l->Add(new CZandroPt(x, 0));
    return l;
}
}  // namespace

TEST(ZandroList, RingLinksAndEnds)
{
    PtList l;
    auto* n = l.Add(new CZandroPt(1, 0));
    EXPECT_EQ(n->Next(), n);
    EXPECT_EQ(n->Prev(), n);
    EXPECT_EQ(l.GetLast(), n);
    EXPECT_EQ(l.GetNext(n), nullptr);
    auto* m = l.Add(new CZandroPt(2, 0));
    EXPECT_EQ(l.GetNext(m), nullptr);
    EXPECT_EQ(m->Next(), n);  // raw neighbour of the tail is the head
    EXPECT_EQ(l.GetPrev(n), nullptr);
    CZandroPt* first = l.PopObj();
    EXPECT_EQ(first->x, 1);
    delete first;
    l.DeleteAll();
    EXPECT_EQ(l.PopObj(), nullptr);
    EXPECT_EQ(l.GetCount(), 0);
}

TEST(ZandroList, InsertPositions)
{
    PtList* l = MakeList({1, 2, 3});
    l->Insert(new CZandroPt(0, 0), nullptr);
    EXPECT_EQ(Xs(*l), (std::vector<int>{0, 1, 2, 3}));
    l->InsertBefore(new CZandroPt(9, 0), nullptr);
    EXPECT_EQ(Xs(*l), (std::vector<int>{0, 1, 2, 3, 9}));
    l->InsertBefore(new CZandroPt(-1, 0), l->GetStart());
    EXPECT_EQ(Xs(*l), (std::vector<int>{-1, 0, 1, 2, 3, 9}));
    l->Insert(new CZandroPt(5, 0), l->GetNext(l->GetStart()));
    EXPECT_EQ(Xs(*l), (std::vector<int>{-1, 0, 5, 1, 2, 3, 9}));
    l->DeleteAll();
    delete l;
}

TEST(ZandroList, RemoveAndDeleteNode)
{
    PtList* l = MakeList({1, 2, 3});
    auto* head = l->GetStart();
    CZandroPt* v = head->Obj();
    l->DeleteNode(head);
    EXPECT_EQ(Xs(*l), (std::vector<int>{2, 3}));
    delete v;
    auto* one = l->GetStart();
    l->Remove(one);
    EXPECT_EQ(one->Next(), nullptr);
    EXPECT_EQ(l->GetCount(), 1);
    l->Add(one);
    EXPECT_EQ(Xs(*l), (std::vector<int>{3, 2}));
    l->Remove(nullptr);
    l->DeleteAll();
    PtList single;
    auto* only = single.Add(new CZandroPt(4, 0));
    CZandroPt* ov = only->Obj();
    single.DeleteNode(only);
    EXPECT_TRUE(single.IsEmpty());
    EXPECT_EQ(single.GetStart(), nullptr);
    delete ov;
    delete l;
}

// Each value comes out front to back, the list already empty when it does, and the freed nodes
// are what a later Add takes again, the last freed first.
TEST(ZandroList, FreeNodesEachHandsOnValuesInOrder)
{
    PtList* l = MakeList({5, 6, 7, 8});
    std::vector<const void*> nodes;
    for (auto* n = l->GetStart(); n; n = l->GetNext(n))
        nodes.push_back(n);
    std::vector<int> seen;
    l->FreeNodesEach([&](CZandroPt* p) {
        EXPECT_TRUE(l->IsEmpty());
        EXPECT_EQ(l->GetCount(), 0);
        seen.push_back(p->x);
        delete p;
    });
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(l->GetStart(), nullptr);
    auto* again = l->Add(static_cast<CZandroPt*>(nullptr));
    EXPECT_EQ((const void*)again, nodes.back());
    l->FreeNodesEach([](CZandroPt* p) { EXPECT_EQ(p, nullptr); });
    int calls = 0;
    l->FreeNodesEach([&](CZandroPt*) { ++calls; });
    EXPECT_EQ(calls, 0);
    delete l;
}

TEST(ZandroList, Reverse)
{
    struct Case {
        std::initializer_list<int> in;
        std::vector<int> out;
    };
    for (const Case& c : {Case{{}, {}}, Case{{1}, {1}}, Case{{1, 2}, {2, 1}}, Case{{1, 2, 3}, {3, 2, 1}},
                          Case{{1, 2, 3, 4}, {4, 3, 2, 1}}, Case{{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}}}) {
        PtList* l = MakeList(c.in);
        auto* head = l->GetStart();
        l->Reverse();
        EXPECT_EQ(Xs(*l), c.out);
        EXPECT_EQ(l->GetStart(), head);  // nodes stay where they are
        l->DeleteAll();
        delete l;
    }
}

TEST(ZandroList, SpliceAndAppend)
{
    PtList* a = MakeList({1, 2});
    PtList* b = MakeList({3, 4});
    PtList empty;
    *a += empty;
    EXPECT_EQ(Xs(*a), (std::vector<int>{1, 2}));
    *a += *b;
    EXPECT_EQ(Xs(*a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(b->IsEmpty());
    empty += *a;
    EXPECT_EQ(Xs(empty), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(a->IsEmpty());
    PtList* c = MakeList({7, 8});
    empty.Insert(c, empty.GetStart());
    EXPECT_EQ(Xs(empty), (std::vector<int>{1, 7, 8, 2, 3, 4}));
    PtList* d = MakeList({5});
    empty.Insert(d, nullptr);
    EXPECT_EQ(Xs(empty), (std::vector<int>{5, 1, 7, 8, 2, 3, 4}));
    PtList* e = MakeList({6});
    empty.InsertBefore(e, empty.GetStart());
    EXPECT_EQ(Xs(empty), (std::vector<int>{6, 5, 1, 7, 8, 2, 3, 4}));
    EXPECT_EQ(empty.GetCount(), 8);
    empty.DeleteAll();
    delete a;
    delete b;
    delete c;
    delete d;
    delete e;
}

TEST(ZandroList, CopyAndAssignShareValues)
{
    PtList* src = MakeList({1, 2, 3});
    PtList copy(*src);
    EXPECT_EQ(Xs(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copy.GetStart()->Obj(), src->GetStart()->Obj());
    PtList target;
    target.Add(new CZandroPt(99, 0));  // destroyed by the assignment
    target = *src;
    EXPECT_EQ(Xs(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(target.GetLast()->Obj(), src->GetLast()->Obj());
    src->DeleteAll();  // the copies' destructors only free their nodes
    delete src;
}

TEST(ZandroList, InListAndSetHead)
{
    PtList* l = MakeList({1, 2, 3});
    CZandroPt* two = l->GetNext(l->GetStart())->Obj();
    auto* n = l->InList(two);
    ASSERT_NE(n, nullptr);
    l->SetHead(n);
    EXPECT_EQ(Xs(*l), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(l->InList(nullptr), nullptr);
    l->DeleteAll();
    delete l;
}

TEST(ZandroList, DeleteSmallOffPairs)
{
    struct Case {
        int gap;
        std::vector<int> out;
    };
    for (const Case& c : {Case{5, {0, 200}}, Case{3, {0, 100, 103, 200}}}) {
        PtList* l = MakeList({0, 100, 103, 200});
        DeleteSmallOffPairs(l, c.gap);
        EXPECT_EQ(Xs(*l), c.out);
        l->DeleteAll();
        delete l;
    }
}

// A pool asked for an alignment rounds its elements up to it and hands out only aligned ones,
// over several blocks and again after a free.
TEST(ZandroPool, AlignedElements)
{
    CZandroMemBlcks pool(100, 3, 64);
    EXPECT_EQ(pool.GetElemSize(), 128u);
    std::vector<void*> got;
    for (int i = 0; i < 7; ++i) {
        got.push_back(pool.Alloc());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(got.back()) % 64, 0u);
    }
    EXPECT_EQ(pool.NumBlocks(), 3);
    pool.Free(got[4]);
    EXPECT_EQ(pool.Alloc(), got[4]);
    pool.FreeBlocks();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pool.Alloc()) % 64, 0u);
    // Alignments the heap gives anyway change nothing.
    EXPECT_EQ(CZandroMemBlcks(10, 4, 4).GetElemSize(), 12u);
    EXPECT_EQ(CZandroMemBlcks(24, 4, 8).GetElemSize(), 24u);
}
