#include "core/Pt3D.h"

#include <cmath>

#include "core/Log.h"

CPt3D::~CPt3D() = default;

const char* CPt3D::GetClassName() const { return "CPt3D"; }

std::size_t CPt3D::SizeOf() const { return sizeof(CPt3D); }

CPt3D CPt3D::operator/(double s) const
{
    if (s == 0)
        TRELIS_LOG_ASSUME();
    return CPt3D(x / s, y / s, z / s, w);
}

CPt3D& CPt3D::operator+=(const CPt3D& p)
{
    x += p.x;
    y += p.y;
    z += p.z;
    return *this;
}

CPt3D& CPt3D::operator-=(const CPt3D& p)
{
    x -= p.x;
    y -= p.y;
    z -= p.z;
    return *this;
}

CPt3D& CPt3D::operator*=(double s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

CPt3D& CPt3D::operator/=(double s)
{
    if (s == 0)
        TRELIS_LOG_ASSUME();
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

CPt3D CPt3D::Cross(const CPt3D& p) const { return CPt3D(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x, 1); }

double CPt3D::Magnitude() const { return std::sqrt(x * x + y * y + z * z); }

double CPt3D::Magnitude4() const { return std::sqrt(x * x + y * y + z * z + w * w); }

void CPt3D::Normalize()
{
    double m = Magnitude();
    if (m > 1e-12) {
        x /= m;
        y /= m;
        z /= m;
    }
}

void CPt3D::Normalize4()
{
    double m = Magnitude4();
    if (m > 1e-12) {
        x /= m;
        y /= m;
        z /= m;
        w /= m;
    }
}

CPt3D CPt3D::Normal() const
{
    CPt3D p(*this);
    p.Normalize();
    return p;
}
