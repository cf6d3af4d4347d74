// Cutter compensation, the offset path with lead-in and overshoot, and the compensation dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Session.h"
#include "nc/millpath/MillCompDialog.h"
#include "nc/millpath/MillCompensator.h"
#include "nc/millpath/MillPath.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The temporary folder is a member, so it exists before SetUp and outlives TearDown, which resets
// the session while the folder is still there.
class MillOffsetTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder;
};

// A repeated point is kept as a zero-length line, which the degenerate cases rely on; fewer than
// two points give an empty path.
CMillPath OffsetPolyline(const std::vector<TPt<int>>& pts)
{
    CMillPath p;
    for (size_t i = 1; i < pts.size(); ++i)
        p.AppendLine(pts[i - 1], pts[i]);
    return p;
}

// Keeps positions and order only, so arc results need checks of their own.
std::vector<TPt<int>> Points(const CMillPath& p)
{
    std::vector<TPt<int>> v;
    for (int i = 0; i < p.GetVertexCount(); ++i)
        v.push_back(p.GetVertex(i)->pt);
    return v;
}

std::unique_ptr<CMillPath> Compensated(const CMillPath& src, int distance)
{
    // Works on a copy, so one source can be offset several times. A positive distance goes to the
    // right of travel, a negative one to the left: a line running up the y axis offset by 10 lands
    // on x = 10.
    auto out = std::make_unique<CMillPath>(src);
    millcomp::CNCMillCompensator comp(*out);
    comp.Compensate(distance, false, true);
    comp.WriteTo(*out);
    return out;
}

}  // namespace

TEST_F(MillOffsetTest, ACollapsingClockwiseArcGoesAndItsNeighboursMeet)
{
    CMillPath p;
    p.AppendLine(TPt<int>(0, 0), TPt<int>(5000, 0));
    p.AppendArc(TPt<int>(5000, 0), TPt<int>(5000, -1000), TPt<int>(6000, -1000), true);
    p.AppendLine(TPt<int>(6000, -1000), TPt<int>(6000, -6000));
    // The arc turns right with radius 1000, so a right offset shrinks it. 996 leaves a radius of 4
    // and the arc stays; 998 leaves 2, which already counts as collapsed; 1200 exceeds the whole
    // radius.
    struct Case {
        int offset;
        bool collapsed;
        int segments;
    } cases[] = {{996, false, 3}, {998, true, 2}, {1200, true, 2}};
    for (const Case& c : cases) {
        auto r = Compensated(p, c.offset);
        EXPECT_EQ(r->IsArcCollapsed(), c.collapsed) << c.offset;
        EXPECT_EQ(r->GetSegmentCount(), c.segments) << c.offset;
        // With the arc gone, the lines offset to y = -998 and to x = 6000 - 998 = 5002 are
        // extended until they meet.
        if (c.offset == 998) {
            EXPECT_EQ(Points(*r), (std::vector<TPt<int>>{{0, -998}, {5002, -998}, {5002, -6000}}));
        }
    }
}

TEST_F(MillOffsetTest, JoinsWithinHalfADegreeShareTheOffsetPoint)
{
    // A left turn offset to the right: smooth up to half a degree, a sharp corner beyond.
    struct Case {
        // A sharp corner moves the join by 1000 * tan(a / 2) along x. At 0.6 degrees that is 5.2,
        // hence 100005; at 0.4 degrees it would be 3.5, so 100000 shows that the plain offset
        // point was used.
        double degrees;
        int cornerX;
    } cases[] = {{0.4, 100000}, {0.6, 100005}};
    for (const Case& c : cases) {
        const double a = c.degrees * 3.141592653589793 / 180.0;
        const TPt<int> end(100000 + static_cast<int>(std::lround(1000000 * std::cos(a))),
                           static_cast<int>(std::lround(1000000 * std::sin(a))));
        CMillPath p = OffsetPolyline({{0, 0}, {100000, 0}, end});
        auto r = Compensated(p, 1000);
        ASSERT_EQ(r->GetVertexCount(), 3) << c.degrees;
        EXPECT_EQ(r->GetVertex(1)->pt.x, c.cornerX) << c.degrees;
        EXPECT_EQ(r->GetVertex(1)->pt.y, -1000) << c.degrees;
    }
}

