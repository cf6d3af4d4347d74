// The rows and columns a large contour is cut into for ray casts give what a ray cast over the
// whole contour gives: random bands with arcs, teeth and jitter, points on and around their
// vertices (within, at and past the tolerance, level with them) and anywhere in their box.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "libs/polygon/ZandroContourIndex.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "support/SanitizerBuild.h"

namespace {

// A band from left to right along its top and back along its bottom: steps of random length,
// some jittered in y, some a half circle over the step, some a tooth up; `cw` reverses it.
CZandroPEdgeList* RandomBand(std::mt19937& rng, int steps, int scale, bool cw)
{
    std::uniform_int_distribution<int> len(2, 40), jitter(-3, 3), kind(0, 5);
    std::vector<CZandroPEdge*> edges;
    auto line = [&](CZandroPt a, CZandroPt b) { edges.push_back(new CZandroPEdge(a, b, false, false, nullptr)); };
    auto arc = [&](CZandroPt a, CZandroPt b, bool turn) {
        const CZandroPt c((a.x + b.x) / 2, (a.y + b.y) / 2);
        edges.push_back(new CZandroPEdge(a, b, true, turn, &c));
    };
    const int height = 60 * scale;
    CZandroPt at(0, height);
    for (int side = 0; side < 2; ++side) {
        const int dir = side == 0 ? 1 : -1;
        for (int i = 0; i < steps; ++i) {
            const int step = 2 * len(rng) * scale;
            CZandroPt next(at.x + dir * step, (side == 0 ? height : 0) + jitter(rng) * scale);
            switch (kind(rng)) {
            case 0:
                next.y = at.y;
                arc(at, next, side == 0);
                break;
            case 1: {
                const CZandroPt up(at.x, at.y + dir * 30 * scale), over(next.x, up.y);
                line(at, up);
                line(up, over);
                line(over, next);
                break;
            }
            default:
                line(at, next);
            }
            at = next;
        }
        const CZandroPt turn(at.x, side == 0 ? 0 : height);
        line(at, turn);
        at = turn;
    }
    line(at, CZandroPt(0, height));
    if (cw) {
        std::vector<CZandroPEdge*> back;
        for (auto e = edges.rbegin(); e != edges.rend(); ++e) {
            const CZandroPEdge* f = *e;
            back.push_back(new CZandroPEdge(f->GetEnd(), f->GetStart(), f->IsArc(), !f->IsCW(), f->GetCenter()));
            delete f;
        }
        edges = back;
    }
    auto* c = new CZandroPEdgeList();
    for (CZandroPEdge* e : edges)
        c->AppendEdge(e);
    c->SetBBox();
    return c;
}

TEST(ZandroContourRows, SideIsTheWholeContoursRayCast)
{
    std::mt19937 rng(20270103);
    int cases = 0, inside = 0, on = 0;
    // On one thread: ThreadSanitizer takes six rounds, every scale with either kind of band.
    for (int round = 0; round < TsanSize(24, 6); ++round) {
        const int scale = round % 3 == 0 ? 1 : round % 3 == 1 ? 10 : 1000;
        std::unique_ptr<CZandroPEdgeList> c(RandomBand(rng, 40 + 20 * round, scale, round % 2 == 1));
        ASSERT_GE(c->NumEdges(), 64);
        const auto rows = CZandroContourRows::Make(*c);
        std::vector<CZandroPt> pts;
        const CZandroRect box = c->BBox();
        std::uniform_int_distribution<int> x(box.minX - 20, box.maxX + 20), y(box.minY - 20, box.maxY + 20);
        for (int i = 0; i < 2000; ++i)
            pts.emplace_back(x(rng), y(rng));
        const int near[] = {0, 1, -1, 9, -9, 10, -10, 11, -11, 25};
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPt s = n->Obj()->GetStart(), m = n->Obj()->MidPoint();
            for (int d : near) {
                pts.emplace_back(s.x + d, s.y);
                pts.emplace_back(s.x, s.y + d);
                pts.emplace_back(m.x + d, m.y + d);
                pts.emplace_back(x(rng), s.y + d);
            }
        }
        for (const CZandroPt& p : pts) {
            const Zandro_SIDE want = c->PointIn(p, false);
            ASSERT_EQ(rows->Side(*c, p), want) << "round " << round << " at " << p.x << "," << p.y;
            ++cases;
            inside += want == Zandro_INSIDE;
            on += want == Zandro_ON;
        }
    }
    // The points reach every answer.
    EXPECT_GT(inside, cases / 20);
    EXPECT_GT(on, cases / 50);
}

}  // namespace
