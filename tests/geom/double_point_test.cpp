// The double-point helpers: angles, polar points, bulge and three-point centres, matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "geom/DoublePoint.h"

namespace {

TEST(DoublePoint, RadianAngleByQuadrant)
{
    // Angles run counter-clockwise from the positive x axis and stay within one positive turn: (1,
    // -1) must give 7/4 pi, where plain atan2 would give -pi/4.
    const struct {
        tagDPOINT q;
        double angle;
    } cases[] = {{{0, 0}, kDHalfPi}, {{-1, 0}, kDPi}, {{0, -1}, kDThreeHalfPi}, {{1, -1}, kDTwoPi - kDPi / 4},
                 {{1, 1}, kDPi / 4}, {{-1, 1}, 3 * kDPi / 4}, {{-1, -1}, 5 * kDPi / 4}};
    for (const auto& c : cases)
        EXPECT_NEAR(DPtRadianAngle({0, 0}, c.q), c.angle, 1e-12) << c.q.x << "," << c.q.y;
}

TEST(DoublePoint, AddRadiansWraps)
{
    // 6 + 1 = 7 passes a full turn of 6.2832, so 0.7168 is left.
    EXPECT_NEAR(AddRadians(6, 1), 1 - (kDTwoPi - 6), 1e-12);
    EXPECT_NEAR(AddRadians(6, 1), 0.7168, 1e-4);
    EXPECT_NEAR(AddRadians(0.5, -1), kDTwoPi - 0.5, 1e-12);
    EXPECT_GE(AddRadians(1e300, 1), 0);  // no endless loop far out of range
}

TEST(DoublePoint, PolarPointAndRotation)
{
    tagDPOINT out;
    DPtPolarPoint({0, 0}, 5 * kDPi / 4, std::sqrt(2.0), out);
    EXPECT_NEAR(out.x, -1, 1e-12);
    EXPECT_NEAR(out.y, -1, 1e-12);
    tagDPOINT q{2, 0};
    // q is turned in place: its offset (1, 0) from the centre becomes (0, 1), giving (1, 1).
    DPtRotateAbout({1, 0}, q, kDHalfPi);
    EXPECT_NEAR(q.x, 1, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
}

TEST(DoublePoint, BulgeCentreOfAHalfCircle)
{
    for (const double b : {1.0, -1.0}) {
        tagDPOINT p1{0, 0}, p2{2, 0}, c;
        double bulge = b;
        // Bulge 1 is a half circle, so the centre is the middle of the chord, (1, 0).
        BulgeArcCentre(p1, p2, bulge, c);
        EXPECT_NEAR(c.x, 1, 1e-12);
        EXPECT_NEAR(c.y, 0, 1e-12);
        EXPECT_EQ(bulge, 1);
        EXPECT_EQ(p1.x, b < 0 ? 2 : 0);  // a negative bulge exchanges the points
    }
}

TEST(DoublePoint, ThreePointCentre)
{
    const double u = 2540000;
    // c goes in as the third point and comes back as the centre.
    tagDPOINT c{-u, 0};
    ThreePointArcCentre({u, 0}, {0, u}, c);
    EXPECT_NEAR(c.x, 0, 1);
    EXPECT_NEAR(c.y, 0, 1);
    tagDPOINT same{5, 5};
    // Two equal points fix no circle, so the third argument keeps its value.
    ThreePointArcCentre({5, 5}, {0, u}, same);
    EXPECT_EQ(same.x, 5);
}

TEST(DoublePoint, EllipseAndMatrices)
{
    tagDPOINT out;
    // At a quarter turn the unrotated offset is (0, 1); the axis rotation makes it (-1, 0), and
    // adding the centre (1, 1) gives (0, 1).
    EllipsePoint(out, kDHalfPi, {1, 1}, 2, 1, std::cos(kDHalfPi), std::sin(kDHalfPi));
    EXPECT_NEAR(out.x, 0, 1e-12);
    EXPECT_NEAR(out.y, 1, 1e-12);
    // (1, 0, 0) turns to (0, 1, 0) and is doubled; the axis length 5 must not scale the result.
    double x = 1, y = 0, z = 0;
    (tagDMATRIX4::Rotation(kDHalfPi, 0, 0, 5) * tagDMATRIX4::Scale(2, 2, 2)).Apply(x, y, z);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    EXPECT_EQ(DegreesToRadians(180), 180.0 / 360 * 2 * kDPi);
    EXPECT_NEAR(RadiansToDegrees(kDPi), 180, 1e-9);
    EXPECT_EQ(DXFFileSize("/nonexistent/file.dxf"), 0);
}

}  // namespace
