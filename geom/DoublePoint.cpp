/*
 * Measures lengths and directions between points of doubles, finds points by angle and distance,
 * and builds and applies 4 x 4 matrices. The angle functions share the shortened constants of the
 * header, so directions along the axes come out equal to those constants. DPtRotateAbout and
 * BulgeArcCentre chain the others: DPtRadianAngle gives a direction, AddRadians turns it and
 * DPtPolarPoint walks along it. Results go to reference arguments, some of which are inputs as
 * well.
 */
#include "geom/DoublePoint.h"

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr double kDbPerInch = 2540000.0;

}  // namespace

double DegreesToRadians(double degrees)
{
    // Dividing by 360 first makes 180 give exactly kDPi and 90 exactly kDHalfPi.
    return degrees / 360 * 2 * kDPi;
}

double RadiansToDegrees(double radians)
{
    return radians / kDTwoPi * 360;
}

double VectorLength(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

void DPtMidPoint(const tagDPOINT& p, const tagDPOINT& q, tagDPOINT& out)
{
    out = {p.x + (q.x - p.x) * 0.5, p.y + (q.y - p.y) * 0.5};
}

// In each quadrant atan gets a ratio of zero or more and a constant puts the result in its place:
// from (0, 0) to (-1, -1) the ratio is 1, so π/4 + π.
double DPtRadianAngle(const tagDPOINT& p, const tagDPOINT& q)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    if (dx < 0)
        return dy >= 0 ? kDPi - std::atan(-(dy / dx)) : std::atan(dy / dx) + kDPi;
    if (dx > 0)
        return dy >= 0 ? std::atan(dy / dx) : kDTwoPi - std::atan(-(dy / dx));
    return dy >= 0 ? kDHalfPi : kDThreeHalfPi;
}

double DPtPolarPoint(const tagDPOINT& p, double angle, double distance, tagDPOINT& out)
{
    // The angle is folded by kDPi or kDTwoPi before the cosine and sine, so kDPi itself lands
    // exactly at (-distance, 0) from p. A negative distance goes the opposite way, which
    // BulgeArcCentre needs for bulges over 1.
    double ox, oy;
    if (angle <= kDHalfPi) {
        ox = distance * std::cos(angle);
        oy = distance * std::sin(angle);
    } else if (angle <= kDPi) {
        ox = -distance * std::cos(kDPi - angle);
        oy = distance * std::sin(kDPi - angle);
    } else {
        ox = distance * std::cos(kDTwoPi - angle);
        oy = -distance * std::sin(kDTwoPi - angle);
    }
    out = {p.x + ox, p.y + oy};
    return out.x;
}

double AddRadians(double a, double b)
{
    double s = a + b;
    if (!std::isfinite(s))
        return 0;
    // Far out of range the loops would run for ever; fmod brings it near first.
    if (std::fabs(s) > 1000 * kDTwoPi)
        s = std::fmod(s, kDTwoPi);
    while (s >= kDTwoPi)
        s -= kDTwoPi;
    while (s < 0)
        s += kDTwoPi;
    return s;
}

double DPtRotateAbout(const tagDPOINT& p, tagDPOINT& q, double angle)
{
    // Length and angle must be taken before q, which is also the output, is overwritten.
    const double len = VectorLength(q.x - p.x, q.y - p.y);
    const double a = AddRadians(DPtRadianAngle(p, q), angle);
    return DPtPolarPoint(p, a, len, q);
}

double BulgeArcCentre(tagDPOINT& p1, tagDPOINT& p2, double& bulge, tagDPOINT& out)
{
    if (bulge < 0) {
        const tagDPOINT t = p1;
        p1 = p2;
        p2 = t;
        bulge = -bulge;
    }
    tagDPOINT m;
    DPtMidPoint(p1, p2, m);
    const double c = VectorLength(p2.x - p1.x, p2.y - p1.y);
    // A bulge is the tangent of a quarter of the sweep, so the centre lies half the chord times
    // the cotangent of the half sweep from its middle, to the left of p1 to p2. From (0, 0) to (2,
    // 0), bulge 1 gives (1, 0) and bulge 0.5 gives (1, 0.75).
    return DPtPolarPoint(m, AddRadians(DPtRadianAngle(p1, p2), kDHalfPi),
                         std::tan(kDHalfPi - 2 * std::atan(bulge)) * (c * 0.5), out);
}

