// The decorations of a mill path drawn through the canvas port, asserted on the recording back end.
#include <gtest/gtest.h>

#include <vector>

#include "appsvc/ViewCoords.h"
#include "nc/millpath/MillPath.h"
#include "view/RecordingDrawPort.h"

namespace {

tagVIEWCOORDS View()
{
    // The window is 200 by 200 pixels, so 100,000 units span 100 pixels and a tool of 10,000 is 10
    // pixels wide.
    tagVIEWCOORDS v;
    v.right = 200;
    v.bottom = 200;
    v.scale = 0.001;  // one pixel per 1,000 units
    return v;
}

// Joins consecutive points with straight moves and marks each resulting vertex. Fewer than two
// points give an empty path.
CMillPath Marked(const std::vector<TPt<int>>& pts)
{
    CMillPath p;
    for (size_t i = 1; i < pts.size(); ++i)
        p.AppendLine(pts[i - 1], pts[i]);
    for (int i = 0; i < p.GetVertexCount(); ++i)
        p.GetVertex(i)->mark = 1;
    return p;
}

// With points at zero, calls of the kind count whatever their size. The tests tell symbols apart
// by polygon size: 3 points for an arrow head, 7 for a plunge or retract arrow, 10 for the closing
// marker.
int Count(const CRecordingDrawPort& dc, DrawCallKind kind, size_t points = 0)
{
    int n = 0;
    for (const DrawCall& c : dc.Calls())
        if (c.kind == kind && (points == 0 || c.points.size() == points))
            ++n;
    return n;
}

tagMILLDECOR Only(bool plungeRetract, bool arrows, bool upPath, bool tabsExpanded)
{
    tagMILLDECOR o;
    o.plungeRetract = plungeRetract;
    o.arrows = arrows;
    o.upPath = upPath;
    o.tabsExpanded = tabsExpanded;
    o.plungeColor = o.retractColor = 0x00FF00;
    return o;
}

}  // namespace

TEST(MillDecorTest, ArrowsNeedAToolOfMoreThanTwoPixels)
{
    const CMillPath square = Marked({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}});
    // At this scale 2,499 units are 2.499 pixels and still get no arrows, while 3,000 units are
    // exactly three and do. Where between them the change happens is left open.
    const struct {
        int tool;
        bool arrows;
    } cases[] = {{2000, false}, {2499, false}, {3000, true}, {10000, true}};
    for (const auto& c : cases) {
        CRecordingDrawPort dc(200, 200);
        square.DrawDecorations(dc, View(), c.tool, 0x0000FF, 0, Only(false, true, false, true));
        EXPECT_EQ(Count(dc, DrawCallKind::Polygon, 3) > 0, c.arrows) << c.tool;
    }
}

TEST(MillDecorTest, PlungeRetractAndTheClosingMarker)
{
    // Both paths have one plunge and one retract, hence two 7-point arrows; the closed one gets a
    // 10-point marker as well. There is one circle per symbol: 2 + 0 = 2 ellipses when open, 2 + 1
    // = 3 when closed.
    const struct {
        const char* name;
        std::vector<TPt<int>> pts;
        int arrows7, doubles10;
    } cases[] = {
        {"open", {{0, 0}, {100000, 0}, {100000, 100000}}, 2, 0},
        {"closed", {{0, 0}, {100000, 0}, {100000, 100000}, {0, 0}}, 2, 1},
    };
    for (const auto& c : cases) {
        CRecordingDrawPort dc(200, 200);
        Marked(c.pts).DrawDecorations(dc, View(), 10000, 0x0000FF, 0, Only(true, false, false, true));
        EXPECT_EQ(Count(dc, DrawCallKind::Polygon, 7), c.arrows7) << c.name;
        EXPECT_EQ(Count(dc, DrawCallKind::Polygon, 10), c.doubles10) << c.name;
        EXPECT_EQ(Count(dc, DrawCallKind::Ellipse), c.arrows7 + c.doubles10) << c.name;
    }
    // Erasing draws the circles in the background colour and nothing else.
    CRecordingDrawPort dc(200, 200);
    // Equal path and background colours select erasing. The two circles remain although arrows and
    // the up-path are switched on too.
    Marked({{0, 0}, {100000, 0}}).DrawDecorations(dc, View(), 10000, 0x123456, 0x123456, Only(true, true, true, false));
    EXPECT_EQ(Count(dc, DrawCallKind::Ellipse), 2);
    EXPECT_EQ(Count(dc, DrawCallKind::Polygon), 0);
    for (const DrawCall& c : dc.Calls())
        EXPECT_EQ(c.state.pen.color, 0x123456u);
}

