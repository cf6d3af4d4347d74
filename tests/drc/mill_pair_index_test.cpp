// The index of mill item extents: the later items it names are those the walk over every later
// item finds, for scattered, nested, huge, empty and far-out boxes.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "analysis/drc/MillPairIndex.h"

namespace {

std::vector<TRct<int>> ScatteredBoxes(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pos(-5000000, 5000000);
    std::uniform_int_distribution<int> size(0, 300000);
    std::vector<TRct<int>> boxes;
    for (int i = 0; i < count; ++i) {
        const int x = pos(rng), y = pos(rng);
        boxes.emplace_back(x, y, x + size(rng), y + size(rng));
    }
    return boxes;
}

}  // namespace

TEST(MillPairIndex, NamesTheSameLaterItemsAsTheWalk)
{
    std::vector<std::vector<TRct<int>>> sets = {
        ScatteredBoxes(1, 2000),
        {},
        {TRct<int>(0, 0, 10, 10)},
        // Touching edges meet; a panel border over everything; an empty box meets nothing.
        {TRct<int>(0, 0, 10, 10), TRct<int>(10, 0, 20, 10), TRct<int>(-1000000, -1000000, 1000000, 1000000),
         TRct<int>::Empty(), TRct<int>(21, 0, 30, 10), TRct<int>(5, 5, 5, 5)},
        // Coordinates near the ends of the range.
        {TRct<int>(INT_MIN + 1, INT_MIN + 1, INT_MIN + 100, INT_MIN + 100), TRct<int>(INT_MAX - 100, INT_MAX - 100, INT_MAX - 1, INT_MAX - 1),
         TRct<int>(INT_MIN + 50, INT_MIN + 50, INT_MAX - 50, INT_MAX - 50), TRct<int>(0, 0, 1, 1)},
    };
    std::vector<TRct<int>> big = ScatteredBoxes(2, 500);
    for (int i = 0; i < 20; ++i)
        big.insert(big.begin() + i * 20, TRct<int>(-6000000 + i, -6000000, 6000000, -5000000 + i * 600000));
    sets.push_back(big);

    for (size_t s = 0; s < sets.size(); ++s) {
        const std::vector<TRct<int>>& boxes = sets[s];
        CMillPairIndex index(boxes);
        std::vector<size_t> a, b;
        size_t pairs = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            index.LaterMeeting(i, a);
            LaterMeetingByWalk(boxes, i, b);
            ASSERT_EQ(a, b) << "set " << s << " item " << i;
            pairs += a.size();
        }
        if (s == 3) {
            EXPECT_EQ(pairs, 6u);
        }
    }
}
