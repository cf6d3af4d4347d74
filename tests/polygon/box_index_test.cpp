// The digit sort against std::stable_sort by the same key, and the box tree against a scan of
// every box it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "LayerShapes.h"
#include "libs/polygon/ZandroBoxTree.h"
#include "libs/polygon/ZandroRadixSort.h"

namespace {

using polylayers::ThreadLimit;

struct SortCase {
    std::size_t n;
    int bits;  // keys below 2^bits
    std::uint64_t keys;  // distinct keys drawn, 0 for any in range
    int threads;
};

TEST(ZandroRadixSort, SortsAsStableSortByKey)
{
    const SortCase cases[] = {
        {0, 8, 0, 1},       {1, 8, 0, 1},       {2, 1, 0, 1},        {1000, 5, 0, 1},   {1000, 64, 0, 1},
        {50000, 20, 0, 1},  {50000, 20, 0, 4},  {70000, 64, 0, 4},   {70000, 40, 7, 4}, {70000, 33, 1, 3},
        {100000, 11, 0, 4}, {100000, 12, 3, 2}, {100000, 22, 0, 15},
    };
    for (const SortCase& c : cases) {
        ThreadLimit limit(c.threads);
        std::mt19937_64 rng(c.n * 31 + (std::uint64_t)c.bits);
        const std::uint64_t mask = c.bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << c.bits) - 1;
        std::vector<std::uint64_t> pool;
        for (std::uint64_t k = 0; k < c.keys; ++k)
            pool.push_back(rng() & mask);
        // The second member is the place taken, which tells whether equal keys kept their order.
        std::vector<std::pair<std::uint64_t, std::size_t>> v(c.n);
        for (std::size_t i = 0; i < c.n; ++i)
            v[i] = {pool.empty() ? rng() & mask : pool[rng() % pool.size()], i};
        auto want = v;
        std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ZandroStableRadixSort(v, c.bits, [](const auto& x) { return x.first; });
        EXPECT_EQ(v, want) << c.n << " elements, " << c.bits << " bits, " << c.threads << " threads";
    }
}

TEST(ZandroRadixSort, BitsFor)
{
    const std::pair<std::uint64_t, int> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {255, 8}, {256, 9}, {UINT32_MAX, 32}, {~std::uint64_t{0}, 64}};
    for (const auto& [m, bits] : cases)
        EXPECT_EQ(ZandroBitsFor(m), bits) << m;
}

TEST(ZandroRadixSort, DoubleKeysInTheOrderOfTheDoubles)
{
    const double values[] = {-1e300, -3.5, -1.0, -1e-300, -0.0, 0.0, 1e-300, 1.0, 2.0, 3.5, 1e300};
    for (double a : values)
        for (double b : values) {
            EXPECT_EQ(ZandroDoubleKey(a) < ZandroDoubleKey(b), a < b) << a << " " << b;
            EXPECT_EQ(ZandroDoubleKey(a) == ZandroDoubleKey(b), a == b) << a << " " << b;
        }
}

struct TreeCase {
    CZandroRect root;
    int boxes;
    int spread;  // where boxes lie about the root's middle
    int largest;  // box sizes up to this
};

// Every box that meets a search is found once, whatever the boxes' sizes, places (over the
// quarters' middle lines, outside the root's box, inside out) and the root's own box.
TEST(ZandroBoxTree, FindsEveryOverlappingBoxOnce)
{
    const TreeCase cases[] = {
        {CZandroRect(0, 0, 1000000, 1000000), 3000, 600000, 2000},
        {CZandroRect(0, 0, 1000000, 1000000), 3000, 600000, 300000},
        {CZandroRect(-1000, -1000, 1000, 1000), 2000, 1200, 50},
        {CZandroRect(0, 0, 0, 0), 500, 100, 20},
        {CZandroRect(0, 0, 7, 3), 500, 10, 3},
        {CZandroRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 3000, INT_MAX / 2, 1 << 24},
    };
    int seed = 0;
    for (const TreeCase& c : cases) {
        std::mt19937 rng(++seed);
        const long long midX = ((long long)c.root.minX + c.root.maxX) / 2;
        const long long midY = ((long long)c.root.minY + c.root.maxY) / 2;
        std::uniform_int_distribution<int> off(-c.spread, c.spread), size(0, c.largest);
        auto box = [&] {
            const long long x = midX + off(rng), y = midY + off(rng);
            const long long x1 = x + size(rng), y1 = y + size(rng);
            CZandroRect b(CZandroPt::SatInt(x), CZandroPt::SatInt(y), CZandroPt::SatInt(x1), CZandroPt::SatInt(y1));
            if (rng() % 50 == 0)
                std::swap(b.minX, b.maxX);  // inside out
            return b;
        };
        TZandroBoxTree<int> tree(c.root);
        std::vector<CZandroRect> kept;
        for (int i = 0; i < c.boxes; ++i) {
            kept.push_back(box());
            tree.Insert(kept.back(), i);
            if (i % 97 != 0)
                continue;
            // Searches while boxes are still coming in, some of them points.
            for (int k = 0; k < 20; ++k) {
                CZandroRect q = box();
                if (k % 2 == 0)
                    q = CZandroRect(q.minX, q.minY, q.minX, q.minY);
                std::vector<int> want, got;
                for (int j = 0; j < (int)kept.size(); ++j)
                    if (kept[j].Intersect(q))
                        want.push_back(j);
                tree.Visit(q, [&](const CZandroRect& b, int j) {
                    EXPECT_EQ(b, kept[j]);
                    got.push_back(j);
                });
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, want) << "case " << seed << ", after " << kept.size() << " boxes";
            }
        }
    }
}

}  // namespace
