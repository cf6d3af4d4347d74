// The end index of joining against a plain scan of the waiting items in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <random>
#include <vector>

#include "layers/JoinIndex.h"
#include "model/GerberItems.h"

namespace {

struct tagJOINENDS {
    int id;
    TPt<int> first, last;
};

// Every waiting item looked at in order: an exact end first, else the nearest within the tolerance.
class CPlainJoinScan {
public:
    explicit CPlainJoinScan(int tolerance) : m_tolerance(tolerance) {}
    void Add(int id, const TPt<int>& first, const TPt<int>& last) { m_items.push_back({id, first, last}); }
    int TakeAny()
    {
        if (m_items.empty())
            return -1;
        const int id = m_items.front().id;
        m_items.pop_front();
        return id;
    }
    int TakeNear(const TPt<int>& p)
    {
        int best = -1;
        int bestDistance = INT_MAX;
        for (size_t i = 0; i < m_items.size(); ++i) {
            const tagJOINENDS& e = m_items[i];
            if (e.first == p || e.last == p) {
                best = static_cast<int>(i);
                break;
            }
            const int d = std::min(TruncDistance(e.first, p), TruncDistance(e.last, p));
            if (d <= m_tolerance && d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        if (best < 0)
            return -1;
        const int id = m_items[static_cast<size_t>(best)].id;
        m_items.erase(m_items.begin() + best);
        return id;
    }

private:
    int m_tolerance;
    std::deque<tagJOINENDS> m_items;
};

}  // namespace

TEST(JoinEndIndex, AnswersAsThePlainScanOnRandomLayers)
{
    struct Case {
        int tolerance;
        int span;  // ends on a grid of span x span units: small spans give many exact ends and near ties
        int items;
        int origin;
    };
    const Case cases[] = {
        {0, 6, 200, 0},      {0, 40, 400, 0},     {1, 5, 300, -3},        {2, 12, 400, 0},
        {3, 20, 500, -10},   {7, 30, 500, 0},     {7, 200, 800, -100},    {25, 60, 600, 0},
        {100, 50, 300, -25}, {-1, 8, 200, 0},     {5, -1, 300, 0},        {4, 10, 300, INT_MIN + 2},
        {4, 10, 300, INT_MAX - 12}, {INT_MAX, 30, 200, -15},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(::testing::Message() << "tolerance " << c.tolerance << " span " << c.span << " origin "
                                              << c.origin << " seed " << seed);
            std::mt19937 random(seed * 7919 + static_cast<unsigned>(c.tolerance));
            // A span of -1: points on a few rings round the origin, where distances tie often.
            auto point = [&]() {
                if (c.span < 0) {
                    static const TPt<int> ring[] = {{3, 4}, {4, 3}, {-3, 4}, {5, 0}, {0, -5}, {-4, -3}, {1, 1},
                                                    {-1, 1}, {0, 0}, {6, 8}, {8, 6}, {10, 0}, {-6, -8}};
                    return ring[random() % std::size(ring)];
                }
                const int64_t x = static_cast<int64_t>(c.origin) + static_cast<int64_t>(random() % c.span);
                const int64_t y = static_cast<int64_t>(c.origin) + static_cast<int64_t>(random() % c.span);
                return TPt<int>(static_cast<int>(x), static_cast<int>(y));
            };
            CJoinEndIndex index(c.tolerance);
            CPlainJoinScan plain(c.tolerance);
            std::vector<TPt<int>> first, last;
            for (int i = 0; i < c.items; ++i) {
                const TPt<int> a = point();
                const TPt<int> b = random() % 10 == 0 ? a : point();
                ASSERT_EQ(index.Add(a, b), i);
                plain.Add(i, a, b);
                first.push_back(a);
                last.push_back(b);
            }
            // The walk of joining: take one, grow from its ends while something is near, with
            // queries at random places between.
            int taken = 0;
            while (taken < c.items) {
                ASSERT_FALSE(index.Empty());
                const int any = index.TakeAny();
                ASSERT_EQ(any, plain.TakeAny());
                ++taken;
                TPt<int> front = first[static_cast<size_t>(any)], back = last[static_cast<size_t>(any)];
                for (bool atFront : {true, false}) {
                    for (;;) {
                        const TPt<int> p = random() % 5 == 0 ? point() : atFront ? front : back;
                        const int near = index.TakeNear(p);
                        ASSERT_EQ(near, plain.TakeNear(p));
                        if (near < 0)
                            break;
                        ++taken;
                        const TPt<int> f = first[static_cast<size_t>(near)], l = last[static_cast<size_t>(near)];
                        const TPt<int> far = TruncDistance(f, p) <= TruncDistance(l, p) ? l : f;
                        (atFront ? front : back) = far;
                    }
                }
            }
            EXPECT_TRUE(index.Empty());
            EXPECT_EQ(index.TakeAny(), -1);
            EXPECT_EQ(index.TakeNear(TPt<int>(0, 0)), -1);
        }
    }
}

TEST(JoinEndIndex, ExactEndBeatsAnEarlierNearOneAndTiesGoToTheEarliest)
{
    struct Case {
        const char* name;
        int tolerance;
        std::vector<std::pair<TPt<int>, TPt<int>>> items;
        TPt<int> query;
        int expected;
    };
    const Case cases[] = {
        {"exact after near", 10, {{{1, 0}, {50, 50}}, {{0, 0}, {90, 90}}}, {0, 0}, 1},
        {"nearest of three", 10, {{{5, 0}, {99, 99}}, {{0, 2}, {99, 0}}, {{3, 0}, {0, 99}}}, {0, 0}, 1},
        {"tie to the earliest", 10, {{{99, 99}, {3, 4}}, {{4, 3}, {99, 0}}, {{0, 5}, {0, 99}}}, {0, 0}, 0},
        {"the tolerance itself", 5, {{{6, 0}, {99, 99}}, {{0, 5}, {99, 0}}}, {0, 0}, 1},
        {"truncated distance", 1, {{{1, 1}, {99, 99}}}, {0, 0}, 0},
        {"beyond", 1, {{{2, 0}, {99, 99}}}, {0, 0}, -1},
        {"tolerance 0 exact only", 0, {{{1, 0}, {99, 99}}, {{99, 0}, {0, 0}}}, {0, 0}, 1},
        {"negative coordinates", 3, {{{-2, -2}, {-99, 0}}, {{-4, 0}, {0, 99}}}, {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJoinEndIndex index(c.tolerance);
        for (const auto& [a, b] : c.items)
            index.Add(a, b);
        EXPECT_EQ(index.TakeNear(c.query), c.expected);
    }
}

TEST(JoinEndIndex, ItemsAddedAfterATakeAreFound)
{
    for (int tolerance : {0, 5}) {
        SCOPED_TRACE(tolerance);
        CJoinEndIndex index(tolerance);
        index.Add(TPt<int>(0, 0), TPt<int>(10, 0));
        index.Add(TPt<int>(10, 0), TPt<int>(20, 0));
        EXPECT_EQ(index.TakeAny(), 0);
        EXPECT_EQ(index.Add(TPt<int>(20, 0), TPt<int>(30, 0)), 2);
        EXPECT_EQ(index.TakeNear(TPt<int>(20, 0)), 1);
        EXPECT_EQ(index.TakeNear(TPt<int>(20, tolerance)), 2);
        EXPECT_EQ(index.TakeNear(TPt<int>(10, 0)), -1);
        EXPECT_TRUE(index.Empty());
        EXPECT_EQ(index.TakeAny(), -1);
    }
}
