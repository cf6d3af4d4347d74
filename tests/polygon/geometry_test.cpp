#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPt.h"

using P = CZandroPt;
using DP = CZandroDPt;

TEST(ZandroPoint, EqualityTolerances)
{
    EXPECT_TRUE(P(0, 0) == P(2, -2));
    EXPECT_FALSE(P(0, 0) == P(3, 0));
    EXPECT_TRUE(P(0, 0) != P(3, 0));
    EXPECT_TRUE(P(0, 0).InTol(P(10, -10)));
    EXPECT_FALSE(P(0, 0).InTol(P(11, 0)));
    EXPECT_TRUE(DP(1.0, 1.0) == DP(1.0 + 1e-13, 1.0));
    EXPECT_TRUE(DP(1.0, 1.0) != DP(1.0 + 1e-9, 1.0));
}

TEST(ZandroPoint, RoundingHalfAwayFromZero)
{
    EXPECT_EQ(P(DP(2.5, -2.5)).x, 3);
    EXPECT_EQ(P(DP(2.5, -2.5)).y, -3);
    EXPECT_EQ(P(DP(2.4999, -0.4)).x, 2);
    EXPECT_EQ(P(DP(1e300, -1e300)).x, INT_MAX);  // huge input saturates
    EXPECT_EQ(P(DP(1e300, -1e300)).y, INT_MIN);
}

TEST(ZandroPoint, SidesQuadrantsSweeps)
{
    EXPECT_EQ(Side(P(1, 0), P(5, 1)), Zandro_LEFT);
    EXPECT_EQ(Side(P(0, 1), P(1, 5)), Zandro_RIGHT);
    EXPECT_EQ(Side(P(1, 1), P(2, 2)), Zandro_ON);
    EXPECT_EQ(Side(P(0, 0), P(3, 1)), Zandro_RIGHT);
    EXPECT_EQ(Side(P(0, 0), P(-3, 1)), Zandro_LEFT);
    EXPECT_EQ(Side(DP(1.0, 0.0), DP(5.0, 1.0)), Zandro_LEFT);
    P o(0, 0), m(-5, 0);
    EXPECT_EQ(o.Quadrant(true), Zandro_Q1);
    EXPECT_EQ(o.Quadrant(false), Zandro_QNONE);
    EXPECT_EQ(m.Quadrant(true), Zandro_Q3);
    EXPECT_EQ(m.Quadrant(false), Zandro_QNONE);
    EXPECT_DOUBLE_EQ(P(10, 0).Sweep(P(10, 0), false), 360.0);
    EXPECT_DOUBLE_EQ(P(10, 0).RadianSweep(P(10, 0), false), 0.0);
    EXPECT_DOUBLE_EQ(DP(10.0, 0.0).Sweep(DP(10.0, 0.0), true), 360.0);
    EXPECT_NEAR(P(10, 0).Sweep(P(0, 10), false), 90.0, 1e-9);
    EXPECT_NEAR(P(10, 0).Sweep(P(0, 10), true), 270.0, 1e-9);
}

TEST(ZandroPoint, InSweep)
{
    const P s(1000, 0), e(0, 1000);
    EXPECT_TRUE(P(5, 5).InSweep(s, s, false, true));  // full circle
    EXPECT_TRUE(P(1000, 2).InSweep(s, e, false, false));  // at the start
    EXPECT_FALSE(P(1000, 2).InSweep(s, e, false, true));  // ends excluded
    EXPECT_TRUE(P(1000, 3).InSweep(s, e, false, true));  // 3 units: decided by sides
    EXPECT_TRUE(P(700, 700).InSweep(s, e, false, false));
    EXPECT_FALSE(P(700, -700).InSweep(s, e, false, false));
    EXPECT_TRUE(P(700, -700).InSweep(s, e, true, false));  // the long way round
    EXPECT_TRUE(DP(1000.0, 0.0).InSweep(DP(1000.0, 0.0), DP(0.0, 1000.0), false, false));
    EXPECT_FALSE(DP(1000.0, 0.0).InSweep(DP(1000.0, 0.0), DP(0.0, 1000.0), false, true));
}

