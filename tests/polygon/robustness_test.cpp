// Malformed and degenerate geometry fed on purpose: the graph ends every run with a result
// or with the library's exception, never with a crash or a hang; a result it gives is sound.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "ClipperArea.h"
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
    return polylayers::ClipperUnionArea(paths, ClipperLib::pftPositive);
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
                    const int qy = coord(rng), qx = coord(rng);
                    q = CZandroPt(qx, qy);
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

// Holes in an outline of many edges find their polygon through the outline's rows of edges:
// holes near its top and bottom, beside its long edges, touching nothing and touching each
// other, and an island in a hole; the outline either a 512-gon or a comb of long teeth.
TEST(ZandroRobustness, HolesOfALargeOutlineFindTheirPolygon)
{
    auto gon = [](int n, int r) {
        std::vector<CZandroPt> p;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * M_PI * k / n;
            p.emplace_back((int)std::lround(r * std::cos(a)), (int)std::lround(r * std::sin(a)));
        }
        return p;
    };
    auto comb = [] {
        // Forty teeth 4000 wide and 180,000 long hanging from a bar at the top.
        std::vector<CZandroPt> p{{-100000, 100000}, {-100000, 80000}};
        for (int t = 0; t < 40; ++t) {
            const int x = -100000 + t * 5000;
            p.insert(p.end(), {{x, -80000}, {x + 4000, -80000}, {x + 4000, 80000}, {x + 5000, 80000}});
        }
        p.insert(p.end(), {{100000, 80000}, {100000, 100000}});
        return p;
    };
    auto square = [](int x, int y, int w) {
        return std::vector<CZandroPt>{{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}};
    };
    auto area = [](const std::vector<CZandroPt>& p) {
        double a = 0.0;
        for (size_t i = 0; i < p.size(); ++i) {
            const CZandroPt& u = p[i];
            const CZandroPt& v = p[(i + 1) % p.size()];
            a += (double)u.x * v.y - (double)v.x * u.y;
        }
        return std::fabs(a) / 2.0;
    };
    struct Case {
        const char* what;
        std::vector<CZandroPt> outline;
        std::vector<std::vector<CZandroPt>> holes;
        int voids;
    };
    const Case cases[] = {
        {"512-gon",
         gon(512, 100000),
         {square(-5000, 90000, 4000), square(-5000, -95000, 4000), square(-90000, -2000, 4000), square(0, 0, 10000),
          square(10000, 0, 10000), square(40000, 40000, 2000)},
         5},
        {"comb", comb(), {square(-99000, 85000, 3000), square(-59000, -70000, 2000), square(95000, 90000, 4000)}, 3},
    };
    for (const Case& c : cases) {
        CZandroPolyList list;
        list.Add(new CZandroPoly(c.outline.data(), (int)c.outline.size()));
        // The clean-up joins nearly colinear facets of the outline alone the same way.
        std::unique_ptr<CZandroPolyList> alone(list.MergePolys(3));
        ASSERT_TRUE(alone) << c.what;
        double expected = alone->Area();
        for (const auto& h : c.holes) {
            auto* p = new CZandroPoly(h.data(), (int)h.size());
            p->SetNeg(true);
            list.Add(p);
        }
        // The two squares side by side at the origin make one hole.
        for (const auto& h : c.holes)
            expected -= area(h);
        std::unique_ptr<CZandroPolyList> merged(list.MergePolys(3));
        ASSERT_TRUE(merged) << c.what;
        int voids = 0;
        for (auto* n = merged->GetFirst(); n; n = merged->GetNext(n))
            for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
                ++voids;
        EXPECT_EQ(merged->NumPolys(), 1) << c.what;
        EXPECT_EQ(voids, c.voids) << c.what;
        EXPECT_NEAR(merged->Area(), expected, expected * 1e-9) << c.what;
    }
}
