// Geometry on points of two doubles (drawing units) and angles in radians, with the constants
// the callers compare against.
#pragma once

#include <string>

struct tagDPOINT {
    double x = 0;
    double y = 0;
};

inline constexpr double kDPi = 3.14159265358979;
inline constexpr double kDHalfPi = 1.570796326794895;
inline constexpr double kDThreeHalfPi = 4.712388980384685;
inline constexpr double kDTwoPi = 6.28318530717958;

double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);
double VectorLength(double dx, double dy);
void DPtMidPoint(const tagDPOINT& p, const tagDPOINT& q, tagDPOINT& out);
// Direction from p to q in [0, 2π); π/2 for p = q.
double DPtRadianAngle(const tagDPOINT& p, const tagDPOINT& q);
// out = the point at the angle and distance from p; returns out.x.
double DPtPolarPoint(const tagDPOINT& p, double angle, double distance, tagDPOINT& out);
double AddRadians(double a, double b);
// Turns q about p by the angle; returns q.x.
double DPtRotateAbout(const tagDPOINT& p, tagDPOINT& q, double angle);
// Centre of the arc from p1 to p2 with a DXF bulge; a negative bulge exchanges p1 and p2 and is
// negated. Returns out.x.
double BulgeArcCentre(tagDPOINT& p1, tagDPOINT& p2, double& bulge, tagDPOINT& out);
// c becomes the centre of the circle through a, b and c (database units); nothing changes when two
// of them coincide.
void ThreePointArcCentre(const tagDPOINT& a, const tagDPOINT& b, tagDPOINT& c);
tagDPOINT& EllipsePoint(tagDPOINT& out, double t, const tagDPOINT& centre, double a, double b, double cosPhi,
                        double sinPhi);
// Bytes of the file, 0 when it is missing or not a regular file.
long long DXFFileSize(const std::string& path);

// 4 x 4 matrix on column points (x, y, z, 1), divided by the fourth coordinate.
struct tagDMATRIX4 {
    double m[4][4] = {};

    static tagDMATRIX4 Zero();
    static tagDMATRIX4 Identity();
    static tagDMATRIX4 Scale(double sx, double sy, double sz);
    // Rotation by the angle (radians) about the axis, normalised when its length is not 0.
    static tagDMATRIX4 Rotation(double angle, double ax, double ay, double az);
    static tagDMATRIX4 FromValues(const double (&values)[16]);

    tagDMATRIX4 operator*(const tagDMATRIX4& o) const;
    void Apply(double& x, double& y, double& z) const;
};