// The sweep test that works out the second end's side only when needed answers as InSweep does:
// arcs short, half and long, with ends on and off the axes or equal, either way round, against
// points at and a hair off the ends, on the rays past them, on the axes and straight behind.
TEST(ZandroPoint, InArcSweepAnswersAsInSweep)
{
    const DP ends[][2] = {{DP(1000.0, 0.0), DP(0.0, 1000.0)},       {DP(0.0, 1000.0), DP(0.0, -1000.0)},
                          {DP(0.0, -1000.0), DP(1000.0, 0.0)},      {DP(707.1, 707.1), DP(-707.1, -707.1)},
                          {DP(600.0, 800.0), DP(800.0, 600.0)},     {DP(-600.0, 800.0), DP(-600.0, -800.0)},
                          {DP(1000.0, 0.0), DP(1000.0, 1e-13)},     {DP(1000.0, 0.0), DP(1000.0, 0.0)},
                          {DP(1e-13, 1000.0), DP(-1000.0, 1e-13)}};
    const DP c(12345.5, -678.25);
    int in = 0, out = 0;
    for (const auto& se : ends) {
        const DP &s = se[0], &e = se[1];
        std::vector<DP> pts = {s, e, DP(0.0, 0.0), DP(1.0, 0.0), DP(-1.0, 0.0), DP(0.0, 1.0), DP(0.0, -1.0),
                               DP(-s.x, -s.y), DP(-e.x, -e.y), DP(s.x + e.x, s.y + e.y), DP(-s.x - e.x, -s.y - e.y)};
        for (const DP& v : {s, e})
            for (const double k : {1e-13, 1e-11, 1e-6, 1.0})
                for (const DP& off : {DP(k, 0.0), DP(-k, 0.0), DP(0.0, k), DP(0.0, -k), DP(v.y * k, -v.x * k)}) {
                    pts.push_back(v + off);
                    pts.push_back(DP(2.0 * v.x, 2.0 * v.y) + off);
                }
        for (const DP& p : pts)
            for (const bool cw : {false, true}) {
                const bool want = p.InSweep(s, e, cw, false);
                EXPECT_EQ(InArcSweep(p, s, e, cw), want) << p.x << "," << p.y << " cw " << cw;
                EXPECT_EQ(InArcSweep(p + c, c, s + c, e + c, cw), (p + c).InSweep(c, s + c, e + c, cw, false));
                ++(want ? in : out);
            }
    }
    EXPECT_GT(in, 0);  // the table holds both answers
    EXPECT_GT(out, 0);
    EXPECT_TRUE(InArcSweep(DP(700.0, 700.0), DP(1000.0, 0.0), DP(0.0, 1000.0), false));
    EXPECT_FALSE(InArcSweep(DP(700.0, -700.0), DP(1000.0, 0.0), DP(0.0, 1000.0), false));
    EXPECT_TRUE(InArcSweep(DP(700.0, -700.0), DP(1000.0, 0.0), DP(0.0, 1000.0), true));
}

TEST(ZandroPoint, RotationsExactAtRightAngles)
{
    EXPECT_TRUE(P(3, 4).Rotate(90.0).IsAt(-4, 3));
    EXPECT_TRUE(P(3, 4).Rotate(-270.0).IsAt(-4, 3));
    EXPECT_TRUE(P(3, 4).Rotate(450.0).IsAt(-4, 3));
    EXPECT_TRUE(P(3, 4).Rotate(90.0, true).IsAt(4, -3));
    EXPECT_TRUE(P(110, 100).Rotate(P(100, 100), 180.0).IsAt(90, 100));
    const DP r = DP(3.0, 4.0).Rotate(90.0);
    EXPECT_EQ(r.x, -4.0);
    EXPECT_EQ(r.y, 3.0);
    EXPECT_TRUE(P(1000, 0).Rotate(45.0).IsAt(707, 707));
}

TEST(ZandroPoint, ScaleMidOffsetMirror)
{
    EXPECT_TRUE(P(50, 0).Scale(P(-100, -100), P(0, 0)).IsAt(0, 0));
    EXPECT_TRUE(P(50, -10).Scale(P(10, 10), P(0, 0)).IsAt(60, -20));
    EXPECT_TRUE(P(0, 0).MidPt(P(-3, 0)).IsAt(-1, 0));
    P a, b;
    P(0, 0).Offset(P(100, 0), a, b, 10);
    EXPECT_TRUE(a.IsAt(0, 10));
    EXPECT_TRUE(b.IsAt(100, 10));
    EXPECT_TRUE(P(3, 4).Mirror(true).IsAt(3, -4));
    EXPECT_TRUE(P(3, 4).Mirror(false).IsAt(-3, 4));
    P out;
    P(0, 0).Project(90.0, 100, out);
    EXPECT_TRUE(out.IsAt(0, 100));
    EXPECT_TRUE(P(1, 1).LeftOf(P(1, 2)));
    EXPECT_FALSE(P(2, 1).LeftOf(P(1, 2)));
}

