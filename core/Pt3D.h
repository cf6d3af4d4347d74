#pragma once
// Homogeneous 3-D point (x, y, z, w); the default is (0, 0, 0, 1).
#include "core/CoreBase.h"

class TRELIS_API CPt3D : public CoreBase {
public:
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 1;

    CPt3D() = default;
    CPt3D(double ax, double ay, double az, double aw = 1) : x(ax), y(ay), z(az), w(aw) {}
    CPt3D(const CPt3D&) = default;
    CPt3D& operator=(const CPt3D&) = default;
    ~CPt3D() override;
    const char* GetClassName() const override;
    std::size_t SizeOf() const override;

    // All four components equal (a NaN makes them unequal).
    bool operator==(const CPt3D& p) const { return x == p.x && y == p.y && z == p.z && w == p.w; }
    bool operator!=(const CPt3D& p) const { return !(*this == p); }
    // x, y, z added or subtracted; w of the result is 1.
    CPt3D operator+(const CPt3D& p) const { return CPt3D(x + p.x, y + p.y, z + p.z, 1); }
    CPt3D operator-(const CPt3D& p) const { return CPt3D(x - p.x, y - p.y, z - p.z, 1); }
    // x, y, z scaled; w kept. Division by 0 is reported and then carried out.
    CPt3D operator*(double s) const { return CPt3D(x * s, y * s, z * s, w); }
    CPt3D operator/(double s) const;
    CPt3D& operator+=(const CPt3D& p);
    CPt3D& operator-=(const CPt3D& p);
    CPt3D& operator*=(double s);
    CPt3D& operator/=(double s);

    double Dot(const CPt3D& p) const { return x * p.x + y * p.y + z * p.z; }
    // Cross product of the x, y, z parts; w of the result is 1.
    CPt3D Cross(const CPt3D& p) const;
    double Magnitude() const;
    double Magnitude4() const;
    double Distance(const CPt3D& p) const { return (*this - p).Magnitude(); }
    // Divides x, y, z by the magnitude when it exceeds 1e-12; otherwise unchanged.
    void Normalize();
    // The same over all four components.
    void Normalize4();
    CPt3D Normal() const;
};
