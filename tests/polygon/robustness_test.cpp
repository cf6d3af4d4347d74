// Malformed and degenerate geometry fed on purpose: the graph ends every run with a result
// or with the library's exception, never with a crash or a hang; a result it gives is sound.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
// Merges the polygons; null when the library refused.
std::unique_ptr<CZandroPolyList> TryMerge(const CZandroPolyList& list)
{
    try {
        return std::unique_ptr<CZandroPolyList>(list.Merge(3));
    } catch (const CZandroException& e) {
        EXPECT_STREQ(e.GetTitle(), "Zandro");
        return nullptr;
    }
}

// The area Clipper gives where the winding number is positive: what a merge of outlines of
// either orientation and any shape covers.
double ClipperPositiveArea(const ClipperLib::Paths& paths)
{
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
    double a = 0.0;
    for (const auto& p : out)
        a += ClipperLib::Area(p);
    return a;
}

// Every polygon of a merge is a dark one with a simple outline that encloses some area.
void ExpectSoundPolygons(const CZandroPolyList& merged)
{
    for (auto* n = merged.GetFirst(); n; n = merged.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        EXPECT_FALSE(p->IsNeg());
        ASSERT_NE(p->GetOutline(), nullptr);
        EXPECT_FALSE(p->GetOutline()->IsBad());
        EXPECT_GT(p->Area(), 0.0);
    }
}
}  // namespace

TEST(ZandroRobustness, RandomCrowdedPolygons)
{
    std::mt19937 rng(12345);
    // Small coordinate ranges make coincident points, near-coincident edges and slivers common;
    // the outlines cross themselves and each other in either orientation.
    for (int range : {40, 400, 4000}) {
        SCOPED_TRACE(range);
        std::uniform_int_distribution<int> coord(0, range);
        int finished = 0;
        const int kRounds = 40;
        for (int round = 0; round < kRounds; ++round) {
            CZandroPolyList list;
            ClipperLib::Paths paths;
            for (int p = 0; p < 3; ++p) {
                CZandroPt pts[5];
                ClipperLib::Path path;
                for (CZandroPt& q : pts) {
                    q = CZandroPt(coord(rng), coord(rng));
                    path.emplace_back(q.x, q.y);
                }
                paths.push_back(path);
                list.Add(new CZandroPoly(new CZandroPEdgeList(pts, 5), false));
            }
            std::unique_ptr<CZandroPolyList> merged = TryMerge(list);
            if (!merged)
                continue;
            ++finished;
            SCOPED_TRACE(round);
            ExpectSoundPolygons(*merged);
            // Slivers thinner than the library's limit are dropped and result loops simplified,
            // so the border may move by a few units all along the input outlines.
            EXPECT_NEAR(merged->Area(), ClipperPositiveArea(paths), 3.0 * list.Perimeter(false));
        }
        EXPECT_GE(finished, kRounds * 3 / 4);
    }
}

TEST(ZandroRobustness, RandomCircles)
{
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> coord(0, 3000), rad(1, 1500);
    int finished = 0;
    const int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        CZandroPolyList list;
        ClipperLib::Paths paths;
        for (int p = 0; p < 3; ++p) {
            const int cx = coord(rng), cy = coord(rng), r = rad(rng);
            list.Add(new CZandroPoly(CZandroPt(cx, cy), r, 0));
            ClipperLib::Path circle;
            const int kSides = 720;
            for (int i = 0; i < kSides; ++i) {
                const double a = i * 2.0 * 3.14159265358979 / kSides;
                circle.emplace_back(std::llround(cx + r * std::cos(a)), std::llround(cy + r * std::sin(a)));
            }
            paths.push_back(circle);
        }
        std::unique_ptr<CZandroPolyList> merged = TryMerge(list);
        if (!merged)
            continue;
        ++finished;
        SCOPED_TRACE(round);
        ExpectSoundPolygons(*merged);
        // Clipper sees each circle as a fine polygon; our arcs are flattened on their own terms,
        // which moves the border by well under a unit on average.
        EXPECT_NEAR(merged->Area(), ClipperPositiveArea(paths), 0.5 * list.Perimeter(false));
    }
    EXPECT_GE(finished, kRounds * 3 / 4);
}

TEST(ZandroRobustness, RepeatedAndCollinearPoints)
{
    const CZandroPt same[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    const CZandroPt line[4] = {{0, 0}, {1000, 0}, {2000, 0}, {500, 0}};
    CZandroPolyList list;
    list.Add(new CZandroPoly(new CZandroPEdgeList(same, 4), false));
    list.Add(new CZandroPoly(new CZandroPEdgeList(line, 4), false));
    if (std::unique_ptr<CZandroPolyList> merged = TryMerge(list)) {
        EXPECT_EQ(merged->NumPolys(), 0);
    }
}

// Rings drawn as a dark circle with a clear one inside, layer after layer from the outside in,
// each layer merged into what lies below before the next goes on (as aperture graphics with
// many polarity changes are built). Every arc's box holds the common centre, so only the
// distances from the centre tell the rings apart; the result is every ring with its hole.
TEST(ZandroRobustness, ConcentricRingsMergedLayerByLayer)
{
    struct Case {
        int rings, thickness, gap;
    };
    for (const Case& c : {Case{24, 160, 70000}, Case{12, 40, 25}, Case{6, 1000, 300000}}) {
        std::unique_ptr<CZandroPolyList> below(new CZandroPolyList);
        double expected = 0.0;
        const int outer = 1000 + c.rings * (c.thickness + c.gap);  // every circle true arcs
        for (int k = 0; k < c.rings; ++k) {
            const int R = outer - k * (c.thickness + c.gap), r = R - c.thickness;
            expected += M_PI * ((double)R * R - (double)r * r);
            for (auto [radius, clear] : {std::pair{R, false}, std::pair{r, true}}) {
                below->Add(new CZandroPoly(new CZandroPEdgeList(radius, CZandroPt(0, 0)), clear));
                below.reset(below->MergePolys(3));
                ASSERT_TRUE(below) << c.rings << " rings";
            }
        }
        EXPECT_EQ(below->NumPolys(), c.rings) << c.rings << " rings";
        EXPECT_NEAR(below->Area(), expected, expected * 1e-6) << c.rings << " rings";
    }
}