TEST(ZandroRect, Basics)
{
    CZandroRect r;
    r.Set(0, 100, 200, 0);
    EXPECT_EQ(r, CZandroRect(0, 0, 200, 100));
    CZandroRect e;
    e.SetImploded();
    EXPECT_TRUE(e.IsImploded());
    EXPECT_EQ(e.Area(), 0.0);
    EXPECT_EQ(CZandroRect(0, 0, 10, 10).Relation(CZandroRect(0, 0, 10, 10)), Zandro_WITHIN);
    CZandroRect a(0, 0, 100, 100);
    EXPECT_EQ(a.Relation(CZandroRect(10, 10, 20, 20)), Zandro_HOLDS);
    EXPECT_EQ(a.Relation(CZandroRect(50, 50, 200, 200)), Zandro_OVERLAP);
    EXPECT_EQ(a.Relation(CZandroRect(101, 0, 200, 10)), Zandro_APART);
    CZandroRect d(DP(0.4, -0.4), DP(2.6, 3.0));
    EXPECT_EQ(d, CZandroRect(0, -1, 3, 4));
    CZandroRect s;
    s.Set(0.2, 9.7, 5.2, 0.7);
    EXPECT_EQ(s, CZandroRect(0, 0, 5, 10));
    CZandroRect m(0, 0, 100, 100);
    m.OffSet(P(10, 10));
    EXPECT_EQ(m, CZandroRect(-10, -10, 90, 90));
    EXPECT_DOUBLE_EQ(CZandroRect(0, 0, 100, 40).DDist(P(50, 20)), 20.0);
    EXPECT_DOUBLE_EQ(CZandroRect(0, 0, 100, 40).DDist(P(103, 44)), 5.0);
    EXPECT_DOUBLE_EQ(CZandroRect(0, 0, 10, 10).DDist(CZandroRect(13, 14, 20, 20)), 5.0);
    EXPECT_DOUBLE_EQ(CZandroRect(0, 0, 100, 100).DDist(CZandroRect(10, 20, 30, 40)), 10.0);
}

TEST(ZandroRect, SegmentsAndArcs)
{
    const CZandroRect r(0, 0, 100, 100);
    P o1, o2;
    EXPECT_TRUE(r.SegX(P(10, 10), P(20, 20)));
    EXPECT_EQ(r.SegIntersect(P(10, 10), P(20, 20), o1, o2), 0);
    EXPECT_EQ(r.SegIntersect(P(-50, 50), P(150, 50), o1, o2), 2);
    EXPECT_EQ(r.SegIntersect(P(-50, 50), P(50, 50), o1, o2), 1);
    EXPECT_TRUE(o1.IsAt(0, 50));
    EXPECT_FALSE(r.SegX(P(-50, -50), P(-10, 200)));
    EXPECT_TRUE(r.SegX(P(-50, 150), P(150, -50)));
    EXPECT_TRUE(r.SegX(DP(-50.0, 150.0), DP(150.0, -50.0)));
    EXPECT_TRUE(r.ArcX(P(-20, 50), P(-20, 0), P(-20, -50), true));
    EXPECT_FALSE(r.ArcX(P(-20, 50), P(-20, 0), P(-20, -50), false));
    CZandroRect box;
    box.SetBBox(P(100, 0), P(0, 0), P(-100, 0), 100, false);  // upper half circle
    EXPECT_EQ(box, CZandroRect(-100, 0, 100, 100));
    box.SetBBox(DP(100.0, 0.0), DP(0.0, 0.0), DP(-100.0, 0.0), 100.0, true);
    EXPECT_EQ(box, CZandroRect(-101, -101, 101, 1));
    EXPECT_EQ(r.XDist(P(150, 0)), 50);
    EXPECT_EQ(r.XDist(P(-5, 0)), -5);
}