void ThreePointArcCentre(const tagDPOINT& a0, const tagDPOINT& b0, tagDPOINT& c0)
{
    auto same = [](const tagDPOINT& p, const tagDPOINT& q) { return p.x == q.x && p.y == q.y; };
    if (same(a0, b0) || same(c0, a0) || same(c0, b0))
        return;
    const tagDPOINT a{a0.x / kDbPerInch, a0.y / kDbPerInch};
    const tagDPOINT b{b0.x / kDbPerInch, b0.y / kDbPerInch};
    const tagDPOINT c{c0.x / kDbPerInch, c0.y / kDbPerInch};
    tagDPOINT m;
    DPtMidPoint(a, b, m);
    const double rho = DPtRadianAngle(a, b);
    const double delta = AddRadians(DPtRadianAngle(a, c), -rho);
    tagDPOINT out;
    DPtPolarPoint(m, AddRadians(rho, kDHalfPi), std::tan(delta) * VectorLength(a.x - m.x, a.y - m.y), out);
    c0 = {std::round(out.x * kDbPerInch), std::round(out.y * kDbPerInch)};
}

// t is the ellipse's parameter, not the direction of the point. The tilt comes as its cosine and
// sine, so a caller stepping t works them out once.
tagDPOINT& EllipsePoint(tagDPOINT& out, double t, const tagDPOINT& centre, double a, double b, double cosPhi,
                        double sinPhi)
{
    out = {centre.x + a * std::cos(t) * cosPhi - b * std::sin(t) * sinPhi,
           centre.y + b * std::sin(t) * cosPhi + a * std::cos(t) * sinPhi};
    return out;
}

long long DXFFileSize(const std::string& path)
{
    // Never opened: a FIFO would block the open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    // An empty file gives 0 too, so 0 alone does not tell that a file is missing.
    return static_cast<long long>(st.st_size);
}

tagDMATRIX4 tagDMATRIX4::Zero()
{
    return {};
}

tagDMATRIX4 tagDMATRIX4::Identity()
{
    return Scale(1, 1, 1);
}

tagDMATRIX4 tagDMATRIX4::Scale(double sx, double sy, double sz)
{
    tagDMATRIX4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    r.m[3][3] = 1;
    return r;
}

tagDMATRIX4 tagDMATRIX4::Rotation(double angle, double ax, double ay, double az)
{
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    // A zero axis is not divided, which would give NaN; the result is then cos(angle) on the
    // diagonal and no rotation.
    if (len != 0) {
        ax /= len;
        ay /= len;
        az /= len;
    }
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    tagDMATRIX4 r;
    r.m[0][0] = t * ax * ax + c;
    r.m[0][1] = t * ax * ay - s * az;
    r.m[0][2] = t * ax * az + s * ay;
    r.m[1][0] = t * ax * ay + s * az;
    r.m[1][1] = t * ay * ay + c;
    r.m[1][2] = t * ay * az - s * ax;
    r.m[2][0] = t * ax * az - s * ay;
    r.m[2][1] = t * ay * az + s * ax;
    r.m[2][2] = t * az * az + c;
    r.m[3][3] = 1;
    return r;
}

tagDMATRIX4 tagDMATRIX4::FromValues(const double (&values)[16])
{
    tagDMATRIX4 r;
    // Values come row by row, so for column points 3, 7 and 11 hold the translation.
    for (int i = 0; i < 16; ++i)
        r.m[i / 4][i % 4] = values[i];
    return r;
}

// The product applies o first and this matrix second, as points are columns.
tagDMATRIX4 tagDMATRIX4::operator*(const tagDMATRIX4& o) const
{
    tagDMATRIX4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += m[i][k] * o.m[k][j];
    return r;
}

void tagDMATRIX4::Apply(double& x, double& y, double& z) const
{
    // The inputs are copied because x, y and z are overwritten below.
    const double in[4] = {x, y, z, 1};
    double out[4] = {};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            out[i] += m[i][k] * in[k];
    const double w = out[3] != 0 ? out[3] : 1;
    x = out[0] / w;
    y = out[1] / w;
    z = out[2] / w;
}