TEST_F(MillOffsetTest, SidesCornersAndDegenerateInput)
{
    // A right offset of a square run anticlockwise lies outside it, with sharp corners; the
    // closing corner is joined too, so the offset is closed.
    CMillPath square = OffsetPolyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
    auto out = Compensated(square, 100);
    EXPECT_EQ(Points(*out),
              (std::vector<TPt<int>>{{-100, -100}, {1100, -100}, {1100, 1100}, {-100, 1100}, {-100, -100}}));
    // The left offset is the right offset of the reversed square, reversed again.
    auto left = Compensated(square, -100);
    CMillPath reversed(square);
    reversed.Reverse();
    auto viaReverse = Compensated(reversed, 100);
    viaReverse->Reverse();
    EXPECT_EQ(Points(*left), Points(*viaReverse));
    // The comparison above only shows that both ways agree; this point fixes the left offset
    // inside the square.
    EXPECT_EQ(left->GetVertex(1)->pt, TPt<int>(900, 100));

    // Arc to arc turning left: a corner arc about the source corner.
    CMillPath arcs;
    arcs.AppendArc(TPt<int>(0, 0), TPt<int>(0, 1000), TPt<int>(1000, 1000), false);
    arcs.AppendArc(TPt<int>(1000, 1000), TPt<int>(1000, 0), TPt<int>(2000, 0), false);
    // The first arc arrives going up and the second leaves going left, so their right offsets end
    // at (1050, 1000) and start at (1000, 1050). The added arc of radius 50 bridges the two.
    auto corner = Compensated(arcs, 50);
    ASSERT_EQ(corner->GetSegmentCount(), 3);
    const CMPVtx* mid = corner->GetVertex(1);
    EXPECT_TRUE(mid->IsArc());
    EXPECT_FALSE(mid->IsClockwise());
    EXPECT_EQ(mid->GetCentre(), TPt<int>(1000, 1000));

    // No segments writes an empty path; a zero-length line is dropped; one line moves whole.
    CMillPath none;
    none.AddTail(new CMPSegPlg(TPt<int>(5, 5)));
    EXPECT_TRUE(Compensated(none, 10)->IsEmpty());
    CMillPath dot = OffsetPolyline({{5, 5}, {5, 5}});
    EXPECT_TRUE(Compensated(dot, 10)->IsEmpty());
    auto one = Compensated(OffsetPolyline({{0, 0}, {0, 1000}}), 10);
    EXPECT_EQ(Points(*one), (std::vector<TPt<int>>{{10, 0}, {10, 1000}}));
}

TEST_F(MillOffsetTest, NearlyClosedEndsMeetBelowTenUnits)
{
    // Both ends lie on y = 0, so their plain offsets would be (0, -500) and (-gap, -500). Below
    // ten units the end is moved onto the start, which stays where it is.
    struct Case {
        int gap;
        bool closed;
    } cases[] = {{9, true}, {10, false}};
    for (const Case& c : cases) {
        CMillPath p = OffsetPolyline({{0, 0}, {10000, 0}, {10000, 10000}, {-10000, 10000}, {-10000, 0}, {-c.gap, 0}});
        std::unique_ptr<CMillPath> r(p.OffsetPath(500, false));
        EXPECT_EQ(r->GetStartPoint() == r->GetEndPoint(), c.closed) << c.gap;
        EXPECT_EQ(r->GetStartPoint(), TPt<int>(0, -500));
    }
}

TEST_F(MillOffsetTest, OffsetPathAddsLeadInAndOvershootAndSetsItsFlags)
{
    CMillPath p = OffsetPolyline({{0, 0}, {10000, 0}});
    std::unique_ptr<CMillPath> plain(p.MakeOffsetPath(1000, 500, 0, 0, 0, true, false));
    EXPECT_EQ(Points(*plain), Points(p));
    EXPECT_FALSE(plain->IsCompensated());
    // Tab expansion ran (with no tab to cut), so the path counts as expanded.
    EXPECT_TRUE(plain->IsExpanded());
    // With an offset of 0 there is nothing to move, so the path counts as compensated although the
    // last argument is false.
    std::unique_ptr<CMillPath> zero(p.MakeOffsetPath(1000, 0, 0, 0, 0, true, false));
    EXPECT_TRUE(zero->IsCompensated());

    // Lead-in and overshoot are added before the offset. The lead-in runs up from (0, -2000), so
    // its right side is x = 500; the overshoot takes the end from 10000 to 11000, and the offset
    // puts it at y = -500.
    std::unique_ptr<CMillPath> full(p.MakeOffsetPath(1000, 500, 2000, 90000, 1000, true, true));
    EXPECT_TRUE(full->IsCompensated());
    EXPECT_TRUE(full->IsExpanded());
    // Angles are in thousandths of a degree, anticlockwise from the backward direction of the
    // first segment: backward is -x here, and 90 degrees on from it is -y.
    EXPECT_EQ(p.GetLeadInPoint(2000, 90000), TPt<int>(0, -2000));
    EXPECT_EQ(full->GetStartPoint(), TPt<int>(500, -2000));
    EXPECT_EQ(full->GetEndPoint(), TPt<int>(11000, -500));
    EXPECT_EQ(full->GetPlungeCount(), 1);

    // The lead-in from a point gives the same point back; 190 degrees off the backward
    // direction reads as -170.
    int length = 0, angle = 0;
    ASSERT_TRUE(p.GetLeadInFromPoint(TPt<int>(985, 174), length, angle));
    EXPECT_EQ(length, 1000);
    EXPECT_NEAR(angle, -170000, 100);
    const TPt<int> back = p.GetLeadInPoint(length, angle);
    EXPECT_LE(std::abs(back.x - 985) + std::abs(back.y - 174), 4);

    // A zero-length line has no direction, so the lead-in point is the start itself.
    CMillPath dot = OffsetPolyline({{5, 5}, {5, 5}});
    EXPECT_EQ(dot.GetLeadInPoint(100, 45000), TPt<int>(5, 5));
    CMillPath empty;
    EXPECT_FALSE(empty.GetLeadInFromPoint(TPt<int>(1, 1), length, angle));
}