// Integer arc boxes near the quadrant bounds: an arc within one quadrant has its ends' box,
// one that turns the long way or reaches an axis point has that point in its box.
TEST(ZandroRect, IntArcBoxes)
{
    struct Case {
        P s, c, e;
        int r;
        bool cw;
        CZandroRect box;
    };
    const Case cases[] = {
        {P(80, 60), P(0, 0), P(60, 80), 100, false, CZandroRect(60, 60, 80, 80)},
        {P(80, 60), P(0, 0), P(60, 80), 100, true, CZandroRect(-100, -100, 100, 100)},
        {P(60, 80), P(0, 0), P(80, 60), 100, true, CZandroRect(60, 60, 80, 80)},
        {P(100, 0), P(0, 0), P(60, 80), 100, false, CZandroRect(60, 0, 100, 80)},
        {P(80, 60), P(0, 0), P(0, 100), 100, false, CZandroRect(0, 60, 80, 100)},
        {P(80, 60), P(0, 0), P(-60, 80), 100, false, CZandroRect(-60, 60, 80, 100)},
        {P(80, 60), P(0, 0), P(60, 80), 0, false, CZandroRect(0, 0, 80, 80)},  // no radius: the centre counts
        {P(920, -560), P(1000, -500), P(940, -580), 100, false, CZandroRect(920, -580, 940, -560)},
        {P(920, -560), P(1000, -500), P(940, -580), 100, true, CZandroRect(900, -600, 1100, -400)},
        {P(80, 60), P(0, 0), P(80, 60), 100, false, CZandroRect(-100, -100, 100, 100)},  // whole circle
        // ends on the axes: a quarter the short and the long way, a half, a quarter about a far centre
        {P(100, 0), P(0, 0), P(0, 100), 100, false, CZandroRect(0, 0, 100, 100)},
        {P(100, 0), P(0, 0), P(0, 100), 100, true, CZandroRect(-100, -100, 100, 100)},
        {P(-100, 0), P(0, 0), P(0, -100), 100, false, CZandroRect(-100, -100, 0, 0)},
        {P(0, 100), P(0, 0), P(0, -100), 100, true, CZandroRect(0, -100, 100, 100)},
        {P(1000, -400), P(1000, -500), P(900, -500), 100, false, CZandroRect(900, -500, 1000, -400)},
        {P(100, 0), P(0, 0), P(100, 0), 100, true, CZandroRect(-100, -100, 100, 100)},
        // an end just past the axis takes the axis point, one within 2 of it does not
        {P(99, -3), P(0, 0), P(0, 100), 100, false, CZandroRect(0, -3, 100, 100)},
        {P(99, -2), P(0, 0), P(0, 100), 100, false, CZandroRect(0, -2, 99, 100)},
        {P(3, 99), P(0, 0), P(-99, 0), 100, false, CZandroRect(-99, 0, 3, 100)},
    };
    for (const Case& k : cases) {
        CZandroRect box;
        box.SetBBox(k.s, k.c, k.e, k.r, k.cw);
        EXPECT_EQ(box, k.box) << k.s.x << "," << k.s.y << " -> " << k.e.x << "," << k.e.y << " cw " << k.cw;
    }
}

// Double arc boxes: the ends' box truncated outwards by 1, widened to each axis point the arc
// passes; ends on the axes, an end a little either side of one, a whole circle, and a radius
// under 1.
TEST(ZandroRect, DoubleArcBoxesWithEndsOnTheAxes)
{
    struct Case {
        DP s, c, e;
        double r;
        bool cw;
        CZandroRect box;
    };
    const Case cases[] = {
        {DP(100.0, 0.0), DP(0.0, 0.0), DP(0.0, 100.0), 100.0, false, CZandroRect(-1, -1, 101, 101)},
        {DP(100.0, 0.0), DP(0.0, 0.0), DP(0.0, 100.0), 100.0, true, CZandroRect(-101, -101, 101, 101)},
        {DP(98.7, -0.25), DP(0.0, 0.0), DP(0.0, 100.0), 100.0, false, CZandroRect(-1, -1, 101, 101)},
        {DP(98.7, 0.25), DP(0.0, 0.0), DP(0.0, 100.0), 100.0, false, CZandroRect(-1, 0, 99, 101)},
        {DP(100.0, 0.0), DP(0.0, 0.0), DP(100.0, 0.0), 100.0, false, CZandroRect(-101, -101, 101, 101)},
        {DP(0.25, 98.7), DP(0.0, 0.0), DP(-100.0, 0.0), 100.0, false, CZandroRect(-101, -1, 1, 101)},
        {DP(-0.25, 98.7), DP(0.0, 0.0), DP(-100.0, 0.0), 100.0, false, CZandroRect(-101, -1, 0, 99)},
        {DP(1000.0, -401.5), DP(1000.0, -500.0), DP(901.5, -500.0), 100.0, false, CZandroRect(900, -501, 1001, -400)},
        {DP(0.5, 0.0), DP(0.0, 0.0), DP(0.0, 0.5), 0.5, true, CZandroRect(-1, -1, 1, 1)},
    };
    for (const Case& k : cases) {
        CZandroRect box;
        box.SetBBox(k.s, k.c, k.e, k.r, k.cw);
        EXPECT_EQ(box, k.box) << k.s.x << "," << k.s.y << " -> " << k.e.x << "," << k.e.y << " cw " << k.cw;
    }
}

