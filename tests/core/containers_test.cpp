#include <gtest/gtest.h>

#include <string>
#include <memory>
#include <vector>

#include "CoreTestSupport.h"
#include "core/TArray.h"
#include "core/TList.h"
#include "core/TMap.h"
#include "core/TStack.h"

namespace {

template <class T>
std::vector<T> Values(const TList<T>& l)
{
    std::vector<T> v;
    for (const T& x : l)
        v.push_back(x);
    return v;
}

class ContainersTest : public CoreTest {};

// Capacity after writing at an index past the capacity.
TEST_F(ContainersTest, ArrayGrowthRule)
{
    struct Case {
        int step;
        bool doubling;
        std::vector<int> writes;
        int capacity;
    };
    const Case cases[] = {
        {10, true, {0}, 10},  // doubling from index 0 gives 10
        {10, true, {0, 10}, 20},  // index 10 doubles to 20
        {10, true, {0, 10, 20}, 40},  // index 20 doubles to 40
        {10, true, {5}, 10},  // empty array, index 5: twice the index
        {10, true, {37}, 74},        {3, false, {0}, 3},  // no doubling: index + step
        {3, false, {0, 3}, 6},       {3, false, {7}, 10},
        {25, false, {100}, 125},     {10, true, {0, 9}, 10},  // within capacity: no growth
    };
    for (const Case& c : cases) {
        TArray<int> a(c.step, c.doubling);
        for (int i : c.writes)
            a.SetAtGrow(i, i + 1);
        EXPECT_EQ(a.GetCapacity(), c.capacity) << "step " << c.step << " doubling " << c.doubling;
        EXPECT_EQ(a.GetCount(), c.writes.back() + 1);
        EXPECT_EQ(a[c.writes.back()], c.writes.back() + 1);
    }
    EXPECT_EQ(log.entries.size(), 0u);
}

TEST_F(ContainersTest, ArrayOutOfMemory)
{
    struct Huge {
        char b[1 << 20];
    };
    // Neither twice this index of 1 MB elements nor index + step can be allocated: the
    // array reports out of memory instead of writing out of bounds.
    static Huge h;
    TArray<Huge> a(1, true);
    EXPECT_THROW(a.SetAtGrow(INT_MAX - 1, h), CMallocException);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(TArray<int>::GrownCapacity(1000, 7, false), 1007);
    EXPECT_EQ(TArray<int>::GrownCapacity(0, 7, true), 10);
    EXPECT_EQ(TArray<int>::GrownCapacity(1000, 7, true), 2000);
}

TEST_F(ContainersTest, ArrayCheckedAccess)
{
    TArray<int> a;
    a.Add(1);
    a.Add(2);
    long before = GetLogErrorCount();
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[-1], 0);
    EXPECT_EQ(GetLogErrorCount(), before + 2);
    EXPECT_FALSE(a.SetAt(5, 9));
    EXPECT_TRUE(a.InsertAt(0, 7));
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[2], 2);
    EXPECT_TRUE(a.RemoveAt(0));
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_FALSE(a.RemoveAt(1, 5));
    TArray<int> b(a);
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(b[1], 2);
    TArray<int> z(0);  // a zero step is refused and taken as 1
    EXPECT_EQ(z.GetGrowStep(), 1);
}