TEST(MillDecorTest, TabSymbolsOnlyWithoutTabView)
{
    CMillPath p = Marked({{0, 0}, {100000, 0}});
    p.InsertAt(1, new CMPTab(TPt<int>(50000, 0), StringId("Break")));
    // A tab symbol is one circle and two lines; with the other decorations off, nothing else adds
    // to these counts.
    for (const bool tabView : {true, false}) {
        CRecordingDrawPort dc(200, 200);
        p.DrawDecorations(dc, View(), 10000, 0x0000FF, 0, Only(false, false, false, tabView));
        EXPECT_EQ(Count(dc, DrawCallKind::Ellipse), tabView ? 0 : 1);
        EXPECT_EQ(Count(dc, DrawCallKind::Line), tabView ? 0 : 2);
    }
}

TEST(MillDecorTest, UpPathAndDoubledPathsAndDegenerateSegments)
{
    CMillPath two = Marked({{0, 0}, {100000, 0}});
    // This line starts away from the end of the first and so opens a second stroke. The up-path
    // between them is one line with one arrow head. Marked saw only the first stroke, so the marks
    // are set again.
    two.AppendLine(TPt<int>(0, 50000), TPt<int>(100000, 50000));
    for (int i = 0; i < two.GetVertexCount(); ++i)
        two.GetVertex(i)->mark = 1;
    CRecordingDrawPort up(200, 200);
    two.DrawDecorations(up, View(), 10000, 0x0000FF, 0, Only(false, false, true, true));
    EXPECT_EQ(Count(up, DrawCallKind::Line), 1);
    EXPECT_EQ(Count(up, DrawCallKind::Polygon, 3), 1);

    CMillPath doubled = Marked({{0, 0}, {100000, 0}, {100000, 100000}, {0, 0}});
    // Marks are set after doubling so that they cover the vertices of the doubled path. The arrow
    // heads must then be four times as many, not twice.
    doubled.DoubleClosed();
    for (int i = 0; i < doubled.GetVertexCount(); ++i)
        doubled.GetVertex(i)->mark = 1;
    CRecordingDrawPort single(200, 200), twice(200, 200);
    Marked({{0, 0}, {100000, 0}, {100000, 100000}, {0, 0}})
        .DrawDecorations(single, View(), 10000, 0x0000FF, 0, Only(false, true, false, true));
    doubled.DrawDecorations(twice, View(), 10000, 0x0000FF, 0, Only(false, true, false, true));
    EXPECT_EQ(Count(twice, DrawCallKind::Polygon, 3), 4 * Count(single, DrawCallKind::Polygon, 3));

    // Zero-length and very short segments, a huge tool: the arrows end.
    CRecordingDrawPort dc(200, 200);
    // Nothing is asserted from here on; returning is the test. The last x is 3,647 below the
    // largest 32-bit int, so adding half of this tool to it would not fit an int.
    Marked({{0, 0}, {0, 0}, {1, 0}, {2147480000, 0}})
        .DrawDecorations(dc, View(), 200000, 0xFFFFFF, 0, Only(true, true, true, false));
    CMillPath arc;
    arc.AppendArc(TPt<int>(100000, 0), TPt<int>(0, 0), TPt<int>(-100000, 0), false);
    arc.GetVertex(0)->mark = 1;
    arc.DrawDecorations(dc, View(), 10000, 0x0000FF, 0, Only(true, true, true, false));
}