// The box of an arc as the sweep test tells it: the ends' box, widened to each axis point of the
// circle that lies past it and inside the sweep, not at an end.
CZandroRect ArcBoxBySweep(const DP& s, const DP& c, const DP& e, double r, bool cw)
{
    CZandroRect box;
    box.SetBBox(s, e);
    const DP vs = s - c, ve = e - c;
    if (c.x + r > box.maxX && DP(r, 0.0).InSweep(vs, ve, cw, true))
        box.maxX = ZTrunc(c.x + r + 1.0);
    if (c.x - r < box.minX && DP(-r, 0.0).InSweep(vs, ve, cw, true))
        box.minX = ZTrunc(c.x - r - 1.0);
    if (c.y + r > box.maxY && DP(0.0, r).InSweep(vs, ve, cw, true))
        box.maxY = ZTrunc(c.y + r + 1.0);
    if (c.y - r < box.minY && DP(0.0, -r).InSweep(vs, ve, cw, true))
        box.minY = ZTrunc(c.y - r - 1.0);
    return box;
}

// Ends on an axis, within 1e-12 of an axis point or just past that, on the axis inside the
// circle, and the same end twice, about a centre whose coordinates round the ends' offsets: each
// box as the sweep test tells it, both ways round, and for a radius under 1. About the origin the
// offsets stay as they are; about the far centre they round to its spacing of about 2e-12.
TEST(ZandroRect, DoubleArcBoxesAsTheSweepTestTellsThem)
{
    const double r = 731.25;
    const DP axis[4] = {DP(r, 0.0), DP(0.0, r), DP(-r, 0.0), DP(0.0, -r)};
    const DP offs[] = {DP(0.0, 0.0),  DP(4e-13, -6e-13), DP(-8e-13, 9e-13), DP(3e-12, 0.0), DP(0.0, -3e-12),
                       DP(0.0, 2e-9), DP(-2e-9, 0.0),    DP(-0.5, 0.0),     DP(0.0, 0.5),   DP(0.25, -0.25)};
    const DP mid(r * 0.6, r * 0.8);
    for (const DP& c : {DP(0.0, 0.0), DP(12345.678, -9876.5)})
        for (double rad : {r, 0.75}) {
            const double k = rad / r;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 5; ++j)
                    for (const DP& o : offs)
                        for (bool cw : {false, true}) {
                            // j == 4: from an axis point to a point off the axes.
                            const DP vs(axis[i].x * k + o.x, axis[i].y * k + o.y);
                            const DP ve = j == 4 ? DP(mid.x * k, mid.y * k) : DP(axis[j].x * k, axis[j].y * k);
                            const DP s = c + vs, e = c + ve;
                            CZandroRect box;
                            box.SetBBox(s, c, e, rad, cw);
                            const CZandroRect want = ArcBoxBySweep(s, c, e, rad, cw);
                            EXPECT_EQ(box, want)
                                << "radius " << rad << ", from axis " << i << " to " << j << ", off " << o.x << ","
                                << o.y << " about " << c.x << "," << c.y << (cw ? ", cw" : "");
                        }
        }
    // An end within 1e-12 of the axis point can still lie below the integer the point's side
    // passes: the end's box stops at that integer, and the point counts only where it is no end.
    const double q = 732.0 + 3e-13, in = 732.0 - 3e-13;
    const DP near[4] = {DP(in, 0.0), DP(0.0, in), DP(-in, 0.0), DP(0.0, -in)};
    const DP far[4] = {DP(q, 0.0), DP(0.0, q), DP(-q, 0.0), DP(0.0, -q)};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (double off : {0.0, 5e-13, -3e-12})
                for (bool cw : {false, true}) {
                    if (i == j)
                        continue;
                    const DP side = i % 2 == 0 ? DP(0.0, off) : DP(off, 0.0);
                    const DP s = near[i] + side, e = far[j];
                    CZandroRect box;
                    box.SetBBox(s, DP(0.0, 0.0), e, q, cw);
                    EXPECT_EQ(box, ArcBoxBySweep(s, DP(0.0, 0.0), e, q, cw))
                        << "end by axis point " << i << ", off " << off << ", to " << j << (cw ? ", cw" : "");
                }
}