TEST_F(ContainersTest, ListAppendAndCopy)
{
    TList<int> l;
    l.AddTail(1);
    l.AddTail(2);
    l.AddHead(0);
    EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(l.GetTail()->value, 2);
    TList<int> c(l);
    EXPECT_EQ(Values(c), (std::vector<int>{0, 1, 2}));
    TList<int> d;
    d.AddTail(9);
    d = l;  // the target's nodes go first
    EXPECT_EQ(Values(d), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(d.GetCount(), 3);
    d.AppendList(d);
    EXPECT_EQ(Values(d), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    d.DeleteAll();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetHead(), nullptr);
    EXPECT_EQ(d.GetTail(), nullptr);
}

TEST_F(ContainersTest, ListIteratorInsert)
{
    struct Case {
        std::vector<int> start;
        int advance;  // steps from the head before inserting
        std::vector<int> after;
    };
    const Case cases[] = {
        {{}, 0, {9}},  // empty list: one node, head and tail
        {{1, 2, 3}, 0, {9, 1, 2, 3}},
        {{1, 2, 3}, 1, {1, 9, 2, 3}},
        {{1, 2, 3}, 3, {1, 2, 3, 9}},  // no current node: at the tail
    };
    for (const Case& c : cases) {
        TList<int> l;
        for (int v : c.start)
            l.AddTail(v);
        TIter<int> it(l);
        for (int i = 0; i < c.advance; ++i)
            it.Next();
        TNode<int>* cur = it.GetNode();
        TNode<int>* n = it.Insert(9);
        EXPECT_EQ(Values(l), c.after);
        EXPECT_EQ(l.GetCount(), (int)c.start.size() + 1);
        EXPECT_EQ(it.GetPrevNode(), n);
        EXPECT_EQ(it.GetNode(), cur);
        if (c.start.empty()) {
            EXPECT_EQ(l.GetHead(), n);
            EXPECT_EQ(l.GetTail(), n);
        }
        EXPECT_EQ(l.GetTail()->value, c.after.back());
    }
}

TEST_F(ContainersTest, ListIteratorOnNodeFindsPrevious)
{
    TList<int> l;
    auto* a = l.AddTail(1);
    auto* b = l.AddTail(2);
    auto* c = l.AddTail(3);
    EXPECT_EQ(TIter<int>(l, a).GetPrevNode(), nullptr);
    EXPECT_EQ(TIter<int>(l, c).GetPrevNode(), b);
    // On the heap: the refused removal below must not even look like freeing a stack object.
    auto stray = std::make_unique<TNode<int>>(5);
    EXPECT_EQ(TIter<int>(l, stray.get()).GetPrevNode(), nullptr);

    // Removing through an iterator keeps head and tail right.
    TIter<int> it(l, c);
    EXPECT_TRUE(it.Remove());
    EXPECT_EQ(l.GetTail(), b);
    EXPECT_FALSE(it.IsValid());
    it.Insert(4);
    EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 4}));
    TIter<int> h(l);
    h.Remove();
    EXPECT_EQ(Values(l), (std::vector<int>{2, 4}));
    EXPECT_EQ(l.GetHead()->value, 2);

    // An iterator on a node of another list refuses to unlink it.
    long before = GetLogAssumeCount();
    TIter<int> bad(l, stray.get());
    EXPECT_FALSE(bad.Remove());
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
    EXPECT_EQ(l.GetCount(), 2);

    long nullBefore = GetLogAssumeCount();
    TIter<int> none(static_cast<TList<int>*>(nullptr));
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(GetLogAssumeCount(), nullBefore + 1);
}

TEST_F(ContainersTest, ListRemoveValueAndHead)
{
    TList<std::string> l;
    l.AddTail("a");
    l.AddTail("b");
    l.AddTail("c");
    EXPECT_TRUE(l.RemoveValue("c"));
    EXPECT_EQ(l.GetTail()->value, "b");
    EXPECT_FALSE(l.RemoveValue("x"));
    EXPECT_EQ(l.RemoveHead(), "a");
    EXPECT_EQ(l.RemoveHead(), "b");
    EXPECT_EQ(l.GetTail(), nullptr);
    long before = GetLogAssumeCount();
    EXPECT_EQ(l.RemoveHead(), "");
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
}

TEST_F(ContainersTest, StackAndMaps)
{
    TStack<int> s;
    s.Push(1);
    s.Push(2);
    EXPECT_EQ(s.Pop(), 2);
    EXPECT_EQ(s.Pop(), 1);
    long before = GetLogErrorCount();
    EXPECT_EQ(s.Pop(), 0);
    EXPECT_EQ(GetLogErrorCount(), before + 1);

    TMap<int, std::string> m;
    m.SetAt(3, "c");
    m.SetAt(1, "a");
    m[2] = "b";
    std::string all;
    for (auto& kv : m)
        all += kv.second;
    EXPECT_EQ(all, "abc");
    std::string v;
    EXPECT_TRUE(m.Lookup(2, v));
    EXPECT_EQ(v, "b");
    EXPECT_FALSE(m.Lookup(4, v));

    TStrMap<int> sm;
    sm.SetAt("Top", 1);
    sm.SetAt("Bottom", 2);
    int x = 0;
    EXPECT_TRUE(sm.Lookup("Top", x));
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(sm.Lookup("top", x));
    EXPECT_TRUE(sm.RemoveKey("Top"));
    EXPECT_EQ(sm.GetCount(), 1);
}

}  // namespace
