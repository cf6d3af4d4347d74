// Malformed and degenerate geometry fed on purpose: the graph ends every run with a result
// or with the library's exception, never with a crash or a hang.
#include <gtest/gtest.h>

#include <random>

#include "core/Exceptions.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
// Merges the polygons; true when it finished, false when the library refused.
bool TryMerge(CZandroPolyList& list, int& polys)
{
    try {
        CZandroPolyList* merged = list.Merge(3);
        polys = merged->NumPolys();
        delete merged;
        return true;
    } catch (const CZandroException& e) {
        EXPECT_STREQ(e.GetTitle(), "Zandro");
        return false;
    }
}
} // namespace

TEST(ZandroRobustness, RandomCrowdedPolygons)
{
    std::mt19937 rng(12345);
    // Small coordinate ranges make coincident points, near-coincident edges and slivers common.
    for (int range : {40, 400, 4000}) {
        std::uniform_int_distribution<int> coord(0, range);
        for (int round = 0; round < 40; ++round) {
            CZandroPolyList list;
            for (int p = 0; p < 3; ++p) {
                CZandroPt pts[5];
                for (CZandroPt& q : pts)
                    q = CZandroPt(coord(rng), coord(rng));
                list.Add(new CZandroPoly(new CZandroPEdgeList(pts, 5), false));
            }
            int polys = 0;
            if (TryMerge(list, polys)) {
                EXPECT_GE(polys, 0);
            }
        }
    }
}

TEST(ZandroRobustness, RandomCircles)
{
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> coord(0, 3000), rad(1, 1500);
    for (int round = 0; round < 40; ++round) {
        CZandroPolyList list;
        for (int p = 0; p < 3; ++p)
            list.Add(new CZandroPoly(CZandroPt(coord(rng), coord(rng)), rad(rng), 0));
        int polys = 0;
        TryMerge(list, polys);
    }
}

TEST(ZandroRobustness, RepeatedAndCollinearPoints)
{
    const CZandroPt same[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    const CZandroPt line[4] = {{0, 0}, {1000, 0}, {2000, 0}, {500, 0}};
    CZandroPolyList list;
    list.Add(new CZandroPoly(new CZandroPEdgeList(same, 4), false));
    list.Add(new CZandroPoly(new CZandroPEdgeList(line, 4), false));
    int polys = -1;
    if (TryMerge(list, polys)) {
        EXPECT_EQ(polys, 0);
    }
}