TEST(ZandroAngles, Normalize)
{
    EXPECT_EQ(NormalizeAngle(-90.0), 270.0);
    EXPECT_EQ(NormalizeAngle(720.0), 0.0);
    EXPECT_EQ(NormalizeAngle360(0.0), 360.0);
    EXPECT_EQ(NormalizeAngle360(-360.0), 360.0);
    EXPECT_EQ(NormalizeAngle180(270.0), 90.0);
    EXPECT_EQ(NormalizeAngle90(100.0), 80.0);
    EXPECT_EQ(NormalizeAngle90(200.0), 20.0);
    EXPECT_EQ(NormalizeAngle90(300.0), 60.0);
    EXPECT_FALSE(BetweenAngles(350.0, 300.0, 20.0));
    EXPECT_TRUE(BetweenAngles(10.0, 300.0, 20.0));
    const double big = NormalizeAngle(1e300);  // ends, lands in range
    EXPECT_GE(big, 0.0);
    EXPECT_LT(big, 360.0);
}

TEST(ZandroGeom, CircleCircle)
{
    DP p1, p2;
    EXPECT_EQ(CircXCirc(DP(0.0, 0.0), 100009.0, DP(8.0, 0.0), 100000.0, p1, p2), 3);
    EXPECT_EQ(CircXCirc(DP(0.0, 0.0), 100009.0, DP(11.0, 0.0), 100000.0, p1, p2), 1);
    EXPECT_EQ(CircXCirc(DP(0.0, 0.0), 100.0, DP(197.0, 0.0), 100.0, p1, p2), 1);
    EXPECT_NEAR(p1.x, 197.0 - 98.5, 1e-9);
    EXPECT_EQ(CircXCirc(DP(0.0, 0.0), 100.0, DP(203.0, 0.0), 100.0, p1, p2), 0);
    EXPECT_EQ(CircXCirc(DP(0.0, 0.0), 100.0, DP(100.0, 0.0), 100.0, p1, p2), 2);
    EXPECT_NEAR(p1.x, 50.0, 1e-9);
    EXPECT_GT(p1.y, 0.0);  // left of the line from the first centre to the second
}

TEST(ZandroGeom, LinesAndCircles)
{
    DP p1, p2;
    EXPECT_EQ(LineXCirc(DP(-200.0, 100.5), DP(200.0, 100.5), DP(0.0, 0.0), 100.0, p1, p2), 1);
    EXPECT_NEAR(p1.x, 0.0, 1e-9);
    EXPECT_NEAR(p1.y, 100.5, 1e-9);
    EXPECT_EQ(LineXCirc(DP(-200.0, 0.0), DP(200.0, 0.0), DP(0.0, 0.0), 100.0, p1, p2), 2);
    EXPECT_EQ(SegXCirc(DP(-200.0, 0.0), DP(200.0, 0.0), DP(0.0, 0.0), 100.0, p1, p2), 2);
    EXPECT_NEAR(p1.x, 100.0, 1e-9);  // the farther along the direction comes first
    EXPECT_EQ(SegXCirc(DP(0.0, 0.0), DP(200.0, 0.0), DP(0.0, 0.0), 100.0, p1, p2), 1);
    EXPECT_EQ(
        SegXArc(DP(-200.0, 10.0), DP(200.0, 10.0), DP(100.0, 0.0), DP(0.0, 0.0), DP(-100.0, 0.0), 100.0, false, p1, p2),
        2);
    EXPECT_EQ(SegXArc(DP(-200.0, -10.0), DP(200.0, -10.0), DP(100.0, 0.0), DP(0.0, 0.0), DP(-100.0, 0.0), 100.0, false,
                      p1, p2),
              0);
}