TEST_F(MillOffsetTest, CompensationDialogAndItsDefault)
{
    for (int v = 0; v <= 2; ++v) {
        CNCMillCompDlg dlg(v);
        dlg.Open();
        EXPECT_EQ(dlg.SelectedText(), CNCMillCompDlg::Items()[v]);
    }
    CNCMillCompDlg dlg(2);
    dlg.Open();
    EXPECT_EQ(dlg.SelectedText(), " Right");
    dlg.Select(1);
    // Cancel leaves the value alone but keeps the selection, so the OK after it still takes up 1.
    dlg.OnCancel();
    EXPECT_EQ(dlg.GetValue(), 2);
    dlg.OnOK();
    EXPECT_EQ(dlg.GetValue(), 1);

    // This check has to come before the first set, while the clean session holds no stored
    // default.
    EXPECT_EQ(GetDefaultMillCompensation(), 2);  // no key yet
    SetDefaultMillCompensation(1);
    EXPECT_EQ(GetDefaultMillCompensation(), 1);
    SetDefaultMillCompensation(2);
    EXPECT_EQ(GetDefaultMillCompensation(), 2);
    SetDefaultMillCompensation(7);
    EXPECT_EQ(GetDefaultMillCompensation(), 2);
    // Written past the setter, an out-of-range value reads as 0, unlike an absent key, which reads
    // as 2.
    AppSettings().PutInt("Settings", "DefaultMillCompensation", 7);
    EXPECT_EQ(GetDefaultMillCompensation(), 0);
    CNCMillCompDlg seven(GetDefaultMillCompensation());
    seven.Open();
    EXPECT_EQ(seven.SelectedText(), "None");
}

TEST_F(MillOffsetTest, FoldsInConcaveRunsAreCutOut)
{
    // Offsets of short segments between concave corners cross back over their neighbours;
    // the fold is cut out and the path reconnected where the offsets meet.
    struct Case {
        const char* name;
        std::vector<TPt<int>> path;
        int distance;
        std::vector<TPt<int>> want;
    } cases[] = {
        {"reconnected on the line before the fold",
         {{-3000, 1000}, {-3000, 0}, {1000, 0}, {1000, -300}, {200, -300}, {200, -1500}},
         500,
         {{-3500, 1000}, {-3500, -500}, {-300, -500}, {-300, -1500}}},
        {"a V-notch smaller than the offset is passed over",
         {{0, 0}, {5000, 0}, {5100, -100}, {5200, 0}, {10000, 0}},
         -500,
         {{0, 500}, {5000, 500}, {5200, 500}, {10000, 500}}},
        {"no reconnection point: the ends are offset on their own and bridged",
         {{0, 0}, {1000, 0}, {1000, -300}, {200, -300}, {200, -1500}},
         500,
         {{0, -500}, {1000, -500}, {1000, 200}, {-300, 200}, {-300, -1500}}},
        {"a notch wider than the tool keeps its shape",
         {{0, 0}, {5000, 0}, {5000, -200}, {5200, -200}, {5200, 0}, {10000, 0}},
         150,
         {{0, -150}, {4850, -150}, {4850, -350}, {5350, -350}, {5350, -150}, {10000, -150}}},
    };
    // The first and third paths share the same step. In the first, the offset line reaches back to
    // x = -3500, so the last offset at x = 200 - 500 = -300 meets it at (-300, -500). In the third
    // it starts at x = 0, so there is no such meeting point.
    for (const Case& c : cases) {
        auto r = Compensated(OffsetPolyline(c.path), c.distance);
        EXPECT_EQ(Points(*r), c.want) << c.name;
        int crossings = 0, touchings = 0;
        CheckCompensation(*r, crossings, touchings);
        EXPECT_EQ(crossings, 0) << c.name;
    }
}
