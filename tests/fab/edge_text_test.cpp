// The coordinate text of conductor paths: chains, jumps and arcs.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "fab/EdgeText.h"
#include "libs/polygon/ZandroEdge.h"
#include "libs/polygon/ZandroNode.h"

namespace {

std::string Plain(int v) { return std::to_string(v); }

}  // namespace

TEST(EdgeText, ChainsJumpsAndArcs)
{
    // A node's destructor walks the list entries its edges hold, so the edges outlive the nodes.
    std::optional<CZandroEdge> ab, bc, de, arc;
    CZandroNode a(0, 0), b(100, 0), c(100, 100), d(500, 500), e(600, 500);
    ab.emplace(&a, &b);
    bc.emplace(&b, &c);
    de.emplace(&d, &e);
    std::string text;
    std::optional<TPt<int>> last;
    AppendEdgeText(*ab, text, a, last, false, Plain);
    AppendEdgeText(*bc, text, b, last, false, Plain);
    // An edge walked from its end node.
    AppendEdgeText(*de, text, e, last, false, Plain);
    EXPECT_EQ(text, "X0Y0 X100 Y100*X600Y500 X500");

    // A half circle about (100, 0) from (0, 0) to (200, 0), counter-clockwise: by its midpoint,
    // or every 10 degrees.
    CZandroNode s(0, 0), t(200, 0);
    arc.emplace(&s, &t, CZandroDPt(100, 0), true, false);
    std::string mid;
    last.reset();
    AppendEdgeText(*arc, mid, s, last, false, Plain);
    EXPECT_EQ(mid, "X0Y0 AX100Y-100 X200Y0");
    std::string points;
    last.reset();
    AppendEdgeText(*arc, points, s, last, true, Plain);
    // 17 points between the ends, then the end.
    size_t spaces = 0;
    for (char ch : points)
        spaces += ch == ' ';
    EXPECT_EQ(spaces, 18u) << points;
    EXPECT_EQ(points.substr(0, 16), "X0Y0 X2Y-17 X6Y-") << points;
    EXPECT_EQ(points.substr(points.size() - 7), " X200Y0") << points;
}