TEST(ZandroGeom, LineLineCases)
{
    DP p1, p2;
    EXPECT_EQ(LineXLine(DP(0.0, 0.0), DP(10.0, 0.0), DP(10.0, 0.0), DP(20.0, 0.0), p1, p2), 0);
    EXPECT_EQ(LineXLine(DP(0.0, 0.0), DP(10.0, 0.0), DP(5.0, 0.0), DP(20.0, 0.0), p1, p2), 3);
    EXPECT_EQ(p1, DP(5.0, 0.0));
    EXPECT_EQ(p2, DP(10.0, 0.0));
    EXPECT_EQ(SegXSeg(DP(0.0, 0.0), DP(10.0, 10.0), DP(0.0, 10.0), DP(10.0, 0.0), p1, p2), 1);
    EXPECT_EQ(p1, DP(5.0, 5.0));
    EXPECT_EQ(SegXSeg(DP(0.0, 0.0), DP(10.0, 10.0), DP(20.0, 10.0), DP(30.0, 0.0), p1, p2), 0);
    P i1, i2;
    EXPECT_EQ(LineXLine(P(0, 0), P(1000000, 1), P(0, 1), P(1000000, 1), i1, i2), 1);
    EXPECT_EQ(LineXLine(P(0, 0), P(2000000000, 1), P(0, 1), P(2000000000, 2), i1, i2), 0);  // parallel
    // Nearly parallel lines crossing 3e9 units away: the far coordinate saturates.
    EXPECT_EQ(LineXLine(P(0, 0), P(3000, 1), P(0, 1), P(3000, 2 - 0), i1, i2), 0);
    EXPECT_EQ(LineXLine(P(0, 0), P(1000000, 0), P(0, 1), P(1000000, 1 + 0), i1, i2), 0);
    EXPECT_EQ(LineXLine(P(0, 0), P(1000000, 0), P(0, 3000), P(1000000, 2999), i1, i2), 1);
    EXPECT_EQ(i1.x, 2147483647);
    EXPECT_EQ(SegXSeg(P(0, 0), P(10, 0), P(5, 0), P(20, 0), i1, i2), 3);
    EXPECT_TRUE(i1.IsAt(5, 0));
    EXPECT_TRUE(i2.IsAt(10, 0));
}

// A crossing counts on a (double) segment when, rounded, it lies in the segment's box widened by
// 1 and truncated: on either side of each box edge, for ends positive and negative, and for boxes
// past the int range, whose sides saturate.
TEST(ZandroGeom, SegmentCrossingsKeptByTheWidenedBox)
{
    const struct {
        double x0, x1;  // the horizontal segment along y = 0; the other crosses it upright at x
        double x;
        bool kept;
    } cases[] = {
        {0.0, 100.0, 101.25, true},        {0.0, 100.0, 101.75, false},      {0.0, 100.0, -1.25, true},
        {0.0, 100.0, -1.75, false},        {-100.25, -0.75, 0.25, true},     {-100.25, -0.75, 0.75, false},
        {-100.25, -0.75, -101.25, true},   {-100.25, -0.75, -101.75, false}, {100.0, 0.0, 101.25, true},
        {1.9999e9, 2.0001e9, 2.0e9, true}, {2.5e9, 2.6e9, 2.55e9, true},     {-2.6e9, -2.5e9, -2.55e9, true},
        {2.5e9, 2.6e9, 2.4e9, true},       {-2.6e9, -2.5e9, -2.4e9, true},   {1.0e9, 2.6e9, 0.9e9, false},
    };
    for (const auto& c : cases) {
        DP p1, p2;
        const int n = SegXSeg(DP(c.x0, 0.0), DP(c.x1, 0.0), DP(c.x, -50.0), DP(c.x, 50.0), p1, p2);
        EXPECT_EQ(n, c.kept ? 1 : 0) << c.x0 << " " << c.x1 << " at " << c.x;
        const int m = SegXSeg(DP(0.0, c.x0), DP(0.0, c.x1), DP(-50.0, c.x), DP(50.0, c.x), p1, p2);
        EXPECT_EQ(m, c.kept ? 1 : 0) << c.x0 << " " << c.x1 << " at " << c.x << ", upright";
    }
}

