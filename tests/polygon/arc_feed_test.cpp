// An arc fed into the edge graph is cut at every quarter point of its circle that it passes
// between its ends, the way it turns; ends on the axes and ends close together in one quadrant,
// either way round, included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

// The points the arc's pieces start from, then the arc's end, for an arc from s to e about the
// origin followed by a line back to s.
std::vector<CZandroPt> ArcPieces(const CZandroPt& s, const CZandroPt& e, bool cw)
{
    const CZandroPt c(0, 0);
    CZandroPEdgeList contour;
    contour.AppendEdge(new CZandroPEdge(s, e, true, cw, &c));
    contour.AppendEdge(new CZandroPEdge(e, s, false, false, nullptr));
    CZandroPolyList work(2, CZandroRect(-300000, -300000, 300000, 300000));
    contour.ConvertEdges(work.GetEdgeTree(), false);
    std::vector<CZandroPt> at;
    const auto* pending = work.GetEdgeTree()->GetEdgeList(false);
    for (auto* ln = pending ? pending->GetStart() : nullptr; ln; ln = pending->GetNext(ln)) {
        const CZandroEdge* piece = ln->Obj();
        if (!pending->GetNext(ln))
            break;  // the line back
        at.push_back(CZandroPt(piece->GetStart()->GetPt()));
        if (!pending->GetNext(pending->GetNext(ln)))
            at.push_back(CZandroPt(piece->GetEnd()->GetPt()));
    }
    return at;
}

std::string Text(const std::vector<CZandroPt>& pts)
{
    std::string t;
    for (const CZandroPt& p : pts)
        t += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return t;
}

TEST(ZandroArcFeed, ArcsAreCutAtTheQuarterPointsTheyPass)
{
    constexpr int r = 100000;
    const CZandroPt E(r, 0), N(0, r), W(-r, 0), S(0, -r);
    const CZandroPt ne(70711, 70711), ne2(70725, 70697), nw(-70711, 70711), sw(-70711, -70711), se(70711, -70711);
    struct Case {
        CZandroPt s, e;
        bool cw;
        std::vector<CZandroPt> want;
    };
    const std::vector<Case> cases = {
        {ne, nw, false, {ne, N, nw}},
        {nw, ne, true, {nw, N, ne}},
        {ne, sw, false, {ne, N, W, sw}},
        {se, ne, false, {se, E, ne}},
        {ne, se, false, {ne, N, W, S, se}},
        {ne, se, true, {ne, E, se}},
        // Both ends in one quadrant: a short arc, or nearly the whole circle the other way.
        {ne2, ne, false, {ne2, ne}},
        {ne, ne2, false, {ne, N, W, S, E, ne2}},
        {ne, ne2, true, {ne, ne2}},
        {ne2, ne, true, {ne2, E, S, W, N, ne}},
        {nw, CZandroPt(-70725, 70697), false, {nw, CZandroPt(-70725, 70697)}},
        {sw, CZandroPt(-70697, -70725), true, {sw, W, N, E, S, CZandroPt(-70697, -70725)}},
        // Ends on the axes.
        {E, S, false, {E, N, W, S}},
        {E, S, true, {E, S}},
        {N, W, false, {N, W}},
        {W, N, false, {W, S, E, N}},
        {S, E, true, {S, W, N, E}},
        {E, ne, false, {E, ne}},
        {se, E, false, {se, E}},
        {N, S, false, {N, W, S}},
        {W, E, true, {W, N, E}},
        {E, CZandroPt(r, -100), false, {E, N, W, S, CZandroPt(r, -100)}},
        {E, CZandroPt(r, -100), true, {E, CZandroPt(r, -100)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(ArcPieces(c.s, c.e, c.cw)), Text(c.want))
            << Text({c.s, c.e}) << (c.cw ? "clockwise" : "counter-clockwise");
}

}  // namespace