TEST(ZandroGeom, ThreePointCircles)
{
    DP c;
    double r;
    EXPECT_FALSE(Circ3Pt(DP(0.0, 0.0), DP(1000.0, 0.0), DP(2000.0, 1.0), c, r));
    ASSERT_TRUE(Circ3Pt(DP(0.0, 0.0), DP(1000.0, 0.0), DP(500.0, 500.0), c, r));
    EXPECT_NEAR(c.x, 500.0, 1e-9);
    EXPECT_NEAR(c.y, 0.0, 1e-9);
    EXPECT_NEAR(r, 500.0, 1e-9);
    bool cw = false;
    P ic;
    int ir;
    ASSERT_TRUE(Arc3Pt(P(0, 0), P(500, 500), P(1000, 0), ic, ir, cw));
    EXPECT_TRUE(cw);
    EXPECT_TRUE(ic.IsAt(500, 0));
    EXPECT_EQ(ir, 500);
    EXPECT_FALSE(Circ3Pt(P(0, 0), P(1, 0), P(2000000000, 1), ic, ir));  // centre out of range
    EXPECT_FALSE(Circ3Pt(P(0, 0), P(1, 1), P(500, 500), ic, ir));  // coincident within 2
}

TEST(ZandroGeom, MidPointsProjectionsDistances)
{
    EXPECT_TRUE(ProjEndPt(P(5, 5), P(5, 5), 3.0).IsAt(8, 5));
    EXPECT_EQ(ProjEndPt(DP(5.0, 5.0), DP(5.0, 5.0), 3.0), DP(8.0, 5.0));
    EXPECT_TRUE(ProjEndPt(P(0, 0), P(100, 0), 50.0).IsAt(150, 0));
    EXPECT_TRUE(ArcMidPt(P(100, 0), P(0, 0), P(-100, 0), false).IsAt(0, 100));
    EXPECT_TRUE(ArcMidPt(P(100, 0), P(0, 0), P(-100, 0), true).IsAt(0, -100));
    EXPECT_TRUE(ArcMidPt(P(100, 0), P(0, 0), P(100, 1), false).IsAt(-100, 0));  // full circle
    DP cl;
    EXPECT_DOUBLE_EQ(PtDDSeg(DP(5.0, 5.0), DP(0.0, 0.0), DP(10.0, 0.0), cl), 5.0);
    EXPECT_EQ(cl, DP(5.0, 0.0));
    EXPECT_DOUBLE_EQ(PtDDSeg(DP(15.0, 0.0), DP(0.0, 0.0), DP(10.0, 0.0), cl), 5.0);
    EXPECT_DOUBLE_EQ(PtDDArc(DP(0.0, 150.0), DP(100.0, 0.0), DP(0.0, 0.0), DP(-100.0, 0.0), 100.0, false, cl), 50.0);
    EXPECT_DOUBLE_EQ(PtDDArc(DP(0.0, -150.0), DP(100.0, 0.0), DP(0.0, 0.0), DP(-100.0, 0.0), 100.0, false, cl),
                     std::sqrt(100.0 * 100.0 + 150.0 * 150.0));
    P a, b;
    // Crossing segments: the least end-point distance, not 0.
    EXPECT_EQ(SegDSeg(P(0, 0), P(100, 100), P(0, 100), P(100, 0), a, b), 71);
    EXPECT_TRUE(IsFlat(P(1000, 0), P(0, 0), P(999, 20), false, 10));
}

TEST(ZandroGeom, PointSets)
{
    P pts[8];
    ComputeRectPts(pts, P(0, 0), 10, 5);
    const P want[8] = {{10, 5}, {10, -5}, {-10, -5}, {-10, 5}, {0, 5}, {0, -5}, {-10, 0}, {10, 0}};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(pts[i].IsAt(want[i])) << i;
    const P cand[2] = {{5, 2}, {4, 2}};  // 5.39 and 4.47: both round to 5 and 4
    const P near = FindPt(P(0, 0), cand, 2, [](int d, int best) { return d < best; });
    EXPECT_TRUE(near.IsAt(4, 2));
    const P ties[2] = {{5, 1}, {4, 2}};  // 5.10 and 4.47 round to 5 and 4
    EXPECT_TRUE(FindPt(P(0, 0), ties, 2, [](int d, int best) { return d > best; }).IsAt(5, 1));
    P f, s;
    ExtremePts(P(0, 0), P(10, 0), P(3, 1), f, s);
    EXPECT_TRUE(f.IsAt(10, 0));
    EXPECT_TRUE(s.IsAt(0, 0));
    P out(7, 7);
    EXPECT_TRUE(SectorPt(P(1000, 0), P(0, 0), P(0, 1000), 1000.0, false, 0.0, out));
    EXPECT_TRUE(out.IsAt(1000, 0));
    EXPECT_TRUE(SectorPt(P(1000, 0), P(0, 0), P(0, 1000), 1000.0, false, 10.0, out));
    EXPECT_GT(out.y, 0);
}
